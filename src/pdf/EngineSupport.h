#pragma once

// Small pieces the document engine's tables share: error translation and the
// conversions between PDF numbers and the host's fixed-point geometry.

#include "host/ASTypes.h"
#include "host/HostError.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <string_view>

namespace pdf::engine {

// Called from a catch (...) block: rethrows a HostError as it is and turns
// anything else (qpdf's exceptions, std::bad_alloc ...) into one, so that no
// foreign exception crosses the host interface. The error is noted as the
// last one raised (RaisedErrors.h).
[[noreturn]] void RethrowAsHostError();

// `cause` as an error about the page of zero-based `index`: "page N: cause".
host::HostError PageError(int index, const host::HostError& cause);

// A PDF number for `value`: an integer when it is whole, otherwise the shortest
// decimal that reads back as the same double. Raises kErrBadParameter for NaN
// and infinities, which PDF cannot express.
QPDFObjectHandle NumberObject(double value);

// The normalised rectangle of a 4-number array; nullopt for anything else.
std::optional<host::ASFixedRect> FixedRect(QPDFObjectHandle array);
// [left bottom right top], normalised.
QPDFObjectHandle RectArray(const host::ASFixedRect& rect);
host::ASFixedRect Normalized(const host::ASFixedRect& rect);

// "/Key" for "Key" or "/Key": callers may give dictionary keys and names with or
// without the slash.
std::string PdfName(std::string_view name);

}  // namespace pdf::engine

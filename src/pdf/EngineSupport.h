#pragma once

// Small pieces the document engine's tables share: error translation and the
// conversions between PDF numbers and the host's fixed-point geometry.

#include "host/ASTypes.h"
#include "host/HostError.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <string_view>

namespace pdf {
class Page;
}  // namespace pdf

namespace pdf::engine {

// Called from a catch (...) block: rethrows a HostError as it is and turns
// anything else (qpdf's exceptions, std::bad_alloc ...) into one, so that no
// foreign exception crosses the host interface. The error is noted as the
// last one raised (RaisedErrors.h).
[[noreturn]] void RethrowAsHostError();

// `cause` as an error about `page`: "page N: cause", N the page's number
// when the command started (see Document::MarkPageIndices), which the error
// carries as its page; "page N (now page M)" when the command moved it. A
// page the command made is named by where it is and carries no page.
host::HostError PageError(Page& page, const host::HostError& cause);

// A PDF number for `value`: an integer when it is whole, otherwise the shortest
// decimal that reads back as the same double. Raises kErrBadParameter for NaN
// and infinities, which PDF cannot express.
QPDFObjectHandle NumberObject(double value);

// The normalised rectangle of a 4-number array; nullopt for anything else.
std::optional<host::ASFixedRect> FixedRect(QPDFObjectHandle array);
// [left bottom right top], normalised.
QPDFObjectHandle RectArray(const host::ASFixedRect& rect);
host::ASFixedRect Normalized(const host::ASFixedRect& rect);

// `foreign`, an indirect object of another document, copied into `into` with
// what it refers to. qpdf copies no page tree node: inside the object one
// becomes null, and so does the object itself when it is one (qpdf would hand
// back an empty handle, which no document can hold or write).
QPDFObjectHandle CopyForeign(QPDF& into, QPDFObjectHandle foreign);

// "/Key" for "Key" or "/Key": callers may give dictionary keys and names with or
// without the slash.
std::string PdfName(std::string_view name);

}  // namespace pdf::engine

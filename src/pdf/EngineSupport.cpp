/*
 * Gives the engine's tables one way to report failures and to pass numbers, rectangles, names and
 * objects between the host and qpdf. Errors funnel into host::HostError, which is noted as the
 * last raised before it is thrown; PageError only builds an error and leaves the throwing to its
 * caller. Rectangles are normalised in both directions, and RectArray writes its coordinates
 * through NumberObject, so the limits on numbers hold there too.
 */
#include "pdf/EngineSupport.h"

#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/Page.h"
#include "pdf/RaisedErrors.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <new>

namespace pdf::engine {

namespace {

// The host error that stands for the exception being handled.
host::HostError CurrentAsHostError() {
  try {
    // Rethrowing needs an exception in flight: outside a catch block this ends the program. The
    // specific handlers must precede std::exception, their base, or it would take their errors and
    // lose the codes.
    throw;
  } catch (const host::HostError& e) {
    return e;
  } catch (const QPDFExc& e) {
    return host::HostError(host::kErrBadPdf, e.what());
  } catch (const QPDFSystemError& e) {
    return host::HostError(host::kErrFileRead, e.what());
  } catch (const std::bad_alloc&) {
    return host::HostError(host::kErrGeneral, "out of memory");
  } catch (const std::exception& e) {
    return host::HostError(host::kErrGeneral, e.what());
  } catch (...) {
    return host::HostError(host::kErrGeneral, "unexpected error in the PDF engine");
  }
}

}  // namespace

void RethrowAsHostError() {
  host::HostError error = CurrentAsHostError();
  NoteRaisedError(error);
  throw error;
}

host::HostError PageError(Page& page, const host::HostError& cause) {
  // IndexOf raises for a deleted page, and that error then replaces `cause`.
  const int now = page.Doc().IndexOf(page);
  const std::optional<int> marked = page.Doc().MarkedIndexOf(page);
  if (!marked) {
    return {cause.Code(), "page " + std::to_string(now + 1) + ": " + cause.Message()};
  }
  // A page marked at index 1 that now sits at 3 reads "page 2 (now page 4)".
  const std::string moved = *marked == now ? "" : " (now page " + std::to_string(now + 1) + ")";
  return {cause.Code(), "page " + std::to_string(*marked + 1) + moved + ": " + cause.Message(), *marked};
}

QPDFObjectHandle NumberObject(double value) {
  if (!std::isfinite(value)) {
    throw host::HostError(host::kErrBadParameter, "a PDF number must be finite");
  }
  // Below 9.0e15 a double holds whole numbers exactly and the cast cannot overflow: 612.0 becomes
  // 612, 0.5 goes on as a real.
  if (value == std::trunc(value) && std::abs(value) < 9.0e15) {
    return QPDFObjectHandle::newInteger(static_cast<long long>(value));
  }
  // PDF reals have no exponent: the fixed format, shortest round trip.
  std::array<char, 400> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc()) {
    throw host::HostError(host::kErrBadParameter, "number out of the range a PDF file can hold");
  }
  // to_chars writes no terminating null, so result.ptr marks the end.
  return QPDFObjectHandle::newReal(std::string(text.data(), result.ptr));
}

host::ASFixedRect Normalized(const host::ASFixedRect& r) {
  // The order is left, top, right, bottom, with top the larger y.
  return {std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right), std::min(r.top, r.bottom)};
}

std::optional<host::ASFixedRect> FixedRect(QPDFObjectHandle array) {
  if (!array.isRectangle()) {
    return std::nullopt;
  }
  const QPDFObjectHandle::Rectangle r = array.getArrayAsRectangle();
  return Normalized(
      {host::FloatToFixed(r.llx), host::FloatToFixed(r.ury), host::FloatToFixed(r.urx), host::FloatToFixed(r.lly)});
}

QPDFObjectHandle RectArray(const host::ASFixedRect& rect) {
  const host::ASFixedRect r = Normalized(rect);
  return QPDFObjectHandle::newArray(
      {NumberObject(host::FixedToDouble(r.left)), NumberObject(host::FixedToDouble(r.bottom)),
       NumberObject(host::FixedToDouble(r.right)), NumberObject(host::FixedToDouble(r.top))});
}

std::string PdfName(std::string_view name) {
  if (!name.empty() && name.front() == '/') {
    return std::string(name);
  }
  return "/" + std::string(name);
}

QPDFObjectHandle CopyForeign(QPDF& into, QPDFObjectHandle foreign) {
  QPDFObjectHandle copy = into.copyForeignObject(foreign);
  return copy.isInitialized() ? copy : QPDFObjectHandle::newNull();
}

}  // namespace pdf::engine

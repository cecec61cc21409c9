/*
 * Builds centred, turned text and puts page elements into page content. CreateCentredText measures
 * a trial run, feeds its box to CentredTextMatrix and creates the final run with the resulting
 * matrix. InsertIntoPages then adds a finished element page by page and reports failures by
 * throwing, so its callers need a guard.
 */
#include "docmodel/TextPlacement.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/CreatedElements.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <cmath>

host::FixedMatrix CentredTextMatrix(const host::ASFixedRect& area, const host::ASFixedRect& textBox, double theta) {
  const double cx = (host::FixedToDouble(textBox.left) + host::FixedToDouble(textBox.right)) / 2;
  const double cy = (host::FixedToDouble(textBox.bottom) + host::FixedToDouble(textBox.top)) / 2;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // The centre's offset, turned; for a box starting at the origin this is the
  // half diagonal at atan2(h, w) + theta.
  const int hx = static_cast<int>(std::trunc(cx * c - cy * s));
  const int hy = static_cast<int>(std::trunc(cx * s + cy * c));
  // The area's centre minus the turned offset gives the text origin. For a 100 by 20 box at the
  // origin, theta 0 and an area of 612 by 792 at the origin, this is 306 - 50 = 256 across and 396
  // - 10 = 386 up.
  const host::ASFixed ox = area.left + (area.right - area.left) / 2 - host::IntToFixed(hx);
  const host::ASFixed oy = area.bottom + (area.top - area.bottom) / 2 - host::IntToFixed(hy);
  return {host::FloatToFixed(c), host::FloatToFixed(s), host::FloatToFixed(-s), host::FloatToFixed(c), ox, oy};
}

double StampOpacity(double opacity) {
  // The upper cut is strict: 0.9995 becomes 1.0, while 0.999 passes unchanged.
  if (opacity < 0) {
    return 0;
  }
  return opacity > 0.999 ? 1.0 : opacity;
}

host::CosObj NewOpacityState(host::PDDoc doc, double fillOpacity, double strokeOpacity) {
  return host::Guarded(
      [&] {
        host::CosTable& cos = plugin::Cos();
        const host::CosDoc cosDoc = plugin::PDModel().GetCosDoc(doc);
        const host::CosObj gs = cos.NewDict(cosDoc, true);
        cos.DictPut(gs, "Type", cos.NewName(cosDoc, false, "ExtGState"));
        cos.DictPut(gs, "ca", cos.NewReal(cosDoc, false, fillOpacity));
        cos.DictPut(gs, "CA", cos.NewReal(cosDoc, false, strokeOpacity));
        return gs;
      },
      host::CosObj{});
}

host::PDEElement CreateCentredText(host::PDDoc doc, const std::string& fontName, host::ASFixed fontSize,
                                   const std::string& text, const host::PDEGraphicState& state,
                                   const host::PDETextState& textState, const host::ASFixedRect& area, double theta) {
  host::PDFEditWriteTable& write = plugin::PDFEditWrite();
  host::ASFixedRect textBox;
  {
    // The box is known only once a run exists, so a trial run with the same font, size and states
    // is made first. The block ends its lifetime before the final run is created.
    const plugin::CreatedElement probe(write.CreateText(doc, fontName, fontSize, text, {}, state, textState));
    textBox = plugin::PDFEditRead().GetBBox(probe.get());
  }
  return write.CreateText(doc, fontName, fontSize, text, CentredTextMatrix(area, textBox, theta), state, textState);
}

void InsertIntoPages(const CAcrobatDoc& doc, int first, int last, host::PDEElement element, bool behind) {
  host::PDFEditWriteTable& write = plugin::PDFEditWrite();
  // Both ends are zero-based and included; first > last changes nothing. The messages add 1 to
  // give page numbers as users count them.
  for (int i = first; i <= last; ++i) {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, i) || !page.AcquireContent()) {
      throw host::HostError(host::kErrBadParameter, "page " + std::to_string(i + 1) + " cannot be changed");
    }
    write.InsertElem(page.Content(), behind ? 0 : host::kPDEInsertAtEnd, element);
    // Until this commit succeeds, the insertion exists only in the acquired content.
    if (!page.CommitContent()) {
      throw host::HostError(host::kErrBadPdf, "page " + std::to_string(i + 1) + " cannot be written");
    }
  }
}

/*
 * Reads the WhiteEdges widths once, then has ChangeSelectedPages paint bands of those widths on
 * each page it loads.
 */
#include "ops/transform/AddWhiteMargins.h"

#include "docmodel/AcrobatPage.h"
#include "ops/transform/ContentPageLoop.h"

bool AddWhiteEdges(OperationSettings& settings, CAcrobatDoc& doc) {
  const host::ASFixedRect widths = settings.WhiteEdges.AsRect();
  return ChangeSelectedPages(settings, doc, "Adding white edges",
                             [&](CAcrobatPage& page) { return page.AddWhiteMargins(widths); });
}

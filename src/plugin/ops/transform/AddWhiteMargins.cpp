#include "ops/transform/AddWhiteMargins.h"

#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "ops/transform/SelectedPages.h"

#include <string>

bool AddWhiteEdges(OperationSettings& settings, CAcrobatDoc& doc) {
  const host::ASFixedRect widths = settings.WhiteEdges.AsRect();
  return ForEachSelectedPage(settings, doc, "Adding white edges", [&](CAcrobatPage& page, int index) {
    if (!page.AddWhiteMargins(widths)) {
      throw host::HostError(host::kErrBadPdf, "page " + std::to_string(index + 1) + " could not be changed");
    }
  });
}

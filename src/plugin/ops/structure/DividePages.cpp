/*
 * Splits each selected page in place into several pages. DividePageRange settles how many pages
 * one division yields, turns the selection into a range within the document, and walks it while
 * correcting for the pages already added. Admitted drops pages of the wrong orientation on the
 * way.
 */
#include "ops/structure/DividePages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"

#include <algorithm>

namespace {

// How many pages each divided page becomes. The automatic division is worked
// out from each page's own crop box, so its count follows the automatic count,
// whatever region list was stored with it.
int OutputCount(const DivideSettings& settings) {
  if (settings.PageDivisionMode == DivideSettings::kCustom) {
    return static_cast<int>(settings.OutputPages.size());
  }
  switch (settings.NumAutoOutputPage) {
    case 1:
      return 2;
    case 2:
      return 4;
    default:
      return 0;
  }
}

// Filter 1 keeps portrait pages and 2 landscape ones; other values keep all. A page that cannot be
// loaded is let through, so DividePage decides about it.
bool Admitted(const CAcrobatDoc& doc, int index, int orientationFilter) {
  if (orientationFilter != 1 && orientationFilter != 2) {
    return true;
  }
  CAcrobatPage page;
  if (!doc.AcquirePage(page, index)) {
    return true;
  }
  return page.IsLandscape() == (orientationFilter == 2);
}

}  // namespace

bool DividePageRange(DivideSettings& settings, CAcrobatDoc& doc) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const int count = OutputCount(settings);
  const int n = doc.GetPageCount();
  if (count <= 0 || n <= 0) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings.ProgressMonitor, settings.ProgressClientData);
  void* clientData = settings.ProgressClientData;
  const int g = n - 1;
  int first = 0;
  int last = g;
  if (settings.PageSelection == 1) {
    // Without a current page the range stays the whole document.
    if (const std::optional<int> shown = CurrentPageOf(doc.Document())) {
      first = last = *shown;
    }
  } else if (settings.PageSelection == 2) {
    // The two ends may come in either order. The clamp below then fits them to the document: 5 to
    // 20 in a document of 10 pages becomes 5 to 9.
    first = std::min(settings.StartPage, settings.EndPage);
    last = std::max(settings.StartPage, settings.EndPage);
  }
  first = std::clamp(first, 0, g);
  last = std::clamp(last, 0, g);
  const int mode = settings.PageDivisionMode == DivideSettings::kCustom ? 0 : settings.NumAutoOutputPage;
  const int total = std::max(last - first + 1, 1);
  const ProgressOperation progress(monitor, clientData, total, "Processing pages...");
  return host::Guarded(
      [&] {
        int added = 0;
        for (int j = first, k = 1; j <= last; ++j, ++k) {
          ProgressKeepPainting(monitor);
          if (j % 10 == 0) {
            ProgressSetText(monitor,
                            "Processing pages: " + std::to_string(k) + " out of " + std::to_string(total) + " pages ",
                            clientData);
            ProgressStep(monitor, k, clientData);
          }
          // `j` counts pages as they were before any division, `p` is where that page is now. When
          // page 3 is halved into 3 and 4, the old page 4 is found at 5. Skipped pages add
          // nothing.
          const int p = j + added;
          if (!Admitted(doc, p, settings.OrientationSubSet)) {
            continue;
          }
          if (!doc.DividePage(p, p, settings.OutputPages, mode)) {
            return false;
          }
          added += count - 1;
        }
        return true;
      },
      false);
}

/*
 * Visits the selected pages in ascending order, reporting progress and stopping at the first
 * failure. The monitor and range are settled first, then the loop filters by subset, loads each
 * page and hands it to the callback.
 */
#include "ops/PageWalk.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"

#include <algorithm>
#include <cstdio>

bool WalkSelectedPages(OperationSettings& settings, CAcrobatDoc& doc, const char* stepName,
                       const std::function<void(CAcrobatPage& page, int index)>& visit) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  // Must follow the monitor lookup, which may replace this value in the settings.
  void* clientData = settings.ProgressClientData;
  // Read once, so a visit that adds or removes pages would make the later indices wrong.
  const int n = doc.GetPageCount();
  const ResolvedPageRange range = ResolvePageSelection(settings, doc);
  const int first = range.first;
  int last = range.last;
  if (first >= n) {
    return false;
  }
  // A negative last page means the end of the document: with 10 pages, first 3 and last -1 give
  // last 9 and a total of 7.
  if (last >= n || last < 0) {
    last = n - 1;
  }
  const int total = std::max(last - first + 1, 1);
  const ProgressOperation progress(monitor, clientData, total, "Processing pages...");
  return host::Guarded(
      [&] {
        for (int i = first; i <= last; ++i) {
          // Tests the page index, not the number of pages done: starting at index 3, the first
          // report comes at index 10 as 8. Pages outside the subset are counted too.
          if (i % 10 == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "%s: %d out of %d pages ", stepName, i - first + 1, total);
            ProgressSetText(monitor, text, clientData);
            ProgressStep(monitor, i - first + 1, clientData);
          }
          if (!IsPageInSubset(i, settings.PageSubset)) {
            continue;
          }
          CAcrobatPage page;
          if (!doc.AcquirePage(page, i)) {
            return false;
          }
          visit(page, i);
        }
        return true;
      },
      false);
}

/*
 * Walks the resolved page range in ascending order, loading one page at a time and handing it to
 * the caller's callback. The loop runs inside host::Guarded, so a host error ends it and becomes a
 * false return.
 */
#include "ops/transform/ContentPageLoop.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"

#include <algorithm>
#include <string>

bool ChangeSelectedPages(OperationSettings& settings, CAcrobatDoc& doc, const std::string& stepLabel,
                         const std::function<bool(CAcrobatPage& page)>& change) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const int n = doc.GetPageCount();
  const ResolvedPageRange range = ResolvePageSelection(settings, doc);
  const int first = range.first;
  int last = range.last;
  if (first >= n) {
    return false;
  }
  if (last >= n || last < 0) {
    last = n - 1;
  }
  // If last lies before first, the loop visits no page and the result is true; the floor of 1
  // keeps the progress total positive.
  const int total = std::max(last - first + 1, 1);
  const ProgressOperation progress(monitor, clientData, total, "Processing pages...");
  return host::Guarded(
      [&] {
        for (int i = first; i <= last; ++i) {
          ProgressKeepPainting(monitor);
          // The test uses the document index but the count starts at the range: with first = 5,
          // the first report comes at index 10 and says 6.
          if (i % 10 == 0) {
            ProgressSetText(
                monitor,
                stepLabel + ": " + std::to_string(i - first + 1) + " out of " + std::to_string(total) + " pages ",
                clientData);
            ProgressStep(monitor, i - first + 1, clientData);
          }
          if (!IsPageInSubset(i, settings.PageSubset)) {
            continue;
          }
          CAcrobatPage page;
          if (!doc.AcquirePage(page, i)) {
            return false;
          }
          // Throwing makes a refused page end the walk the same way as a host error.
          if (!change(page)) {
            throw host::HostError(host::kErrBadPdf, "page " + std::to_string(i + 1) + " could not be changed");
          }
        }
        return true;
      },
      false);
}

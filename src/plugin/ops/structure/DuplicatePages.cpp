/*
 * Copies selected pages within one document. DuplicatePageRange resolves the selection once,
 * before anything is inserted, and hands it to one of two loops: AppendCopies, which leaves the
 * source indices alone, or InsertCopiesBehind, which has to track how they move. Both report
 * progress as they go, and a host error in either makes the result false.
 */
#include "ops/structure/DuplicatePages.h"

#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"

#include <algorithm>
#include <cstdio>

namespace {

void ReportCopy(const host::ProgressMonitor* monitor, void* clientData, int done, int total, int copy, int copies) {
  char line[128];
  std::snprintf(line, sizeof line, "Duplicating: %d out of %d pages (Copy %d out of %d)", done, total, copy, copies);
  ProgressStep(monitor, done, clientData);
  ProgressSetText(monitor, line, clientData);
}

void ReportPage(const host::ProgressMonitor* monitor, void* clientData, int done, int total) {
  char line[96];
  std::snprintf(line, sizeof line, "Duplicating: %d out of %d pages ", done, total);
  ProgressStep(monitor, done, clientData);
  ProgressSetText(monitor, line, clientData);
}

// The selection again at the end, once per copy. Copies only go behind the
// sources, so the source indices stay valid.
void AppendCopies(CAcrobatDoc& doc, const OperationSettings& settings, const ResolvedPageRange& range, int total,
                  const host::ProgressMonitor* monitor, void* clientData) {
  const int copies = settings.NumCopies;
  for (int j = 0; j < copies; ++j) {
    for (int i = range.first; i <= range.last; ++i) {
      // Progress is reported for every page, but only in every fifth round of copies.
      if (j % 5 == 0) {
        ReportCopy(monitor, clientData, i - range.first + 1, total, j + 1, copies);
      }
      if (IsPageInSubset(i, settings.PageSubset)) {
        // The result is not looked at, so a failed copy does not stop the rest. Reading the page
        // count again keeps the copies in order behind each other.
        doc.DuplicatePage(doc.GetPageCount() - 1, i);
      }
    }
  }
}

// The copies of each page directly behind it; `i` counts the sources in their
// order before any copy was made, `t` is where the source is now.
bool InsertCopiesBehind(CAcrobatDoc& doc, const OperationSettings& settings, const ResolvedPageRange& range, int total,
                        const host::ProgressMonitor* monitor, void* clientData) {
  const int copies = settings.NumCopies;
  int t = range.first;
  for (int i = range.first; i <= range.last; ++i) {
    if (i % 10 == 0) {
      ReportPage(monitor, clientData, i - range.first + 1, total);
    }
    // The subset is tested on the original index `i`; `t` also counts inserted copies, so its
    // parity would pick other pages.
    if (IsPageInSubset(i, settings.PageSubset)) {
      for (int c = 0; c < copies; ++c) {
        // Each copy goes behind the previous one while the source stays at `t`. With 2 copies,
        // source 0 gets copies at 1 and 2, and `t` moves on by 2 + 1 to 3, where the next source
        // now is.
        if (!doc.DuplicatePage(t + c, t)) {
          return false;
        }
      }
      t += copies;
    }
    ++t;
  }
  return true;
}

}  // namespace

bool DuplicatePageRange(OperationSettings& settings, CAcrobatDoc& doc) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const ResolvedPageRange range = ResolvePageSelection(settings, doc);
  if (range.first >= range.pageCount) {
    return false;
  }
  const int total = std::max(range.last - range.first + 1, 1);
  const ProgressOperation progress(monitor, clientData, total, "Duplicating pages...");
  return host::Guarded(
      [&] {
        if (settings.DuplicateMode != 0) {
          AppendCopies(doc, settings, range, total, monitor, clientData);
          return true;
        }
        return InsertCopiesBehind(doc, settings, range, total, monitor, clientData);
      },
      false);
}

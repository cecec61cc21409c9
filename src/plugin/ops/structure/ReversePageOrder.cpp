/*
 * Settles the page range, clamps it to the document and has CAcrobatDoc reverse it under a
 * progress operation, inside a guard that turns a host error into false.
 */
#include "ops/structure/ReversePageOrder.h"

#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/Progress.h"

#include <algorithm>

bool ReversePageOrder(OperationSettings& settings, CAcrobatDoc& doc) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const int n = doc.GetPageCount();
  int first = 0;
  int last = n - 1;
  if (settings.PageSelection == 2) {
    first = std::max(settings.StartPage, 0);
    last = settings.LastPage;
  }
  if (first >= n) {
    return false;
  }
  // A negative LastPage means the end of the document: with 10 pages, StartPage 3 and LastPage -1
  // reverse indices 3 to 9.
  if (last >= n || last < 0) {
    last = n - 1;
  }
  const ProgressOperation progress(monitor, clientData, std::max(last - first + 1, 1), "Reversing page order...");
  ProgressStepLight(monitor, 1, clientData);
  return host::Guarded([&] { return doc.ReversePageRange(first, last); }, false);
}

#include "ops/structure/MovePages.h"

#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"

#include <algorithm>

namespace {

struct MoveRange {
  int first;
  int last;
  int destination;
};

// The range (clipped to the document) and the destination index of the settings.
MoveRange ResolveMove(const OperationSettings& settings, int pageCount) {
  MoveRange move{std::max(settings.StartPage, 0), std::max(settings.LastPage, 0),
                 ResolveInsertAfter(settings.InsertAfter, pageCount)};
  move.last = std::min(move.last, pageCount - 1);
  return move;
}

bool InsideRange(const MoveRange& move) {
  return move.first <= move.destination && move.destination <= move.last;
}

}  // namespace

std::optional<std::string> MoveDestinationProblem(const OperationSettings& settings, int pageCount) {
  const MoveRange move = ResolveMove(settings, pageCount);
  // Before the first page, a range that starts there would not move.
  const bool frontOfFront = move.destination == -1 && move.first == 0;
  if (!InsideRange(move) && !frontOfFront) {
    return std::nullopt;
  }
  return "Destination page number is inside the page range (" + std::to_string(settings.StartPage + 1) + " - " +
         std::to_string(settings.LastPage + 1) +
         ") that you want to move.\nCan't move pages according to the current settings.\nPlease select a different "
         "destination page.";
}

bool MovePageRange(OperationSettings& settings, CAcrobatDoc& doc) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const int n = doc.GetPageCount();
  if (std::max(settings.StartPage, 0) >= n) {
    return false;
  }
  const MoveRange move = ResolveMove(settings, n);
  if (InsideRange(move)) {
    return false;
  }
  const int total = std::max(move.last - move.first + 1, 1);
  const ProgressOperation progress(monitor, clientData, total, "Moving pages...");
  return host::Guarded(
      [&] {
        int destination = move.destination;
        int current = move.first;
        for (int i = move.first; i <= move.last; ++i) {
          if (i % 10 == 0) {
            ProgressSetText(
                monitor,
                "Moving pages: " + std::to_string(i - move.first + 1) + " out of " + std::to_string(total) + " pages ",
                clientData);
            ProgressStep(monitor, i - move.first + 1, clientData);
          }
          if (!IsPageInSubset(i, settings.PageSubset)) {
            ++current;
            continue;
          }
          if (current == destination) {
            break;
          }
          if (!doc.MovePage(destination, current)) {
            return false;
          }
          // Towards the front, the next page goes behind this one and the rest
          // of the range stays one further on; towards the end, the pages
          // behind the moved one have moved up into its place.
          if (destination < current) {
            ++destination;
            ++current;
          }
        }
        return true;
      },
      false);
}

#include "ops/analysis/BlankPages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/PageWhiteness.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/Progress.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Pages drawn per host call: enough to keep every core busy, few enough that
// the rasters stay small and the progress bar moves.
constexpr std::size_t kChunkPages = 96;

enum class Verdict { kNotBlank, kBlank, kUnreadable };

std::string ProgressText(int step, int count) {
  char text[96];
  std::snprintf(text, sizeof text, "Deleting blank pages: %d out of %d pages ", step, count);
  return text;
}

// The walk in order, highest index first: each visited page with its step
// number and whether it is measured at all.
struct WalkStep {
  int index;
  int step;
  bool measured;
};

std::vector<WalkStep> WalkOf(int first, int last, int subset) {
  std::vector<WalkStep> walk;
  int step = 1;
  for (int i = last; i >= first; --i, ++step) {
    walk.push_back({i, step, IsPageInSubset(i, subset)});
  }
  return walk;
}

// Measures the pages of `steps` in one host call; a page that cannot be loaded
// ends the list (and its verdict says so).
std::vector<Verdict> MeasureChunk(const std::vector<WalkStep>& steps, CAcrobatDoc& doc, double threshold) {
  std::vector<host::PDPageDrawing> drawings;
  bool unreadable = false;
  for (const WalkStep& s : steps) {
    CAcrobatPage page;
    host::PDPageDrawing drawing;
    if (!doc.AcquirePage(page, s.index) || !page.WhitenessDrawing(drawing)) {
      unreadable = true;
      break;
    }
    drawings.push_back(drawing);
  }
  const std::vector<host::PDPageDrawn> drawn = plugin::PDModel().DrawPagesForAnalysis(doc.Document(), drawings);
  std::vector<Verdict> verdicts;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // A page the host cannot draw is not blank.
    const bool blank = drawn[i].raster && IsBlankWhiteness(WhitenessOfRaster(drawings[i], *drawn[i].raster), threshold);
    verdicts.push_back(blank ? Verdict::kBlank : Verdict::kNotBlank);
  }
  if (unreadable) {
    verdicts.push_back(Verdict::kUnreadable);
  }
  return verdicts;
}

}  // namespace

bool FindBlankPages(OperationSettings& settings, CAcrobatDoc& doc, const BlankPageAction& action) {
  if (doc.Document() == nullptr || !action) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const ResolvedPageRange range = ResolvePageSelection(settings, doc);
  if (range.first >= range.pageCount) {
    return false;
  }
  const int count = std::max(range.last - range.first + 1, 1);
  const ProgressOperation progress(monitor, clientData, count, "Processing pages...");
  return host::Guarded(
      [&] {
        // All pages are measured before any action runs: an action that
        // deletes a page would otherwise make every later chunk draw from a new
        // snapshot of the document. The verdicts are replayed in walk order.
        const std::vector<WalkStep> walk = WalkOf(range.first, range.last, settings.PageSubset);
        std::vector<Verdict> verdicts(walk.size(), Verdict::kNotBlank);
        std::size_t end = walk.size();
        for (std::size_t start = 0; start < end;) {
          std::vector<WalkStep> chunk;
          std::size_t next = start;
          for (; next < end && chunk.size() < kChunkPages; ++next) {
            if (walk[next].measured) {
              chunk.push_back(walk[next]);
            }
          }
          const std::vector<Verdict> measured = MeasureChunk(chunk, doc, settings.BlankPageThreshold);
          std::size_t m = 0;
          for (std::size_t i = start; i < next && m < measured.size(); ++i) {
            if (walk[i].measured) {
              verdicts[i] = measured[m++];
              if (verdicts[i] == Verdict::kUnreadable) {
                end = next = i + 1;
              }
            }
          }
          for (std::size_t i = start; i < next; ++i) {
            if (walk[i].index % 10 == 0) {
              ProgressStepLight(monitor, walk[i].step, clientData);
              ProgressSetText(monitor, ProgressText(walk[i].step, count), clientData);
            }
          }
          start = next;
        }
        for (std::size_t i = 0; i < end; ++i) {
          if (verdicts[i] == Verdict::kUnreadable) {
            return false;
          }
          if (verdicts[i] == Verdict::kBlank && !action(walk[i].index, doc)) {
            break;
          }
        }
        return true;
      },
      false);
}

bool CollectBlankPages(OperationSettings& settings, CAcrobatDoc& doc, std::vector<int>& indices) {
  indices.clear();
  return FindBlankPages(settings, doc, [&indices](int index, CAcrobatDoc& d) {
    if (d.GetPageCount() < 2) {
      return false;
    }
    indices.push_back(index);
    return true;
  });
}

bool DeleteBlankPagesAtOnce(OperationSettings& settings, CAcrobatDoc& doc, int& deleted) {
  deleted = 0;
  return FindBlankPages(settings, doc, [&deleted](int index, CAcrobatDoc& d) {
    if (d.GetPageCount() < 2) {
      return false;
    }
    ++deleted;
    return d.DeletePages(index, index);
  });
}

bool DeleteBlankPages(OperationSettings& settings, CAcrobatDoc& doc) {
  int deleted = 0;
  return DeleteBlankPagesAtOnce(settings, doc, deleted);
}

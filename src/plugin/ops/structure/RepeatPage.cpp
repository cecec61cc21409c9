/*
 * Fills new pages with a grid of scaled copies of one source page. Plan checks the settings and
 * works out the scale, the size of one copy and the output page without changing anything. Repeat
 * runs that plan, writes the derived values back into the settings, picks the target document and
 * position, and then creates and tiles the pages one by one. The public functions differ in what
 * they do with the plan's problem text and with a newly created document.
 */
#include "ops/structure/RepeatPage.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/NumberedWindows.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PaperSizes.h"
#include "settings/Progress.h"

#include <cmath>
#include <cstdio>

namespace {

// Scales closer to 1 than this leave the source's crop box as it is.
constexpr double kUnscaled = 0.000001;

// What the settings make of the source page: the size of one copy as
// displayed, and the output page.
struct RepeatPlan {
  double scale = 1;
  double cellWidth = 0;
  double cellHeight = 0;
  host::ASFixedRect mediaBox{};
  // Gives the output page a rotation of 90 degrees; mediaBox keeps the size before turning.
  bool turn = false;
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double Points(host::ASFixed value) {
  return host::FixedToDouble(value);
}

std::optional<std::string> SizeProblem(const char* what, double width, double height) {
  // Written as a negated test so that a NaN size, which fails every comparison, is reported too.
  if (!(width >= kRepeatMinSide && height >= kRepeatMinSide)) {
    return std::string(what) + " would be " + Number(width) + " x " + Number(height) + " points, under the " +
           Number(kRepeatMinSide) + " point a side needs";
  }
  if (width > kRepeatMaxSide || height > kRepeatMaxSide) {
    return std::string(what) + " would be " + Number(width) + " x " + Number(height) + " points, beyond the " +
           Number(kRepeatMaxSide) + " points page arithmetic holds";
  }
  return std::nullopt;
}

// Checks the settings and works out the plan, in the order the dialog checks.
std::optional<std::string> Plan(const OperationSettings& settings, const CAcrobatDoc& doc, RepeatPlan& plan) {
  if (doc.Document() == nullptr) {
    return std::string("there is no document");
  }
  const std::string grid =
      "NumRows=" + std::to_string(settings.NumRows) + ", NumCols=" + std::to_string(settings.NumCols) + ": ";
  if (settings.NumRows < 1 || settings.NumCols < 1) {
    return grid + kRepeatTooFewRowsMessage;
  }
  if (settings.NumRows > kRepeatMaxGrid || settings.NumCols > kRepeatMaxGrid) {
    return grid + kRepeatTooManyRowsMessage;
  }
  // Only the magnitude of the scale counts: -0.5 is treated as 0.5. The message below still shows
  // the value as it was entered.
  plan.scale = std::abs(settings.ScaleX);
  const std::string scale = "ScaleX=" + Number(settings.ScaleX) + ": ";
  if (!(plan.scale >= kRepeatMinScale && plan.scale <= kRepeatMaxScale)) {
    return scale + kRepeatScaleMessage;
  }
  const std::string copies = "NumCopies=" + std::to_string(settings.NumCopies) + ": ";
  if (settings.NumCopies < 1) {
    return copies + kRepeatTooFewPagesMessage;
  }
  if (settings.NumCopies > kRepeatMaxCopies) {
    return copies + kRepeatTooManyPagesMessage;
  }
  // Negated for the same reason as the size test: a NaN spacing is refused along with a negative
  // one.
  if (!(settings.RowOffsetX >= 0 && settings.RowOffsetY >= 0)) {
    return "RowOffsetX=" + Number(settings.RowOffsetX) + ", RowOffsetY=" + Number(settings.RowOffsetY) + ": " +
           kRepeatSpacingMessage;
  }
  const int pageCount = doc.GetPageCount();
  if (settings.StartPage < 0 || settings.StartPage >= pageCount) {
    return "StartPage=" + std::to_string(settings.StartPage) + ": the source page must be one of the document's " +
           std::to_string(pageCount) + " pages (StartPage counts from 0)";
  }
  const std::string source = "page " + std::to_string(settings.StartPage + 1);
  CAcrobatPage page;
  host::ASFixedRect crop;
  if (!doc.AcquirePage(page, settings.StartPage) || !page.GetCropBox(crop)) {
    return source + " cannot be read";
  }
  if (std::abs(plan.scale - 1) > kUnscaled) {
    ScaleRect(crop, plan.scale, plan.scale);
  }
  const std::int16_t rotation = page.GetRotation();
  // The crop box is stored unrotated, so a quarter turn swaps its sides for display. A 612 x 792
  // box at 90 degrees gives a cell 792 wide and 612 high.
  const bool sourceTurned = rotation == 90 || rotation == 270;
  plan.cellWidth = Points(sourceTurned ? RectHeight(crop) : RectWidth(crop));
  plan.cellHeight = Points(sourceTurned ? RectWidth(crop) : RectHeight(crop));
  if (const auto problem = SizeProblem(("each copy of " + source).c_str(), plan.cellWidth, plan.cellHeight)) {
    return scale + *problem + ". " + kRepeatScaleMessage;
  }

  const host::ASFixedRect margins = settings.WhiteEdges.AsRect();
  double width = 0;
  double height = 0;
  // The page is sized to fit the grid: spacing lies only between copies, margins outside them. Two
  // columns of 306 points with a spacing of 10 and side margins of 36 need 10 + 612 + 72 = 694
  // points. `turn` stays false in this case.
  if (settings.AutoComputePageSize) {
    const int rows = settings.NumRows;
    const int columns = settings.NumCols;
    width =
        (columns - 1) * settings.RowOffsetX + columns * plan.cellWidth + Points(margins.left) + Points(margins.right);
    height = (rows - 1) * settings.RowOffsetY + rows * plan.cellHeight + Points(margins.top) + Points(margins.bottom);
  } else {
    plan.turn = settings.MediaRotation != 0;
    host::ASFixedRect size = settings.MediaSize.AsRect();
    // A standard paper brings its size, as the dialog shows it.
    if (settings.Paper != kCustomPaper) {
      PaperRect(PaperIndexOfCode(settings.Paper), size);
    }
    // The checked size is that of the page before any turn, and the margins play no part in it.
    // Whether the grid fits on the page is not tested here.
    width = Points(size.right) - Points(size.left);
    height = Points(size.top) - Points(size.bottom);
  }
  if (const auto problem = SizeProblem("the output page", width, height)) {
    return *problem + ". " + kRepeatPageSizeMessage;
  }
  // The order is left, top, right, bottom, with the origin in the lower left corner.
  plan.mediaBox = {0, host::FloatToFixed(height), host::FloatToFixed(width), 0};
  return std::nullopt;
}

std::string GeneratingText(int k, int count) {
  char line[96];
  std::snprintf(line, sizeof line, "Generating pages: %d out of %d pages ", k, count);
  return line;
}

// The engine with a new document, when asked for, made in `created`.
bool Repeat(OperationSettings& settings, CAcrobatDoc& doc, CAcrobatDoc& created, int& outCount) {
  outCount = 0;
  RepeatPlan plan;
  // The text of the problem is dropped here; RepeatSettingsProblem returns it for the same
  // settings.
  if (Plan(settings, doc, plan)) {
    return false;
  }
  CAcrobatPage source;
  if (!doc.AcquirePage(source, settings.StartPage)) {
    return false;
  }
  // The caller's settings are changed from here on, even if a later step fails. The tiling call
  // below reads the scale and shifts from them, so they must be set before the loop.
  settings.ScaleX = plan.scale;
  settings.MediaSize = MarginRect::FromRect(plan.mediaBox);
  // The left and bottom margins become the offset of the grid on the page.
  settings.ShiftX = Points(settings.WhiteEdges.left);
  settings.ShiftY = Points(settings.WhiteEdges.bottom);

  CAcrobatDoc* target = &doc;
  int after = settings.StartPage;
  switch (settings.RepeatPlacement) {
    case kRepeatAfterLastPage:
      // Positions name the page to insert behind, so the last page is the count minus one and -1
      // is the front.
      after = doc.GetPageCount() - 1;
      break;
    case kRepeatBeforeFirstPage:
      after = -1;
      break;
    case kRepeatNewDocument:
      // `created` belongs to the caller, so the new document outlives this function. It stays
      // without a document for the other placements.
      if (!created.CreateDocument()) {
        return false;
      }
      target = &created;
      after = -1;
      break;
    default:
      break;
  }

  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const int count = settings.NumCopies;
  const ProgressOperation progress(monitor, clientData, count, "Generating pages...");
  return host::Guarded(
      [&] {
        for (int k = 1; k <= count; ++k) {
          ProgressKeepPainting(monitor);
          if ((k - 1) % 10 == 0) {
            ProgressStep(monitor, k, clientData);
            ProgressSetText(monitor, GeneratingText(k, count), clientData);
          }
          // Every page goes to the same place: together they follow `after`.
          CAcrobatPage page;
          // All new pages get the same content, so inserting each at the same index does not
          // disturb their order. `source` was acquired before the loop, so it need not be looked
          // up again when pages inserted ahead of it change its index.
          if (!target->CreatePage(page, after, plan.mediaBox)) {
            return false;
          }
          if (plan.turn) {
            page.SetRotation(90);
          }
          if (!page.TilePageAsForms(source, settings.ScaleX, settings.ShiftX, settings.ShiftY, settings.RowOffsetX,
                                    settings.RowOffsetY, settings.NumRows, settings.NumCols, settings.AddCropMarks,
                                    kRepeatCropMarkLength)) {
            return false;
          }
          // Counted only once the tiling has succeeded. After a failure the count covers the
          // finished pages, not the one that was created but not filled.
          ++outCount;
        }
        return true;
      },
      false);
}

// Windows of new documents are told apart by a number that starts at 1 with
// every load of the plug-in.
CNumberedWindows newDocumentWindows("Repeat Page");

}  // namespace

std::optional<std::string> RepeatSettingsProblem(const OperationSettings& settings, const CAcrobatDoc& doc) {
  RepeatPlan plan;
  return Plan(settings, doc, plan);
}

bool RepeatPage(OperationSettings& settings, CAcrobatDoc& doc, int& outCount) {
  CAcrobatDoc created;
  if (!Repeat(settings, doc, created, outCount)) {
    return false;
  }
  // No new document was asked for; the pages are already in `doc`.
  if (created.Document() == nullptr) {
    return true;
  }
  // The pages would go with the document, which nothing shows.
  return newDocumentWindows.Open(created);
}

// For callers that want the new document itself: it is left in `created` and no window is opened
// for it.
bool RepeatPageKeepingNewDocument(OperationSettings& settings, CAcrobatDoc& doc, CAcrobatDoc& created) {
  int count = 0;
  return Repeat(settings, doc, created, count);
}

bool RepeatPageContent(OperationSettings& settings, CAcrobatDoc& doc) {
  // The request for a new document is redirected to the source document, and the change stays in
  // the caller's settings. RepeatPage therefore opens no window on this path.
  if (settings.RepeatPlacement == kRepeatNewDocument) {
    settings.RepeatPlacement = kRepeatAfterSourcePage;
  }
  int count = 0;
  return RepeatPage(settings, doc, count);
}

/*
 * Inserts a block of empty pages and optionally stamps each one. The position and the page shape
 * are settled once before the loop; from then on `after` follows the newest page, so the block
 * grows in order.
 */
#include "ops/structure/InsertBlankPages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/TextStamp.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/PageSelection.h"
#include "settings/PaperSizes.h"
#include "settings/Progress.h"

#include <cstdio>

namespace {

// What new pages copy from the page they follow.
struct PageShape {
  host::ASFixedRect mediaBox;
  std::int16_t rotation = 0;
};

PageShape ShapeOf(const CAcrobatDoc& doc, int index) {
  PageShape shape;
  // The default paper is filled in first, so the shape is usable even when no page can be read.
  PaperRect(PaperIndexOfCode(kDefaultPaper), shape.mediaBox);
  CAcrobatPage page;
  if (doc.AcquirePage(page, index)) {
    page.GetMediaBox(shape.mediaBox);
    shape.rotation = page.GetRotation();
  }
  return shape;
}

std::string InsertingText(int k, int count) {
  char line[96];
  std::snprintf(line, sizeof line, "Inserting blank pages: %d out of %d pages ", k, count);
  return line;
}

}  // namespace

bool InsertBlankPages(OperationSettings& settings, CAcrobatDoc& doc) {
  if (doc.Document() == nullptr) {
    return false;
  }
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const int count = settings.NumCopies;
  const ProgressOperation progress(monitor, clientData, count, "Processing pages...");
  return host::Guarded(
      [&] {
        int after = ResolveInsertAfter(settings.InsertAfter, doc.GetPageCount());
        const PageShape shape = ShapeOf(doc, after < 0 ? 0 : after);
        for (int k = 1; k <= count; ++k) {
          if (k % 2 == 1) {
            ProgressStepLight(monitor, k, clientData);
            ProgressSetText(monitor, InsertingText(k, count), clientData);
          }
          CAcrobatPage page;
          if (!doc.CreatePage(page, after, shape.mediaBox)) {
            // `after` stays as it was, so the next page is tried at the same place.
            continue;
          }
          page.SetRotation(shape.rotation);
          // The stamp below addresses the page by this number. With `after` at 4, three new pages
          // land at 5, 6 and 7.
          after = page.GetPageNumber();
          page.Detach();
          if (!settings.Text.Text.empty() && !WriteTextStamp(settings.Text, doc.Document(), after, false)) {
            // Throwing leaves the loop through Guarded, so the result is false; the page that
            // could not be stamped remains in the document.
            throw host::HostError(host::kErrBadPdf, "page " + std::to_string(after + 1) + " cannot be stamped");
          }
        }
        return true;
      },
      false);
}

/*
 * Takes the booklet settings through a working copy, so cancelling the dialog leaves the
 * application's stored record untouched. After OK the copy is stored and then drives the
 * imposition from the active document into a new one, so a failed run still keeps the user's
 * choices.
 */
#include "shell/CreateBookletCommand.h"

#include "dialogs/DlgCreateBooklet.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/Rects.h"
#include "ops/booklet/Imposition.h"
#include "settings/BookletSettings.h"
#include "shell/CommandCatalogue.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

namespace plugin {
namespace {

constexpr const char* kFailed = "Operation did not complete succesefully.";

// Two of the document's largest pages side by side, as a custom size.
void SheetOfTwoPages(const CAcrobatDoc& source, BookletSettings& settings) {
  host::ASFixedRect pages{};
  int trimCount = 0;
  int bleedCount = 0;
  (void)source.CountTrimAndBleedBoxes(pages, trimCount, bleedCount);
  // The sides are left, top, right and bottom, so pages 612 wide and 792 high give a sheet of 1224
  // by 792.
  settings.OutputSheetSize = {0, RectHeight(pages), host::FloatToFixed(2 * host::FixedToDouble(RectWidth(pages))), 0};
  settings.PaperSizeIndex = BookletSettings::kCustomPaper;
}

}  // namespace

void RunCreateBookletCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  CAcrobatDoc source(true);
  BookletSettings& stored = TheApp().Booklet();
  BookletSettings edited;
  CopyBookletSettings(stored, edited);
  if (!HasLayout(edited)) {
    SheetOfTwoPages(source, edited);
  }
  if (!EditBookletSettings(edited)) {
    return;
  }
  (void)ComputeFrames(edited);
  CopyBookletSettings(edited, stored);
  // The new document closes with `result` unless a window takes it over.
  CAcrobatDoc result;
  ForgetRaisedError();
  // Each step runs only if the one before succeeded, so no window opens on a failed imposition.
  if (!result.CreateDocument() || !ImposeBooklet(edited, source, result) || !TheApp().BookletWindows().Open(result)) {
    AlertFailure(kFailed);
  }
}

}  // namespace plugin

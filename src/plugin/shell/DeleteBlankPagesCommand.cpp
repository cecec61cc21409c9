/*
 * Finds blank pages in the active document, lets the user review them and deletes the ones
 * confirmed. Settings are edited on a copy, the search fills a list of page indices, and the
 * review dialog returns the indices to delete. Nothing in the document is deleted before that
 * review is accepted.
 */
#include "shell/DeleteBlankPagesCommand.h"

#include "dialogs/DlgDeleteBlankPages.h"
#include "dialogs/DlgSelectPages.h"
#include "dialogs/PluginMessage.h"
#include "dialogs/SettingsDialog.h"
#include "docmodel/AcrobatDoc.h"
#include "ops/analysis/BlankPages.h"
#include "settings/PageSelection.h"
#include "shell/CommandCatalogue.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

#include <cstdio>
#include <vector>

namespace plugin {
namespace {

constexpr const char* kSection = "BlankPages";

// The review of the pages found; the indices to delete, none on "Cancel".
std::optional<std::vector<int>> ReviewPages(const std::vector<int>& found) {
  if (!HasWidgetApplication()) {
    return std::nullopt;
  }
  CDlgSelectPages dialog(found, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.Indices();
}

}  // namespace

void RunDeleteBlankPagesCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  host::AcroViewTable& view = AcroView();
  CAcrobatDoc doc(true);
  if (doc.GetPageCount() < 2) {
    view.Alert(
        "The current document contains only a single page. This operation requires an input document with 2 or more "
        "pages.");
    return;
  }
  OperationSettings& stored = TheApp().Settings().Record(kSection);
  OperationSettings edited = stored;
  PrefillThumbnailSelection(edited);
  if (!EditSettingsInDialog<CDlgDeleteBlankPages>(edited, false)) {
    return;
  }
  // Storing comes before the search, so the choices survive a search that fails or finds nothing.
  stored = edited;
  std::vector<int> found;
  bool done = false;
  {
    // The inner block ends the wait cursor before any alert or the review dialog appears.
    const WaitCursor cursor;
    ForgetRaisedError();
    done = CollectBlankPages(stored, doc, found);
  }
  if (!done) {
    AlertFailure("Program error. Operation did not complete succesefully.");
    return;
  }
  if (found.empty()) {
    view.Alert("No blank pages have been found. Please change processing parameters and try again.");
    return;
  }
  const std::optional<std::vector<int>> kept = ReviewPages(found);
  // Only a missing list stops here; an accepted but empty one goes on and reports 0 deletions.
  if (!kept) {
    return;
  }
  // Highest page first, so that a deletion never moves a page still to go.
  // A document keeps its last page even when every page was found blank.
  int deleted = 0;
  for (const int index : *kept) {
    // The count is read again on each pass because it shrinks: with three pages all confirmed, two
    // are deleted and the third stops the loop. A refused deletion also ends it, and the total
    // covers only the pages already removed.
    if (doc.GetPageCount() < 2 || !doc.DeletePages(index, index)) {
      break;
    }
    ++deleted;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Total number of blank pages deleted: %d", deleted);
  view.Alert(text);
}

}  // namespace plugin

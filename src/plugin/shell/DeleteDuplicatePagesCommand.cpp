/*
 * Takes the active document through a permission check, a page count check and a text comparison,
 * then shows the matches in a dialog and deletes the pages marked there. Each stage returns early
 * when it cannot go on, so the document stays unchanged until the dialog is accepted.
 */
#include "shell/DeleteDuplicatePagesCommand.h"

#include "analysis/FindDuplicatePages.h"
#include "dialogs/DlgDeleteDuplicatePages.h"
#include "dialogs/PluginMessage.h"
#include "docmodel/AcrobatDoc.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"

#include <vector>

namespace plugin {
namespace {

// Texts may differ by up to this many characters (fewer on short pages).
constexpr int kMaxDifference = 10;

}  // namespace

void RunDeleteDuplicatePagesCommand() {
  if (!CheckHostVersion()) {
    return;
  }
  // Host errors reach the menu's guard, which ends the command.
  host::AcroViewTable& view = AcroView();
  const host::AVDoc window = view.GetActiveDoc();
  if (window == nullptr) {
    return;
  }
  CAcrobatDoc doc(window);
  // A result other than 0 counts as a refusal. Asking before the comparison spares the user a
  // search whose result could not be used.
  if (doc.RequestPagePermission(host::kPermOprDelete) != 0) {
    view.Alert("Security settings do not permit deleting pages from this document.");
    return;
  }
  if (doc.GetPageCount() < 2) {
    view.Alert(
        "The current document contains only one page. This operation requires an input document with 2 or more "
        "pages.");
    return;
  }
  OperationSettings settings;
  std::vector<DuplicatePageEntryX> list;
  // False ends the command without a message here, while true with an empty list is reported
  // below.
  if (!FindDuplicatePages(settings, doc, kMaxDifference, list)) {
    return;
  }
  if (list.empty()) {
    view.Alert("The current document does not contain any pages with duplicate text.");
    return;
  }
  if (!HasWidgetApplication()) {
    return;
  }
  CDlgDeleteDuplicatePages dialog(list, DialogOwner());
  if (dialog.exec() == QDialog::Accepted) {
    doc.DeleteMarkedPages(dialog.MarkedPages(), false);
  }
}

}  // namespace plugin

/*
 * Carries one menu command from the shown page to the repeated content: it finds the page, lets
 * the user edit a copy of the stored settings, runs the engine on them and moves the view. Each
 * step returns early when it has nothing to work on, so the engine runs only after an accepted
 * dialog. Page numbers are zero-based.
 */
#include "shell/RepeatPageCommand.h"

#include "dialogs/DlgRepeatPage.h"
#include "dialogs/SettingsDialog.h"
#include "docmodel/AcrobatDoc.h"
#include "ops/structure/RepeatPage.h"
#include "shell/CommandCatalogue.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

#include <optional>

namespace plugin {
namespace {

constexpr const char* kSection = "Repeat";
constexpr const char* kFailed = "Invalid input parameter used. Operation did not complete succesefully.";

// The page the view shows after the run: the first new page, none for a new document.
std::optional<int> FirstNewPage(const OperationSettings& settings, int pageCount) {
  switch (settings.RepeatPlacement) {
    case kRepeatAfterSourcePage:
      return settings.StartPage + 1;
    case kRepeatAfterLastPage:
      // The count is taken after the run: with 11 pages by then, this is page 10.
      return pageCount - 1;
    case kRepeatBeforeFirstPage:
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace

void RunRepeatPageCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  // Host errors reach the menu's guard, which ends the command.
  host::AcroViewTable& view = AcroView();
  const host::AVDoc window = view.GetActiveDoc();
  const host::AVPageView pageView = window != nullptr ? view.GetPageView(window) : nullptr;
  if (pageView == nullptr) {
    return;
  }
  OperationSettings& stored = TheApp().Settings().Record(kSection);
  // Goes into the stored record before the dialog opens, so it stays there even after a cancel;
  // the dialog's own edits reach the record only once accepted.
  stored.StartPage = view.PageViewGetPageNum(pageView);
  OperationSettings edited = stored;
  if (!EditSettingsInDialog<CDlgRepeatPage>(edited, false)) {
    return;
  }
  stored = edited;
  CAcrobatDoc doc(window);
  bool done = false;
  {
    // The inner block ends the cursor object before a failure alert can open.
    const WaitCursor cursor;
    int created = 0;
    ForgetRaisedError();
    done = RepeatPage(stored, doc, created);
  }
  if (!done) {
    AlertFailure(kFailed);
    return;
  }
  if (const std::optional<int> page = FirstNewPage(stored, doc.GetPageCount())) {
    view.PageViewGoTo(pageView, *page);
  }
}

}  // namespace plugin

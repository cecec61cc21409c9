/*
 * Flattens the active document once it passes the edit check and the user agrees, since declining
 * returns before the engine starts.
 */
#include "shell/FlattenCommand.h"

#include "docmodel/AcrobatDoc.h"
#include "shell/CommandCatalogue.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"

namespace plugin {

void RunFlattenCommand() {
  if (!CheckEditableDocument()) {
    return;
  }
  host::AcroViewTable& view = AcroView();
  if (!view.AskYesNo("This operation is going to flatten all form fields and annotations in the current document. Do "
                     "you want to continue?")) {
    return;
  }
  // A false result covers any failed run, which is logged and then shown.
  if (!RunOnActiveDocument([](CAcrobatDoc& doc) { return doc.FlattenDocument(); })) {
    AlertFailure("Program error. Operation did not complete succesefully.");
  }
}

}  // namespace plugin

#pragma once

#include "dialogs/PluginMessage.h"
#include "settings/OperationSettings.h"

#include <QDialog>

// Lets the user edit `settings` in a modal settings dialog (CDlgScalePage,
// CDlgReversePageOrder, ...). True on OK, with `settings` replaced by the
// dialog's record; false, and `settings` untouched, on any other answer and
// when there is no screen to show the dialog on (the command-line host).
template <class Dialog>
bool EditSettingsInDialog(OperationSettings& settings, bool batchMode) {
  if (!HasWidgetApplication()) {
    return false;
  }
  Dialog dialog(settings, batchMode, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  settings = dialog.Settings();
  return true;
}

#pragma once

#include "settings/OperationSettings.h"

#include <QDialog>

// A dialog that edits one settings record: the copy it was opened with, which
// it changes only when OK is accepted, and whether it edits a batch step
// (which has no current page and no document to check page numbers against).
class CSettingsDialog : public QDialog {
public:
  CSettingsDialog(const OperationSettings& settings, bool batchMode, QWidget* parent)
      : QDialog(parent), settings_(settings), batchMode_(batchMode) {}

  // The edited record (after OK).
  const OperationSettings& Settings() const { return settings_; }
  bool BatchMode() const { return batchMode_; }

protected:
  OperationSettings settings_;
  bool batchMode_;
};

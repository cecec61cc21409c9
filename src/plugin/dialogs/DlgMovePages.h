#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CDestinationGroup;
class QComboBox;
class QSpinBox;

// "Move Pages": the range to move with its subset, and where to move it. OK
// refuses wrong page numbers and a destination inside the range.
class CDlgMovePages : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, whose page numbers are not checked
  // against a document.
  CDlgMovePages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  void accept() override;

private:
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
  QComboBox* subset_ = nullptr;
  CDestinationGroup* destination_ = nullptr;
};

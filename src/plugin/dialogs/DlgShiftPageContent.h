#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Shift and Align Page Content": where to align the content, an optional fixed
// offset in the chosen unit, and the pages.
class CDlgShiftPageContent : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgShiftPageContent(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open while an offset is no number or the page range is refused.
  void accept() override;

private:
  void UpdateEnabling();

  QComboBox* alignment_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QLineEdit* horizontal_ = nullptr;
  QLineEdit* vertical_ = nullptr;
  QComboBox* units_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

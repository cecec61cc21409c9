#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CPageRangeGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Change Page Size": a standard paper or a custom width and height, the
// reference point, the orientation, whether the content follows, and the pages.
class CDlgResizePages : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgResizePages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open on a custom size under 0.01 of the unit either way, and on a
  // page range that does not check out.
  void accept() override;

private:
  // Fills the width and height with the record's size in the selected unit,
  // after taking the size of the selected paper unless it is "Custom Size".
  void ShowSize();
  void UpdateEnabling();
  int SelectedPaper() const;

  QComboBox* paper_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QComboBox* units_ = nullptr;
  QComboBox* anchor_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QCheckBox* scaleContent_ = nullptr;
  QCheckBox* determineOrientation_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

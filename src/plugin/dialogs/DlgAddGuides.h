#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

class CColourPickerCB;
class CLengthSpinEdit;
class CPageRangeGroup;
class QCheckBox;
class QComboBox;

// "Add Guides": the four guide distances in a unit of the user's choice, the
// double-sided switch, the guide colour and the pages.
class CDlgAddGuides : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgAddGuides(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open on a distance that is not a number, on a negative one (with an
  // alert), and on page numbers that fail their check.
  void accept() override;

private:
  // The unit selected in the units list, the host's default when none is.
  int SelectedUnit() const;

  CLengthSpinEdit* head_ = nullptr;
  CLengthSpinEdit* foot_ = nullptr;
  CLengthSpinEdit* back_ = nullptr;
  CLengthSpinEdit* front_ = nullptr;
  QComboBox* units_ = nullptr;
  QCheckBox* doubleSided_ = nullptr;
  CColourPickerCB* colour_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

// The spin buttons' step in a unit: 1 for mm and pt, 0.1 for cm, 0.5 for in.
double GuideDistanceStep(int unit);

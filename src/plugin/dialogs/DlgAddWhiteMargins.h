#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

#include <array>

class CPageRangeGroup;
class CUnitSpinEdit;
class QCheckBox;
class QComboBox;

// "Add White Margins": the four band widths in a unit, and the pages.
class CDlgAddWhiteMargins : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgAddWhiteMargins(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open on a negative width (with the host's alert) and on a wrong page range.
  void accept() override;

private:
  // The selected unit; the host's default when none is.
  int Unit() const;
  void UpdateEnabling();

  // Top, bottom, left, right.
  std::array<CUnitSpinEdit*, 4> widths_{};
  QComboBox* units_ = nullptr;
  QCheckBox* useCropBox_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

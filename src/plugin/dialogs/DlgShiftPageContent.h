#pragma once

#include "settings/OperationSettings.h"

#include <QDialog>

class CPageRangeGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Shift and Align Page Content": where to align the content, an optional fixed
// offset in the chosen unit, and the pages.
class CDlgShiftPageContent : public QDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgShiftPageContent(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  const OperationSettings& Settings() const { return settings_; }
  bool BatchMode() const { return batchMode_; }

  // Stays open while an offset is no number or the page range is refused.
  void accept() override;

private:
  void UpdateEnabling();

  OperationSettings settings_;
  bool batchMode_;
  QComboBox* alignment_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QLineEdit* horizontal_ = nullptr;
  QLineEdit* vertical_ = nullptr;
  QComboBox* units_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

#pragma once

#include "settings/OperationSettings.h"

#include <QDialog>

class CDestinationGroup;
class QComboBox;
class QSpinBox;

// "Move Pages": the range to move with its subset, and where to move it. OK
// refuses wrong page numbers and a destination inside the range.
class CDlgMovePages : public QDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, whose page numbers are not checked
  // against a document.
  CDlgMovePages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  const OperationSettings& Settings() const { return settings_; }
  bool BatchMode() const { return batchMode_; }

  void accept() override;

private:
  OperationSettings settings_;
  bool batchMode_;
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
  QComboBox* subset_ = nullptr;
  CDestinationGroup* destination_ = nullptr;
};

#pragma once

#include "settings/OperationSettings.h"

#include <QDialog>

class CPageRangeGroup;

// "Reverse Page Order": all pages or one range. OK validates the range and
// keeps the dialog open on a wrong page number.
class CDlgReversePageOrder : public QDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, whose page numbers are not checked
  // against a document.
  CDlgReversePageOrder(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // The edited record (after OK).
  const OperationSettings& Settings() const { return settings_; }
  bool BatchMode() const { return batchMode_; }

  void accept() override;

private:
  OperationSettings settings_;
  bool batchMode_;
  CPageRangeGroup* range_ = nullptr;
};

#pragma once

#include "settings/OperationSettings.h"

#include <QDialog>

#include <string>

class CPageRangeGroup;
class QComboBox;

// "Scale Page Content": the scale factor in percent, the anchor, and the pages.
class CDlgScalePage : public QDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgScalePage(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  const OperationSettings& Settings() const { return settings_; }
  bool BatchMode() const { return batchMode_; }

  // Stays open, without a word, on a factor outside 0 % .. 10 000 000 %.
  void accept() override;

private:
  OperationSettings settings_;
  bool batchMode_;
  QComboBox* scale_ = nullptr;
  QComboBox* anchor_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

// The scale text of a factor (1.0 shows "100.0").
std::string ScalePercentText(double factor);
// The factor of a scale text: the leading decimal number of the text divided by
// 100, 0 when the text does not start with one.
double ScaleFactorFromText(const std::string& text);

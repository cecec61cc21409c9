#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

#include <string>

class CPageRangeGroup;
class QComboBox;

// "Scale Page Content": the scale factor in percent, the anchor, and the pages.
class CDlgScalePage : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against.
  CDlgScalePage(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  // Stays open, without a word, on a factor outside 0 % .. 10 000 000 %.
  void accept() override;

private:
  QComboBox* scale_ = nullptr;
  QComboBox* anchor_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
};

// The scale text of a factor (1.0 shows "100.0").
std::string ScalePercentText(double factor);
// The factor of a scale text: the leading decimal number of the text divided by
// 100, 0 when the text does not start with one.
double ScaleFactorFromText(const std::string& text);

#pragma once

#include "dialogs/SettingsDialogBase.h"
#include "settings/OperationSettings.h"

#include <string>

class CColourPickerCB;
class CDestinationGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "Insert Blank Pages": how many pages, the text stamped on them and where
// they go. OK checks the font size first, then takes the stamp, the
// destination and the count, and stays open on a value it refuses.
class CDlgInsertBlankPages : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, whose page number is not checked
  // against a document.
  CDlgInsertBlankPages(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);

  void accept() override;

private:
  QSpinBox* count_ = nullptr;
  QLineEdit* text_ = nullptr;
  QComboBox* font_ = nullptr;
  QComboBox* fontSize_ = nullptr;
  CColourPickerCB* colour_ = nullptr;
  QSpinBox* angle_ = nullptr;
  CDestinationGroup* destination_ = nullptr;
};

// The font size typed or chosen, read as the C library reads a decimal integer
// (leading blanks and sign taken, anything after the digits ignored; 0 when
// there are none).
int FontSizeFromText(const std::string& text);

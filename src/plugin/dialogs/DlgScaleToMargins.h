#pragma once

#include "dialogs/MarginControls.h"
#include "dialogs/SettingsDialogBase.h"
#include "settings/MarginPresets.h"
#include "settings/OperationSettings.h"

#include <string>

class CPageRangeGroup;
class QCheckBox;
class QComboBox;
class QPushButton;

// "Scale To Margins": four margins in a unit, the alignment, proportional
// scaling, the pages, and named presets of all of it kept in the settings
// store (stored or removed at once, whatever the dialog's answer).
class CDlgScaleToMargins : public CSettingsDialog {
  Q_OBJECT

public:
  // `batchMode`: editing a batch step, which has no current page and no
  // document to check page numbers against. The presets are read from the
  // settings store at `storePath` (the application's by default).
  CDlgScaleToMargins(const OperationSettings& settings, bool batchMode, QWidget* parent = nullptr);
  CDlgScaleToMargins(const OperationSettings& settings, bool batchMode, const std::string& storePath, QWidget* parent);

  // Reads the dialog into the record; stays open on a negative margin or a
  // wrong page range.
  void accept() override;

private:
  void ShowRecord(const OperationSettings& record);
  // The dialog into the record (OK and adding a preset); false when it stays as it was.
  bool ReadRecord();
  int Unit() const;
  void UpdateEnabling();
  void LoadPreset();
  void AddPreset();
  void RemovePreset();
  // While "Constrain margin sizes" is ticked, `from` gives its text to `to`.
  void Constrain(CUnitSpinEdit* from, CUnitSpinEdit* to);

  CMarginPresets presets_;
  QCheckBox* constrain_ = nullptr;
  MarginEdits margins_{};  // top, bottom, left, right
  QComboBox* units_ = nullptr;
  QComboBox* alignment_ = nullptr;
  QCheckBox* proportional_ = nullptr;
  CPageRangeGroup* range_ = nullptr;
  QComboBox* presetList_ = nullptr;
  QPushButton* addPreset_ = nullptr;
  QPushButton* removePreset_ = nullptr;
};

// The name proposed for a preset: "Margins TOP,BOTTOM,LEFT,RIGHT (UNIT) - ALIGNMENT".
std::string ProposedPresetName(const std::string& top, const std::string& bottom, const std::string& left,
                               const std::string& right, const std::string& unit, const std::string& alignment);

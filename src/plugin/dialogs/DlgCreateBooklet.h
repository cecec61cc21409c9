#pragma once

#include "host/ASTypes.h"
#include "settings/BookletSettings.h"

#include <QDialog>

#include <array>
#include <string>
#include <utility>

class CPaperSizeControl;
class CUnitSpinEdit;
class QCheckBox;
class QComboBox;
class QLabel;

// "Create Booklet": the output sheet, its margins, gutter and creep, the
// binding and its options, facts about the active document and a preview of
// the back side of a sheet with its two frames; "*.booklet" files keep the
// settings. Lengths are shown in the unit the "Units:" list selects.
class CDlgCreateBooklet : public QDialog {
  Q_OBJECT

public:
  explicit CDlgCreateBooklet(const BookletSettings& settings, QWidget* parent = nullptr);
  ~CDlgCreateBooklet() override;

  // The edited record (after OK); its frames are those of the last preview.
  const BookletSettings& Settings() const { return settings_; }

  // Stays open, after saying why, when pages lack the trim or bleed box the
  // settings ask for, or when the creep is too large or negative for a
  // saddle-stitched booklet.
  void accept() override;
  // What "Load Settings..." does with the file the user chose. A file that is
  // not a booklet settings file leaves the settings as they were.
  void LoadFile(const std::string& path);
  // What "Save Settings..." does with the file the user chose: the settings as
  // the controls show them.
  void SaveFile(const std::string& path);

private:
  // Settings to controls, except the paper list, whose entry is chosen only
  // when the dialog opens.
  void LoadValues();
  // The preview from the settings: the sheet and the back side's two frames.
  void RefreshPreview();
  // The edit values from the settings in the current unit, the lists and
  // boxes into the settings, and the information lines.
  void RefreshFields();
  // Each edit with the value it shows.
  std::array<std::pair<CUnitSpinEdit*, double*>, 8> Fields();
  // The edit values into the edits, except the one the user is typing into.
  void ShowValues(const CUnitSpinEdit* typing = nullptr);
  void ShowValue(CUnitSpinEdit* edit);
  void SetEnableStates();
  // The edit values as typed.
  void ReadControls();
  // The lists, check boxes and the creep into the settings.
  void ControlsToSettings();
  // Bounds of the typed lengths: the sheet within 3 to 14400 points, the
  // margins from -1 up to the larger side, the gutter up to it, the creep up
  // to the gutter.
  void ClampValues();

  void SheetChanged(const CUnitSpinEdit* typing);
  void MarginsChanged();
  void UnitsChanged();
  void BindingChanged();
  void ComputeSize();
  void TrimAndBleedClicked();
  void Save();
  void Load();

  BookletSettings settings_;
  // The unit the edits show.
  int unit_ = 0;
  // The active document: its page count, the union of its crop boxes, and how
  // many of its pages have a trim box and a bleed box.
  int pageCount_ = 0;
  host::ASFixedRect cropUnion_{};
  int trimCount_ = 0;
  int bleedCount_ = 0;
  // The edit values in the current unit.
  double width_ = 0;
  double height_ = 0;
  double head_ = 0;
  double foot_ = 0;
  double left_ = 0;
  double right_ = 0;
  double gutter_ = 0;
  double creep_ = 0;

  QComboBox* paper_ = nullptr;
  CUnitSpinEdit* widthEdit_ = nullptr;
  CUnitSpinEdit* heightEdit_ = nullptr;
  QComboBox* units_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QCheckBox* scaleToFit_ = nullptr;
  CUnitSpinEdit* headEdit_ = nullptr;
  CUnitSpinEdit* footEdit_ = nullptr;
  CUnitSpinEdit* leftEdit_ = nullptr;
  CUnitSpinEdit* rightEdit_ = nullptr;
  CUnitSpinEdit* gutterEdit_ = nullptr;
  CUnitSpinEdit* creepEdit_ = nullptr;
  QCheckBox* trimAndBleed_ = nullptr;
  QComboBox* binding_ = nullptr;
  QComboBox* signature_ = nullptr;
  QCheckBox* duplex_ = nullptr;
  QComboBox* alignment_ = nullptr;
  QCheckBox* cropMarks_ = nullptr;
  QCheckBox* frameBoxes_ = nullptr;
  QCheckBox* foldingLine_ = nullptr;
  QLabel* outputPages_ = nullptr;
  QLabel* inputPages_ = nullptr;
  CPaperSizeControl* preview_ = nullptr;
};

// Lets the user edit `settings` in the dialog; true on OK with the record
// replaced. False without a screen and on any answer other than OK.
bool EditBookletSettings(BookletSettings& settings);

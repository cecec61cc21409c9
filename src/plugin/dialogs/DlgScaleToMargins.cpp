/*
 * Edits four margins, an alignment, proportional scaling and a page range, and keeps named presets
 * of them in the settings store. ShowRecord puts a record on screen and ReadRecord checks the
 * screen and writes it to settings_; OK and adding a preset both go through ReadRecord, while
 * loading a preset goes through ShowRecord. The preset list mirrors the names in presets_, so
 * adding or removing changes the store first and the list after it succeeds. Opposite margins can
 * be tied together, and that tick lives in the application profile, not in the record.
 */
#include "dialogs/DlgScaleToMargins.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "dialogs/PluginMessage.h"
#include "dialogs/PresetNameDialog.h"
#include "dialogs/UnitSpinEdit.h"
#include "host/HostError.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PageSelection.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"
#include "shell/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Handed to the margin edits as their largest margin.
constexpr double kLargestMargin = 10000;
constexpr const char* kProfileSection = "Leafora";
constexpr const char* kConstrainValue = "ConstrainProportions";
constexpr const char* kCannotStore = "Program error. Can't store current settings.";
constexpr const char* kDuplicateName = "The preset with this name already exists. Please enter a different name.";

// The lambda returns true because Guarded hands back a value; the result is dropped, as there is
// nothing further to do about an alert that could not be shown.
void HostAlert(const std::string& text) {
  host::Guarded(
      [&text] {
        plugin::AcroView().Alert(text);
        return true;
      },
      false);
}

// The fallback answer is false, so a question that fails counts as No and RemovePreset deletes
// nothing.
bool HostAsksYes(const std::string& question) {
  return host::Guarded([&question] { return plugin::AcroView().AskYesNo(question); }, false);
}

// The host's wait cursor while the store is written.
class BusyCursor {
public:
  // Tied to a scope: the destructor switches the cursor back on every way out, early return and
  // exception included.
  BusyCursor() { Set(true); }
  ~BusyCursor() { Set(false); }
  // A copy would switch the wait cursor off a second time when destroyed, so copying is barred.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  static void Set(bool on) {
    host::Guarded(
        [on] {
          plugin::AcroView().SetWaitCursor(on);
          return true;
        },
        false);
  }
};

}  // namespace

// The texts go in as shown on screen, without conversion: "10", "10", "5", "5", "mm" and "Center"
// give "Margins 10,10,5,5 (mm) - Center".
std::string ProposedPresetName(const std::string& top, const std::string& bottom, const std::string& left,
                               const std::string& right, const std::string& unit, const std::string& alignment) {
  return "Margins " + top + "," + bottom + "," + left + "," + right + " (" + unit + ") - " + alignment;
}

// Delegates to the constructor below with the application's own settings store.
CDlgScaleToMargins::CDlgScaleToMargins(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CDlgScaleToMargins(settings, batchMode, TheApp().SettingsStorePath(), parent) {}

CDlgScaleToMargins::CDlgScaleToMargins(const OperationSettings& settings, bool batchMode, const std::string& storePath,
                                       QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent),
      presets_(storePath, [](const std::string& line) { TheApp().Log().Entry(line); }) {
  setObjectName("CDlgScaleToMargins");
  setWindowTitle(QStringLiteral("Scale To Margins"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewInformationGroup(
      "This dialog allows you to scale page content to fit the margins. Content is proportionally scaled the best "
      "way and aligned to fit the desired margins. ",
      this));

  auto* controls = new QGroupBox(QStringLiteral("Margins Controls"), this);
  controls->setObjectName("marginsControls");
  auto* controlsLayout = new QVBoxLayout(controls);
  constrain_ = new QCheckBox(QStringLiteral("Constrain margin sizes"), controls);
  constrain_->setObjectName("constrainMargins");
  controlsLayout->addWidget(constrain_);
  auto* grid = new QGridLayout();
  controlsLayout->addLayout(grid);
  // Created before the margin edits because their callback calls Unit(), which reads this list.
  // The callback looks the unit up at each call, so a later change of unit is seen.
  units_ = NewUnitList(settings.Units, controls);
  margins_ = AddMarginEdits(
      *grid, kLargestMargin, [this] { return Unit(); }, controls);
  AddLabelledRow(*grid, 2, "Units:", units_);
  alignment_ = new QComboBox(controls);
  alignment_->setObjectName("alignment");
  FillValueList(*alignment_,
                {{"Center", kAnchorCentre},
                 {"Bottom left corner", kAnchorBottomLeft},
                 {"Bottom right corner", kAnchorBottomRight},
                 {"Top left corner", kAnchorTopLeft},
                 {"Top right corner", kAnchorTopRight}},
                settings.Alignment);
  auto* alignmentLabel = new QLabel(QStringLiteral("Align page content to:"), controls);
  alignmentLabel->setBuddy(alignment_);
  grid->addWidget(alignmentLabel, 3, 0, 1, 2);
  grid->addWidget(alignment_, 3, 3, 1, 2);
  proportional_ = new QCheckBox(QStringLiteral("Scale page content proportionally"), controls);
  proportional_->setObjectName("scaleProportionally");
  grid->addWidget(proportional_, 4, 0, 1, 5);
  grid->setColumnStretch(5, 1);
  layout->addWidget(controls);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  auto* presets = new QGroupBox(QStringLiteral("Presets"), this);
  presets->setObjectName("presets");
  auto* presetGrid = new QGridLayout(presets);
  presetList_ = new QComboBox(presets);
  presetList_->setObjectName("presetList");
  presetList_->setMinimumContentsLength(32);
  for (const std::string& name : presets_.Names()) {
    presetList_->addItem(QString::fromStdString(name));
  }
  // Filling the list selects its first name, but no preset has been loaded at this point. Clearing
  // the selection keeps the list from claiming otherwise and leaves Remove disabled.
  presetList_->setCurrentIndex(-1);
  auto* presetLabel = new QLabel(QStringLiteral("Select settings:"), presets);
  presetLabel->setBuddy(presetList_);
  presetGrid->addWidget(presetLabel, 0, 0);
  presetGrid->addWidget(presetList_, 0, 1, 1, 2);
  addPreset_ = new QPushButton(QStringLiteral("Add Current Settings To Presets..."), presets);
  addPreset_->setObjectName("addPreset");
  removePreset_ = new QPushButton(QStringLiteral("Remove..."), presets);
  removePreset_->setObjectName("removePreset");
  presetGrid->addWidget(addPreset_, 1, 1);
  presetGrid->addWidget(removePreset_, 1, 2);
  layout->addWidget(presets);

  AddOkCancel(*this, *layout);

  // The tick comes from the profile, 0 being the default. It is restored before its handler is
  // connected, so a remembered tick does not overwrite the record's bottom and right margins on
  // opening.
  constrain_->setChecked(GetProfileInt(TheApp().ProfilePath(), kProfileSection, kConstrainValue, 0) != 0);
  ShowRecord(settings_);
  // Connected after the record is shown, so that showing it copies nothing.
  connect(constrain_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) {
      margins_[1]->SetText(margins_[0]->Text());
      margins_[3]->SetText(margins_[2]->Text());
    }
  });
  // Index pairs into margins_, one per direction: top (0) with bottom (1), left (2) with right
  // (3). Editing either side updates its opposite.
  const std::array<std::pair<int, int>, 4> partners = {{{0, 1}, {1, 0}, {2, 3}, {3, 2}}};
  for (const auto& [from, to] : partners) {
    CUnitSpinEdit* source = margins_[static_cast<std::size_t>(from)];
    CUnitSpinEdit* target = margins_[static_cast<std::size_t>(to)];
    connect(source, &CUnitSpinEdit::TextChanged, this, [this, source, target] { Constrain(source, target); });
  }
  // The activated signal comes from a choice by the user, so the setCurrentIndex calls in
  // AddPreset and RemovePreset do not load a preset. currentIndexChanged also reports those calls,
  // which is what the button state needs.
  connect(presetList_, &QComboBox::activated, this, &CDlgScaleToMargins::LoadPreset);
  connect(presetList_, &QComboBox::currentIndexChanged, this, &CDlgScaleToMargins::UpdateEnabling);
  connect(addPreset_, &QPushButton::clicked, this, &CDlgScaleToMargins::AddPreset);
  connect(removePreset_, &QPushButton::clicked, this, &CDlgScaleToMargins::RemovePreset);
  UpdateEnabling();
}

int CDlgScaleToMargins::Unit() const {
  return SelectedUnit(*units_);
}

// Used on opening and after loading a preset. The unit already selected in the list wins over the
// record's, so loading a preset stored in another unit leaves the list alone and shows the margins
// in the current unit.
void CDlgScaleToMargins::ShowRecord(const OperationSettings& record) {
  range_->Show(record);
  const int alignment = alignment_->findData(record.Alignment);
  // An alignment value that is not in the list falls back to the first entry, "Center".
  alignment_->setCurrentIndex(alignment >= 0 ? alignment : 0);
  const int unit = units_->currentIndex() >= 0 ? units_->currentData().toInt() : record.Units;
  ShowMargins(margins_, record.MediaSize, unit);
  proportional_->setChecked(record.ScaleProportionally);
}

bool CDlgScaleToMargins::ReadRecord() {
  // Margins beyond the page are no margins: refused as Add White Margins refuses them.
  if (AnyNegative(margins_)) {
    ShowMarginsNegativeAlert();
    return false;
  }
  if (!range_->Read(settings_)) {
    return false;
  }
  // Read once so that the stored unit and the margins taken from the edits agree.
  const int unit = Unit();
  settings_.Units = unit;
  settings_.Alignment = SelectedValue(*alignment_, kAnchorCentre);
  settings_.MediaSize = ReadMargins(margins_, unit);
  settings_.ScaleProportionally = proportional_->isChecked();
  (void)WriteProfileInt(TheApp().ProfilePath(), kProfileSection, kConstrainValue, constrain_->isChecked() ? 1 : 0);
  return true;
}

void CDlgScaleToMargins::accept() {
  if (ReadRecord()) {
    QDialog::accept();
  }
}

void CDlgScaleToMargins::UpdateEnabling() {
  // The list needs at least one preset to be usable; removal needs one selected.
  presetList_->setEnabled(presetList_->count() > 0);
  removePreset_->setEnabled(presetList_->currentIndex() >= 0);
}

// The text comparison ends the echo between tied edits: "10" typed in top sets bottom, whose
// TextChanged calls back with the roles swapped, finds equal texts and stops.
void CDlgScaleToMargins::Constrain(CUnitSpinEdit* from, CUnitSpinEdit* to) {
  if (constrain_->isChecked() && from->Text() != to->Text()) {
    to->SetText(from->Text());
  }
}

// The preset that is read replaces settings_ as a whole before it is shown. On failure settings_
// and the controls keep their values.
void CDlgScaleToMargins::LoadPreset() {
  const std::optional<OperationSettings> record = presets_.Read(presetList_->currentText().toStdString(), settings_);
  if (record) {
    settings_ = *record;
    ShowRecord(settings_);
  } else {
    HostAlert("Error loading selected preset.");
  }
  UpdateEnabling();
}

void CDlgScaleToMargins::AddPreset() {
  const std::string proposed = ProposedPresetName(
      margins_[0]->Text().toStdString(), margins_[1]->Text().toStdString(), margins_[2]->Text().toStdString(),
      margins_[3]->Text().toStdString(), units_->currentText().toStdString(), alignment_->currentText().toStdString());
  CDlgEnterPresetName ask(proposed, this);
  if (ask.exec() != QDialog::Accepted) {
    return;
  }
  const std::string name = ask.Name();
  // Tested before ReadRecord, so a name already taken leaves settings_ untouched. Add can still
  // report a duplicate, which is handled below.
  if (presets_.Has(name)) {
    ShowPluginMessage(kDuplicateName);
    return;
  }
  if (!ReadRecord()) {
    return;
  }
  // Declared outside the block so that the wait cursor is gone before a message appears.
  CMarginPresets::AddResult added = CMarginPresets::AddResult::kNotStored;
  {
    const BusyCursor busy;
    added = presets_.Add(name, settings_);
  }
  switch (added) {
    case CMarginPresets::AddResult::kDuplicate:
      ShowPluginMessage(kDuplicateName);
      break;
    case CMarginPresets::AddResult::kNotStored:
      HostAlert(kCannotStore);
      break;
    case CMarginPresets::AddResult::kAdded: {
      // The name enters settings_ once the preset is stored; after a failure the record keeps its
      // previous name.
      settings_.SettingsName = name;
      // The list stays sorted as the presets' names are.
      int at = 0;
      // Finds the first entry not less than the new name: "B" among "A" and "C" stops at 1. The
      // comparison is by bytes, so capitals come before small letters.
      while (at < presetList_->count() && presetList_->itemText(at).toStdString() < name) {
        ++at;
      }
      presetList_->insertItem(at, QString::fromStdString(name));
      presetList_->setCurrentIndex(at);
      break;
    }
  }
  UpdateEnabling();
}

void CDlgScaleToMargins::RemovePreset() {
  const std::string name = presetList_->currentText().toStdString();
  // The store is asked after the user's Yes; a preset that is no longer there ends the removal
  // without a message.
  if (HostAsksYes("Do you really want to delete <" + name + "> configuration?") && presets_.Has(name)) {
    bool removed = false;
    {
      const BusyCursor busy;
      removed = presets_.Remove(name);
    }
    if (removed) {
      presetList_->removeItem(presetList_->findText(QString::fromStdString(name)));
      // Taking out the selected entry makes the combo box select a neighbour, whose settings were
      // not loaded. Clearing that selection also disables Remove; the margins on screen stay as
      // they are.
      presetList_->setCurrentIndex(-1);
    } else {
      HostAlert(kCannotStore);
    }
  }
  UpdateEnabling();
}

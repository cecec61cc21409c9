/*
 * Lets the user edit the four guide distances, the double-sided switch, the guide colour and the
 * page range of an operation record. The constructor converts the record's fixed-point distances
 * from points into the record's unit and fills the controls. Nothing flows back until accept(),
 * which checks the distances first and the page range next, then converts the numbers to points
 * and writes them to settings_. A failed check leaves the dialog open.
 */
#include "dialogs/DlgAddGuides.h"

#include "controls/ColourPickerCB.h"
#include "controls/LengthSpinEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "settings/PageSelection.h"
#include "settings/Units.h"
#include "shell/HostBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The host's unit, asked once for the life of the plug-in: the dialogs fall
// back on it when no unit is selected.
int HostUnit() {
  static const int unit = HostDefaultUnit();
  return unit;
}

}  // namespace

double GuideDistanceStep(int unit) {
  switch (unit) {
    case kUnitCentimetre:
      return 0.1;
    case kUnitInch:
      return 0.5;
    default:
      return 1;
  }
}

CDlgAddGuides::CDlgAddGuides(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  (void)HostUnit();
  setObjectName("CDlgAddGuides");
  setWindowTitle(QStringLiteral("Add Guides"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(
      NewInformationGroup("This operation adds persistent guides to pages. Guides are added as line "
                          "annotations. Use \u201cRemove Guides\u201d menu to remove guides created by "
                          "this operation.",
                          this));

  auto* margins = new QGroupBox(QStringLiteral("Margin Controls"), this);
  margins->setObjectName("marginControls");
  auto* grid = new QGridLayout(margins);
  units_ = NewUnitList(settings.Units, margins);
  const int unit = SelectedUnit();
  // The step is asked for through a callback, so the spin buttons follow the units list as it
  // stands at that moment: 0.5 in inches, 0.1 after a change to centimetres.
  const auto step = [this] { return GuideDistanceStep(SelectedUnit()); };
  const auto distance = [&](const char* name, const char* label, host::ASFixed value, int row) {
    auto* edit = new CLengthSpinEdit(step, margins);
    edit->setObjectName(name);
    edit->SetValue(PointsToUnit(host::FixedToDouble(value), unit));
    AddLabelledRow(*grid, row, label, edit);
    return edit;
  };
  head_ = distance("headMargin", "Head margin:", settings.WhiteEdges.top, 0);
  foot_ = distance("footMargin", "Foot margin:", settings.WhiteEdges.bottom, 1);
  back_ = distance("backMargin", "Back margin:", settings.WhiteEdges.left, 2);
  front_ = distance("frontMargin", "Front margin:", settings.WhiteEdges.right, 3);
  grid->addWidget(NewBuddyLabel("Units:", units_, margins), 0, 3);
  grid->addWidget(units_, 0, 4);
  doubleSided_ = new QCheckBox(QStringLiteral("Double-sided pages"), margins);
  doubleSided_->setObjectName("doubleSided");
  doubleSided_->setChecked(settings.DoubleSidePrinting);
  grid->addWidget(doubleSided_, 1, 3, 1, 2);
  colour_ = new CColourPickerCB(margins);
  colour_->setObjectName("guideColor");
  colour_->SelectColour(settings.ColorToUse.ToWindowsColour());
  grid->addWidget(NewBuddyLabel("Guide color:", colour_, margins), 2, 3);
  grid->addWidget(colour_, 2, 4);
  // A gap between the distances and the column beside them.
  grid->setColumnMinimumWidth(2, TextWidth(*margins, 2));
  grid->setColumnStretch(5, 1);
  layout->addWidget(margins);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
}

int CDlgAddGuides::SelectedUnit() const {
  return SelectedValue(*units_, HostUnit());
}

void CDlgAddGuides::accept() {
  // The order is left, top, right, bottom, as the rectangle filled from values[] below expects it.
  // Reordering this array alone would swap margins without any compiler error.
  CLengthSpinEdit* const edits[] = {back_, head_, front_, foot_};
  double values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const std::optional<double> value = edits[i]->Value();
    if (!value) {
      // The first edit without a readable number gets the focus, and the edits after it are not
      // looked at until the next OK.
      edits[i]->FocusForCorrection();
      return;
    }
    values[i] = *value;
  }
  // Zero passes, so a guide may lie right on the page edge.
  if (std::any_of(std::begin(values), std::end(values), [](double v) { return v < 0; })) {
    plugin::AcroView().Alert("Margins can't be negative. Please enter a positive number.");
    return;
  }
  // The range is read after the distances have passed, so that a bad distance cannot leave
  // settings_ with a new page range and old margins.
  if (!range_->Read(settings_)) {
    return;
  }
  // The numbers count in the unit selected now, whichever unit they were first shown in: a 1 left
  // in place while the list goes from inches to centimetres means 1 cm. In inches a 1 is stored as
  // 72 points in fixed-point form.
  const int unit = SelectedUnit();
  settings_.Units = unit;
  const auto fixed = [unit](double value) { return host::FloatToFixed(UnitToPoints(value, unit)); };
  settings_.WhiteEdges = {fixed(values[0]), fixed(values[1]), fixed(values[2]), fixed(values[3])};
  settings_.DoubleSidePrinting = doubleSided_->isChecked();
  settings_.ColorToUse = ColourValue::FromWindowsColour(colour_->GetSelectedColour());
  QDialog::accept();
}

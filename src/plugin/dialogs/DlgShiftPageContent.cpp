/*
 * Edits the alignment, the offset and the page range of one settings record. The constructor fills
 * the controls from the record, turning offsets stored in points into the record's unit. On OK,
 * accept runs the reads that can fail first, and then writes the results into the dialog's own
 * copy of the record, so a refused entry leaves that copy as it was.
 */
#include "dialogs/DlgShiftPageContent.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PageSelection.h"
#include "settings/Units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgShiftPageContent::CDlgShiftPageContent(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgShiftPageContent");
  setWindowTitle(QStringLiteral("Shift and Align Page Content"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(
      NewInformationGroup("This dialog allows you to automatically align or shift content (such as "
                          "text, images, forms, annotations) on the selected pages. ",
                          this));

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);
  alignment_ = new QComboBox(parameters);
  alignment_->setObjectName("alignPageContent");
  FillValueList(*alignment_,
                {{"None", kAnchorNone},
                 {"Center of the page", kAnchorCentre},
                 {"Center horizontally", kAnchorCentreHorizontally},
                 {"Center vertically", kAnchorCentreVertically},
                 {"Left", kAnchorLeft},
                 {"Right", kAnchorRight},
                 {"Top", kAnchorTop},
                 {"Bottom", kAnchorBottom},
                 {"Bottom left corner", kAnchorBottomLeft},
                 {"Bottom right corner", kAnchorBottomRight},
                 {"Top left corner", kAnchorTopLeft},
                 {"Top right corner", kAnchorTopRight}},
                settings.Alignment);
  // A stored code no entry has leaves the list without a choice.
  alignment_->setCurrentIndex(alignment_->findData(settings.Alignment));
  auto* alignmentLabel = new QLabel(QStringLiteral("Align page content:"), parameters);
  alignmentLabel->setBuddy(alignment_);
  grid->addWidget(alignmentLabel, 0, 0);
  grid->addWidget(alignment_, 0, 1, 1, 2);

  shift_ = new QCheckBox(QStringLiteral("Shift page content"), parameters);
  shift_->setObjectName("shiftPageContent");
  shift_->setChecked(settings.OffsetContent);
  grid->addWidget(shift_, 1, 0, 1, 3);

  // The unit list has to come before the two offset edits, since their starting numbers are
  // converted to the unit selected in it. Nothing here converts them again when another unit is
  // chosen; accept takes the numbers in the unit selected at that moment.
  units_ = NewUnitList(settings.Units, parameters);
  const int unit = SelectedUnit(*units_);
  horizontal_ = NewNumberEdit("horizontalOffset", PointsToUnit(settings.ShiftX, unit), parameters);
  vertical_ = NewNumberEdit("verticalOffset", PointsToUnit(settings.ShiftY, unit), parameters);
  const std::pair<const char*, QWidget*> rows[] = {
      {"Horizontal offset:", horizontal_}, {"Vertical offset:", vertical_}, {"Units:", units_}};
  // Rows 0 and 1 hold the alignment list and the check box, so the labelled rows start at 2.
  int row = 2;
  for (const auto& [label, control] : rows) {
    AddLabelledRow(*grid, row++, label, control);
  }
  grid->setColumnStretch(2, 1);
  layout->addWidget(parameters);
  connect(shift_, &QCheckBox::toggled, this, &CDlgShiftPageContent::UpdateEnabling);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
  // The check box got its state before its signal was connected, so the first enabling has to be
  // done by hand.
  UpdateEnabling();
}

// The offsets and their unit can be edited only while shifting is switched on. The casts give the
// braced list the single element type it needs.
void CDlgShiftPageContent::UpdateEnabling() {
  const bool shift = shift_->isChecked();
  for (QWidget* control :
       {static_cast<QWidget*>(horizontal_), static_cast<QWidget*>(vertical_), static_cast<QWidget*>(units_)}) {
    control->setEnabled(shift);
  }
}

void CDlgShiftPageContent::accept() {
  // The offsets are read even when shifting is off, so the record keeps them together with the
  // cleared check box.
  const std::optional<double> horizontal = ReadNumberEdit(*horizontal_);
  if (!horizontal) {
    return;
  }
  const std::optional<double> vertical = ReadNumberEdit(*vertical_);
  if (!vertical) {
    return;
  }
  // Has to stay the last step that can fail: it writes the range into the record when it succeeds,
  // and an offset refused after that would leave the record half changed.
  if (!range_->Read(settings_)) {
    return;
  }
  // One unit serves both offsets and is stored with them, so the next opening shows the points in
  // the unit they were typed in.
  const int unit = SelectedUnit(*units_);
  settings_.Units = unit;
  settings_.ShiftX = UnitToPoints(*horizontal, unit);
  settings_.ShiftY = UnitToPoints(*vertical, unit);
  settings_.OffsetContent = shift_->isChecked();
  settings_.Alignment = SelectedValue(*alignment_, settings_.Alignment);
  QDialog::accept();
}

/*
 * Edits four white band widths, their unit and the page range of an operation record. The
 * constructor shows the record's widths in its unit, and accept() refuses negative widths, reads
 * the page range and only then writes the unit, the widths and the crop box flag back to
 * settings_.
 */
#include "dialogs/DlgAddWhiteMargins.h"

#include "dialogs/DialogControls.h"
#include "dialogs/MarginControls.h"
#include "dialogs/PageRangeGroup.h"
#include "dialogs/UnitSpinEdit.h"
#include "settings/PageSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kLargestWidth = 100000;

}  // namespace

CDlgAddWhiteMargins::CDlgAddWhiteMargins(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgAddWhiteMargins");
  setWindowTitle(QStringLiteral("Add White Margins"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewInformationGroup(
      "This operation adds white margins to pages. White margins will cover all existing page content except "
      "annotations. Cropping box will be set to the media size.",
      this));

  auto* controls = new QGroupBox(QStringLiteral("Margin Controls"), this);
  controls->setObjectName("marginControls");
  auto* grid = new QGridLayout(controls);
  units_ = NewUnitList(settings.Units, controls);
  // The edits get a callback instead of a fixed unit, so they see a later choice in the units
  // list.
  widths_ = AddMarginEdits(
      *grid, kLargestWidth, [this] { return Unit(); }, controls);
  AddLabelledRow(*grid, 2, "Units:", units_);
  auto* zero = new QPushButton(QStringLiteral("Set To Zero"), controls);
  zero->setObjectName("setToZero");
  grid->addWidget(zero, 2, 3, 1, 2);
  useCropBox_ = new QCheckBox(QStringLiteral("Use page crop box for margins"), controls);
  useCropBox_->setObjectName("useCropBoxForMargins");
  useCropBox_->setChecked(settings.UseCropBoxForMargins);
  // The box is hidden and disabled, so the user cannot change it. It still carries the record's
  // flag from here to accept(), and UpdateEnabling() reads it.
  useCropBox_->setEnabled(false);
  useCropBox_->setVisible(false);
  grid->addWidget(useCropBox_, 3, 0, 1, 5);
  grid->setColumnStretch(5, 1);
  layout->addWidget(controls);
  ShowMargins(widths_, settings.WhiteEdges, settings.Units);
  connect(zero, &QPushButton::clicked, this, [this] {
    // Zero is the same length in any unit, so no conversion is needed.
    for (CUnitSpinEdit* width : widths_) {
      width->SetNumber(0);
    }
  });

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
  UpdateEnabling();
}

int CDlgAddWhiteMargins::Unit() const {
  return SelectedUnit(*units_);
}

// With the crop box flag set in the record, the widths and the units list are shown but locked.
void CDlgAddWhiteMargins::UpdateEnabling() {
  const bool editable = !useCropBox_->isChecked();
  for (CUnitSpinEdit* width : widths_) {
    width->setEnabled(editable);
  }
  units_->setEnabled(editable);
}

void CDlgAddWhiteMargins::accept() {
  if (AnyNegative(widths_)) {
    ShowMarginsNegativeAlert();
    return;
  }
  // Comes after the sign check and before the other writes, so a refused range leaves the record's
  // unit and widths as they were.
  if (!range_->Read(settings_)) {
    return;
  }
  const int unit = Unit();
  settings_.Units = unit;
  settings_.WhiteEdges = ReadMargins(widths_, unit);
  settings_.UseCropBoxForMargins = useCropBox_->isChecked();
  QDialog::accept();
}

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
    : QDialog(parent), settings_(settings), batchMode_(batchMode) {
  setObjectName("CDlgShiftPageContent");
  setWindowTitle(QStringLiteral("Shift and Align Page Content"));
  auto* layout = new QVBoxLayout(this);

  auto* information = new QGroupBox(QStringLiteral("Information"), this);
  information->setObjectName("information");
  auto* text = new QLabel(QStringLiteral("This dialog allows you to automatically align or shift content (such as "
                                         "text, images, forms, annotations) on the selected pages. "),
                          information);
  text->setObjectName("informationText");
  text->setWordWrap(true);
  text->setMinimumWidth(TextWidth(*text, 60));
  (new QVBoxLayout(information))->addWidget(text);
  layout->addWidget(information);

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

  units_ = new QComboBox(parameters);
  units_->setObjectName("units");
  for (const UnitListEntry& entry : UnitList()) {
    units_->addItem(QString::fromStdString(entry.name), entry.code);
  }
  units_->setCurrentIndex(UnitListSelection(settings.Units));
  const int unit = CurrentUnit();
  horizontal_ = NewNumberEdit("horizontalOffset", PointsToUnit(settings.ShiftX, unit), parameters);
  vertical_ = NewNumberEdit("verticalOffset", PointsToUnit(settings.ShiftY, unit), parameters);
  const std::pair<const char*, QWidget*> rows[] = {
      {"Horizontal offset:", horizontal_}, {"Vertical offset:", vertical_}, {"Units:", units_}};
  int row = 2;
  for (const auto& [label, control] : rows) {
    auto* name = new QLabel(QString::fromLatin1(label), parameters);
    name->setBuddy(control);
    grid->addWidget(name, row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  }
  grid->setColumnStretch(2, 1);
  layout->addWidget(parameters);
  connect(shift_, &QCheckBox::toggled, this, &CDlgShiftPageContent::UpdateEnabling);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode}, settings.PageSelection,
                               settings.StartPage, settings.LastPage, this);
  subset_ = new QComboBox(range_);
  subset_->setObjectName("subset");
  FillValueList(*subset_, PageSubsetEntries(), settings.PageSubset);
  range_->AddRow(new QLabel(QStringLiteral("Subset:"), range_), subset_);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
  UpdateEnabling();
}

int CDlgShiftPageContent::CurrentUnit() const {
  return units_->currentIndex() >= 0 ? units_->currentData().toInt() : HostDefaultUnit();
}

void CDlgShiftPageContent::UpdateEnabling() {
  const bool shift = shift_->isChecked();
  for (QWidget* control :
       {static_cast<QWidget*>(horizontal_), static_cast<QWidget*>(vertical_), static_cast<QWidget*>(units_)}) {
    control->setEnabled(shift);
  }
}

void CDlgShiftPageContent::accept() {
  const std::optional<double> horizontal = ReadNumberEdit(*horizontal_);
  if (!horizontal) {
    return;
  }
  const std::optional<double> vertical = ReadNumberEdit(*vertical_);
  if (!vertical) {
    return;
  }
  const std::optional<CPageRangeGroup::Pages> pages = range_->ReadPages();
  if (!pages) {
    return;
  }
  const int selection = range_->Selection();
  if (selection == kSelectPageRange && !ValidatePageRange(pages->from, pages->to, !batchMode_)) {
    return;
  }
  const int unit = CurrentUnit();
  settings_.Units = unit;
  settings_.ShiftX = UnitToPoints(*horizontal, unit);
  settings_.ShiftY = UnitToPoints(*vertical, unit);
  settings_.OffsetContent = shift_->isChecked();
  settings_.PageSelection = selection;
  settings_.StartPage = pages->from - 1;
  settings_.LastPage = pages->to - 1;
  settings_.Alignment = SelectedValue(*alignment_, settings_.Alignment);
  settings_.PageSubset = SelectedValue(*subset_, kSubsetAll);
  QDialog::accept();
}

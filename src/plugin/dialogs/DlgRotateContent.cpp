/*
 * Asks for an angle, a direction, a pivot point and the pages, and turns the answers into the
 * rotation fields of settings_. The constructor splits the record's signed angle into a magnitude
 * and a direction, and accept() joins them again, counterclockwise being positive. Nothing is
 * written back before OK.
 */
#include "dialogs/DlgRotateContent.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "ops/transform/RotatePageContent.h"
#include "settings/PageSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

CDlgRotateContent::CDlgRotateContent(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgRotateContent");
  setWindowTitle(QStringLiteral("Rotate Page Content"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(
      NewInformationGroup("This dialog allows you to rotate page content around selected location on the page.", this));

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);
  angle_ = new QComboBox(parameters);
  angle_->setObjectName("rotationAngle");
  angle_->setEditable(true);
  angle_->setInsertPolicy(QComboBox::NoInsert);
  angle_->setMinimumContentsLength(7);
  angle_->addItems({"45", "90", "180"});
  // Filling the list selects its first entry. Clearing the selection also clears the edit text, so
  // this has to come before setEditText.
  angle_->setCurrentIndex(-1);
  // The sign goes to the direction list: -90 shows as "90.0" with Clockwise, 90 as "90.0" with
  // Counterclockwise. An angle of 0 shows as Clockwise.
  angle_->setEditText(QString::fromStdString(OneDecimalText(std::abs(settings.RotationAngle))));
  auto* angleLabel = new QLabel(QStringLiteral("Rotation angle:"), parameters);
  angleLabel->setBuddy(angle_);
  direction_ = new QComboBox(parameters);
  direction_->setObjectName("direction");
  FillValueList(*direction_, {{"Clockwise", kClockwise}, {"Counterclockwise", kCounterclockwise}},
                settings.RotationAngle > 0 ? kCounterclockwise : kClockwise);
  grid->addWidget(angleLabel, 0, 0);
  grid->addWidget(angle_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("degree(s)"), parameters), 0, 2);
  grid->addWidget(direction_, 0, 3);

  centre_ = new QComboBox(parameters);
  centre_->setObjectName("rotateAround");
  FillValueList(*centre_,
                {{"Center of the page", kPivotCentre},
                 {"Bottom left corner", kPivotBottomLeft},
                 {"Bottom right corner", kPivotBottomRight},
                 {"Top left corner", kPivotTopLeft},
                 {"Top right corner", kPivotTopRight}},
                settings.RotationCenter);
  auto* centreLabel = new QLabel(QStringLiteral("Rotate around:"), parameters);
  centreLabel->setBuddy(centre_);
  grid->addWidget(centreLabel, 1, 0);
  grid->addWidget(centre_, 1, 1, 1, 3);
  grid->setColumnStretch(4, 1);
  layout->addWidget(parameters);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
}

void CDlgRotateContent::accept() {
  const double angle = LeadingNumber(angle_->currentText().toStdString());
  // The angle is tested first, so a bad one returns before the range group is handed settings_.
  if (!std::isfinite(angle) || !range_->Read(settings_)) {
    return;
  }
  // A negative number turns against the chosen direction: -45 with Clockwise is stored as 45,
  // which the constructor would show as 45 Counterclockwise.
  settings_.RotationAngle = SelectedValue(*direction_, kCounterclockwise) == kCounterclockwise ? angle : -angle;
  settings_.RotationCenter = SelectedValue(*centre_, kPivotCentre);
  // Set whatever the incoming record held, so the result marks content, not media, as what is to
  // be scaled.
  settings_.ScaleMedia = false;
  settings_.ScaleContent = true;
  QDialog::accept();
}

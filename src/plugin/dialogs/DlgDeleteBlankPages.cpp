/*
 * Collects the settings for deleting blank pages: a detection threshold, edited in a dialog of its
 * own, and a page range. Both end up in the inherited settings_, the threshold as soon as the
 * inner dialog is accepted and the range when OK is pressed.
 */
#include "dialogs/DlgDeleteBlankPages.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DlgBlankImageSettings.h"
#include "dialogs/PageRangeGroup.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialogs show the threshold in steps of 0.01 % of the page area.
constexpr double kStepsPerUnit = 10000;
// The inverse of kStepsPerUnit; the two must change together, or a threshold would shift each time
// it is edited.
constexpr double kThresholdStep = 0.0001;

}  // namespace

CDlgDeleteBlankPages::CDlgDeleteBlankPages(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgDeleteBlankPages");
  setWindowTitle(QStringLiteral("Delete Blank Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewInformationGroup(
      "This dialog allows you to delete blank pages from the document. Software can automatically detect both empty "
      "pages (pages with no content) and blank scanned pages. ",
      this));

  auto* detection = new QGroupBox(QStringLiteral("Blank Page Detection"), this);
  detection->setObjectName("detection");
  auto* detectionLayout = new QVBoxLayout(detection);
  auto* sensitivity = new QPushButton(QStringLiteral("Set Blank Page Sensitivity..."), detection);
  sensitivity->setObjectName("sensitivity");
  connect(sensitivity, &QPushButton::clicked, this, &CDlgDeleteBlankPages::EditSensitivity);
  detectionLayout->addWidget(sensitivity, 0, Qt::AlignLeft);
  auto* note = new QLabel(
      QStringLiteral("Due to variability of the image quality you may need to adjust algorithm sensitivity."),
      detection);
  note->setWordWrap(true);
  detectionLayout->addWidget(note);
  layout->addWidget(detection);

  // Kept as a member because accept reads the range back from it.
  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);
  AddOkCancel(*this, *layout);
}

void CDlgDeleteBlankPages::EditSensitivity() {
  // The dialog works in whole steps while the setting is a fraction: 0.5 goes in as 5000 and an
  // accepted 5000 comes back as 0.5.
  CDlgBlankImageSettings dialog(static_cast<int>(settings_.BlankPageThreshold * kStepsPerUnit), this);
  if (dialog.exec() == QDialog::Accepted) {
    settings_.BlankPageThreshold = dialog.Value() * kThresholdStep;
  }
}

// When the range group reports failure the dialog stays open, and the base accept is not reached.
void CDlgDeleteBlankPages::accept() {
  if (!range_->Read(settings_)) {
    return;
  }
  QDialog::accept();
}

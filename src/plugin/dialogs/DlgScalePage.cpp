/*
 * Asks for one scale factor, an anchor and the pages, and stores them in settings_ on OK. The
 * record holds a plain factor while the user sees a percentage; ScalePercentText and
 * ScaleFactorFromText convert between the two, so the constructor and accept() must keep using
 * them as a pair.
 */
#include "dialogs/DlgScalePage.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PageSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A limit on the factor, not on the percentage typed: the text is divided by 100 before it is
// compared with this.
constexpr double kLargestFactor = 100000;

}  // namespace

// A factor of 1.5 gives "150.0".
std::string ScalePercentText(double factor) {
  return OneDecimalText(factor * 100);
}

// The reverse of ScalePercentText: "12.5" gives 0.125, and text after the leading number is
// ignored, so "150 %" gives 1.5.
double ScaleFactorFromText(const std::string& text) {
  return LeadingNumber(text) * 0.01;
}

CDlgScalePage::CDlgScalePage(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgScalePage");
  setWindowTitle(QStringLiteral("Scale Page Content"));
  auto* layout = new QVBoxLayout(this);

  auto* information = new QGroupBox(QStringLiteral("Information"), this);
  information->setObjectName("information");
  auto* text = new QLabel(
      QStringLiteral("This dialog allows you to enlarge or reduce size of the page content. Some page content can be "
                     "moved outside of the viewable page area as the result of this operation. Media size is not "
                     "affected by this operation."),
      information);
  text->setObjectName("informationText");
  text->setWordWrap(true);
  text->setMinimumWidth(TextWidth(*text, 60));
  (new QVBoxLayout(information))->addWidget(text);
  layout->addWidget(information);

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);
  scale_ = new QComboBox(parameters);
  scale_->setObjectName("scaleFactor");
  scale_->setEditable(true);
  scale_->setInsertPolicy(QComboBox::NoInsert);
  // Room for a factor of several thousand percent with its decimal.
  scale_->setMinimumContentsLength(9);
  scale_->addItems({"25.0", "50.0", "75.0", "125.0", "150.0", "175.0", "200.0"});
  // Deselects the first entry, which filling the list had made current, and empties the edit text;
  // the record's own factor is put in next.
  scale_->setCurrentIndex(-1);
  // The horizontal factor alone is shown. A record whose ScaleY differs gets the same factor both
  // ways on OK.
  scale_->setEditText(QString::fromStdString(ScalePercentText(settings.ScaleX)));
  auto* scaleLabel = new QLabel(QStringLiteral("Scale factor:"), parameters);
  scaleLabel->setBuddy(scale_);
  grid->addWidget(scaleLabel, 0, 0);
  grid->addWidget(scale_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("%"), parameters), 0, 2);
  anchor_ = new QComboBox(parameters);
  anchor_->setObjectName("scaleRelativeTo");
  FillValueList(*anchor_,
                {{"Center of the page", kAnchorCentre},
                 {"Bottom left corner", kAnchorBottomLeft},
                 {"Bottom right corner", kAnchorBottomRight},
                 {"Top left corner", kAnchorTopLeft},
                 {"Top right corner", kAnchorTopRight}},
                settings.Alignment);
  auto* anchorLabel = new QLabel(QStringLiteral("Scale relative to:"), parameters);
  anchorLabel->setBuddy(anchor_);
  grid->addWidget(anchorLabel, 1, 0);
  grid->addWidget(anchor_, 1, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  layout->addWidget(parameters);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);
}

void CDlgScalePage::accept() {
  // The edit text is read rather than the list index, so a typed factor and a picked one take the
  // same path.
  const double factor = ScaleFactorFromText(scale_->currentText().toStdString());
  // Written so that a text that is no number at all ("nan") stays out too.
  if (!(factor >= 0 && factor <= kLargestFactor) || !range_->Read(settings_)) {
    return;
  }
  // The fields are written after both checks have passed. One factor for both axes keeps the
  // content's proportions.
  settings_.ScaleX = settings_.ScaleY = factor;
  settings_.Alignment = SelectedValue(*anchor_, kAnchorCentre);
  // Media scaling is switched off here whatever the record held, which keeps the information
  // text's promise that the media size is not affected.
  settings_.ScaleMedia = false;
  settings_.ScaleContent = true;
  QDialog::accept();
}

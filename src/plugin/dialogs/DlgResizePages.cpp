/*
 * Edits the page size, reference point, orientation and scaling to apply to a range of pages. The
 * paper list leads: choosing an entry runs ShowSize, which puts the size of a standard paper into
 * settings_.MediaSize and shows it, and UpdateEnabling, which opens the size fields for custom
 * paper only. A typed custom size stays in the fields until OK reads it, checks it and converts it
 * to points. SelectedPaper is the one place where the paper is read, so a missing selection counts
 * the same for display, enabling and OK.
 */
#include "dialogs/DlgResizePages.h"

#include "dialogs/DialogControls.h"
#include "dialogs/PageRangeGroup.h"
#include "dialogs/PluginMessage.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PageSelection.h"
#include "settings/PaperSizes.h"
#include "settings/Units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Compared with the numbers as typed, in the selected unit, before they are turned into points.
constexpr double kSmallestCustomSide = 0.01;

// Lengths are typed and shown the same way whatever the user's locale.
QLineEdit* NewLengthEdit(const char* objectName, QWidget* parent) {
  // The validator takes numbers from 0 up with at most four decimals and no exponent. It still
  // lets unfinished text such as an empty field stand, which is why ReadLength has to cope with
  // it. The edit is kept about ten digits wide.
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  auto* validator = new QDoubleValidator(0, 1e9, 4, edit);
  validator->setLocale(QLocale::c());
  validator->setNotation(QDoubleValidator::StandardNotation);
  edit->setValidator(validator);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
  return edit;
}

// A text that is no number reads as 0, which the size check then refuses.
double ReadLength(const QLineEdit& edit) {
  bool ok = false;
  // The whole text must be a number: "8.5" is read as 8.5, but "8.5 in" fails and gives 0.
  const double value = QLocale::c().toDouble(edit.text().trimmed(), &ok);
  return ok ? value : 0;
}

QString LengthText(double value) {
  // Ten significant digits without trailing zeros, so 8.5 is shown as "8.5" and not padded out.
  return QLocale::c().toString(value, 'g', 10);
}

// Fills a list and selects the entry of `selected`, none when no entry has it.
void FillList(QComboBox& list, const std::vector<ValueListEntry>& entries, int selected) {
  FillValueList(list, entries, selected);
  // findData gives -1 for an unknown value, and setting that index clears the selection, whatever
  // FillValueList had chosen.
  list.setCurrentIndex(list.findData(selected));
}

}  // namespace

CDlgResizePages::CDlgResizePages(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgResizePages");
  setWindowTitle(QStringLiteral("Change Page Size"));
  auto* layout = new QVBoxLayout(this);

  layout->addWidget(
      NewInformationGroup("This dialog allows you to change page size of the selected pages. Page "
                          "content can be resized proportionally to new page size.",
                          this));

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);

  paper_ = new QComboBox(parameters);
  paper_->setObjectName("mediaSize");
  std::vector<ValueListEntry> papers;
  for (const PaperSize& paper : StandardPaperSizes) {
    papers.push_back({paper.name, paper.id});
  }
  FillList(*paper_, papers, settings.Paper);
  grid->addWidget(NewBuddyLabel("Media size:", paper_, parameters), 0, 0);
  grid->addWidget(paper_, 0, 1, 1, 5);

  width_ = NewLengthEdit("width", parameters);
  height_ = NewLengthEdit("height", parameters);
  // Nothing here reacts to a change of unit, so the typed numbers stay as they are and OK reads
  // them in the unit then selected.
  units_ = NewUnitList(settings.Units, parameters);
  // Room for the unit names and the arrow beside them.
  units_->setMinimumContentsLength(4);
  grid->addWidget(NewBuddyLabel("Width:", width_, parameters), 1, 0);
  grid->addWidget(width_, 1, 1);
  grid->addWidget(NewBuddyLabel("Height:", height_, parameters), 1, 2);
  grid->addWidget(height_, 1, 3);
  grid->addWidget(NewBuddyLabel("Units:", units_, parameters), 1, 4);
  grid->addWidget(units_, 1, 5);

  anchor_ = new QComboBox(parameters);
  anchor_->setObjectName("referencePoint");
  FillValueList(*anchor_,
                {{"Center of the page", kAnchorCentre},
                 {"Bottom left corner", kAnchorBottomLeft},
                 {"Bottom right corner", kAnchorBottomRight},
                 {"Top left corner", kAnchorTopLeft},
                 {"Top right corner", kAnchorTopRight}},
                settings.Alignment);
  grid->addWidget(NewBuddyLabel("Reference point:", anchor_, parameters), 2, 0);
  grid->addWidget(anchor_, 2, 1, 1, 5);

  orientation_ = new QComboBox(parameters);
  orientation_->setObjectName("orientation");
  // The entry values are what MediaRotation holds. A stored value outside 0 to 2 leaves the list
  // blank, and OK then stores 0, "Do not change".
  FillList(*orientation_, {{"Do not change", 0}, {"Portrait", 1}, {"Landscape", 2}}, settings.MediaRotation);
  grid->addWidget(NewBuddyLabel("Orientation:", orientation_, parameters), 3, 0);
  grid->addWidget(orientation_, 3, 1, 1, 5);

  scaleContent_ = new QCheckBox(QStringLiteral("Scale page content proportionally to media size"), parameters);
  scaleContent_->setObjectName("scaleContent");
  scaleContent_->setChecked(settings.ScaleContent);
  grid->addWidget(scaleContent_, 4, 0, 1, 6);
  determineOrientation_ = new QCheckBox(QStringLiteral("Determine page orientation using page dimensions"), parameters);
  determineOrientation_->setObjectName("determineOrientation");
  determineOrientation_->setChecked(settings.DeterminePageOrientationByPageSize);
  grid->addWidget(determineOrientation_, 5, 0, 1, 6);
  layout->addWidget(parameters);

  range_ = new CPageRangeGroup({.offerCurrentPage = true, .batchMode = batchMode, .offerSubset = true}, settings, this);
  layout->addWidget(range_);

  AddOkCancel(*this, *layout);

  // Called by hand for the first display, since paper_ is not connected yet and its filling
  // triggered nothing.
  ShowSize();
  UpdateEnabling();
  // Leaving custom paper discards a typed size, because ShowSize overwrites the fields. Going from
  // a standard paper to custom keeps that paper's size as the starting point.
  connect(paper_, &QComboBox::currentIndexChanged, this, [this] {
    settings_.Paper = SelectedPaper();
    ShowSize();
    UpdateEnabling();
  });
}

int CDlgResizePages::SelectedPaper() const {
  return SelectedValue(*paper_, kDefaultPaper);
}

void CDlgResizePages::ShowSize() {
  // A paper id the list lacks selects nothing, which counts as Letter here as
  // it does for the enabling and on "OK".
  const int paper = SelectedPaper();
  // Custom paper skips this step, so the size already in settings_ is shown unchanged.
  if (paper != kCustomPaper) {
    host::ASFixedRect rect = settings_.MediaSize.AsRect();
    PaperRect(PaperIndexOfCode(paper), rect);
    settings_.MediaSize = MarginRect::FromRect(rect);
  }
  const host::ASFixedRect size = settings_.MediaSize.AsRect();
  const int unit = SelectedUnit(*units_);
  // The absolute difference gives a positive length even if the stored sides are the wrong way
  // round. In inches, sides at 0 and 612 points are shown as 8.5.
  width_->setText(
      LengthText(PointsToUnit(std::abs(host::FixedToDouble(size.right) - host::FixedToDouble(size.left)), unit)));
  height_->setText(
      LengthText(PointsToUnit(std::abs(host::FixedToDouble(size.top) - host::FixedToDouble(size.bottom)), unit)));
}

void CDlgResizePages::UpdateEnabling() {
  // Units go with the custom size: for a standard paper they only affect how its size is
  // displayed.
  const bool custom = SelectedPaper() == kCustomPaper;
  width_->setEnabled(custom);
  height_->setEnabled(custom);
  units_->setEnabled(custom);
}

void CDlgResizePages::accept() {
  settings_.ScaleContent = scaleContent_->isChecked();
  settings_.DeterminePageOrientationByPageSize = determineOrientation_->isChecked();
  const int paper = SelectedPaper();
  if (paper == kCustomPaper) {
    const double width = ReadLength(*width_);
    const double height = ReadLength(*height_);
    // This also catches empty or unreadable fields, which ReadLength returns as 0. The return
    // comes before the size is stored, so the previous MediaSize stands.
    if (width < kSmallestCustomSide || height < kSmallestCustomSide) {
      ShowPluginMessage("Custom page size is too small. Please enter valid numbers for page width and height.");
      return;
    }
    settings_.Paper = kCustomPaper;
    settings_.Units = SelectedUnit(*units_);
    // The sides are given as left, top, right, bottom, so the height comes first: 8.5 by 11 inches
    // becomes 0, 792, 612, 0 in points. Units is set just before because both conversions use it.
    settings_.MediaSize = {0, host::FloatToFixed(UnitToPoints(height, settings_.Units)),
                           host::FloatToFixed(UnitToPoints(width, settings_.Units)), 0};
  } else {
    // Units is left alone here, as its list is disabled for a standard paper.
    settings_.Paper = paper;
    host::ASFixedRect rect = settings_.MediaSize.AsRect();
    PaperRect(PaperIndexOfCode(paper), rect);
    settings_.MediaSize = MarginRect::FromRect(rect);
  }
  settings_.MediaRotation = SelectedValue(*orientation_, 0);

  // A range that cannot be read keeps the dialog open. The fields above are already in settings_
  // by then, and the next OK writes them again from the controls.
  if (!range_->Read(settings_)) {
    return;
  }
  settings_.Alignment = SelectedValue(*anchor_, kAnchorCentre);
  QDialog::accept();
}

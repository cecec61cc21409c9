/*
 * Edits a private copy of the divide settings and gives it back to the caller after OK. ShowRecord
 * carries the record into the controls and ReadDialog carries it back, while UpdateDisplay derives
 * the labels, the previews and, in automatic mode, the list of output regions. That list lives in
 * the record and not in a control, so UpdateDisplay has to run before UpdateEnabling, which
 * permits OK when the list has entries. Page numbers are one-based in the controls and in
 * `samplePage_`, and zero-based in the record and in calls that take a page index.
 */
#include "dialogs/DlgDividePages.h"

#include "controls/PageViewControl.h"
#include "controls/PaperSizeControl.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DlgCustomPageSizes.h"
#include "dialogs/PluginMessage.h"
#include "docmodel/AcrobatDoc.h"
#include "settings/PageSelection.h"
#include "settings/PaperSizes.h"
#include "settings/Units.h"
#include "shell/HostBinding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr const char* kNoDocument =
    "Please open a sample input document before configuring this command. Use \"File > Open...\" menu to load a PDF "
    "document that has the same page dimensions as files you want to process.";
constexpr const char* kFileFilter = "Divide Pages Settings (*.apd);;All Files (*)";
constexpr std::uint32_t kPageFill = 0xC8FFFF;  // RGB (255, 255, 200)

std::string OutsideRange(const char* which, int pageCount) {
  return std::string(which) + " page number is outside of the valid range (1..." + std::to_string(pageCount) + ").";
}

std::int32_t WholePoints(host::ASFixed value) {
  return static_cast<std::int32_t>(std::lround(host::FixedToDouble(value)));
}

QGroupBox* NewGroup(const char* title, const char* name, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  group->setObjectName(name);
  return group;
}

// Qt makes push buttons in a dialog auto-default. Turning that off keeps Enter in an edit from
// pressing one of these buttons instead of OK.
QPushButton* NewButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// Selects the entry with `value`; nothing when no entry has it.
void SelectValue(QComboBox& list, int value) {
  list.setCurrentIndex(list.findData(value));
}

}  // namespace

CDlgDividePages::CDlgDividePages(const DivideSettings& settings, std::optional<int> samplePage, QWidget* parent)
    : QDialog(parent), settings_(settings), samplePage_(samplePage.value_or(1)) {
  setObjectName("CDlgDividePages");
  setWindowTitle(QStringLiteral("Divide Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      NewInformationGroup("This dialog allows you to break one or more pages in the input document into several pages "
                          "of a different size. Please specify dimensions of the input and output pages.",
                          this));

  auto* pagesRow = new QHBoxLayout;
  auto* original = NewGroup("Original Pages", "originalPages", this);
  auto* originalGrid = new QGridLayout(original);
  pagePreview_ = new CPageViewControl(original);
  pagePreview_->setObjectName("pagePreview");
  pagePreview_->setMinimumSize(160, 200);
  originalGrid->addWidget(pagePreview_, 0, 0, 1, 2);
  sample_ = new QSpinBox(original);
  sample_->setObjectName("samplePage");
  // With tracking off the value is reported when typing is finished. Otherwise typing "12" would
  // first sample page 1, and a number still being typed could already bring up the range message.
  sample_->setKeyboardTracking(false);
  originalGrid->addWidget(NewBuddyLabel("Select sample page:", sample_, original), 1, 0);
  originalGrid->addWidget(sample_, 1, 1);
  dimensions_ = new QLabel(original);
  dimensions_->setObjectName("dimensions");
  orientation_ = new QLabel(original);
  orientation_->setObjectName("orientation");
  paper_ = new QLabel(original);
  paper_->setObjectName("paperSize");
  originalGrid->addWidget(new QLabel(QStringLiteral("Dimensions:"), original), 2, 0);
  originalGrid->addWidget(dimensions_, 2, 1);
  originalGrid->addWidget(new QLabel(QStringLiteral("Orientation:"), original), 3, 0);
  originalGrid->addWidget(orientation_, 3, 1);
  originalGrid->addWidget(new QLabel(QStringLiteral("Paper size:"), original), 4, 0);
  originalGrid->addWidget(paper_, 4, 1);
  pagesRow->addWidget(original);

  auto* output = NewGroup("Output Pages", "outputPages", this);
  auto* outputGrid = new QGridLayout(output);
  mode_ = new QComboBox(output);
  mode_->setObjectName("outputPageSize");
  FillValueList(*mode_, {{"Automatic", DivideSettings::kAutomatic}, {"Custom", DivideSettings::kCustom}}, 0);
  count_ = new QComboBox(output);
  count_->setObjectName("numberOfPages");
  // The value behind each entry is not the page count: "2" is stored as 1 and "4" as 2.
  // NumAutoOutputPage and AutoDivideRegions work with these stored values.
  FillValueList(*count_, {{"2", 1}, {"4", 2}}, 1);
  custom_ = NewButton("Define Custom Pages...", "defineCustomPages", output);
  outputGrid->addWidget(NewBuddyLabel("Output page size:", mode_, output), 0, 0);
  outputGrid->addWidget(mode_, 0, 1);
  outputGrid->addWidget(NewBuddyLabel("Resulting number of pages:", count_, output), 1, 0);
  outputGrid->addWidget(count_, 1, 1);
  outputGrid->addWidget(custom_, 2, 0, 1, 2);
  outputPreview_ = new CPaperSizeControl(output);
  outputPreview_->setObjectName("outputPreview");
  outputPreview_->setMinimumSize(200, 200);
  outputGrid->addWidget(outputPreview_, 3, 0, 1, 2);
  pagesRow->addWidget(output);
  layout->addLayout(pagesRow);

  auto* processingRow = new QHBoxLayout;
  auto* range = NewGroup("Processing Page Range", "pageRange", this);
  auto* rangeGrid = new QGridLayout(range);
  all_ = new QRadioButton(QStringLiteral("All pages in the document"), range);
  all_->setObjectName("allPages");
  current_ = new QRadioButton(QStringLiteral("Current page"), range);
  current_->setObjectName("currentPage");
  range_ = new QRadioButton(QStringLiteral("Pages from"), range);
  range_->setObjectName("pagesFrom");
  from_ = NewIntegerEdit("fromPage", 1, range);
  to_ = NewIntegerEdit("toPage", 1, range);
  auto* toLabel = new QLabel(QStringLiteral(" to:"), range);
  toLabel->setBuddy(to_);
  rangeGrid->addWidget(all_, 0, 0, 1, 4);
  rangeGrid->addWidget(current_, 1, 0, 1, 4);
  rangeGrid->addWidget(range_, 2, 0);
  rangeGrid->addWidget(from_, 2, 1);
  rangeGrid->addWidget(toLabel, 2, 2);
  rangeGrid->addWidget(to_, 2, 3);
  rangeGrid->setColumnStretch(4, 1);
  processingRow->addWidget(range);

  auto* options = NewGroup("Processing Options", "processingOptions", this);
  auto* optionsGrid = new QGridLayout(options);
  filter_ = new QComboBox(options);
  filter_->setObjectName("orientationFilter");
  // The values do not follow the order of the list: 0 is both, 1 is portrait and 2 is landscape.
  FillValueList(*filter_,
                {{"Both Landscape and Portrait Pages", 0}, {"Only Landscape Pages", 2}, {"Only Portrait Pages", 1}}, 0);
  optionsGrid->addWidget(NewBuddyLabel("Page orientation filter:", filter_, options), 0, 0);
  optionsGrid->addWidget(filter_, 1, 0);
  optionsGrid->setRowStretch(2, 1);
  processingRow->addWidget(options);
  layout->addLayout(processingRow);

  auto* application = NewGroup("Application Settings", "applicationSettings", this);
  auto* applicationRow = new QHBoxLayout(application);
  applicationRow->addWidget(
      new QLabel(QStringLiteral("Save or load processing parameters to/from file for further reuse:"), application), 1);
  auto* save = NewButton("Save...", "save", application);
  auto* load = NewButton("Load...", "load", application);
  applicationRow->addWidget(save);
  applicationRow->addWidget(load);
  layout->addWidget(application);
  AddOkCancel(*this, *layout);

  const std::optional<int> pages = ActiveDocumentPageCount();
  hasDocument_ = pages.has_value();
  pageCount_ = pages.value_or(0);
  // The range is wider than the document on purpose. A spin box silently corrects what lies
  // outside its range, while 0 or a number past the last page has to reach SamplePageChanged,
  // which explains the valid range and restores the old number. Without a document the box is
  // fixed at 1.
  sample_->setRange(hasDocument_ ? 0 : 1, hasDocument_ ? std::numeric_limits<int>::max() : 1);
  // A requested page 9 in a document of 5 pages starts at 5. The inner maximum keeps the upper
  // bound at 1 or more, since std::clamp needs bounds in order even for a page count of 0.
  sample_->setValue(hasDocument_ ? std::clamp(samplePage_, 1, std::max(pageCount_, 1)) : 1);
  samplePage_ = sample_->value();
  sample_->setEnabled(hasDocument_);
  current_->setEnabled(hasDocument_);
  // Runs before the connections below, so the first filling of the controls triggers none of the
  // slots. From then on each change by the user arrives through them.
  ShowRecord();

  connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateDisplay();
    UpdateEnabling();
  });
  connect(count_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateDisplay();
    UpdateEnabling();
  });
  for (QRadioButton* radio : {all_, current_, range_}) {
    connect(radio, &QRadioButton::toggled, this, &CDlgDividePages::UpdateEnabling);
  }
  for (QLineEdit* edit : {from_, to_}) {
    connect(edit, &QLineEdit::textChanged, this, &CDlgDividePages::UpdateEnabling);
  }
  connect(sample_, &QSpinBox::valueChanged, this, &CDlgDividePages::SamplePageChanged);
  connect(custom_, &QPushButton::clicked, this, &CDlgDividePages::DefineCustomPages);
  connect(load, &QPushButton::clicked, this, &CDlgDividePages::Load);
  connect(save, &QPushButton::clicked, this, &CDlgDividePages::Save);
}

// Whether there is a document was settled in the constructor, so one opened between construction
// and this call is not noticed.
int CDlgDividePages::exec() {
  if (!hasDocument_) {
    plugin::AcroView().Alert(kNoDocument);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void CDlgDividePages::ShowRecord() {
  {
    // Both lists must hold their new values before anything is derived from them. Unblocked,
    // setting the mode would run UpdateDisplay with the old page count still selected and could
    // replace the regions in the record. The filter needs no blocker because nothing listens to
    // it.
    const QSignalBlocker blockMode(mode_);
    const QSignalBlocker blockCount(count_);
    SelectValue(*mode_, settings_.PageDivisionMode);
    SelectValue(*count_, settings_.NumAutoOutputPage);
    SelectValue(*filter_, settings_.OrientationSubSet);
  }
  UpdateDisplay();
  switch (settings_.PageSelection) {
    case kSelectCurrentPage:
      current_->setChecked(true);
      break;
    case kSelectPageRange:
      range_->setChecked(true);
      break;
    default:
      all_->setChecked(true);
      break;
  }
  // Turns a stored index into a page number, 0 into 1. The largest int is left as it is, because
  // adding 1 would overflow.
  const auto number = [](int index) { return index < std::numeric_limits<int>::max() ? index + 1 : index; };
  from_->setText(QString::number(number(settings_.StartPage)));
  to_->setText(QString::number(number(settings_.EndPage)));
  outputPreview_->SetAxesIcon(false);
  UpdateEnabling();
}

// Works from `settings_` and the two output lists, and can be called again at any time because it
// rebuilds everything it shows. It also writes to the record: it samples a page size when there is
// none, and it replaces the regions in automatic mode.
void CDlgDividePages::UpdateDisplay() {
  host::ASFixedRect size = settings_.InputPageSize;
  // Both lambdas hold `size` by reference, so they give the new dimensions after it is replaced
  // below.
  const auto width = [&size] { return host::FixedToDouble(size.right) - host::FixedToDouble(size.left); };
  const auto height = [&size] { return host::FixedToDouble(size.top) - host::FixedToDouble(size.bottom); };
  // A width or height under one point means that the record has no usable page size yet. The
  // sample page then supplies the size and the rotation.
  if ((width() < 1 || height() < 1) && hasDocument_) {
    settings_.SampleInputPage(CAcrobatDoc(true), samplePage_ - 1);
    size = settings_.InputPageSize;
  }
  double w = width();
  double h = height();
  const bool turned = settings_.InputPageRotation == 90 || settings_.InputPageRotation == 270;
  switch (settings_.InputPageRotation) {
    case 0:
      orientation_->setText(QStringLiteral("0 degrees (Portrait)"));
      break;
    case 90:
      orientation_->setText(QStringLiteral("90 degrees (Landscape)"));
      break;
    case 180:
      orientation_->setText(QStringLiteral("180 degrees (Portrait)"));
      break;
    case 270:
      orientation_->setText(QStringLiteral("270 degrees (Landscape)"));
      break;
    default:
      break;
  }
  // The paper is looked up with the stored, unturned size, so it has to come before the swap. A
  // page stored as 612 x 792 with a rotation of 90 is matched as 612 x 792, but its label and
  // preview show 792 x 612.
  const int paper = ClosestPaper(static_cast<int>(w), static_cast<int>(h), 5);
  if (turned) {
    std::swap(w, h);
  }
  const int unit = HostDefaultUnit();
  char text[128];
  std::snprintf(text, sizeof text, "%4.1f x %4.1f %s", PointsToUnit(w, unit), PointsToUnit(h, unit),
                UnitName(unit).c_str());
  dimensions_->setText(QString::fromUtf8(text));
  paper_->setText(QString::fromUtf8(PaperEntry(PaperIndexOfCode(paper)).name));

  outputPreview_->ClearItems();
  PAPER_RECTANGLE page;
  page.right = static_cast<std::int32_t>(w);
  page.top = static_cast<std::int32_t>(h);
  page.label = "Input Page";
  page.fillColour = kPageFill;
  page.shadow = true;
  outputPreview_->AddItem(page);
  // Automatic mode overwrites the region list, custom regions included, so switching to Automatic
  // and back to Custom goes on from the automatic regions. In custom mode the list is shown as the
  // record has it.
  if (SelectedValue(*mode_, DivideSettings::kAutomatic) == DivideSettings::kAutomatic) {
    settings_.OutputPages = AutoDivideRegions(settings_, SelectedValue(*count_, 1));
  }
  for (std::size_t i = 0; i < settings_.OutputPages.size(); ++i) {
    const host::ASFixedRect& r = settings_.OutputPages[i];
    PAPER_RECTANGLE item;
    item.left = WholePoints(r.left);
    item.bottom = WholePoints(r.bottom);
    item.right = WholePoints(r.right);
    item.top = WholePoints(r.top);
    item.label = std::to_string(i + 1);
    item.shadow = true;
    outputPreview_->AddItem(item);
  }
  outputPreview_->update();
  pagePreview_->SetPageIndex(samplePage_ - 1);
  pagePreview_->update();
}

// Allows OK when there is at least one output region and, if "Pages from" is chosen, when both
// edits hold a number above 0. The upper limit is left to ReadDialog, which can say what is wrong.
void CDlgDividePages::UpdateEnabling() {
  const bool automatic = SelectedValue(*mode_, DivideSettings::kAutomatic) == DivideSettings::kAutomatic;
  count_->setEnabled(automatic);
  custom_->setEnabled(!automatic);
  const bool pagesFrom = range_->isChecked();
  from_->setEnabled(pagesFrom);
  to_->setEnabled(pagesFrom);
  bool ok = !settings_.OutputPages.empty();
  if (ok && pagesFrom) {
    bool fromRead = false;
    bool toRead = false;
    // toInt gives 0 for empty or unreadable text, so "", "abc" and "0" all disable OK.
    ok = from_->text().toInt(&fromRead) > 0 && fromRead && to_->text().toInt(&toRead) > 0 && toRead;
  }
  if (auto* box = findChild<QDialogButtonBox*>("buttons")) {
    box->button(QDialogButtonBox::Ok)->setEnabled(ok);
  }
}

void CDlgDividePages::SamplePageChanged(int number) {
  if (!hasDocument_) {
    return;
  }
  if (number <= 0 || number > pageCount_) {
    {
      // Putting the old number back would otherwise emit valueChanged and run this slot again from
      // within itself.
      const QSignalBlocker block(sample_);
      sample_->setValue(samplePage_);
    }
    ShowPluginMessage("Page number should be in the range: 1 - " + std::to_string(pageCount_) +
                      ". Please enter a valid page number.");
    return;
  }
  samplePage_ = number;
  // Samples every time, unlike UpdateDisplay, which does so when the record has no size. Without
  // this call the new page would be shown with the dimensions of the old one.
  settings_.SampleInputPage(CAcrobatDoc(true), number - 1);
  UpdateDisplay();
}

// The custom dialog starts from the current regions and leaves them alone when cancelled. Its
// button is enabled in custom mode alone, so the UpdateDisplay that follows shows the accepted
// regions and does not replace them with automatic ones.
void CDlgDividePages::DefineCustomPages() {
  CDlgCustomPageSizes dialog(settings_.InputPageSize, settings_.InputPageRotation, settings_.OutputPages, this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  settings_.OutputPages = dialog.Regions();
  UpdateDisplay();
  UpdateEnabling();
}

void CDlgDividePages::Load() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Load Divide Pages Settings"), {}, QString(kFileFilter));
  // The path is empty when the user cancels the file dialog.
  if (!path.isEmpty()) {
    LoadFile(path.toStdString());
  }
}

void CDlgDividePages::LoadFile(const std::string& path) {
  // A file that is not one of ours leaves the record as it was.
  DivideSettings loaded = settings_;
  switch (ReadDivideSettingsFile(path, loaded)) {
    case SettingsFileResult::kUnreadable:
      plugin::AcroView().Alert("Invalid file format. Can't read settings from file.");
      return;
    case SettingsFileResult::kForeign:
      plugin::AcroView().Alert("Corrupted or incorrect file format. Can't load settings.");
      return;
    case SettingsFileResult::kRead:
      break;
  }
  // The record is replaced as a whole once reading has succeeded. ShowRecord must follow, because
  // the controls still show the old values and ReadDialog would write those back over the loaded
  // ones.
  settings_ = loaded;
  ShowRecord();
}

// Reads the controls before asking for a file, so a wrong page number is reported first. The
// record then holds the values from the controls even if the file dialog is cancelled, which OK
// would store in any case.
void CDlgDividePages::Save() {
  if (!ReadDialog()) {
    return;
  }
  QFileDialog dialog(this, QStringLiteral("Save Divide Pages Settings"), {}, QString(kFileFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added to a name typed without an extension: the suggested "NewSettings" is saved as
  // "NewSettings.apd".
  dialog.setDefaultSuffix(QStringLiteral("apd"));
  dialog.selectFile(QStringLiteral("NewSettings"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  SaveFile(dialog.selectedFiles().front().toStdString());
}

void CDlgDividePages::SaveFile(const std::string& path) {
  if (!WriteDivideSettingsFile(path, settings_)) {
    plugin::AcroView().Alert("Can't save settings to a file. System error.");
  }
}

// The record stays untouched until both page numbers have passed, so a refusal cannot leave it
// half updated. OutputPages is not read here because UpdateDisplay and DefineCustomPages keep it
// current.
bool CDlgDividePages::ReadDialog() {
  const std::optional<int> from = ReadIntegerEdit(*from_);
  if (!from) {
    return false;
  }
  const std::optional<int> to = ReadIntegerEdit(*to_);
  if (!to) {
    return false;
  }
  const int count = pageCount_;
  // A count of 0 switches off the upper limit. With 12 pages, 13 is refused and 12 becomes index
  // 11.
  if (*from < 1 || (count > 0 && *from > count)) {
    ShowPluginMessage(OutsideRange("Starting", count));
    return false;
  }
  if (*to < 1 || (count > 0 && *to > count)) {
    ShowPluginMessage(OutsideRange("Ending", count));
    return false;
  }
  settings_.StartPage = *from - 1;
  settings_.EndPage = *to - 1;
  // With neither "Pages from" nor "Current page" checked, all pages are meant.
  settings_.PageSelection = range_->isChecked()     ? kSelectPageRange
                            : current_->isChecked() ? kSelectCurrentPage
                                                    : kSelectAllPages;
  settings_.PageDivisionMode = SelectedValue(*mode_, DivideSettings::kAutomatic);
  settings_.NumAutoOutputPage = SelectedValue(*count_, 2);
  settings_.OrientationSubSet = SelectedValue(*filter_, 0);
  return true;
}

void CDlgDividePages::accept() {
  if (ReadDialog()) {
    QDialog::accept();
  }
}

// The dialog works on its own copy, so `settings` is written on OK alone and keeps its old values
// on every path that returns false.
bool EditDivideSettings(DivideSettings& settings, std::optional<int> samplePage) {
  if (!HasWidgetApplication()) {
    return false;
  }
  // The dialog's own exec answers as rejected when there is no active document, so that case needs
  // no check here.
  CDlgDividePages dialog(settings, samplePage, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  settings = dialog.Settings();
  return true;
}

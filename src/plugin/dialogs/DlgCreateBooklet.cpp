/*
 * Edits a booklet record and previews the imposed sheet while the user works. settings_ is a
 * private copy whose lengths are fixed-point points; width_, head_ and the other numbers mirror
 * the edits in unit_. A change runs from the controls through ReadControls() into settings_, then
 * back through RefreshPreview() and RefreshFields() to the screen by ShowValues(). Programmatic
 * updates block signals where a handler would otherwise run on half-updated controls.
 * EditBookletSettings() hands the copy to the caller only after OK.
 */
#include "dialogs/DlgCreateBooklet.h"

#include "controls/PaperSizeControl.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"
#include "dialogs/UnitSpinEdit.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "ops/booklet/Imposition.h"
#include "settings/PaperSizes.h"
#include "settings/Units.h"
#include "shell/CommandCatalogue.h"
#include "shell/HostBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

constexpr const char* kFileFilter = "Create Booklet Settings (*.booklet);;All Files (*)";
// In points; as a number also the most the spin buttons go up to in any unit.
constexpr double kLargestSide = 14400;
constexpr double kSmallestSide = 3;  // points
// The colours have red in the lowest byte and blue in the highest: in 0xB4FFFF the B4 is the blue
// part, 180.
constexpr std::uint32_t kSheetFill = 0xFFFFFF;
constexpr std::uint32_t kSheetBorder = 0x000000;
constexpr std::uint32_t kFrameFill = 0xB4FFFF;    // RGB (255, 255, 180)
constexpr std::uint32_t kFrameBorder = 0x808080;  // RGB (128, 128, 128)
constexpr int kLandscape = 1;

// printf-style formatting of the dialog's fixed texts.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off, and the result is still terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

double Points(host::ASFixed value) {
  return host::FixedToDouble(value);
}

// Sheet and page sizes are shown from whole points: a width of 595.28 points counts as 595 before
// it is converted to the unit.
double WholePoints(double points) {
  return RoundToDecimals(points, 0);
}

// The absolute value makes the result independent of which edge holds the larger coordinate.
double Width(const host::ASFixedRect& r) {
  return std::abs(Points(r.right) - Points(r.left));
}

double Height(const host::ASFixedRect& r) {
  return std::abs(Points(r.top) - Points(r.bottom));
}

// A length typed in `unit` as points. When the edit still shows what `current`
// looks like in the unit, `current` stays as it is: refreshing the edits must
// not wear lengths down by the unit's rounding.
host::ASFixed TypedLength(double typed, host::ASFixed current, int unit) {
  // Exact comparison works because an untouched edit holds the very result of this conversion.
  // With 56.69 points shown as 56.7, a typed 56.7 returns the stored 56.69, whereas 56.8 is
  // converted afresh.
  if (PointsToUnit(Points(current), unit) == typed) {
    return current;
  }
  return host::FloatToFixed(UnitToPoints(typed, unit));
}

QGroupBox* NewGroup(const char* title, const char* name, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  group->setObjectName(name);
  return group;
}

QPushButton* NewButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  // In a dialog Qt makes push buttons auto-default, so Return pressed in an edit could trigger one
  // of these instead of OK.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* NewCheckBox(const char* text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  return box;
}

QComboBox* NewList(const char* name, const std::vector<ValueListEntry>& entries, int selected, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  FillValueList(*list, entries, selected);
  return list;
}

// Selects the entry with `value`, the first entry when none has it.
void SelectValueOrFirst(QComboBox& list, int value) {
  const int index = list.findData(value);
  list.setCurrentIndex(index >= 0 ? index : 0);
}

PAPER_RECTANGLE PreviewItem(const host::ASFixedRect& r, const char* label, std::uint32_t fill, std::uint32_t border) {
  // Fixed-point values as they are: the preview only needs one unit for all items.
  PAPER_RECTANGLE item;
  item.left = r.left;
  item.top = r.top;
  item.right = r.right;
  item.bottom = r.bottom;
  item.label = label;
  item.fillColour = fill;
  item.borderColour = border;
  return item;
}

}  // namespace

// Works on a copy of the record. The order inside matters: build the controls, take the document's
// facts, load the values, and connect the handlers last, so that none of them runs on a half-built
// dialog.
CDlgCreateBooklet::CDlgCreateBooklet(const BookletSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("CDlgCreateBooklet");
  setWindowTitle(QStringLiteral("Create Booklet"));
  // Group captions in bold; the controls inside keep the dialog's font.
  setStyleSheet(QStringLiteral("QGroupBox { font-family: Tahoma; font-weight: bold; font-size: 11px; }"));
  // If the host fails while being asked for its unit, the dialog opens in inches.
  unit_ = host::Guarded([] { return HostDefaultUnit(); }, static_cast<int>(kUnitInch));
  // The edits get a callback and not a number, so a new unit_ reaches them without further calls.
  const auto unit = [this] { return unit_; };

  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns);
  auto* leftColumn = new QVBoxLayout;
  auto* rightColumn = new QVBoxLayout;
  columns->addLayout(leftColumn);
  columns->addLayout(rightColumn, 1);

  auto* sheet = NewGroup("Output Sheet", "outputSheet", this);
  auto* sheetGrid = new QGridLayout(sheet);
  std::vector<ValueListEntry> papers;
  for (const PaperSize& paper : StandardPaperSizes) {
    papers.push_back({paper.name, paper.id});
  }
  paper_ = NewList("pageSize", papers, settings_.PaperSizeIndex, sheet);
  sheetGrid->addWidget(NewBuddyLabel("Page size:", paper_, sheet), 0, 0);
  sheetGrid->addWidget(paper_, 0, 1, 1, 2);
  auto* computeSize = NewButton("Compute Size", "computeSize", sheet);
  sheetGrid->addWidget(computeSize, 0, 3);
  widthEdit_ = new CUnitSpinEdit("width", kLargestSide, unit, sheet);
  heightEdit_ = new CUnitSpinEdit("height", kLargestSide, unit, sheet);
  sheetGrid->addWidget(NewBuddyLabel("Width:", widthEdit_, sheet), 1, 0);
  sheetGrid->addWidget(widthEdit_, 1, 1);
  sheetGrid->addWidget(NewBuddyLabel("Height:", heightEdit_, sheet), 1, 2);
  sheetGrid->addWidget(heightEdit_, 1, 3);
  units_ = NewUnitList(unit_, sheet);
  orientation_ = NewList("orientation", {{"Portrait", 0}, {"Landscape", kLandscape}}, 0, sheet);
  sheetGrid->addWidget(NewBuddyLabel("Units:", units_, sheet), 2, 0);
  sheetGrid->addWidget(units_, 2, 1);
  sheetGrid->addWidget(NewBuddyLabel("Orientation:", orientation_, sheet), 2, 2);
  sheetGrid->addWidget(orientation_, 2, 3);
  scaleToFit_ = NewCheckBox("Scale input pages to fit output frames", "scaleToFit", sheet);
  sheetGrid->addWidget(scaleToFit_, 3, 0, 1, 4);
  leftColumn->addWidget(sheet);

  auto* margins = NewGroup("Page Margins", "pageMargins", this);
  auto* marginGrid = new QGridLayout(margins);
  const auto lengthEdit = [&](const char* name, const char* label, int row, int column) {
    auto* edit = new CUnitSpinEdit(name, kLargestSide, unit, margins);
    marginGrid->addWidget(NewBuddyLabel(label, edit, margins), row, column);
    marginGrid->addWidget(edit, row, column + 1);
    return edit;
  };
  headEdit_ = lengthEdit("head", "Head:", 0, 0);
  footEdit_ = lengthEdit("foot", "Foot:", 0, 2);
  leftEdit_ = lengthEdit("left", "Left:", 1, 0);
  rightEdit_ = lengthEdit("right", "Right:", 1, 2);
  gutterEdit_ = lengthEdit("gutter", "Gutter:", 2, 0);
  creepEdit_ = lengthEdit("creep", "Creep:", 2, 2);
  marginGrid->addWidget(new QLabel(QStringLiteral("per page"), margins), 2, 4);
  trimAndBleed_ = NewCheckBox("Use trim and bleed boxes for imposition", "trimAndBleed", margins);
  marginGrid->addWidget(trimAndBleed_, 3, 0, 1, 5);
  leftColumn->addWidget(margins);

  auto* binding = NewGroup("Binding Settings and Alignment", "bindingSettings", this);
  auto* bindingGrid = new QGridLayout(binding);
  binding_ = NewList("binding",
                     {{"Continuous", BookletSettings::kContinuous},
                      {"Saddle/Perfect", BookletSettings::kSaddle},
                      {"Cut Stacks", BookletSettings::kCutStacks}},
                     settings_.BindingMethod, binding);
  AddLabelledRow(*bindingGrid, 0, "Binding:", binding_);
  std::vector<ValueListEntry> signatures;
  // The sizes are multiples of four, because a sheet folded once carries four pages.
  for (int pages : {4, 8, 12, 16, 20, 24, 28, 32, 64}) {
    signatures.push_back({std::to_string(pages) + " pages", pages});
  }
  signature_ = NewList("signature", signatures, settings_.SignatureSize, binding);
  AddLabelledRow(*bindingGrid, 1, "Signature:", signature_);
  duplex_ = NewCheckBox("Duplex printing", "duplex", binding);
  bindingGrid->addWidget(duplex_, 2, 0, 1, 2);
  alignment_ = NewList("pageAlignment",
                       {{"Center", 1},
                        {"Bottom Left Corner", 2},
                        {"Bottom Right Corner", 3},
                        {"Top Left Corner", 4},
                        {"Top Right Corner", 5}},
                       settings_.PageAlign, binding);
  AddLabelledRow(*bindingGrid, 3, "Page alignment:", alignment_);
  leftColumn->addWidget(binding);

  auto* options = NewGroup("Options", "options", this);
  auto* optionsLayout = new QVBoxLayout(options);
  cropMarks_ = NewCheckBox("Output crop markups", "cropMarks", options);
  frameBoxes_ = NewCheckBox("Output frame boxes", "frameBoxes", options);
  foldingLine_ = NewCheckBox("Add folding line", "foldingLine", options);
  for (QCheckBox* box : {cropMarks_, frameBoxes_, foldingLine_}) {
    optionsLayout->addWidget(box);
  }
  leftColumn->addWidget(options);
  leftColumn->addStretch(1);

  QGroupBox* information = NewInformationGroup(
      "Use this operation to create a booklet layout by imposing two pages from a current "
      "document into a single output page.",
      this);
  // Depends on NewInformationGroup() giving its group a QVBoxLayout. The cast is unchecked, so
  // another layout type there would be misused here.
  auto* informationLayout = static_cast<QVBoxLayout*>(information->layout());
  auto* help = NewButton("Help...", "help", information);
  informationLayout->addWidget(help, 0, Qt::AlignRight);
  outputPages_ = new QLabel(information);
  outputPages_->setObjectName("outputPageCount");
  inputPages_ = new QLabel(information);
  inputPages_->setObjectName("inputPages");
  informationLayout->addWidget(outputPages_);
  informationLayout->addWidget(inputPages_);
  rightColumn->addWidget(information);

  auto* layoutGroup = NewGroup("Booklet Layout", "bookletLayout", this);
  preview_ = new CPaperSizeControl(layoutGroup);
  preview_->setObjectName("preview");
  preview_->setMinimumSize(300, 220);
  preview_->SetAxesIcon(false);
  QFont labels(QStringLiteral("Tahoma"));
  labels.setBold(true);
  labels.setPixelSize(11);
  preview_->setFont(labels);
  (new QVBoxLayout(layoutGroup))->addWidget(preview_);
  rightColumn->addWidget(layoutGroup, 1);

  AddOkCancel(*this, *layout);
  // The file buttons go left of "OK" and "Cancel", apart from them.
  auto* buttons = findChild<QDialogButtonBox*>("buttons");
  // The button box was found by its object name. Taking it out of the layout leaves it a child of
  // the dialog with its connections intact, so it can be placed again in the row below.
  layout->removeWidget(buttons);
  auto* buttonRow = new QHBoxLayout;
  auto* save = NewButton("Save Settings...", "saveSettings", this);
  auto* load = NewButton("Load Settings...", "loadSettings", this);
  buttonRow->addWidget(save);
  buttonRow->addWidget(load);
  buttonRow->addStretch(1);
  buttonRow->addWidget(buttons);
  layout->addLayout(buttonRow);

  // Opening: the paper entry of the record (the first when none has its id),
  // then the active document's facts and the record's values.
  SelectValueOrFirst(*paper_, settings_.PaperSizeIndex);
  const CAcrobatDoc doc(true);
  // A negative count, as for a missing document, is treated as no pages.
  pageCount_ = std::max(doc.GetPageCount(), 0);
  if (doc.Document() != nullptr) {
    (void)doc.CountTrimAndBleedBoxes(cropUnion_, trimCount_, bleedCount_);
  }
  LoadValues();

  // A null argument means that nobody is typing, so SheetChanged() may rewrite every edit.
  connect(paper_, &QComboBox::currentIndexChanged, this, [this] { SheetChanged(nullptr); });
  connect(orientation_, &QComboBox::currentIndexChanged, this, [this] { SheetChanged(nullptr); });
  for (CUnitSpinEdit* edit : {widthEdit_, heightEdit_}) {
    // The edit passes itself along so that its own text is left alone while the user is typing in
    // it.
    connect(edit, &CUnitSpinEdit::TextChanged, this, [this, edit] { SheetChanged(edit); });
  }
  for (CUnitSpinEdit* edit : {headEdit_, footEdit_, leftEdit_, rightEdit_, gutterEdit_}) {
    connect(edit, &CUnitSpinEdit::TextChanged, this, &CDlgCreateBooklet::MarginsChanged);
  }
  // An edit left shows what was made of its text: rounded, or clamped.
  for (CUnitSpinEdit* edit : {widthEdit_, heightEdit_, headEdit_, footEdit_, leftEdit_, rightEdit_, gutterEdit_}) {
    connect(edit, &CUnitSpinEdit::editingFinished, this, [this, edit] { ShowValue(edit); });
  }
  connect(units_, &QComboBox::currentIndexChanged, this, &CDlgCreateBooklet::UnitsChanged);
  connect(binding_, &QComboBox::currentIndexChanged, this, &CDlgCreateBooklet::BindingChanged);
  connect(signature_, &QComboBox::currentIndexChanged, this, &CDlgCreateBooklet::BindingChanged);
  connect(duplex_, &QCheckBox::toggled, this, &CDlgCreateBooklet::BindingChanged);
  connect(computeSize, &QPushButton::clicked, this, &CDlgCreateBooklet::ComputeSize);
  // clicked, unlike toggled, is not sent by setChecked(), so loading a record with this option on
  // does not raise the warnings.
  connect(trimAndBleed_, &QCheckBox::clicked, this, &CDlgCreateBooklet::TrimAndBleedClicked);
  connect(help, &QPushButton::clicked, this, [] { plugin::ShowHelpTopic("CreateBooklet.htm"); });
  connect(save, &QPushButton::clicked, this, &CDlgCreateBooklet::Save);
  connect(load, &QPushButton::clicked, this, &CDlgCreateBooklet::Load);
}

// Brings the controls in line with settings_, both on opening and after a settings file is read.
// The lists and boxes must be complete before RefreshFields() runs, since that copies them back
// into settings_. A signature size the list does not offer, such as 6, thereby becomes the first
// entry, 4, in the record too.
void CDlgCreateBooklet::LoadValues() {
  {
    // Without the blockers the first changed list would run BindingChanged(), which copies the
    // lists and boxes not yet updated over the values about to be shown. The alignment list has no
    // handler and needs none.
    const QSignalBlocker blockBinding(binding_);
    const QSignalBlocker blockSignature(signature_);
    const QSignalBlocker blockOrientation(orientation_);
    const QSignalBlocker blockDuplex(duplex_);
    SelectValueOrFirst(*binding_, settings_.BindingMethod);
    SelectValueOrFirst(*signature_, settings_.SignatureSize);
    SelectValueOrFirst(*alignment_, settings_.PageAlign);
    const host::ASFixedRect& sheet = settings_.OutputSheetSize;
    const double width = Points(sheet.right) - Points(sheet.left);
    const double height = Points(sheet.top) - Points(sheet.bottom);
    // The record's sheet decides the orientation: 792 by 612 selects Landscape, while a square
    // sheet counts as Portrait.
    orientation_->setCurrentIndex(orientation_->findData(width > height ? kLandscape : 0));
    duplex_->setChecked(settings_.DuplexPrint);
  }
  scaleToFit_->setChecked(settings_.ScaleToFit);
  trimAndBleed_->setChecked(settings_.UseTrimAndBleed);
  cropMarks_->setChecked(settings_.AddCropMarks);
  frameBoxes_->setChecked(settings_.AddFrameBorder);
  foldingLine_->setChecked(settings_.AddFoldingLine);
  RefreshPreview();
  RefreshFields();
  ShowValues();
  SetEnableStates();
}

// Works from settings_ alone, so a handler has to store its changes there first. ComputeFrames()
// also updates the frames kept in the record.
void CDlgCreateBooklet::RefreshPreview() {
  (void)ComputeFrames(settings_);
  // The items are built anew on each refresh. Without clearing, old frames would pile up beside
  // the new ones.
  preview_->ClearItems();
  preview_->AddItem(PreviewItem(settings_.OutputSheetSize, "", kSheetFill, kSheetBorder));
  // The back side: with duplex printing its frames have the mirrored margins.
  const std::vector<CImpositionPage>& frames = settings_.side2.frames;
  // When no pair of frames comes out, the sheet is shown empty.
  if (frames.size() >= 2) {
    preview_->AddItem(PreviewItem(frames[0].frame, "Frame 1", kFrameFill, kFrameBorder));
    preview_->AddItem(PreviewItem(frames[1].frame, "Frame 2", kFrameFill, kFrameBorder));
  }
  preview_->update();
}

// Recomputes the mirrored numbers from settings_ in the current unit, but does not touch the
// edits: ShowValues() has to follow for them to appear. Any number read from an edit and not yet
// stored in settings_ is lost here.
void CDlgCreateBooklet::RefreshFields() {
  const int unit = unit_;
  width_ = PointsToUnit(WholePoints(Width(settings_.OutputSheetSize)), unit);
  height_ = PointsToUnit(WholePoints(Height(settings_.OutputSheetSize)), unit);
  const host::ASFixedRect& margins = settings_.OutputSheetMargins;
  head_ = PointsToUnit(Points(margins.top), unit);
  foot_ = PointsToUnit(Points(margins.bottom), unit);
  left_ = PointsToUnit(Points(margins.left), unit);
  right_ = PointsToUnit(Points(margins.right), unit);
  gutter_ = PointsToUnit(Points(settings_.Gutter), unit);
  creep_ = PointsToUnit(Points(settings_.Creep), unit);
  // Must come before the page count below, which is worked out from settings_ and has to see the
  // binding, signature and duplex choice now on screen.
  ControlsToSettings();
  outputPages_->setText(QString::fromStdString(
      Format("Number of pages in the output document: %d", OutputPageCount(settings_, pageCount_))));
  inputPages_->setText(
      QString::fromStdString(Format("Number of input pages: %d, Max. page size: %1.2f x %1.2f %s", pageCount_,
                                    PointsToUnit(WholePoints(Width(cropUnion_)), unit),
                                    PointsToUnit(WholePoints(Height(cropUnion_)), unit), UnitName(unit).c_str())));
}

// Ties each length edit to the number behind it. A new length edit needs an entry here to be
// shown, and a line of its own in ReadControls() to be read.
std::array<std::pair<CUnitSpinEdit*, double*>, 8> CDlgCreateBooklet::Fields() {
  return {{{widthEdit_, &width_},
           {heightEdit_, &height_},
           {headEdit_, &head_},
           {footEdit_, &foot_},
           {leftEdit_, &left_},
           {rightEdit_, &right_},
           {gutterEdit_, &gutter_},
           {creepEdit_, &creep_}}};
}

// Skips the edit being typed in, since rewriting it would replace an unfinished number and disturb
// the cursor. With the default null pointer no edit is skipped.
void CDlgCreateBooklet::ShowValues(const CUnitSpinEdit* typing) {
  for (const auto& [edit, value] : Fields()) {
    if (edit != typing) {
      ShowValue(edit);
    }
  }
}

void CDlgCreateBooklet::ShowValue(CUnitSpinEdit* edit) {
  for (const auto& [field, value] : Fields()) {
    if (field == edit) {
      // A number set by the dialog must not come back through TextChanged as if the user had typed
      // it, which would start the handlers again.
      const QSignalBlocker block(edit);
      edit->SetNumber(*value);
    }
  }
}

void CDlgCreateBooklet::SetEnableStates() {
  // Width and height can be typed for a custom sheet only; a standard paper takes its sides from
  // the table and leaves just the orientation to choose. An empty selection counts as custom.
  const bool custom = SelectedValue(*paper_, kCustomPaper) == kCustomPaper;
  widthEdit_->setEnabled(custom);
  heightEdit_->setEnabled(custom);
  orientation_->setEnabled(!custom);
  const int method = SelectedValue(*binding_, BookletSettings::kContinuous);
  // Two codes stand for the saddle binding, and either one opens creep and signature.
  const bool saddle = method == BookletSettings::kSaddle || method == BookletSettings::kSaddleAlias;
  creepEdit_->setEnabled(saddle);
  signature_->setEnabled(saddle);
}

// Takes the numbers as typed, without limits, and must run while unit_ is still the unit the edits
// show. Apart from the creep it leaves settings_ alone; SheetChanged() and MarginsChanged() store
// the other lengths.
void CDlgCreateBooklet::ReadControls() {
  width_ = widthEdit_->Number();
  height_ = heightEdit_->Number();
  head_ = headEdit_->Number();
  foot_ = footEdit_->Number();
  left_ = leftEdit_->Number();
  right_ = rightEdit_->Number();
  gutter_ = gutterEdit_->Number();
  creep_ = creepEdit_->Number();
  // The creep has no handler of its own: what was typed goes into the settings
  // here, so that refreshing the edits from the settings keeps it.
  settings_.Creep = TypedLength(creep_, settings_.Creep, unit_);
}

// Copies lists and boxes but no lengths. A list without a selection falls back to continuous
// binding, a 32-page signature or centred pages.
void CDlgCreateBooklet::ControlsToSettings() {
  settings_.BindingMethod = SelectedValue(*binding_, BookletSettings::kContinuous);
  settings_.SignatureSize = SelectedValue(*signature_, 32);
  settings_.PageAlign = SelectedValue(*alignment_, 1);
  settings_.DuplexPrint = duplex_->isChecked();
  settings_.ScaleToFit = scaleToFit_->isChecked();
  settings_.AddFrameBorder = frameBoxes_->isChecked();
  settings_.AddCropMarks = cropMarks_->isChecked();
  settings_.AddFoldingLine = foldingLine_->isChecked();
  settings_.UseTrimAndBleed = trimAndBleed_->isChecked();
}

void CDlgCreateBooklet::ClampValues() {
  const int unit = unit_;
  // The limits are fixed in points and converted, because the numbers being limited are in the
  // unit on screen.
  const double low = PointsToUnit(kSmallestSide, unit);
  const double high = PointsToUnit(kLargestSide, unit);
  width_ = Clamp(width_, low, high);
  height_ = Clamp(height_, low, high);
  // Taken after both sides are limited, so the margins and the gutter are bounded by a sheet size
  // that can really occur.
  const double larger = std::max(width_, height_);
  for (double* margin : {&head_, &foot_, &left_, &right_}) {
    *margin = Clamp(*margin, -1.0, larger);
  }
  gutter_ = Clamp(gutter_, 0.0, larger);
  // Follows the gutter's own limit, since the creep may not exceed the final gutter: a gutter of
  // 10 cuts a creep of 12 to 10.
  creep_ = Clamp(creep_, 0.0, gutter_);
}

// Turns the paper choice or the typed sides into the record's sheet, then refreshes the preview,
// the numbers and the edits in that order. `typing` is the edit the user is in, or null when a
// list was changed.
void CDlgCreateBooklet::SheetChanged(const CUnitSpinEdit* typing) {
  ReadControls();
  // A sheet must be something the engine can make pages of, whatever is
  // typed on the way to the intended size.
  ClampValues();
  settings_.PaperSizeIndex = SelectedValue(*paper_, kCustomPaper);
  host::ASFixedRect& sheet = settings_.OutputSheetSize;
  if (settings_.PaperSizeIndex == kCustomPaper) {
    const int unit = unit_;
    // Like TypedLength(), but compared after rounding to whole points, because that is how the
    // sides are shown. A side of 595.28 points appears as 595, and reading that 595 back keeps
    // 595.28.
    const auto typed = [unit](double value, double points) {
      return PointsToUnit(WholePoints(points), unit) == value ? host::FloatToFixed(points)
                                                              : host::FloatToFixed(UnitToPoints(value, unit));
    };
    sheet = {0, typed(height_, Height(sheet)), typed(width_, Width(sheet)), 0};
  } else {
    PaperRect(PaperIndexOfCode(settings_.PaperSizeIndex), sheet);
    // The sheet is turned to match the list: a paper of 612 by 792 becomes 792 by 612 for
    // Landscape.
    if (SelectedValue(*orientation_, kLandscape) == kLandscape) {
      MakeLandscape(sheet);
    } else {
      MakePortrait(sheet);
    }
  }
  RefreshPreview();
  RefreshFields();
  // The edit in use keeps its raw text even if the number was limited: a 0 on the way to 0.5 stays
  // visible while the sheet already has its smallest side. The limited value appears when editing
  // finishes.
  ShowValues(typing);
  SetEnableStates();
}

// Runs on each change of a margin or gutter text. It does not rewrite the edits, so typing is not
// interrupted; the limited numbers wait in the members until editingFinished shows them.
void CDlgCreateBooklet::MarginsChanged() {
  ReadControls();
  ClampValues();
  const int unit = unit_;
  host::ASFixedRect& margins = settings_.OutputSheetMargins;
  margins.left = TypedLength(left_, margins.left, unit);
  margins.top = TypedLength(head_, margins.top, unit);
  margins.right = TypedLength(right_, margins.right, unit);
  margins.bottom = TypedLength(foot_, margins.bottom, unit);
  settings_.Gutter = TypedLength(gutter_, settings_.Gutter, unit);
  // ReadControls() has stored the creep as typed, and ClampValues() may since have cut it to a
  // smaller gutter, so it is stored once more.
  settings_.Creep = TypedLength(creep_, settings_.Creep, unit);
  RefreshPreview();
}

void CDlgCreateBooklet::UnitsChanged() {
  // The edits still show the old unit: what was typed is read in it first.
  ReadControls();
  unit_ = SelectedUnit(*units_);
  // The numbers are derived anew from the points in settings_, not from the old unit's rounded
  // figures, so switching back and forth does not add up rounding: 72 points show as 1 in inches
  // and 2.54 in centimetres.
  RefreshFields();
  ShowValues();
}

void CDlgCreateBooklet::BindingChanged() {
  // Saves a typed creep into settings_ before RefreshFields() overwrites the number from there.
  ReadControls();
  // Goes before the preview here, unlike in SheetChanged(): it is this call that copies the new
  // binding, signature and duplex choice into settings_, from which the frames are computed.
  RefreshFields();
  // The back side's frames depend on the binding and on duplex printing.
  RefreshPreview();
  ShowValues();
  SetEnableStates();
}

// Makes a custom sheet that holds two of the largest pages side by side at full size. For pages of
// 595 by 842 points, margins of 36 and a gutter of 18, the width is 2 * 595 + 18 + 72 = 1280 and
// the height 842 + 72 = 914.
void CDlgCreateBooklet::ComputeSize() {
  const host::ASFixedRect& margins = settings_.OutputSheetMargins;
  const double height = Height(cropUnion_) + Points(margins.bottom) + Points(margins.top);
  const double width = 2 * Width(cropUnion_) + Points(settings_.Gutter) + Points(margins.right) + Points(margins.left);
  settings_.OutputSheetSize = {0, host::FloatToFixed(height), host::FloatToFixed(width), 0};
  settings_.PaperSizeIndex = kCustomPaper;
  {
    // Unblocked, the selection would run SheetChanged(), which reads the old width and height
    // still in the edits and would replace the size just computed.
    const QSignalBlocker block(paper_);
    paper_->setCurrentIndex(paper_->findData(kCustomPaper));
  }
  RefreshPreview();
  RefreshFields();
  ShowValues();
  SetEnableStates();
}

// Only warns and leaves the box checked; the refusal comes in accept(). If both kinds of box are
// incomplete, two messages follow each other, bleed first.
void CDlgCreateBooklet::TrimAndBleedClicked() {
  if (trimAndBleed_->isChecked() && bleedCount_ < pageCount_) {
    ShowPluginMessage(
        Format("Only %d out of %d pages have bleed box defined.\nPlease turn off 'Use trim and bleed "
               "boxes' option to avoid unexpected results.",
               bleedCount_, pageCount_));
  }
  if (trimAndBleed_->isChecked() && trimCount_ < pageCount_) {
    ShowPluginMessage(
        Format("Only %d out of %d pages have trim box defined.\nPlease turn off 'Use trim and bleed "
               "boxes' option to avoid unexpected results.",
               trimCount_, pageCount_));
  }
}

CDlgCreateBooklet::~CDlgCreateBooklet() {
  // Hiding the closing dialog takes the focus from an edit, which then says its
  // editing finished: by then nothing of this dialog is left to show the value.
  for (CUnitSpinEdit* edit : findChildren<CUnitSpinEdit*>()) {
    edit->disconnect(this);
  }
}

// The sheet, margins and gutter are already in settings_ through their handlers. What remains to
// be fetched is the creep and the lists and boxes without a handler, hence the two reads before
// the checks.
void CDlgCreateBooklet::accept() {
  ReadControls();
  ControlsToSettings();
  // A single page lacking either box is enough to refuse. The message gives the smaller count:
  // with 8 trim and 6 bleed boxes on 10 pages it says 6 out of 10.
  if (trimAndBleed_->isChecked() && (trimCount_ < pageCount_ || bleedCount_ < pageCount_)) {
    ShowPluginMessage(
        Format("Only %d out of %d pages do have trim or bleed box defined.\nPlease turn off 'Use trim "
               "and bleed boxes' option to avoid unexpected results.",
               std::min(trimCount_, bleedCount_), pageCount_));
    return;
  }
  // Creep matters for saddle binding only, so a value left over from it does not block the other
  // methods.
  if (settings_.IsSaddle()) {
    // The limit is compared in fixed-point points, free of display rounding. For the message, a
    // limit of 5.67 points is converted as 5670 and divided again, giving 5.67 and not 5.7.
    const host::ASFixed most = MaxCreep(settings_);
    if (settings_.Creep > most) {
      // Converted at a thousand times the size, so that the unit's own rounding
      // (one decimal for points) cannot show a maximum above the real one.
      ShowPluginMessage(
          Format("The value of the creep is greater than maximum allowed (%3.2f) for the current "
                 "settings (gutter and duplex printing).",
                 PointsToUnit(Points(most) * 1000, unit_) / 1000));
      return;
    }
    if (settings_.Creep < 0) {
      ShowPluginMessage("Creep value should be greater or equal to zero.");
      return;
    }
  }
  QDialog::accept();
}

void CDlgCreateBooklet::Save() {
  QFileDialog dialog(this, QStringLiteral("Save Create Booklet Settings"), {}, QString(kFileFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets .booklet, which the file filter looks for.
  dialog.setDefaultSuffix(QStringLiteral("booklet"));
  dialog.selectFile(QStringLiteral("Create Booklet Settings"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  SaveFile(dialog.selectedFiles().front().toStdString());
}

// Gathers the controls first, so a creep or option changed just before saving is in the file. The
// checks made in accept() belong to OK and are not run here.
void CDlgCreateBooklet::SaveFile(const std::string& path) {
  ReadControls();
  ControlsToSettings();
  if (!WriteBookletSettingsFile(path, settings_)) {
    plugin::AcroView().Alert("Can't save settings to a file. System error.");
  }
}

void CDlgCreateBooklet::Load() {
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Load Create Booklet Settings"), {}, QString(kFileFilter));
  if (!path.isEmpty()) {
    LoadFile(path.toStdString());
  }
}

void CDlgCreateBooklet::LoadFile(const std::string& path) {
  // Read into a copy: a refused file must not leave the dialog showing one
  // thing while its record holds another.
  BookletSettings loaded = settings_;
  switch (ReadBookletSettingsFile(path, loaded)) {
    case SettingsFileResult::kUnreadable:
      plugin::AcroView().Alert("Invalid file format. Can't read settings from file.");
      return;
    case SettingsFileResult::kForeign:
      plugin::AcroView().Alert("Corrupted file format. Can't load settings.");
      return;
    case SettingsFileResult::kRead:
      break;
  }
  // Replaces the whole record, after which LoadValues() recomputes the frames and numbers. The
  // unit on screen and the document's page facts stay as they are.
  settings_ = loaded;
  LoadValues();
}

// Returns true only after OK. Without a widget application or after Cancel it returns false and
// leaves the caller's record unchanged, including anything loaded from a file in the dialog.
bool EditBookletSettings(BookletSettings& settings) {
  if (!HasWidgetApplication()) {
    return false;
  }
  CDlgCreateBooklet dialog(settings, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  settings = dialog.Settings();
  return true;
}

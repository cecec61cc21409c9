/*
 * Edits a grid of copies of one source page and keeps a preview of the output page in step with
 * the fields. A change to the grid, scale, spacing, margins or paper runs UpdateLayout, which
 * works out the media size, stores it in settings_, shows it in the width and height fields and
 * passes it to ShowGrid. A new source page number goes through ReadSourcePage first, since the
 * computed size is a multiple of the source size. OK checks the fields and stores the others, but
 * relies on UpdateLayout for the media size, so a new field that affects the size must be
 * connected to it.
 */
#include "dialogs/DlgRepeatPage.h"

#include "controls/PageViewControl.h"
#include "controls/PaperSizeControl.h"
#include "dialogs/DestinationGroup.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"
#include "dialogs/UnitSpinEdit.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "ops/structure/RepeatPage.h"
#include "settings/PageSelection.h"
#include "settings/PaperSizes.h"
#include "settings/Units.h"
#include "shell/CommandCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kScaleEntries[] = {"25", "50", "75", "100", "125", "150", "175", "200", "300", "400"};
// Upper limit of the page number field when the page count is not known.
constexpr int kLargestSourcePage = 100000;
// Whole numbers typed into the count, row and column edits, beyond the range
// of their buttons, so that OK can say what is wrong with them.
constexpr int kLargestTyped = 999999999;
// The largest preview that still shows its cells, and that still numbers them.
constexpr int kMostPreviewCells = 400;
constexpr int kMostNumberedCells = 25;
constexpr double kSmallestSide = 0.5;  // in the unit
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kCellGrey = 0xC0C0C0;

// An integer edit with spin buttons: the buttons stay within low..high, while
// any whole number can be typed for OK to judge.
class CCountSpin : public QSpinBox {
public:
  // The bounds hold for the buttons only: a stored value outside them is shown as it is, so OK can
  // still refuse it.
  CCountSpin(const char* objectName, int low, int high, int value, QWidget* parent)
      : QSpinBox(parent), low_(low), high_(high) {
    setObjectName(objectName);
    setRange(-kLargestTyped, kLargestTyped);
    setValue(value);
  }

  // Clamping after the step brings a typed value back within the bounds at the first click. With
  // bounds 1 and 10, a step down from 5000 gives 10, not 4999.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, low_, high_)); }

protected:
  // The base class would go by the wide typing range, so the arrows are worked out from low_ and
  // high_ here. A value above high_ can still step down, and one below low_ can still step up.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() > low_) {
      enabled |= StepDownEnabled;
    }
    if (value() < high_) {
      enabled |= StepUpEnabled;
    }
    return enabled;
  }

private:
  int low_;
  int high_;
};

// A number as printf's "%W.Df" writes it, always in the C locale.
std::string Fixed(double value, int decimals, std::size_t width = 0) {
  // A number too long for the buffer makes to_chars fail, and the text is then "0".
  std::array<char, 64> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
  // Pads on the left to at least `width` characters and never cuts: with one decimal and width 4,
  // 5 gives " 5.0" and 100 gives "100.0".
  if (text.size() < width) {
    text.insert(0, width - text.size(), ' ');
  }
  return text;
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A length edit; lengths that cannot be negative refuse the minus sign.
QLineEdit* NewLengthEdit(const char* objectName, double value, bool signedLength, QWidget* parent) {
  QLineEdit* edit = NewNumberEdit(objectName, value, parent);
  // This validator takes the place of the one the edit came with. Its C locale keeps the decimal
  // point a dot, which is how the text is read back.
  if (!signedLength) {
    auto* validator = new QDoubleValidator(edit);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setBottom(0);
    edit->setValidator(validator);
  }
  return edit;
}

// The number an edit holds as far as it can be read; 0 for none.
double NumberOf(const QLineEdit& edit) {
  return LeadingNumber(edit.text().toStdString());
}

// Shows `value` unless the edit already holds it, so that typing is not disturbed.
void ShowNumber(QLineEdit& edit, double value) {
  // An empty edit reads as 0, so without the second test a value of 0 would leave it blank.
  if (NumberOf(edit) != value || edit.text().isEmpty()) {
    edit.setText(LengthText(value));
  }
}

double Points(host::ASFixed value) {
  return host::FixedToDouble(value);
}

// A length in the unit as points in 16.16 fixed point, at most 32767.
host::ASFixed CappedPoints(double length, int unit) {
  // The cap comes before the conversion because 16.16 fixed point has no room for a larger whole
  // part.
  return host::FloatToFixed(std::min(UnitToPoints(length, unit), kRepeatMaxSide));
}

// Hundredths of the unit, the preview's coordinates.
std::int32_t Hundredths(double length) {
  // The clamp keeps the cast within 32 bits even for huge typed lengths. A length of 8.5 becomes
  // 850.
  return static_cast<std::int32_t>(std::clamp(std::round(length * 100), -2e9, 2e9));
}

}  // namespace

CDlgRepeatPage::CDlgRepeatPage(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent), unit_(HostDefaultUnit()) {
  setObjectName("CDlgRepeatPage");
  setWindowTitle(QStringLiteral("Repeat Page Content"));
  if (!batchMode) {
    pageCount_ = ActiveDocumentPageCount().value_or(0);
  }
  // US Letter until a source page is read.
  sourceWidth_ = PointsToUnit(612, unit_);
  sourceHeight_ = PointsToUnit(792, unit_);
  // The list below has no "New document" entry in batch mode, so a record that asks for it is
  // moved to a placement the list can show.
  if (batchMode && settings_.RepeatPlacement == kRepeatNewDocument) {
    settings_.RepeatPlacement = kRepeatAfterSourcePage;
  }
  const std::string unitName = UnitName(unit_);
  const auto unitLabel = [&unitName](QWidget* owner) { return new QLabel(Text(unitName), owner); };

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      NewInformationGroup("This dialog allows you to create new pages by repeating content of the source page "
                          "multiple times (N rows by M columns) on each output page.",
                          this));
  auto* sides = new QHBoxLayout;
  layout->addLayout(sides);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  sides->addLayout(left);
  sides->addLayout(right);

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* grid = new QGridLayout(parameters);
  count_ = new CCountSpin("count", 1, kRepeatMaxCopies, settings.NumCopies, parameters);
  AddLabelledRow(*grid, 0, "Number of pages to create:", count_);
  placement_ = new QComboBox(parameters);
  placement_->setObjectName("placement");
  std::vector<ValueListEntry> placements = {{"After source page", kRepeatAfterSourcePage},
                                            {"Before first page", kRepeatBeforeFirstPage},
                                            {"After last page", kRepeatAfterLastPage}};
  if (!batchMode) {
    placements.push_back({"New document", kRepeatNewDocument});
  }
  FillValueList(*placement_, placements, settings_.RepeatPlacement);
  AddLabelledRow(*grid, 1, "Add output pages to:", placement_);
  grid->addWidget(new QLabel(QStringLiteral("Repeat source page by:"), parameters), 2, 0, 1, 3);
  rows_ = new CCountSpin("rows", 1, kRepeatMaxGrid, settings.NumRows, parameters);
  AddLabelledRow(*grid, 3, "Number of rows per page:", rows_);
  columns_ = new CCountSpin("columns", 1, kRepeatMaxGrid, settings.NumCols, parameters);
  AddLabelledRow(*grid, 4, "Number of columns per page:", columns_);
  scale_ = new QComboBox(parameters);
  scale_->setObjectName("scale");
  scale_->setEditable(true);
  // Typed scales are neither added to the list nor completed to one of its entries, so the text
  // stays what the user typed.
  scale_->setInsertPolicy(QComboBox::NoInsert);
  scale_->setCompleter(nullptr);
  for (const char* entry : kScaleEntries) {
    scale_->addItem(QString::fromLatin1(entry));
  }
  // ScaleX is a fraction and the field a percentage, so 0.5 is shown as "50.0". The text need not
  // match a list entry.
  scale_->setEditText(Text(Fixed(settings.ScaleX * 100, 1, 4)));
  AddLabelledRow(*grid, 5, "Scale page content at:", scale_);
  grid->addWidget(new QLabel(QStringLiteral("%"), parameters), 5, 2);
  // The spacing edits accept a minus sign so that OK can refuse it with a message of its own.
  // Until then UpdateLayout counts a negative spacing as 0.
  rowSpacing_ = NewLengthEdit("rowSpacing", PointsToUnit(settings.RowOffsetY, unit_), true, parameters);
  AddLabelledRow(*grid, 6, "Row spacing:", rowSpacing_);
  grid->addWidget(unitLabel(parameters), 6, 2);
  columnSpacing_ = NewLengthEdit("columnSpacing", PointsToUnit(settings.RowOffsetX, unit_), true, parameters);
  AddLabelledRow(*grid, 7, "Column spacing:", columnSpacing_);
  grid->addWidget(unitLabel(parameters), 7, 2);
  left->addWidget(parameters);

  auto* margins = new QGroupBox(QStringLiteral("Output page margins:"), this);
  margins->setObjectName("margins");
  auto* marginGrid = new QGridLayout(margins);
  // Places a label, an edit and a unit side by side, taking three grid columns, which is why the
  // second margin of a row starts at column 3.
  const auto marginEdit = [&](const char* name, host::ASFixed points, const char* label, int row, int column) {
    QLineEdit* edit = NewLengthEdit(name, PointsToUnit(Points(points), unit_), false, margins);
    marginGrid->addWidget(NewBuddyLabel(label, edit, margins), row, column);
    marginGrid->addWidget(edit, row, column + 1);
    marginGrid->addWidget(unitLabel(margins), row, column + 2);
    return edit;
  };
  left_ = marginEdit("left", settings.WhiteEdges.left, "Left:", 0, 0);
  right_ = marginEdit("right", settings.WhiteEdges.right, "Right:", 0, 3);
  top_ = marginEdit("top", settings.WhiteEdges.top, "Top:", 1, 0);
  bottom_ = marginEdit("bottom", settings.WhiteEdges.bottom, "Bottom:", 1, 3);
  cropMarks_ = new QCheckBox(QStringLiteral("Add cropping marks (requires margins)"), margins);
  cropMarks_->setObjectName("cropMarks");
  cropMarks_->setChecked(settings.AddCropMarks);
  marginGrid->addWidget(cropMarks_, 2, 0, 1, 6);
  left->addWidget(margins);

  auto* size = new QGroupBox(QStringLiteral("Output Page Size"), this);
  size->setObjectName("pageSize");
  auto* sizeGrid = new QGridLayout(size);
  autoSize_ = new QCheckBox(QStringLiteral("Automatically compute custom page size to fit content"), size);
  autoSize_->setObjectName("autoSize");
  autoSize_->setChecked(settings.AutoComputePageSize);
  sizeGrid->addWidget(autoSize_, 0, 0, 1, 3);
  paper_ = new QComboBox(size);
  paper_->setObjectName("paper");
  std::vector<ValueListEntry> papers;
  for (const PaperSize& paper : StandardPaperSizes) {
    papers.push_back({paper.name, paper.id});
  }
  FillValueList(*paper_, papers, settings.Paper);
  AddLabelledRow(*sizeGrid, 1, "Output page size:", paper_);
  const std::string maximum =
      unitName + " (Max: " + Fixed(PointsToUnit(kRepeatMaxSide, unit_), 1, 3) + " " + unitName + ")";
  // Width and height start at 0 and get their real values from the first UpdateLayout call at the
  // end of the constructor.
  width_ = NewLengthEdit("width", 0, false, size);
  AddLabelledRow(*sizeGrid, 2, "Width:", width_);
  sizeGrid->addWidget(new QLabel(Text(maximum), size), 2, 2);
  height_ = NewLengthEdit("height", 0, false, size);
  AddLabelledRow(*sizeGrid, 3, "Height:", height_);
  sizeGrid->addWidget(new QLabel(Text(maximum), size), 3, 2);
  rotate_ = new QCheckBox(QStringLiteral("Rotate output page(s) by 90 degrees"), size);
  rotate_->setObjectName("rotate");
  rotate_->setChecked(settings.MediaRotation != 0);
  sizeGrid->addWidget(rotate_, 4, 0, 1, 3);
  left->addWidget(size);

  auto* source = new QGroupBox(QStringLiteral("Select Source Page"), this);
  source->setObjectName("sourcePage");
  auto* sourceLayout = new QGridLayout(source);
  const int largestPage = pageCount_ > 0 ? pageCount_ : kLargestSourcePage;
  // StartPage counts from 0 and the field from 1. A negative StartPage shows page 1.
  sourcePage_ =
      NewPageSpin("sourcePageNumber", settings.StartPage < 0 ? 1 : settings.StartPage + 1, largestPage, source);
  AddLabelledRow(*sourceLayout, 0, "Page number:", sourcePage_);
  sourcePreview_ = new CPageViewControl(source);
  sourcePreview_->setObjectName("sourcePreview");
  sourcePreview_->setMinimumSize(160, 160);
  sourcePreview_->setVisible(!batchMode);
  sourceLayout->addWidget(sourcePreview_, 1, 0, 1, 2);
  sourceSize_ = new QLabel(QStringLiteral("Page dimension is not available"), source);
  sourceSize_->setObjectName("sourceSize");
  sourceLayout->addWidget(sourceSize_, 2, 0, 1, 2);
  right->addWidget(source);

  auto* output = new QGroupBox(QStringLiteral("Output Layout"), this);
  output->setObjectName("outputLayout");
  layout_ = new CPaperSizeControl(output);
  layout_->setObjectName("layoutPreview");
  layout_->setMinimumSize(200, 200);
  layout_->SetAxesIcon(false);
  (new QVBoxLayout(output))->addWidget(layout_);
  right->addWidget(output, 1);

  AddOkCancel(*this, *layout);
  // Looks up the button box by its object name, so this must stay after AddOkCancel, and the name
  // must match the one given there.
  auto* help =
      findChild<QDialogButtonBox*>("buttons")->addButton(QStringLiteral("Help..."), QDialogButtonBox::HelpRole);
  help->setObjectName("help");
  connect(help, &QPushButton::clicked, this, [] { plugin::ShowHelpTopic("RepeatPageContent.htm"); });

  // The order matters: UpdateLayout needs the source size, and UpdateEnabling needs the paper that
  // UpdateLayout may have switched to custom. `false` keeps the stored custom size, which would
  // otherwise be replaced by the zeros still in the width and height fields.
  ReadSourcePage();
  UpdateLayout(false);
  UpdateEnabling();

  const auto update = [this] { UpdateLayout(); };
  connect(rows_, &QSpinBox::valueChanged, this, update);
  connect(columns_, &QSpinBox::valueChanged, this, update);
  connect(scale_, &QComboBox::currentTextChanged, this, update);
  // textEdited fires for typing but not for setText, so the numbers UpdateLayout writes into the
  // width and height fields do not start it again.
  for (QLineEdit* edit : {rowSpacing_, columnSpacing_, left_, right_, top_, bottom_, width_, height_}) {
    connect(edit, &QLineEdit::textEdited, this, update);
  }
  connect(paper_, &QComboBox::currentIndexChanged, this, [this] {
    UpdateLayout();
    UpdateEnabling();
  });
  // When automatic sizing is switched off, the paper stays custom and the fields still hold the
  // computed size, so the user carries on from there.
  connect(autoSize_, &QCheckBox::toggled, this, [this] {
    UpdateLayout();
    UpdateEnabling();
  });
  connect(rotate_, &QCheckBox::toggled, this, update);
  // The source size must be read before the layout that multiplies it.
  connect(sourcePage_, &QSpinBox::valueChanged, this, [this] {
    ReadSourcePage();
    UpdateLayout();
  });
}

// Turns the percentage in the field into a fraction without its sign: "150" gives 1.5 and "-50"
// gives 0.5.
double CDlgRepeatPage::Scale() const {
  return std::abs(LeadingNumber(scale_->currentText().toStdString())) * 0.01;
}

void CDlgRepeatPage::ReadSourcePage() {
  const QString unavailable = QStringLiteral("Page dimension is not available");
  // Set first, so that each early return below leaves this text in place. On failure the source
  // size also keeps its last good value, which the layout goes on using.
  sourceSize_->setText(unavailable);
  if (batchMode_) {
    return;
  }
  // With a page count of 0 the upper bound becomes 1, since std::clamp needs a lower bound that is
  // not above the upper one.
  const int number = std::clamp(sourcePage_->value(), 1, std::max(pageCount_, 1));
  CAcrobatDoc doc(true);
  CAcrobatPage page;
  host::ASFixedRect crop;
  sourcePreview_->SetPageIndex(number - 1);
  if (!doc.AcquirePage(page, number - 1) || !page.GetCropBox(crop)) {
    return;
  }
  double width = PointsToUnit(Points(RectWidth(crop)), unit_);
  double height = PointsToUnit(Points(RectHeight(crop)), unit_);
  const std::int16_t rotation = page.GetRotation();
  // The crop box is stored unrotated, so a quarter turn swaps its sides: a 612 by 792 point box is
  // displayed as 792 by 612.
  if (rotation == 90 || rotation == 270) {
    std::swap(width, height);
  }
  sourceWidth_ = width;
  sourceHeight_ = height;
  sourceSize_->setText(
      Text("Cropped page size " + Fixed(width, 2, 4) + " by " + Fixed(height, 2, 4) + " " + UnitName(unit_)));
}

void CDlgRepeatPage::UpdateLayout(bool readSize) {
  const double scale = Scale();
  // Negative counts can be typed, so they are taken as 0 here and left for OK to refuse.
  const int rows = std::max(rows_->value(), 0);
  const int columns = std::max(columns_->value(), 0);
  const auto length = [](const QLineEdit* edit) { return std::max(NumberOf(*edit), 0.0); };
  const double rowSpacing = length(rowSpacing_);
  const double columnSpacing = length(columnSpacing_);
  const double left = length(left_);
  const double right = length(right_);
  const double top = length(top_);
  const double bottom = length(bottom_);
  const bool computed = autoSize_->isChecked();
  // The sides go in as left, top, right, bottom, with the lower left corner at 0, so the height
  // comes before the width.
  const auto setSize = [this](double width, double height) {
    settings_.MediaSize = {0, CappedPoints(height, unit_), CappedPoints(width, unit_), 0};
  };
  if (computed) {
    // Without the blocker, selecting the custom entry would fire the handler of paper_, which
    // calls UpdateLayout again from within this call.
    const QSignalBlocker blocker(paper_);
    paper_->setCurrentIndex(paper_->findData(kCustomPaper));
    settings_.Paper = kCustomPaper;
    // There is one gap fewer than there are columns, and no negative gap for 0 columns. In inches,
    // two 8.5 wide copies at full scale with margins of 0.5 and a spacing of 0.25 need 17 + 1 +
    // 0.25 = 18.25.
    setSize(scale * sourceWidth_ * columns + left + right + std::max(columns - 1, 0) * columnSpacing,
            scale * sourceHeight_ * rows + top + bottom + std::max(rows - 1, 0) * rowSpacing);
  } else {
    settings_.Paper = SelectedValue(*paper_, kCustomPaper);
    if (settings_.Paper != kCustomPaper) {
      host::ASFixedRect paper = settings_.MediaSize.AsRect();
      PaperRect(PaperIndexOfCode(settings_.Paper), paper);
      settings_.MediaSize = MarginRect::FromRect(paper);
    } else if (readSize) {
      // Reached for a custom size taken from the fields. With `readSize` false nothing is set
      // here, and the custom size already in settings_ stands.
      setSize(length(width_), length(height_));
    }
  }
  // The size is read back from settings_ whichever case set it, so the fields and the preview show
  // what will be stored.
  const host::ASFixedRect media = settings_.MediaSize.AsRect();
  const double width = std::min(PointsToUnit(Points(media.right) - Points(media.left), unit_), kRepeatMaxSide);
  const double height = std::min(PointsToUnit(Points(media.top) - Points(media.bottom), unit_), kRepeatMaxSide);
  ShowNumber(*width_, width);
  ShowNumber(*height_, height);
  // Turning affects the preview only; the fields and MediaSize keep the unturned sides. An 8.5 by
  // 11 page is previewed as 11 by 8.5. A computed size is shown unturned because it was made to
  // fit the grid as it lies.
  const bool turned = rotate_->isChecked() && !computed;
  ShowGrid(scale, rows, columns, turned ? height : width, turned ? width : height, rowSpacing, columnSpacing, left,
           bottom);
}

void CDlgRepeatPage::ShowGrid(double scale, int rows, int columns, double width, double height, double rowSpacing,
                              double columnSpacing, double left, double bottom) {
  layout_->ClearItems();
  PAPER_RECTANGLE page;
  page.right = Hundredths(width);
  page.top = Hundredths(height);
  page.fillColour = kWhite;
  page.shadow = true;
  // Multiplied as long long because rows and columns may be any typed number, and 100000 by 100000
  // already overflows an int.
  const long long cells = static_cast<long long>(rows) * columns;
  if (batchMode_ || cells > kMostPreviewCells) {
    page.label = batchMode_ ? "Not Available" : "No Preview Available";
    layout_->AddItem(page);
    layout_->update();
    return;
  }
  // The page goes in before the cells, and the cells are then added on top in their numbering
  // order.
  layout_->AddItem(page);
  const double cellWidth = scale * sourceWidth_;
  const double cellHeight = scale * sourceHeight_;
  // Rows are stacked upwards from the bottom margin and columns run from the left margin, so cell
  // 1 is at the lower left.
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const double x = (cellWidth + columnSpacing) * j + left;
      const double y = (cellHeight + rowSpacing) * i + bottom;
      // A cell that starts at or past the page edge is left out, while one that only reaches past
      // it is cut off there. On a page 8.5 wide with a left margin of 0.5 and no spacing, the
      // second cell of width 5 runs from 5.5 to 8.5 instead of 10.5.
      if (x >= width || y >= height) {
        continue;
      }
      PAPER_RECTANGLE cell;
      cell.left = Hundredths(x);
      cell.bottom = Hundredths(y);
      cell.right = Hundredths(std::min(x + cellWidth, width));
      cell.top = Hundredths(std::min(y + cellHeight, height));
      cell.fillColour = kCellGrey;
      if (cells <= kMostNumberedCells) {
        // Numbers run along a row before moving to the next: with 3 columns, the first cell of the
        // second row is 3 + 0 + 1 = 4.
        cell.label = std::to_string(i * columns + j + 1);
      }
      layout_->AddItem(cell);
    }
  }
  layout_->update();
}

void CDlgRepeatPage::UpdateEnabling() {
  const bool computed = autoSize_->isChecked();
  const bool custom = SelectedValue(*paper_, kCustomPaper) == kCustomPaper;
  // Testing for custom paper alone is not enough, because automatic sizing selects the custom
  // entry as well.
  width_->setEnabled(custom && !computed);
  height_->setEnabled(custom && !computed);
  paper_->setEnabled(!computed);
  rotate_->setEnabled(!computed);
}

void CDlgRepeatPage::accept() {
  const int rows = rows_->value();
  const int columns = columns_->value();
  // The checks come before the fields are stored below, so a refusal leaves those settings as they
  // were.
  if (rows <= 0 || columns <= 0) {
    ShowPluginMessage(kRepeatTooFewRowsMessage);
    return;
  }
  if (rows > kRepeatMaxGrid || columns > kRepeatMaxGrid) {
    ShowPluginMessage(kRepeatTooManyRowsMessage);
    return;
  }
  const double scale = Scale();
  // Scale() returns a fraction, so both limits are fractions too, not percentages.
  if (scale < kRepeatMinScale || scale > kRepeatMaxScale) {
    ShowPluginMessage(kRepeatScaleMessage);
    return;
  }
  const int count = count_->value();
  if (count <= 0) {
    ShowPluginMessage(kRepeatTooFewPagesMessage);
    return;
  }
  if (count > kRepeatMaxCopies) {
    ShowPluginMessage(kRepeatTooManyPagesMessage);
    return;
  }
  // The fields also show computed and standard sizes, so this covers those as well as a typed
  // size.
  if (NumberOf(*width_) < kSmallestSide || NumberOf(*height_) < kSmallestSide) {
    ShowPluginMessage(kRepeatPageSizeMessage);
    return;
  }
  const double rowSpacing = NumberOf(*rowSpacing_);
  const double columnSpacing = NumberOf(*columnSpacing_);
  if (rowSpacing < 0 || columnSpacing < 0) {
    ShowPluginMessage(kRepeatSpacingMessage);
    return;
  }
  // MediaSize is missing from this list because UpdateLayout has already stored it in settings_.
  settings_.Paper = SelectedValue(*paper_, kCustomPaper);
  settings_.RepeatPlacement = SelectedValue(*placement_, kRepeatNewDocument);
  // The constructor ticks the box for a nonzero MediaRotation, so the 2 stored here brings the
  // tick back when the settings are edited again.
  settings_.MediaRotation = rotate_->isChecked() ? 2 : 0;
  settings_.RowOffsetY = UnitToPoints(rowSpacing, unit_);
  settings_.RowOffsetX = UnitToPoints(columnSpacing, unit_);
  settings_.NumRows = rows;
  settings_.NumCols = columns;
  settings_.NumCopies = count;
  settings_.StartPage = sourcePage_->value() - 1;
  settings_.AutoComputePageSize = autoSize_->isChecked();
  const auto points = [this](const QLineEdit* edit) {
    return host::FloatToFixed(UnitToPoints(NumberOf(*edit), unit_));
  };
  // The order is left, top, right, bottom, which is not the order the margin fields were made in.
  settings_.WhiteEdges = {points(left_), points(top_), points(right_), points(bottom_)};
  settings_.ScaleX = scale;
  settings_.AddCropMarks = cropMarks_->isChecked();
  QDialog::accept();
}

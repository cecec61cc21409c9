/*
 * Collects how many blank pages to insert, a text stamp for them and the place to insert them. The
 * constructor copies the given settings into the controls, and accept checks and stores them step
 * by step: font size, text properties, destination, then count. A failed check keeps the dialog
 * open with the earlier values already stored, and the next OK writes them anew, so the settings
 * count as complete only after the dialog was accepted.
 */
#include "dialogs/DlgInsertBlankPages.h"

#include "controls/ColourPickerCB.h"
#include "dialogs/DestinationGroup.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PluginMessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kLargestCount = 100000;
constexpr int kSmallestFontSize = 5;
constexpr int kLargestFontSize = 1000;
constexpr int kFixedFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 40, 50, 60, 70};

// The range has to be set before the value. A new QSpinBox allows 0...99 and would turn a count of
// 500 into 99.
QSpinBox* NewSpin(const char* objectName, int low, int high, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(objectName);
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// Sorts by the shown name. Each font's value moves along with its name, so selecting and reading
// by value do not depend on the order.
std::vector<ValueListEntry> FontsByName() {
  std::vector<ValueListEntry> entries;
  for (const FontListEntry& font : StampFontList()) {
    entries.push_back({font.name, font.value});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ValueListEntry& a, const ValueListEntry& b) { return a.text < b.text; });
  return entries;
}

QComboBox* NewFontSizeList(int size, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName("fontSize");
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  // What is typed is the size: "4" must not be completed to the listed "40".
  list->setCompleter(nullptr);
  // The current size goes first and is selected, so a size missing from the fixed list, such as
  // 13, can be shown as well. A listed size such as 12 then appears twice.
  list->addItem(QString::number(size), size);
  for (const int fixed : kFixedFontSizes) {
    list->addItem(QString::number(fixed), fixed);
  }
  list->setCurrentIndex(0);
  return list;
}

}  // namespace

// Reads the leading number and ignores what follows: "12pt" gives 12. Empty text or "abc" gives 0,
// which lies below the smallest size and is refused by accept.
int FontSizeFromText(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Out of int's range reads as its nearest end, which the range check refuses.
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

CDlgInsertBlankPages::CDlgInsertBlankPages(const OperationSettings& settings, bool batchMode, QWidget* parent)
    : CSettingsDialog(settings, batchMode, parent) {
  setObjectName("CDlgInsertBlankPages");
  setWindowTitle(QStringLiteral("Insert Blank Pages"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      NewInformationGroup("This dialog allows you to insert blank pages into the document. Page size will be "
                          "inherited from the existing page after blank pages are going to be inserted.",
                          this));

  auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
  parameters->setObjectName("parameters");
  auto* parameterGrid = new QGridLayout(parameters);
  // 0 can be typed, as into an edit beside spin buttons; OK refuses it with
  // its own message.
  count_ = NewSpin("count", 0, kLargestCount, settings.NumCopies, parameters);
  AddLabelledRow(*parameterGrid, 0, "Number of blank pages to insert:", count_);
  parameterGrid->setColumnStretch(2, 1);
  layout->addWidget(parameters);

  const TextStamp& stamp = settings.Text;
  auto* text = new QGroupBox(QStringLiteral("Add Text "), this);
  text->setObjectName("addText");
  auto* textGrid = new QGridLayout(text);
  text_ = new QLineEdit(QString::fromStdString(stamp.Text), text);
  text_->setObjectName("text");
  AddLabelledRow(*textGrid, 0, "Text:", text_);
  font_ = new QComboBox(text);
  font_->setObjectName("font");
  // Despite its name, FontName holds the number that identifies the font in the list, not its
  // text.
  FillValueList(*font_, FontsByName(), stamp.FontName);
  AddLabelledRow(*textGrid, 1, "Font:", font_);
  fontSize_ = NewFontSizeList(stamp.FontSize, text);
  AddLabelledRow(*textGrid, 2, "Font size:", fontSize_);
  colour_ = new CColourPickerCB(text);
  colour_->setObjectName("colour");
  colour_->SelectColour(stamp.FillColor.ToWindowsColour());
  AddLabelledRow(*textGrid, 3, "Color:", colour_);
  // An angle outside 0...359 is moved to the nearer end, not wrapped around: 400 shows as 359, and
  // OK then stores 359.
  angle_ = NewSpin("angle", 0, 359, std::clamp(stamp.Angle, 0, 359), text);
  AddLabelledRow(*textGrid, 4, "Angle:", angle_);
  textGrid->addWidget(new QLabel(QStringLiteral("deg."), text), 4, 2);
  textGrid->setColumnStretch(1, 1);
  layout->addWidget(text);

  destination_ = new CDestinationGroup(QStringLiteral("Where To Insert"), settings.InsertAfter, batchMode, this);
  layout->addWidget(destination_);
  AddOkCancel(*this, *layout);
}

void CDlgInsertBlankPages::accept() {
  // The text is read and not the value of the selected entry, because a typed size has no entry in
  // the list. Sizes from 5 to 1000 pass.
  const int size = FontSizeFromText(fontSize_->currentText().toStdString());
  if (size < kSmallestFontSize || size > kLargestFontSize) {
    ShowPluginMessage("Font size outside of the valid range. Please enter a valid font size.");
    fontSize_->setFocus();
    return;
  }
  TextStamp& stamp = settings_.Text;
  stamp.FontSize = size;
  stamp.FontName = SelectedValue(*font_, 0);
  // Spaces at both ends are dropped, so a text made of spaces alone is stored as empty.
  stamp.Text = text_->text().trimmed().toStdString();
  stamp.FillColor = ColourValue::FromWindowsColour(colour_->GetSelectedColour());
  // The dialog offers one colour, so outline and fill are kept the same. This line must come after
  // the fill colour is set.
  stamp.StrokeColor = stamp.FillColor;
  stamp.Angle = angle_->value();
  // No value means that the destination was not accepted. This is tested with `!insertAfter` on
  // the optional itself, so a position of 0 still counts as an answer.
  const std::optional<int> insertAfter = destination_->Read();
  if (!insertAfter) {
    return;
  }
  settings_.InsertAfter = *insertAfter;
  if (count_->value() < 1) {
    ShowPluginMessage("Number of pages should be 1 or greater. Please enter a valid number of pages to insert.");
    count_->setFocus();
    return;
  }
  settings_.NumCopies = count_->value();
  QDialog::accept();
}

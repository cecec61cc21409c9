/*
 * Creates and reads the small controls that dialogs are assembled from. The edits come in pairs: a
 * New function fills the text and limits typing, and its Read function parses the final text,
 * since a validator lets unfinished input such as "-" stand. Drop-down lists carry their values as
 * item data, so the selected value is read without regard to its position or text. No state is
 * kept here between calls; new widgets belong to the parent passed in.
 */
#include "dialogs/DialogControls.h"

#include "host/HostError.h"
#include "settings/PageSelection.h"
#include "settings/Units.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

void AddOkCancel(QDialog& dialog, QBoxLayout& layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
  // Ties the dialog to its layout's size hint, so the user cannot resize it and it follows its
  // contents.
  layout.setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* NewIntegerEdit(const char* objectName, int value, QWidget* parent) {
  auto* edit = new QLineEdit(QString::number(value), parent);
  edit->setObjectName(objectName);
  // The smallest int is left out so that every number read has an index one below it.
  edit->setValidator(new QIntValidator(std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max(), edit));
  // Wide enough for a page number, not for a sentence.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
  return edit;
}

std::optional<int> ReadIntegerEdit(QLineEdit& edit) {
  bool ok = false;
  const int value = edit.text().trimmed().toInt(&ok);
  // Empty text, a lone sign and numbers beyond an int's range all fail in toInt.
  if (!ok || value == std::numeric_limits<int>::min()) {
    edit.setFocus();
    edit.selectAll();
    return std::nullopt;
  }
  return value;
}

QLineEdit* NewNumberEdit(const char* objectName, double value, QWidget* parent) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // to_chars writes no terminating zero, so the length is passed explicitly; if the conversion
  // failed, the edit starts empty.
  auto* edit = new QLineEdit(QString::fromLatin1(buffer.data(), ec == std::errc() ? end - buffer.data() : 0), parent);
  edit->setObjectName(objectName);
  auto* validator = new QDoubleValidator(edit);
  // The C locale keeps the decimal point in line with from_chars in ReadNumberEdit, whatever the
  // user's system locale.
  validator->setLocale(QLocale::c());
  validator->setNotation(QDoubleValidator::StandardNotation);
  edit->setValidator(validator);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.000")));
  return edit;
}

std::optional<double> ReadNumberEdit(QLineEdit& edit) {
  const std::string text = edit.text().trimmed().toStdString();
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must reach the end of the text, so "12abc" is refused. The isfinite test is needed
  // because from_chars also accepts "inf" and "nan".
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
    edit.setFocus();
    edit.selectAll();
    return std::nullopt;
  }
  return value;
}

double LeadingNumber(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
  if (start == std::string::npos) {
    return 0;
  }
  // from_chars does not take a plus sign, so it is stepped over: " +12.5 mm" gives 12.5. In "+-5"
  // it is left in place, which makes the parse fail and the result 0 instead of -5.
  if (text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-') {
    ++start;
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  // A number too large for a double also sets ec and so gives 0.
  return ec == std::errc() ? value : 0;
}

std::string OneDecimalText(double value) {
  std::array<char, 64> buffer{};
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0.0");
}

void FillValueList(QComboBox& list, const std::vector<ValueListEntry>& entries, int selected) {
  list.clear();
  for (const ValueListEntry& entry : entries) {
    list.addItem(QString::fromStdString(entry.text), entry.value);
  }
  const int index = list.findData(selected);
  // On an empty list index 0 selects nothing, and SelectedValue then returns its `none` argument.
  list.setCurrentIndex(index >= 0 ? index : 0);
}

int SelectedValue(const QComboBox& list, int none) {
  return list.currentIndex() >= 0 ? list.currentData().toInt() : none;
}

int TextWidth(const QWidget& widget, int characters) {
  return widget.fontMetrics().averageCharWidth() * characters;
}

std::vector<ValueListEntry> PageSubsetEntries() {
  std::vector<ValueListEntry> entries;
  for (const PageSubsetEntry& entry : PageSubsetList()) {
    entries.push_back({entry.name, entry.value});
  }
  return entries;
}

QGroupBox* NewInformationGroup(const char* text, QWidget* parent) {
  auto* information = new QGroupBox(QStringLiteral("Information"), parent);
  information->setObjectName("information");
  auto* label = new QLabel(QString::fromUtf8(text), information);
  label->setObjectName("informationText");
  label->setWordWrap(true);
  // A wrapping label has no natural width of its own; this minimum keeps the text from becoming a
  // tall, narrow column.
  label->setMinimumWidth(TextWidth(*label, 60));
  (new QVBoxLayout(information))->addWidget(label);
  return information;
}

QLabel* NewBuddyLabel(const char* text, QWidget* control, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setBuddy(control);
  return label;
}

void AddLabelledRow(QGridLayout& grid, int row, const char* label, QWidget* control) {
  // The label is created beside the control, under the same parent, so the control should be given
  // its parent first.
  grid.addWidget(NewBuddyLabel(label, control, control->parentWidget()), row, 0);
  grid.addWidget(control, row, 1);
}

QComboBox* NewUnitList(int unit, QWidget* parent) {
  auto* units = new QComboBox(parent);
  units->setObjectName("units");
  for (const UnitListEntry& entry : UnitList()) {
    units->addItem(QString::fromStdString(entry.name), entry.code);
  }
  // An index of -1 leaves the list without a selection, the case in which SelectedUnit turns to
  // the host's default.
  units->setCurrentIndex(UnitListSelection(unit));
  return units;
}

int SelectedUnit(const QComboBox& units) {
  if (units.currentIndex() >= 0) {
    return units.currentData().toInt();
  }
  // Inches are the fallback value if the host's default unit cannot be obtained.
  return host::Guarded([] { return HostDefaultUnit(); }, static_cast<int>(kUnitInch));
}

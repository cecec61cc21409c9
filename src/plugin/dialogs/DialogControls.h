#pragma once

#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// Controls the settings dialogs share.

// Ends a dialog's layout with its "OK" and "Cancel" buttons and fixes its size.
void AddOkCancel(QDialog& dialog, QBoxLayout& layout);

// A one-line edit for a whole number (the smallest int excepted): keys that
// cannot make an integer are refused as they are typed.
QLineEdit* NewIntegerEdit(const char* objectName, int value, QWidget* parent);
// The edit's number; none when it does not hold an integer, in which case the
// edit gets the focus with its text selected so that the user can correct it.
std::optional<int> ReadIntegerEdit(QLineEdit& edit);

// A one-line edit for a decimal number (C locale: a point before the decimals),
// shown in its shortest exact form; keys that cannot make a number are refused
// as they are typed.
QLineEdit* NewNumberEdit(const char* objectName, double value, QWidget* parent);
// The edit's number; none when it does not hold a finite number, in which case
// the edit gets the focus with its text selected.
std::optional<double> ReadNumberEdit(QLineEdit& edit);

// The leading decimal number of a text as the C library reads it in the C
// locale (blanks and a plus sign before it skipped, anything after it
// ignored); 0 when the text does not start with one.
double LeadingNumber(const std::string& text);
// A number with one decimal, as "%3.1f" writes it in the C locale.
std::string OneDecimalText(double value);

// A drop-down list entry: the text shown and the value it stands for.
struct ValueListEntry {
  std::string text;
  int value;
};
// Fills a drop-down list and selects the entry whose value is `selected`, or the
// first entry when none has it.
void FillValueList(QComboBox& list, const std::vector<ValueListEntry>& entries, int selected);
// The value of the selected entry; `none` when nothing is selected.
int SelectedValue(const QComboBox& list, int none);

// The width of `characters` average characters in the widget's font: text
// blocks are given a width of their own so that they wrap to a readable shape.
int TextWidth(const QWidget& widget, int characters);

// The page-subset list: "All Pages", "Odd Pages Only", "Even Pages Only".
std::vector<ValueListEntry> PageSubsetEntries();

// The "Information" frame around a wrapped text.
QGroupBox* NewInformationGroup(const char* text, QWidget* parent);

// A label that gives the focus to `control` (its mnemonic, a click on it).
QLabel* NewBuddyLabel(const char* text, QWidget* control, QWidget* parent);
// Puts `label` and `control` into `row` of the first two columns.
void AddLabelledRow(QGridLayout& grid, int row, const char* label, QWidget* control);

// The "Units:" list, with the entry of `unit` selected (none when no entry has it).
QComboBox* NewUnitList(int unit, QWidget* parent);
// The selected unit code; the host's default unit when none is selected.
int SelectedUnit(const QComboBox& units);

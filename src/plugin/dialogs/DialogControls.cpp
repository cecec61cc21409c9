#include "dialogs/DialogControls.h"

#include "settings/PageSelection.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QWidget>

#include <limits>

void AddOkCancel(QDialog& dialog, QBoxLayout& layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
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
  if (!ok || value == std::numeric_limits<int>::min()) {
    edit.setFocus();
    edit.selectAll();
    return std::nullopt;
  }
  return value;
}

void FillValueList(QComboBox& list, const std::vector<ValueListEntry>& entries, int selected) {
  list.clear();
  for (const ValueListEntry& entry : entries) {
    list.addItem(QString::fromStdString(entry.text), entry.value);
  }
  const int index = list.findData(selected);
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

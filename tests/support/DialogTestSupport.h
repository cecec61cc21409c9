#pragma once

// What the dialog tests do as a user would: answer a modal widget once it is
// up, press buttons and pick from lists.

#include "settings/OperationSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

namespace dialog_testing {

// Runs `action` on the modal widget of type T as soon as one is in front. A
// modal widget of another type that stays up is closed after a while, so a
// test that went wrong fails instead of waiting forever.
template <class T>
void WhenModal(std::function<void(T&)> action, int triesLeft = 500) {
  QTimer::singleShot(10, [action = std::move(action), triesLeft]() mutable {
    if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
      action(*widget);
      return;
    }
    if (triesLeft == 0) {
      QWARN("the expected modal widget never came up");
      if (QWidget* other = QApplication::activeModalWidget()) {
        other->close();
      }
      return;
    }
    WhenModal<T>(std::move(action), triesLeft - 1);
  });
}

inline QPushButton* Button(QWidget& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>("buttons");
  return box != nullptr ? box->button(which) : nullptr;
}

inline void Click(QAbstractButton* button) {
  QVERIFY(button != nullptr);
  // Radio buttons and check boxes react on their indicator and text, not on
  // the whole width their layout gives them: click on the indicator.
  const bool indicator = qobject_cast<QRadioButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button) != nullptr;
  QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : QPoint());
}

inline QStringList Items(const QComboBox& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) {
    items << list.itemText(i);
  }
  return items;
}

inline QList<int> Values(const QComboBox& list) {
  QList<int> values;
  for (int i = 0; i < list.count(); ++i) {
    values << list.itemData(i).toInt();
  }
  return values;
}

// The titles of the dialog's group frames, in creation order.
inline QStringList GroupTitles(const QWidget& dialog) {
  QStringList titles;
  for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    titles << group->title();
  }
  return titles;
}

// Presses OK and answers the message box that comes up; its text.
inline QString PressOkForMessage(QDialog& dialog) {
  QString shown;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    shown = box.text();
    Click(box.button(QMessageBox::Ok));
  });
  Click(Button(dialog, QDialogButtonBox::Ok));
  return shown;
}

inline OperationSettings RangeSettings(int selection, int start, int last) {
  OperationSettings settings;
  settings.PageSelection = selection;
  settings.StartPage = start;
  settings.LastPage = last;
  return settings;
}

}  // namespace dialog_testing

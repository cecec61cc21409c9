#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace gui_test {

inline const QString kModalWatcher = QStringLiteral("modal-watcher");

// Runs `handle` on the next modal window that opens (a dialog or a message
// box), from inside its own event loop; polls until one shows or the time runs
// out.
inline void OnNextModal(std::function<void(QWidget*)> handle, int timeoutMs = 10000) {
  auto* timer = new QTimer(qApp);
  timer->setObjectName(kModalWatcher);
  auto elapsed = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, handle = std::move(handle), timeoutMs] {
    *elapsed += 20;
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      handle(modal);
    } else if (*elapsed > timeoutMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(20);
}

// Clicks the push button with that text (mnemonic marks ignored).
inline bool ClickButton(QWidget* window, const QString& text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text().remove(QLatin1Char('&')) == text) {
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

}  // namespace gui_test

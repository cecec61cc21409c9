#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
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

// A mouse event at `at` of `target`, delivered at once.
inline void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// The pointer moves to `at`, then the left button goes down and up there.
inline void Click(QWidget* target, QPoint at) {
  Send(target, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  Send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A drag with the left button from `from` to `to`. Pressing starts the host's
// rubber band, which follows the pointer in a loop of its own, so the move and
// the release come from a timer; `beforeRelease` runs while the band is up.
inline void Drag(QWidget* target, QPoint from, QPoint to, const std::function<void()>& beforeRelease = {}) {
  QTimer::singleShot(30, target, [target, to, beforeRelease] {
    Send(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    if (beforeRelease) {
      beforeRelease();
    }
    Send(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  });
  Send(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
}

}  // namespace gui_test

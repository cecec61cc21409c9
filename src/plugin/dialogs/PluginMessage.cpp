/*
 * Finds out whether Qt widgets can be used, picks the window that owns a dialog, and reports
 * messages through a message box or, failing that, the host's alert.
 */
#include "dialogs/PluginMessage.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

#include <QApplication>
#include <QMessageBox>

bool HasWidgetApplication() {
  // The cast gives null both when no application object exists and when it is a core application
  // without widgets.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* DialogOwner() {
  if (!HasWidgetApplication()) {
    return nullptr;
  }
  // The modal dialog comes first, so that a message raised from it is owned by it and not by a
  // window it blocks.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return QApplication::activeWindow();
}

void ShowPluginMessage(const std::string& text) {
  if (!HasWidgetApplication()) {
    host::Guarded(
        [&text] {
          plugin::AcroView().Alert(text);
          return true;
        },
        false);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(CLeaforaApp::kApplicationName), QString::fromStdString(text),
                  QMessageBox::Ok, DialogOwner());
  box.setObjectName("pluginMessage");
  box.exec();
}

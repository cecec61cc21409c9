#include "gui/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Leaforax"));
  QApplication::setOrganizationName(QStringLiteral("Korvello"));

  gui::MainWindow window;
  window.show();
  return QApplication::exec();
}

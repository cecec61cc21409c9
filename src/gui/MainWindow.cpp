#include "gui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>

namespace gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Leaforax"));

  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->setObjectName(QStringLiteral("File"));
  QAction* quit = file->addAction(tr("&Quit"), qApp, &QApplication::closeAllWindows);
  quit->setShortcut(QKeySequence::Quit);

  menuBar()->addMenu(tr("&Edit"))->setObjectName(QStringLiteral("Edit"));
  menuBar()->addMenu(tr("&View"))->setObjectName(QStringLiteral("View"));
  extensionsMenu_ = menuBar()->addMenu(tr("E&xtensions"));
  extensionsMenu_->setObjectName(QStringLiteral("Extensions"));

  auto* placeholder = new QLabel(tr("No document is open."), this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
  resize(900, 700);
}

}  // namespace gui

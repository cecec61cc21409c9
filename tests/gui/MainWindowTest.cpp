/*
 * Shows a real main window and identifies its top-level menus by object name, so displayed titles
 * don't matter.
 */
#include "gui/MainWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

class MainWindowTest : public QObject {
  Q_OBJECT

private slots:
  void menuBarHasTheHostPlaces() {
    gui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList names;
    for (QAction* action : window.menuBar()->actions()) {
      names << action->menu()->objectName();
    }
    // List equality covers order and length, so an extra or moved menu fails too.
    QCOMPARE(names, (QStringList{"File", "Edit", "View", "Extensions"}));
    QCOMPARE(window.ExtensionsMenu()->objectName(), QString("Extensions"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

#pragma once

#include <QMainWindow>

class QMenu;

namespace gui {

// One document window of the desktop host. The menu bar carries the places the
// plug-in fills: "File", "Edit", "View" and "Extensions".
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit MainWindow(QWidget* parent = nullptr);

  QMenu* ExtensionsMenu() const { return extensionsMenu_; }

private:
  QMenu* extensionsMenu_ = nullptr;
};

}  // namespace gui

#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace pdf {
class UiMenu;
class UiMenuItem;
class UiModel;
class UiToolBar;
class UiToolButton;
}  // namespace pdf

namespace gui {

class DesktopHost;

// What plug-ins put into the host's menus and toolbars, shown in one window:
// the "Extensions" menu with its "Using Extensions" and "About Extensions"
// places, and one toolbar per named toolbar (flyouts unfold from their
// button). Every action runs the plug-in's procedure through the host.
class PluginUi {
public:
  PluginUi(DesktopHost& host, QMainWindow& window, QMenu& extensions);
  ~PluginUi();
  PluginUi(const PluginUi&) = delete;
  PluginUi& operator=(const PluginUi&) = delete;

  // Builds everything again from the model when it changed since the last build.
  void Rebuild(const pdf::UiModel& model);
  // Asks every enable and marked test again.
  void Refresh();

  // The action of a menu entry or toolbar button by its host name (the first
  // one when several share it); nullptr when there is none.
  QAction* ActionNamed(std::string_view name) const;
  QToolBar* ToolBarNamed(std::string_view name) const;
  const QList<QToolBar*>& ToolBars() const { return toolbars_; }

private:
  void AddMenuItems(QMenu& menu, const pdf::UiMenu& model);
  QAction* AddButton(QToolBar& toolbar, const pdf::UiToolButton& button);
  QAction* ButtonAction(QObject* parent, const pdf::UiToolButton& button);
  void Run(const pdf::UiMenuItem& item);
  void Run(const pdf::UiToolButton& button);

  DesktopHost& host_;
  QMainWindow& window_;
  QMenu& extensions_;
  QList<QToolBar*> toolbars_;
  int builtRevision_ = -1;
  std::vector<std::pair<QPointer<QAction>, const pdf::UiMenuItem*>> items_;
  std::vector<std::pair<QPointer<QAction>, const pdf::UiToolButton*>> buttons_;
};

// The picture of a plug-in bitmap resource: the host draws a tile with the
// first letters of the button's label, in a colour of its own per number.
QIcon PluginIcon(int bitmap, const QString& label);

}  // namespace gui

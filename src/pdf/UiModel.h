#pragma once

// The host's menus and toolbars as data: what the plug-in built, in order, with
// the procedures behind each entry. The headless host keeps only this; a host
// with a screen shows it.

#include "host/AcroView.h"
#include "host/Core.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class UiMenu;
class UiToolBar;

struct UiProc {
  host::HostCallback proc = nullptr;
  void* clientData = nullptr;
};

class UiMenuItem final : public host::AVMenuItemObject {
public:
  std::string title;
  std::string name;
  UiMenu* submenu = nullptr;
  UiProc execute;
  UiProc computeEnabled;
  UiProc computeMarked;

  bool IsSeparator() const { return title == "-"; }
  // The marked test's answer (a check mark); false without one.
  bool IsMarked() const;
  // Separators never; otherwise the enable test's answer, or, without one,
  // whether there is anything to do.
  bool IsEnabled() const;
  // Runs the execute procedure when the item is enabled; false when it is not.
  bool Execute() const;
};

class UiMenu final : public host::AVMenuObject {
public:
  std::string title;
  std::string name;
  std::vector<UiMenuItem*> items;
};

class UiToolButton final : public host::AVToolButtonObject {
public:
  std::string name;
  int bitmap = 0;
  UiProc execute;
  UiProc computeEnabled;
  UiProc computeMarked;
  std::string tooltip;
  std::string label;
  int labelPriority = 0;
  UiToolBar* flyout = nullptr;

  bool IsEnabled() const;
  // Shown pressed: the marked test's answer, false without one.
  bool IsMarked() const;
  bool Execute() const;
};

class UiToolBar final : public host::AVToolBarObject {
public:
  std::string name;  // empty for a flyout
  std::string title;
  std::vector<UiToolButton*> buttons;
  bool hasPlacement = false;
  host::AVToolBarPlacement placement;
};

class UiModel {
public:
  // The host's own menus, each empty, in the order given.
  explicit UiModel(const std::vector<std::pair<std::string, std::string>>& hostMenus);

  UiMenu* FindMenu(std::string_view name) const;
  // The first item of that name anywhere in the menus, depth first.
  UiMenuItem* FindItem(std::string_view name) const;
  UiToolBar* FindToolBar(std::string_view name) const;
  UiToolButton* FindButton(std::string_view name) const;
  const std::vector<UiMenu*>& MenubarMenus() const { return menubar_; }

  UiMenu* NewMenu(std::string_view title, std::string_view name);
  UiMenuItem* NewMenuItem(std::string_view title, std::string_view name, UiMenu* submenu);
  static void AddMenuItem(UiMenu& menu, UiMenuItem& item, int position);
  UiToolBar* NewToolBar(std::string_view name, std::string_view title);
  UiToolButton* NewToolButton(std::string_view name, int bitmap);
  // Puts `button` on `toolbar` before or after `other`, at the end when
  // `other` is not on it.
  static void AddButtonNear(UiToolBar& toolbar, UiToolButton& button, bool before, const UiToolButton* other);
  // Takes the button off every toolbar and frees it.
  void DestroyButton(UiToolButton* button);
  // The host's own toolbar, where tools put their buttons.
  UiToolBar& HostToolBar() { return *hostToolBar_; }
  // Toolbars with a name, in the order they were made (flyouts have none).
  std::vector<UiToolBar*> NamedToolBars() const;
  // Bumped by every change of menus or toolbars, so screens know to rebuild.
  int Revision() const { return revision_; }
  void Touch() { ++revision_; }

  // Menus and toolbars written as indented text, one entry per line, with
  // "[disabled]" after what cannot be used now.
  std::string Describe() const;

private:
  std::vector<std::unique_ptr<UiMenu>> menus_;
  std::vector<std::unique_ptr<UiMenuItem>> items_;
  std::vector<std::unique_ptr<UiToolBar>> toolbars_;
  std::vector<std::unique_ptr<UiToolButton>> buttons_;
  std::vector<UiMenu*> menubar_;
  UiToolBar* hostToolBar_ = nullptr;
  int revision_ = 0;
};

}  // namespace pdf

#pragma once

#include "host/AcroView.h"
#include "pdf/UiModel.h"
#include "pdf/UndoStack.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class AtomTable;

// What every AcroView of this host shares, with or without a screen: menus,
// toolbars and their buttons kept as a UiModel, notifications, the tool
// registry with the active tool, and an undo stack per document window. The
// front ends add windows, page views and the conversation with the user.
class ViewServices : public host::AcroViewTable {
public:
  ViewServices(AtomTable& atoms, const std::vector<std::pair<std::string, std::string>>& hostMenus);
  ~ViewServices() override;

  // What the plug-ins built.
  const UiModel& Ui() const { return ui_; }
  UiModel& Ui() { return ui_; }

  host::AVMenubar GetMenubar() override;
  host::AVMenu MenubarAcquireMenuByName(host::AVMenubar menubar, std::string_view name) override;
  host::AVMenu NewMenu(std::string_view title, std::string_view name) override;
  host::AVMenuItem NewMenuItem(std::string_view title, std::string_view name, host::AVMenu submenu) override;
  void MenuItemSetExecuteProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) override;
  void MenuItemSetComputeEnabledProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) override;
  void MenuItemSetComputeMarkedProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) override;
  void MenuAddMenuItem(host::AVMenu menu, host::AVMenuItem item, int position) override;
  void ReleaseMenu(host::AVMenu) override {}
  void ReleaseMenuItem(host::AVMenuItem) override {}
  host::AVToolBar NewToolBar(std::string_view name, std::string_view title) override;
  void SetToolBarPlacement(std::string_view name, const host::AVToolBarPlacement& placement) override;
  host::AVToolBar NewFlyout() override;
  host::AVToolButton NewToolButton(host::ASAtom name, int bitmap) override;
  void ToolButtonSetExecuteProc(host::AVToolButton button, host::HostCallback proc, void* clientData) override;
  void ToolButtonSetComputeEnabledProc(host::AVToolButton button, host::HostCallback proc, void* clientData) override;
  void ToolButtonSetComputeMarkedProc(host::AVToolButton button, host::HostCallback proc, void* clientData) override;
  void ToolButtonSetHelpText(host::AVToolButton button, std::string_view tooltip) override;
  void ToolButtonSetLabelText(host::AVToolButton button, std::string_view label, int priority) override;
  void ToolButtonSetFlyout(host::AVToolButton button, host::AVToolBar flyout) override;
  void ToolBarAddButton(host::AVToolBar toolbar, host::AVToolButton button) override;
  host::AVToolBar GetToolBar() override;
  host::AVToolButton ToolBarGetButtonByName(host::AVToolBar toolbar, host::ASAtom name) override;
  void ToolBarAddButtonNear(host::AVToolBar toolbar, host::AVToolButton button, bool before,
                            host::AVToolButton other) override;
  void DestroyToolButton(host::AVToolButton button) override;

  void RegisterNotification(int notification, host::HostCallback proc, void* clientData) override;
  void UnregisterNotification(int notification, host::HostCallback proc, void* clientData) override;
  // Calls every procedure registered for `notification`, oldest first.
  void SendNotification(int notification);

  void RegisterTool(host::AVTool tool) override;
  void SetActiveTool(host::AVTool tool, bool persistent) override;
  host::AVTool GetActiveTool() override { return active_; }
  host::AVTool GetDefaultTool() override { return &defaultTool_; }
  // The tool's type, from its own procedure.
  host::ASAtom ToolType(host::AVTool tool);
  host::AVTool FindTool(host::ASAtom type);
  // Page-view events for the active tool; false when it did not handle them
  // (or has no procedure for them).
  bool ToolClick(host::AVPageView view, int x, int y, int modifiers, int clicks);
  bool ToolAdjustCursor(host::AVPageView view, int x, int y);
  bool ToolLeave(host::AVPageView view);
  bool ToolKeyDown(int key, int modifiers);

  host::AVUndo AddUndo(host::AVDoc window, const host::AVUndoHandlerRec* handler, void* data) override;
  void* UndoGetData(host::AVUndo undo) override;
  // The window's undo stack; nullptr when nothing was ever added to it.
  UndoStack* UndoStackOf(host::AVDoc window);
  // Frees the entries of a window that closes.
  void DropUndoStack(host::AVDoc window);

protected:
  // Menus, toolbars, the active tool or an undo stack changed.
  virtual void UiChanged() {}
  AtomTable& Atoms() { return atoms_; }

private:
  class Menubar;
  struct Notification {
    int id;
    host::HostCallback proc;
    void* clientData;
  };

  AtomTable& atoms_;
  UiModel ui_;
  std::unique_ptr<Menubar> menubar_;
  std::vector<Notification> notifications_;
  std::vector<host::AVTool> tools_;
  host::AVToolRec defaultTool_;
  host::ASAtom defaultToolType_;
  host::AVTool active_;
  std::map<host::AVDoc, UndoStack> undo_;
};

// The three-letter language code a host reports for a locale name such as
// "de_DE.UTF-8"; "ENU" for every language without its own code.
std::string LanguageCodeOfLocale(std::string_view localeName);

}  // namespace pdf

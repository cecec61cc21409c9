/*
 * Implements the parts of the plug-in interface that need no window. Calls arrive with opaque
 * handles, which are checked and turned back into model objects before the UiModel, the tool list
 * or a window's undo stack is changed. Many changes end in UiChanged, the hook through which a
 * front end learns that it should refresh. Tools and undo handlers are caller-owned records held
 * by pointer, so they must stay alive while registered or on a stack.
 */
#include "pdf/ViewServices.h"

#include "host/HostError.h"
#include "pdf/AtomTable.h"

#include <algorithm>

namespace pdf {
namespace {

// Recovers the concrete object behind a handle. A null handle fails the cast just as one of
// another type does, so callers get kErrBadParameter with, for instance, "not a menu" instead of a
// bad pointer.
template <typename T, typename Handle>
T& As(Handle handle, const char* what) {
  auto* object = dynamic_cast<T*>(handle);
  if (object == nullptr) {
    throw host::HostError(host::kErrBadParameter, std::string("not a ") + what);
  }
  return *object;
}

}  // namespace

// Has no content: the address of the single instance is what identifies the host's menubar.
class ViewServices::Menubar final : public host::AVMenubarObject {};

// The default tool is a member and active_ starts out pointing at it, so there is an active tool
// from the beginning and active_ is never null. Its record is zeroed, which leaves its procedures
// null: it ignores clicks, keys and cursor requests.
ViewServices::ViewServices(AtomTable& atoms, const std::vector<std::pair<std::string, std::string>>& hostMenus)
    : atoms_(atoms),
      ui_(hostMenus),
      menubar_(std::make_unique<Menubar>()),
      defaultTool_{},
      defaultToolType_(atoms.FromString("Hand")),
      active_(&defaultTool_) {
  defaultTool_.size = host::kAVToolRecSize;
}

ViewServices::~ViewServices() = default;

host::AVMenubar ViewServices::GetMenubar() {
  return menubar_.get();
}

host::AVMenu ViewServices::MenubarAcquireMenuByName(host::AVMenubar menubar, std::string_view name) {
  if (menubar != menubar_.get()) {
    throw host::HostError(host::kErrBadParameter, "not the host's menubar");
  }
  return ui_.FindMenu(name);
}

host::AVMenu ViewServices::NewMenu(std::string_view title, std::string_view name) {
  return ui_.NewMenu(title, name);
}

host::AVMenuItem ViewServices::NewMenuItem(std::string_view title, std::string_view name, host::AVMenu submenu) {
  // A null submenu means a plain item; anything else has to be a menu.
  return ui_.NewMenuItem(title, name, submenu != nullptr ? &As<UiMenu>(submenu, "menu") : nullptr);
}

void ViewServices::MenuItemSetExecuteProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) {
  As<UiMenuItem>(item, "menu item").execute = {proc, clientData};
}

void ViewServices::MenuItemSetComputeEnabledProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) {
  As<UiMenuItem>(item, "menu item").computeEnabled = {proc, clientData};
}

void ViewServices::MenuItemSetComputeMarkedProc(host::AVMenuItem item, host::HostCallback proc, void* clientData) {
  As<UiMenuItem>(item, "menu item").computeMarked = {proc, clientData};
}

void ViewServices::MenuAddMenuItem(host::AVMenu menu, host::AVMenuItem item, int position) {
  // Both handles are checked before the model is called, so a bad one leaves the menu as it was.
  UiModel::AddMenuItem(As<UiMenu>(menu, "menu"), As<UiMenuItem>(item, "menu item"), position);
  ui_.Touch();
  UiChanged();
}

host::AVToolBar ViewServices::NewToolBar(std::string_view name, std::string_view title) {
  host::AVToolBar toolbar = ui_.NewToolBar(name, title);
  ui_.Touch();
  UiChanged();
  return toolbar;
}

void ViewServices::SetToolBarPlacement(std::string_view name, const host::AVToolBarPlacement& placement) {
  // An unknown name is ignored without an error. hasPlacement tells a placement that was given
  // from the default one.
  if (UiToolBar* toolbar = ui_.FindToolBar(name)) {
    toolbar->placement = placement;
    toolbar->hasPlacement = true;
  }
}

host::AVToolBar ViewServices::NewFlyout() {
  // A flyout is a toolbar without name or title. It is not announced here, but when
  // ToolButtonSetFlyout attaches it to a button.
  return ui_.NewToolBar("", "");
}

host::AVToolButton ViewServices::NewToolButton(host::ASAtom name, int bitmap) {
  return ui_.NewToolButton(atoms_.ToString(name), bitmap);
}

void ViewServices::ToolButtonSetExecuteProc(host::AVToolButton button, host::HostCallback proc, void* clientData) {
  As<UiToolButton>(button, "toolbar button").execute = {proc, clientData};
}

void ViewServices::ToolButtonSetComputeEnabledProc(host::AVToolButton button, host::HostCallback proc,
                                                   void* clientData) {
  As<UiToolButton>(button, "toolbar button").computeEnabled = {proc, clientData};
}

void ViewServices::ToolButtonSetComputeMarkedProc(host::AVToolButton button, host::HostCallback proc,
                                                  void* clientData) {
  As<UiToolButton>(button, "toolbar button").computeMarked = {proc, clientData};
}

void ViewServices::ToolButtonSetHelpText(host::AVToolButton button, std::string_view tooltip) {
  As<UiToolButton>(button, "toolbar button").tooltip = tooltip;
}

void ViewServices::ToolButtonSetLabelText(host::AVToolButton button, std::string_view label, int priority) {
  UiToolButton& b = As<UiToolButton>(button, "toolbar button");
  b.label = label;
  b.labelPriority = priority;
}

void ViewServices::ToolButtonSetFlyout(host::AVToolButton button, host::AVToolBar flyout) {
  // The button stores a plain pointer to the flyout and does not own it.
  As<UiToolButton>(button, "toolbar button").flyout = &As<UiToolBar>(flyout, "toolbar");
  ui_.Touch();
  UiChanged();
}

void ViewServices::ToolBarAddButton(host::AVToolBar toolbar, host::AVToolButton button) {
  As<UiToolBar>(toolbar, "toolbar").buttons.push_back(&As<UiToolButton>(button, "toolbar button"));
  ui_.Touch();
  UiChanged();
}

host::AVToolBar ViewServices::GetToolBar() {
  return &ui_.HostToolBar();
}

host::AVToolButton ViewServices::ToolBarGetButtonByName(host::AVToolBar toolbar, host::ASAtom name) {
  // Atoms are turned into text because buttons store their names as strings. The first button with
  // the name wins.
  const std::string wanted = atoms_.ToString(name);
  for (UiToolButton* button : As<UiToolBar>(toolbar, "toolbar").buttons) {
    if (button->name == wanted) {
      return button;
    }
  }
  return nullptr;
}

void ViewServices::ToolBarAddButtonNear(host::AVToolBar toolbar, host::AVToolButton button, bool before,
                                        host::AVToolButton other) {
  // A null neighbour is allowed and passed on as null, leaving the choice of place to
  // AddButtonNear.
  const UiToolButton* near = other != nullptr ? &As<UiToolButton>(other, "toolbar button") : nullptr;
  UiModel::AddButtonNear(As<UiToolBar>(toolbar, "toolbar"), As<UiToolButton>(button, "toolbar button"), before, near);
  ui_.Touch();
  UiChanged();
}

void ViewServices::DestroyToolButton(host::AVToolButton button) {
  ui_.DestroyButton(&As<UiToolButton>(button, "toolbar button"));
  UiChanged();
}

void ViewServices::RegisterNotification(int notification, host::HostCallback proc, void* clientData) {
  notifications_.push_back({notification, proc, clientData});
}

void ViewServices::UnregisterNotification(int notification, host::HostCallback proc, void* clientData) {
  // All three values must match, so one procedure can be registered several times with different
  // client data. Identical registrations are all removed by one call.
  std::erase_if(notifications_, [&](const Notification& n) {
    return n.id == notification && n.proc == proc && n.clientData == clientData;
  });
}

void ViewServices::SendNotification(int notification) {
  // A procedure may register or unregister others; run over a copy.
  const std::vector<Notification> registered = notifications_;
  // Because of the copy, a procedure unregistered during this round is still called in it, and one
  // registered now waits for the next round. Client data must therefore stay valid until the round
  // ends.
  for (const Notification& n : registered) {
    if (n.id == notification && n.proc != nullptr) {
      host::CallbackCast<host::AVNotificationProc>(n.proc)(n.clientData);
    }
  }
}

void ViewServices::RegisterTool(host::AVTool tool) {
  // The null test comes first because the others read the record. getType is required since
  // ToolType calls it without a check; the other procedures may be null.
  if (tool == nullptr || tool->size != host::kAVToolRecSize || tool->getType == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a tool record");
  }
  // Registering the same record again does nothing.
  if (std::find(tools_.begin(), tools_.end(), tool) == tools_.end()) {
    tools_.push_back(tool);
  }
}

// Null selects the default tool. Any other tool must have been registered, and an unknown one is
// refused before anything changes.
void ViewServices::SetActiveTool(host::AVTool tool, bool persistent) {
  if (tool == nullptr) {
    tool = &defaultTool_;
  }
  if (tool != &defaultTool_ && std::find(tools_.begin(), tools_.end(), tool) == tools_.end()) {
    throw host::HostError(host::kErrBadParameter, "the tool is not registered");
  }
  host::AVTool previous = active_;
  // The switch happens before the callbacks, so GetActiveTool already answers with the new tool
  // inside both of them. The old tool is deactivated before the new one is activated.
  active_ = tool;
  if (previous != tool && previous->deactivate != nullptr) {
    host::CallbackCast<host::AVToolDeactivateProc>(previous->deactivate)(previous);
  }
  // Selecting the tool that is already active skips deactivation but activates it again, which
  // hands it the new persistent flag.
  if (tool->activate != nullptr) {
    host::CallbackCast<host::AVToolActivateProc>(tool->activate)(tool, persistent);
  }
  UiChanged();
}

host::ASAtom ViewServices::ToolType(host::AVTool tool) {
  // The default tool has no getType procedure, so its type is the atom stored at construction.
  if (tool == &defaultTool_) {
    return defaultToolType_;
  }
  return host::CallbackCast<host::AVToolGetTypeProc>(tool->getType)(tool);
}

host::AVTool ViewServices::FindTool(host::ASAtom type) {
  // The default tool is matched first and hides a registered tool of the same type. Among the
  // others the earliest registered wins, and each is asked for its type on the way.
  if (type == defaultToolType_) {
    return &defaultTool_;
  }
  for (host::AVTool tool : tools_) {
    if (ToolType(tool) == type) {
      return tool;
    }
  }
  return nullptr;
}

bool ViewServices::ToolClick(host::AVPageView view, int x, int y, int modifiers, int clicks) {
  // The tool is read once, so the procedure and the record passed to it belong together even if
  // the callback switches tools.
  host::AVTool tool = active_;
  return tool->doClick != nullptr &&
         host::CallbackCast<host::AVToolClickProc>(tool->doClick)(tool, view, x, y, modifiers, clicks);
}

bool ViewServices::ToolAdjustCursor(host::AVPageView view, int x, int y) {
  host::AVTool tool = active_;
  return tool->adjustCursor != nullptr &&
         host::CallbackCast<host::AVToolAdjustCursorProc>(tool->adjustCursor)(tool, view, x, y);
}

bool ViewServices::ToolLeave(host::AVPageView view) {
  host::AVTool tool = active_;
  return tool->doLeave != nullptr && host::CallbackCast<host::AVToolLeaveProc>(tool->doLeave)(tool, view);
}

bool ViewServices::ToolKeyDown(int key, int modifiers) {
  host::AVTool tool = active_;
  return tool->keyDown != nullptr && host::CallbackCast<host::AVToolKeyDownProc>(tool->keyDown)(tool, key, modifiers);
}

host::AVUndo ViewServices::AddUndo(host::AVDoc window, const host::AVUndoHandlerRec* handler, void* data) {
  // Checked before the map is touched, because undo_[window] creates a stack for a new window and
  // a refused call should not leave an empty one.
  if (window == nullptr || handler == nullptr || handler->size != host::kAVUndoHandlerRecSize) {
    throw host::HostError(host::kErrBadParameter, "not an undo handler record or no window");
  }
  host::AVUndo undo = undo_[window].Add(handler, data);
  UiChanged();
  return undo;
}

void* ViewServices::UndoGetData(host::AVUndo undo) {
  return As<UndoEntry>(undo, "undo entry").Data();
}

UndoStack* ViewServices::UndoStackOf(host::AVDoc window) {
  // Uses find so that asking about a window does not create a stack. The pointer stays valid while
  // other windows are added, until DropUndoStack is called for this one.
  const auto found = undo_.find(window);
  return found != undo_.end() ? &found->second : nullptr;
}

void ViewServices::DropUndoStack(host::AVDoc window) {
  // Handles that AddUndo returned for this window are dangling afterwards. A window without a
  // stack is ignored.
  undo_.erase(window);
}

std::string LanguageCodeOfLocale(std::string_view localeName) {
  static const std::pair<std::string_view, const char*> kCodes[] = {
      {"de", "DEU"}, {"fr", "FRA"}, {"es", "ESP"}, {"it", "ITA"}, {"nl", "NLD"},
      {"sv", "SVE"}, {"ja", "JPN"}, {"pt", "PTB"}, {"da", "DAN"}, {"fi", "SUO"}};
  // Only the start of the name is compared, and case matters: "fr_CA.UTF-8" starts with "fr" and
  // gives "FRA", while "en_US", "C" and an empty name match nothing and fall through to "ENU".
  for (const auto& [prefix, code] : kCodes) {
    if (localeName.starts_with(prefix)) {
      return code;
    }
  }
  return "ENU";
}

}  // namespace pdf

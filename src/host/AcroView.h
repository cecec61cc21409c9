#pragma once

#include "host/ASTypes.h"
#include "host/Core.h"
#include "host/HostTable.h"
#include "host/PDModel.h"
#include "host/Progress.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// A document window of the host (the command-line host has one per open
// document, without a screen).
class AVDocObject {
public:
  virtual ~AVDocObject() = default;

protected:
  AVDocObject() = default;
};
using AVDoc = AVDocObject*;

class AVMenubarObject {
public:
  virtual ~AVMenubarObject() = default;

protected:
  AVMenubarObject() = default;
};
using AVMenubar = AVMenubarObject*;

// Menus, menu items, toolbars and toolbar buttons. The host owns them from
// creation to its end; the plug-in's references are dropped with the Release
// calls, which never destroy what is attached to the host's user interface.
class AVMenuObject {
public:
  virtual ~AVMenuObject() = default;

protected:
  AVMenuObject() = default;
};
using AVMenu = AVMenuObject*;
class AVMenuItemObject {
public:
  virtual ~AVMenuItemObject() = default;

protected:
  AVMenuItemObject() = default;
};
using AVMenuItem = AVMenuItemObject*;
class AVToolBarObject {
public:
  virtual ~AVToolBarObject() = default;

protected:
  AVToolBarObject() = default;
};
using AVToolBar = AVToolBarObject*;
class AVToolButtonObject {
public:
  virtual ~AVToolButtonObject() = default;

protected:
  AVToolButtonObject() = default;
};
using AVToolButton = AVToolButtonObject*;

// Procedures the host calls for menu items and buttons (made host callbacks
// with Core's CreateCallback): execute, and the enable test, which the host
// asks whenever it shows the item.
using AVExecuteProc = void (*)(void* clientData);
using AVComputeEnabledProc = bool (*)(void* clientData);

// Appending at this position (or beyond the last item) puts an item at the end.
inline constexpr int kAVMenuAppend = 9999;

// Where a new toolbar first appears.
struct AVToolBarPlacement {
  std::uint32_t size = 64;
  bool inDocumentWindow = false;
  std::string windowTitle;  // of the floating window
  int stackNumber = 0;
  int offset = 0;
  int h = 0x7FFFFFFF;  // 0x7FFFFFFF: the host chooses
  int v = 0x7FFFFFFF;
};

// Pending messages the progress helpers let through.
enum AVMessageKind : int { kAVPaintMessages = 1, kAVMouseMessages = 2 };

// Preference keys of GetPreference.
inline constexpr int kPrefPageUnits = 39;  // 0 points, 1 inches, 2 millimetres

// "AcroView": the host's windows and its conversation with the user.
class AcroViewTable : public HostTable {
public:
  virtual int GetMajorVersion() = 0;
  virtual int GetMinorVersion() = 0;
  virtual ASAtom GetAppName() = 0;
  // A language code such as "ENU" or "DEU".
  virtual std::string GetLanguage() = 0;
  virtual int GetPreference(int key) = 0;

  // The active document window, nullptr when none is open.
  virtual AVDoc GetActiveDoc() = 0;
  virtual PDDoc GetPDDoc(AVDoc window) = 0;
  // The page the window shows (zero-based).
  virtual int GetCurrentPage(AVDoc window) = 0;

  // A modal note with one button, and a yes/no question (true for yes).
  virtual void Alert(std::string_view text) = 0;
  virtual bool AskYesNo(std::string_view question) = 0;
  virtual void SetWaitCursor(bool on) = 0;

  // The window's progress monitor; the host writes its client data into
  // `clientData`. nullptr when the host shows no progress for the window.
  virtual const ProgressMonitor* GetDefaultProgressMonitor(AVDoc window, void** clientData) = 0;

  // Dispatches at most `limit` pending messages of one kind (oldest first) so
  // that windows repaint during long work; answers how many were dispatched.
  // Keyboard and command messages are never dispatched here.
  virtual int DispatchPendingMessages(AVMessageKind kind, int limit) = 0;
  // Dispatches up to 1000 pending messages of `window` (of every window when it
  // is nullptr), dropping those of windows that no longer exist; true when
  // messages are left.
  virtual bool PumpWindowMessages(AVDoc window) = 0;

  // Shows an HTML help file in the desktop's browser (the command-line host
  // only notes the request).
  virtual void ShowHelpFile(std::string_view path) = 0;

  virtual AVMenubar GetMenubar() = 0;

  // A menu of the menubar, or one nested in it, by name; nullptr when the host
  // has none of that name.
  virtual AVMenu MenubarAcquireMenuByName(AVMenubar menubar, std::string_view name) = 0;
  virtual AVMenu NewMenu(std::string_view title, std::string_view name) = 0;
  // `title` marks its mnemonic with "&"; "-" makes a separator. `submenu` may be nullptr.
  virtual AVMenuItem NewMenuItem(std::string_view title, std::string_view name, AVMenu submenu) = 0;
  virtual void MenuItemSetExecuteProc(AVMenuItem item, HostCallback proc, void* clientData) = 0;
  virtual void MenuItemSetComputeEnabledProc(AVMenuItem item, HostCallback proc, void* clientData) = 0;
  virtual void MenuAddMenuItem(AVMenu menu, AVMenuItem item, int position) = 0;
  virtual void ReleaseMenu(AVMenu menu) = 0;
  virtual void ReleaseMenuItem(AVMenuItem item) = 0;

  virtual AVToolBar NewToolBar(std::string_view name, std::string_view title) = 0;
  virtual void SetToolBarPlacement(std::string_view name, const AVToolBarPlacement& placement) = 0;
  // A toolbar that unfolds from a button.
  virtual AVToolBar NewFlyout() = 0;
  virtual AVToolButton NewToolButton(ASAtom name, int bitmap) = 0;
  virtual void ToolButtonSetExecuteProc(AVToolButton button, HostCallback proc, void* clientData) = 0;
  virtual void ToolButtonSetComputeEnabledProc(AVToolButton button, HostCallback proc, void* clientData) = 0;
  virtual void ToolButtonSetHelpText(AVToolButton button, std::string_view tooltip) = 0;
  virtual void ToolButtonSetLabelText(AVToolButton button, std::string_view label, int priority) = 0;
  virtual void ToolButtonSetFlyout(AVToolButton button, AVToolBar flyout) = 0;
  virtual void ToolBarAddButton(AVToolBar toolbar, AVToolButton button) = 0;
};

}  // namespace host

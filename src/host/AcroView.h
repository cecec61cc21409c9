#pragma once

#include "host/ASTypes.h"
#include "host/Core.h"
#include "host/HostTable.h"
#include "host/PDModel.h"
#include "host/Progress.h"

#include <cstdint>
#include <optional>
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

// The page view of a document window: the pages on screen, in device
// coordinates (pixels of the view, y growing downwards).
class AVPageViewObject {
public:
  virtual ~AVPageViewObject() = default;

protected:
  AVPageViewObject() = default;
};
using AVPageView = AVPageViewObject*;

// Pages first..last of a document, zero-based, inclusive.
struct AVPageRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const AVPageRange&, const AVPageRange&) = default;
};

struct AVDevPoint {
  int h = 0;
  int v = 0;
  friend bool operator==(const AVDevPoint&, const AVDevPoint&) = default;
};
struct AVDevRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const AVDevRect&, const AVDevRect&) = default;
};

// Modifier keys held during a click or key press.
enum AVModifier : int { kAVShift = 1, kAVControl = 2, kAVOption = 4 };
// Key codes a tool receives besides characters.
enum AVKey : int {
  kAVKeyLeft = 0x1C,
  kAVKeyRight = 0x1D,
  kAVKeyUp = 0x1E,
  kAVKeyDown = 0x1F,
  kAVKeyEscape = 0x1B,
  kAVKeyReturn = 0x0D,
};

// A tool: the record the plug-in fills and registers; the host calls its
// procedures with the record itself as the tool. Unused slots stay null.
struct AVToolRec;
using AVTool = AVToolRec*;
using AVToolActivateProc = void (*)(AVTool tool, bool persistent);
using AVToolDeactivateProc = void (*)(AVTool tool);
using AVToolKeyDownProc = bool (*)(AVTool tool, int key, int modifiers);
using AVToolGetTypeProc = ASAtom (*)(AVTool tool);
using AVToolComputeEnabledProc = bool (*)(void* data);
using AVToolClickProc = bool (*)(AVTool tool, AVPageView view, int x, int y, int modifiers, int clicks);
using AVToolAdjustCursorProc = bool (*)(AVTool tool, AVPageView view, int x, int y);
using AVToolLeaveProc = bool (*)(AVTool tool, AVPageView view);
struct AVToolRec {
  std::uintptr_t size = 0;
  HostCallback activate = nullptr;
  HostCallback deactivate = nullptr;
  HostCallback reserved24 = nullptr;
  HostCallback reserved32 = nullptr;
  HostCallback keyDown = nullptr;
  HostCallback getType = nullptr;
  HostCallback reserved56 = nullptr;
  HostCallback reserved64 = nullptr;
  HostCallback computeEnabled = nullptr;
  void* computeEnabledData = nullptr;
  HostCallback reserved88 = nullptr;
  HostCallback reserved96 = nullptr;
  HostCallback reserved104 = nullptr;
  HostCallback doClick = nullptr;
  HostCallback adjustCursor = nullptr;
  HostCallback doLeave = nullptr;
  HostCallback reserved136[7] = {};
};
inline constexpr std::uintptr_t kAVToolRecSize = 192;
static_assert(sizeof(AVToolRec) == kAVToolRecSize);

// An entry of a document's undo stack and the handler that undoes it.
class AVUndoObject {
public:
  virtual ~AVUndoObject() = default;

protected:
  AVUndoObject() = default;
};
using AVUndo = AVUndoObject*;
using AVUndoTestProc = bool (*)(AVUndo undo);
using AVUndoProc = bool (*)(AVUndo undo);
using AVUndoTitleProc = void (*)(AVUndo undo, std::string* title);
using AVUndoFreeProc = void (*)(AVUndo undo);
struct AVUndoHandlerRec {
  std::uintptr_t size = 0;
  const char* name = nullptr;
  HostCallback canUndo = nullptr;
  HostCallback undo = nullptr;
  HostCallback canRedo = nullptr;
  HostCallback redo = nullptr;
  HostCallback getUndoTitle = nullptr;
  HostCallback getRedoTitle = nullptr;
  HostCallback free = nullptr;
  HostCallback beginGroup = nullptr;
  HostCallback endGroup = nullptr;
};
inline constexpr std::uintptr_t kAVUndoHandlerRecSize = 88;
static_assert(sizeof(AVUndoHandlerRec) == kAVUndoHandlerRecSize);

// Notifications a plug-in can ask for. The host sends this one once its
// plug-ins are initialised and its tools can be registered.
inline constexpr int kAVAppToolsReady = 0;
using AVNotificationProc = void (*)(void* clientData);

// Procedures the host calls for menu items and buttons (made host callbacks
// with Core's CreateCallback): execute, and the enable test, which the host
// asks whenever it shows the item.
using AVExecuteProc = void (*)(void* clientData);
using AVComputeEnabledProc = bool (*)(void* clientData);
using AVComputeMarkedProc = bool (*)(void* clientData);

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
  // The pages selected in the window's page thumbnails: from the first to the
  // last selected page, also when the selection has gaps. None when no page is
  // selected or the host shows no thumbnails.
  virtual std::optional<AVPageRange> GetSelectedPageRange(AVDoc window) = 0;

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

  // --- tools, their buttons and menu entries ---
  virtual void MenuItemSetComputeMarkedProc(AVMenuItem item, HostCallback proc, void* clientData) = 0;
  virtual void ToolButtonSetComputeMarkedProc(AVToolButton button, HostCallback proc, void* clientData) = 0;
  // The host's own toolbar, which tools add their buttons to.
  virtual AVToolBar GetToolBar() = 0;
  // A button of a toolbar by name; nullptr when there is none.
  virtual AVToolButton ToolBarGetButtonByName(AVToolBar toolbar, ASAtom name) = 0;
  // Adds `button` before or after `other`; at the end when `other` is nullptr.
  virtual void ToolBarAddButtonNear(AVToolBar toolbar, AVToolButton button, bool before, AVToolButton other) = 0;
  // Removes a button from every toolbar and destroys it.
  virtual void DestroyToolButton(AVToolButton button) = 0;

  virtual void RegisterNotification(int notification, HostCallback proc, void* clientData) = 0;
  virtual void UnregisterNotification(int notification, HostCallback proc, void* clientData) = 0;

  // Raises kErrBadParameter when the record's size is not kAVToolRecSize or
  // it has no type.
  virtual void RegisterTool(AVTool tool) = 0;
  virtual void SetActiveTool(AVTool tool, bool persistent) = 0;
  virtual AVTool GetActiveTool() = 0;
  // The host's own tool (scrolling and selecting), never nullptr.
  virtual AVTool GetDefaultTool() = 0;
  // Tool cursors are resources of the plug-in, by number; the host shows its
  // own shape for each.
  virtual void SetCursor(int cursorResource) = 0;

  // --- page views ---
  virtual AVPageView GetPageView(AVDoc window) = 0;
  virtual AVDoc PageViewGetAVDoc(AVPageView view) = 0;
  virtual int PageViewGetPageNum(AVPageView view) = 0;
  virtual void PageViewGoTo(AVPageView view, int page) = 0;
  // Lets the user drag a rectangle from (x, y) until the mouse button is
  // released; the rectangle in device coordinates, normalised.
  virtual AVDevRect PageViewDragRect(AVPageView view, int x, int y) = 0;
  // Device coordinates to the user space of the page the view shows.
  virtual ASFixedPoint PageViewDevicePointToPage(AVPageView view, int x, int y) = 0;
  virtual ASFixedRect PageViewDeviceRectToPage(AVPageView view, const AVDevRect& rect) = 0;
  // Overlay drawing over the pages: an inverted line, which drawing again
  // removes, a marker rectangle and a marker icon (plug-in resource number).
  virtual void PageViewInvertLine(AVPageView view, AVDevPoint from, AVDevPoint to) = 0;
  virtual void PageViewDrawRect(AVPageView view, const AVDevRect& rect) = 0;
  virtual void PageViewDrawIcon(AVPageView view, int iconResource, int x, int y) = 0;
  // Redraws the whole view at once, without any overlay drawing.
  virtual void PageViewRedraw(AVPageView view) = 0;

  // Shows a document in a new window under a temporary title, which stays
  // until the document is saved; the window becomes the active one.
  virtual AVDoc OpenDocInNewWindow(PDDoc doc, std::string_view tempTitle) = 0;

  // --- undo ---
  // Adds an entry to the window's document's undo stack (and clears its redo
  // entries); the host calls the handler's free procedure when it drops the
  // entry. The handler record must outlive the entry.
  virtual AVUndo AddUndo(AVDoc window, const AVUndoHandlerRec* handler, void* data) = 0;
  virtual void* UndoGetData(AVUndo undo) = 0;
};

}  // namespace host

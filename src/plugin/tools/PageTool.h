#pragma once

// What the six interactive page tools share: the host's tool record and undo
// handler record, the toolbar button and Tools menu entry, the enable and
// marked tests, the cursor, the state flags and the undo protocol (the undo
// entry is added before the page changes). Each tool is one object of a
// subclass that lives while the plug-in is loaded.

#include "host/AcroView.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

struct PageToolDescriptor {
  const char* typeName;  // host atom; also the button's name
  int bitmap;            // button picture
  const char* tooltip;
  const char* buttonLabel;
  const char* menuTitle;
  const char* menuName;
  int cursor;
  const char* undoHandlerName;
  const char* undoTitle;  // formats of the Edit menu's titles (one-based pages)
  const char* redoTitle;
};

// The data of one undo entry: where the action was made, and what the tool
// needs to revert and redo it (subclasses).
class PageTool;
struct ToolUndoData {
  virtual ~ToolUndoData() = default;
  host::AVPageView view = nullptr;
  int page = 0;              // zero-based; the first of a range
  PageTool* tool = nullptr;  // set when the entry is added
};

class PageTool {
public:
  explicit PageTool(const PageToolDescriptor& descriptor);
  virtual ~PageTool();
  PageTool(const PageTool&) = delete;
  PageTool& operator=(const PageTool&) = delete;

  // Asks the host for the setup call (which registers the tool record), makes
  // the button (before the plug-in's rotate-left button when the host's
  // toolbar has it) and the Tools menu entry.
  void Register();
  // Withdraws the setup request and destroys the button.
  virtual void Unregister();

  const PageToolDescriptor& Descriptor() const { return descriptor_; }
  bool IsActive() const { return active_; }

protected:
  // What the host sends; the defaults do nothing.
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual bool OnClick(host::AVPageView view, int x, int y) = 0;
  // After the tool's cursor is set (two-click tools draw their line here).
  virtual void OnPointer(host::AVPageView /*view*/, int /*x*/, int /*y*/) {}
  // Only the tools that answer these get the record entries.
  virtual bool HandlesLeave() const { return false; }
  virtual bool OnLeave(host::AVPageView /*view*/) { return false; }
  virtual bool HandlesKeys() const { return false; }
  virtual bool OnKeyDown(int /*key*/, int /*modifiers*/) { return false; }

  // Reverts and re-applies an action; `data` is the tool's own kind.
  virtual void Undo(ToolUndoData& data) = 0;
  virtual void Redo(ToolUndoData& data) = 0;
  // The Edit menu's title from the table's format; the page one-based.
  virtual std::string Title(const char* format, const ToolUndoData& data) const;

  bool IsPersistent() const { return persistent_; }
  // Adds the undo entry for an action in `view`'s document; the host owns the
  // data from now on and hands it back for undo, redo and freeing.
  void AddUndoEntry(host::AVPageView view, std::unique_ptr<ToolUndoData> data);
  // After an action of a tool that was not chosen to stay: the host's own
  // tool is active again.
  void ReturnToDefaultToolUnlessPersistent();

private:
  void Setup();
  static PageTool* FromRecord(host::AVTool tool);
  static ToolUndoData* DataOf(host::AVUndo undo);
  static void SetupProc(void* clientData);
  static void ExecuteProc(void* clientData);
  static bool SelectedProc(void* clientData);
  static void ActivateProc(host::AVTool tool, bool persistent);
  static void DeactivateProc(host::AVTool tool);
  static bool KeyDownProc(host::AVTool tool, int key, int modifiers);
  static host::ASAtom TypeProc(host::AVTool tool);
  static bool ClickProc(host::AVTool tool, host::AVPageView view, int x, int y, int modifiers, int clicks);
  static bool CursorProc(host::AVTool tool, host::AVPageView view, int x, int y);
  static bool LeaveProc(host::AVTool tool, host::AVPageView view);
  static bool UndoProc(host::AVUndo undo);
  static bool RedoProc(host::AVUndo undo);
  static bool Replay(host::AVUndo undo, bool redo);
  static void UndoTitleProc(host::AVUndo undo, std::string* title);
  static void RedoTitleProc(host::AVUndo undo, std::string* title);
  static void FreeProc(host::AVUndo undo);

  const PageToolDescriptor& descriptor_;
  host::AVToolRec record_;
  host::AVUndoHandlerRec undoHandler_;
  host::AVToolButton button_ = nullptr;
  host::HostCallback setup_ = nullptr;
  bool active_ = false;
  bool persistent_ = false;
};

// True when the active document window's document may be edited: the enable
// test of every tool.
bool IsEditableDocumentActive(void* data = nullptr);

// `format` with each "%d" replaced by the next of `numbers`, in order.
std::string FormatWithNumbers(std::string_view format, std::initializer_list<int> numbers);

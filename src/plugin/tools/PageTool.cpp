/*
 * Connects C++ tool objects to the host's C-style callbacks for tools, buttons, menu items and
 * undo entries. Register creates the button and menu item and asks for a notification; when it
 * arrives, Setup fills the two host records and registers the tool. Tool callbacks receive the
 * record's address, which FromRecord matches against the list of live tools, while button and menu
 * callbacks receive the object as client data. Undo callbacks find their tool in the entry's data,
 * which belongs to the host from AddUndoEntry until FreeProc.
 */
#include "tools/PageTool.h"

#include "docmodel/AcrobatDoc.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kToolsMenu = "KRVO:LeaforaTools";
constexpr const char* kRotateLeftButton = "KRVO:LeaforaxRotateLeft";

std::vector<PageTool*>& Tools() {
  // Created on first use, so tools that are static objects can enter themselves whatever the
  // initialisation order, and the list outlives them.
  static std::vector<PageTool*> tools;
  return tools;
}

host::HostCallback Callback(host::HostCallback proc) {
  return plugin::Core().CreateCallback(plugin::Binding().extension, proc);
}

// The can-undo and can-redo test: the entry belongs to the active window's
// page view (or, with no window active, to none).
bool IsUndoForActiveView(host::AVUndo undo) {
  host::AcroViewTable& view = plugin::AcroView();
  const auto* data = static_cast<const ToolUndoData*>(view.UndoGetData(undo));
  if (data == nullptr) {
    return false;
  }
  host::AVDoc window = view.GetActiveDoc();
  if (window == nullptr) {
    // With no window open, a stored view cannot match, so an entry made in a page view is not
    // offered.
    return data->view == nullptr;
  }
  return data->view == view.GetPageView(window);
}

}  // namespace

bool IsEditableDocumentActive(void* /*data*/) {
  return host::Guarded(
      [] {
        host::AVDoc window = plugin::AcroView().GetActiveDoc();
        // A result of zero means that the permission is granted.
        return window != nullptr && CAcrobatDoc(window).RequestDocumentPermission(host::kPermOprModify) == 0;
      },
      false);
}

std::string FormatWithNumbers(std::string_view format, std::initializer_list<int> numbers) {
  std::string title;
  auto next = numbers.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A "%d" with no number left is copied as it stands. At the last character compare sees a
    // shorter piece, which cannot match, so there is no read past the end.
    if (format.compare(i, 2, "%d") == 0 && next != numbers.end()) {
      title += std::to_string(*next++);
      // Steps over the "d"; the loop's own increment passes the "%".
      ++i;
    } else {
      title += format[i];
    }
  }
  return title;
}

// The descriptor is held by reference and must outlive the tool.
PageTool::PageTool(const PageToolDescriptor& descriptor) : descriptor_(descriptor) {
  Tools().push_back(this);
}

PageTool::~PageTool() {
  std::erase(Tools(), this);
}

PageTool* PageTool::FromRecord(host::AVTool tool) {
  for (PageTool* candidate : Tools()) {
    // Identity is the address of the embedded record, so a tool must stay where it was built; the
    // deleted copy operations keep that true.
    if (&candidate->record_ == tool) {
      return candidate;
    }
  }
  return nullptr;
}

ToolUndoData* PageTool::DataOf(host::AVUndo undo) {
  return static_cast<ToolUndoData*>(plugin::AcroView().UndoGetData(undo));
}

void PageTool::Register() {
  host::AcroViewTable& view = plugin::AcroView();
  // The callback is kept because Unregister must name the same callback and client data to
  // withdraw the request.
  setup_ = Callback(host::MakeHostCallback(&SetupProc));
  view.RegisterNotification(host::kAVAppToolsReady, setup_, this);
  const host::HostCallback execute = Callback(host::MakeHostCallback(&ExecuteProc));
  const host::HostCallback enabled = Callback(host::MakeHostCallback(&IsEditableDocumentActive));
  const host::HostCallback marked = Callback(host::MakeHostCallback(&SelectedProc));

  host::AVToolBar toolbar = view.GetToolBar();
  host::AVToolButton rotateLeft =
      view.ToolBarGetButtonByName(toolbar, plugin::Core().AtomFromString(kRotateLeftButton));
  button_ = view.NewToolButton(plugin::Core().AtomFromString(descriptor_.typeName), descriptor_.bitmap);
  view.ToolButtonSetExecuteProc(button_, execute, this);
  // The enabled test looks at the active document and not at a tool, hence the null client data.
  view.ToolButtonSetComputeEnabledProc(button_, enabled, nullptr);
  view.ToolButtonSetComputeMarkedProc(button_, marked, this);
  view.ToolButtonSetHelpText(button_, descriptor_.tooltip);
  view.ToolButtonSetLabelText(button_, descriptor_.buttonLabel, 100);
  view.ToolBarAddButtonNear(toolbar, button_, true, rotateLeft);

  host::AVMenu menu = view.MenubarAcquireMenuByName(view.GetMenubar(), kToolsMenu);
  // Without the Tools menu the tool still has its button, and the setup request above stands.
  if (menu == nullptr) {
    return;
  }
  host::AVMenuItem item = view.NewMenuItem(descriptor_.menuTitle, descriptor_.menuName, nullptr);
  view.MenuItemSetExecuteProc(item, execute, this);
  view.MenuItemSetComputeEnabledProc(item, enabled, nullptr);
  view.MenuItemSetComputeMarkedProc(item, marked, this);
  // Every tool goes in second, so the menu lists the first tool registered,
  // then the others in reverse order of registration.
  view.MenuAddMenuItem(menu, item, 1);
  // These give back the references obtained from NewMenuItem and MenubarAcquireMenuByName, after
  // the item is in the menu.
  view.ReleaseMenuItem(item);
  view.ReleaseMenu(menu);
}

void PageTool::Unregister() {
  host::AcroViewTable& view = plugin::AcroView();
  // The null checks and resets let a second call, or one without Register, pass without effect.
  if (setup_ != nullptr) {
    view.UnregisterNotification(host::kAVAppToolsReady, setup_, this);
    setup_ = nullptr;
  }
  if (button_ != nullptr) {
    view.DestroyToolButton(button_);
    button_ = nullptr;
  }
}

void PageTool::SetupProc(void* clientData) {
  static_cast<PageTool*>(clientData)->Setup();
}

void PageTool::Setup() {
  // Starting from a blank record leaves the entries not set below empty; key and leave callbacks
  // are filled in just for tools that declare them.
  record_ = host::AVToolRec{};
  record_.size = host::kAVToolRecSize;
  record_.activate = Callback(host::MakeHostCallback(&ActivateProc));
  record_.deactivate = Callback(host::MakeHostCallback(&DeactivateProc));
  if (HandlesKeys()) {
    record_.keyDown = Callback(host::MakeHostCallback(&KeyDownProc));
  }
  record_.getType = Callback(host::MakeHostCallback(&TypeProc));
  record_.computeEnabled = Callback(host::MakeHostCallback(&IsEditableDocumentActive));
  record_.computeEnabledData = nullptr;
  record_.doClick = Callback(host::MakeHostCallback(&ClickProc));
  record_.adjustCursor = Callback(host::MakeHostCallback(&CursorProc));
  if (HandlesLeave()) {
    record_.doLeave = Callback(host::MakeHostCallback(&LeaveProc));
  }

  // AddUndoEntry passes this record's address to the host, so it has to be filled before the
  // tool's first action and must live as long as its entries.
  undoHandler_ = host::AVUndoHandlerRec{};
  undoHandler_.size = host::kAVUndoHandlerRecSize;
  undoHandler_.name = descriptor_.undoHandlerName;
  undoHandler_.canUndo = Callback(host::MakeHostCallback(&IsUndoForActiveView));
  undoHandler_.undo = Callback(host::MakeHostCallback(&UndoProc));
  undoHandler_.canRedo = Callback(host::MakeHostCallback(&IsUndoForActiveView));
  undoHandler_.redo = Callback(host::MakeHostCallback(&RedoProc));
  undoHandler_.getUndoTitle = Callback(host::MakeHostCallback(&UndoTitleProc));
  undoHandler_.getRedoTitle = Callback(host::MakeHostCallback(&RedoTitleProc));
  undoHandler_.free = Callback(host::MakeHostCallback(&FreeProc));

  plugin::AcroView().RegisterTool(&record_);
}

void PageTool::ExecuteProc(void* clientData) {
  auto* tool = static_cast<PageTool*>(clientData);
  // Asks for a persistent activation; the flag that ActivateProc receives later decides whether
  // the tool stays after an action.
  plugin::AcroView().SetActiveTool(&tool->record_, true);
}

bool PageTool::SelectedProc(void* clientData) {
  auto* tool = static_cast<PageTool*>(clientData);
  // The guard turns a host error into "not marked" while the menu or toolbar is being updated.
  return host::Guarded([tool] { return plugin::AcroView().GetActiveTool() == &tool->record_; }, false);
}

void PageTool::ActivateProc(host::AVTool record, bool persistent) {
  if (PageTool* tool = FromRecord(record)) {
    tool->active_ = true;
    tool->persistent_ = persistent;
    tool->OnActivate();
  }
}

void PageTool::DeactivateProc(host::AVTool record) {
  if (PageTool* tool = FromRecord(record)) {
    tool->active_ = false;
    tool->OnDeactivate();
  }
}

bool PageTool::KeyDownProc(host::AVTool record, int key, int modifiers) {
  PageTool* tool = FromRecord(record);
  return tool != nullptr && tool->OnKeyDown(key, modifiers);
}

host::ASAtom PageTool::TypeProc(host::AVTool record) {
  PageTool* tool = FromRecord(record);
  return tool != nullptr ? plugin::Core().AtomFromString(tool->descriptor_.typeName) : host::kNullAtom;
}

bool PageTool::ClickProc(host::AVTool record, host::AVPageView view, int x, int y, int /*modifiers*/, int /*clicks*/) {
  if (PageTool* tool = FromRecord(record)) {
    tool->OnClick(view, x, y);
  }
  // The click counts as handled whatever OnClick returned, and even when the record matches no
  // tool.
  return true;
}

bool PageTool::CursorProc(host::AVTool record, host::AVPageView view, int x, int y) {
  PageTool* tool = FromRecord(record);
  if (tool == nullptr) {
    return false;
  }
  // The cursor is set before OnPointer draws, and a tool that draws nothing still gets its cursor.
  plugin::AcroView().SetCursor(tool->descriptor_.cursor);
  tool->OnPointer(view, x, y);
  return true;
}

bool PageTool::LeaveProc(host::AVTool record, host::AVPageView view) {
  PageTool* tool = FromRecord(record);
  return tool != nullptr && tool->OnLeave(view);
}

bool PageTool::UndoProc(host::AVUndo undo) {
  return Replay(undo, false);
}

bool PageTool::RedoProc(host::AVUndo undo) {
  return Replay(undo, true);
}

bool PageTool::Replay(host::AVUndo undo, bool redo) {
  ToolUndoData* data = DataOf(undo);
  // An entry without data or tool has nothing to replay and is reported as done.
  if (data == nullptr || data->tool == nullptr) {
    return true;
  }
  // The page goes back on screen first; a host error ends the entry with false.
  return host::Guarded(
      [data, redo] {
        plugin::AcroView().PageViewGoTo(data->view, data->page);
        if (redo) {
          // The virtual call reaches the subclass that made the entry, which is why it may cast
          // the data to its own type.
          data->tool->Redo(*data);
        } else {
          data->tool->Undo(*data);
        }
        return true;
      },
      false);
}

void PageTool::UndoTitleProc(host::AVUndo undo, std::string* title) {
  // Titles are written through the host's string pointer; it stays untouched when the pointer, the
  // data or the tool is null.
  if (const ToolUndoData* data = DataOf(undo); data != nullptr && data->tool != nullptr && title != nullptr) {
    *title = data->tool->Title(data->tool->descriptor_.undoTitle, *data);
  }
}

void PageTool::RedoTitleProc(host::AVUndo undo, std::string* title) {
  if (const ToolUndoData* data = DataOf(undo); data != nullptr && data->tool != nullptr && title != nullptr) {
    *title = data->tool->Title(data->tool->descriptor_.redoTitle, *data);
  }
}

void PageTool::FreeProc(host::AVUndo undo) {
  // The entry's data came from AddUndoEntry; it goes with the entry.
  const std::unique_ptr<ToolUndoData> owned(DataOf(undo));
}

std::string PageTool::Title(const char* format, const ToolUndoData& data) const {
  // Stored page 4 becomes "Page 5" in the title.
  return FormatWithNumbers(format, {data.page + 1});
}

void PageTool::AddUndoEntry(host::AVPageView view, std::unique_ptr<ToolUndoData> data) {
  host::AcroViewTable& host = plugin::AcroView();
  // View and tool are set before the entry is added, since the can-undo test reads the view and
  // replay and titles need the tool.
  data->view = view;
  data->tool = this;
  // The unique_ptr keeps the data during this call, so an exception thrown by it still frees the
  // data; releasing earlier would leak it.
  host.AddUndo(host.PageViewGetAVDoc(view), &undoHandler_, data.get());
  // The host's entry owns the data now; its free procedure deletes it.
  (void)data.release();
}

void PageTool::ReturnToDefaultToolUnlessPersistent() {
  if (!persistent_) {
    // Cleared here first, so the tool already counts as inactive while the host switches.
    active_ = false;
    host::AcroViewTable& view = plugin::AcroView();
    view.SetActiveTool(view.GetDefaultTool(), true);
  }
}

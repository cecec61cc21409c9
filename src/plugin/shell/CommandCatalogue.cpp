#include "shell/CommandCatalogue.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "settings/OperationSettings.h"
#include "settings/PageSelection.h"
#include "shell/FailureLog.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"

#include <array>
#include <deque>
#include <filesystem>
#include <string_view>

namespace plugin {
namespace {

// All separators share this name; they have no Entry.
constexpr const char* kSeparatorName = "KRVO:LeaforaSep";

// A function-local static is built on first use, so a handler can be set even while other source
// files are still initialising their globals. The empty braces make every slot null, which means
// "no handler". kCount is the size of the table and not a valid index.
std::array<CommandHandler, static_cast<std::size_t>(Command::kCount)>& Handlers() {
  static std::array<CommandHandler, static_cast<std::size_t>(Command::kCount)> handlers{};
  return handlers;
}

// What the host hands back to the execute and enable procedures.
struct Entry {
  Command command;
  bool always;  // enabled without a document
};

// The null test matters even though disabled entries cannot be chosen: the toolbar's help button
// has no enable procedure, so it can be pressed while kHelp has no handler.
void ExecuteEntry(void* data) {
  const auto* entry = static_cast<const Entry*>(data);
  if (CommandHandler handler = GetCommandHandler(entry->command)) {
    // Nothing a command raises reaches the host.
    host::Guarded(
        [handler] {
          handler();
          return true;
        },
        false);
  }
}

// Both conditions must hold. With handlers set and no document open, "For Multiple Files" is
// enabled because its row says `always`, while "For Current File" is not.
bool EntryEnabled(void* data) {
  const auto* entry = static_cast<const Entry*>(data);
  return GetCommandHandler(entry->command) != nullptr && (entry->always || IsDocumentActive());
}

host::HostCallback Callback(host::HostCallback proc) {
  return Core().CreateCallback(Binding().extension, proc);
}

// One Entry serves both procedures. The host takes its client data as a non-const pointer, hence
// the casts; the procedures only read through it. `entry` must outlive the item, so it has to come
// from EntryStore and not from a local variable.
void Attach(host::AVMenuItem item, const Entry* entry) {
  host::AcroViewTable& view = AcroView();
  view.MenuItemSetExecuteProc(item, Callback(host::MakeHostCallback(&ExecuteEntry)), const_cast<Entry*>(entry));
  view.MenuItemSetComputeEnabledProc(item, Callback(host::MakeHostCallback(&EntryEnabled)), const_cast<Entry*>(entry));
}

// One row of a menu table. The title "-" makes a separator, and the row's `command` and `always`
// are then ignored.
struct MenuLine {
  const char* title;
  const char* name;
  Command command;
  bool always;
};

void AddItems(host::AVMenu menu, const MenuLine* lines, std::size_t count, std::deque<Entry>& entries) {
  host::AcroViewTable& view = AcroView();
  for (std::size_t i = 0; i < count; ++i) {
    const MenuLine& line = lines[i];
    host::AVMenuItem item = view.NewMenuItem(line.title, line.name, nullptr);
    // Skipping separators keeps their kCount out of the handler table, where it would index one
    // past the end.
    if (std::string_view(line.title) != "-") {
      Attach(item, &entries.emplace_back(Entry{line.command, line.always}));
    }
    view.MenuAddMenuItem(menu, item, host::kAVMenuAppend);
    // Menu items are reference counted. The menu holds its own reference after the add, so this
    // drops only the one from NewMenuItem and must come after it.
    view.ReleaseMenuItem(item);
  }
}

// The host keeps pointers to the entries for the life of the library; a deque
// keeps them where they are as it grows.
std::deque<Entry>& EntryStore() {
  static std::deque<Entry> entries;
  return entries;
}

// Stores an entry for an item built outside AddItems. The address stays valid because entries are
// only ever appended.
const Entry* NewEntry(Command command, bool always) {
  return &EntryStore().emplace_back(Entry{command, always});
}

}  // namespace

WaitCursor::WaitCursor() {
  AcroView().SetWaitCursor(true);
}

WaitCursor::~WaitCursor() {
  // A destructor may run while an engine's exception is unwinding, and a second exception leaving
  // it would end the process, so a host error is swallowed here.
  host::Guarded(
      [] {
        AcroView().SetWaitCursor(false);
        return true;
      },
      false);
}

// A later call for the same command replaces the earlier handler, and a null handler disables the
// command's menu entries. `command` must be below kCount.
void SetCommandHandler(Command command, CommandHandler handler) {
  Handlers()[static_cast<std::size_t>(command)] = handler;
}

CommandHandler GetCommandHandler(Command command) {
  return Handlers()[static_cast<std::size_t>(command)];
}

// A host error counts as having no document, so the entries that need one are disabled.
bool IsDocumentActive() {
  return host::Guarded([] { return AcroView().GetActiveDoc() != nullptr; }, false);
}

bool CheckEditableDocument() {
  host::AcroViewTable& view = AcroView();
  // The version comes first, so an older host shows just this alert and the document is not
  // touched.
  if (view.GetMajorVersion() < 9) {
    view.Alert("Can't execute in the Acrobat version prior 9.0.");
    return false;
  }
  const CAcrobatDoc doc(true);
  // Zero means the permission is granted; any other answer is taken as a refusal.
  if (doc.RequestDocumentPermission(host::kPermOprModify) != 0) {
    view.Alert("Security settings do not permit document editing.");
    return false;
  }
  return true;
}

// Looks at the version alone, so it can pass with no document open.
bool CheckHostVersion() {
  host::AcroViewTable& view = AcroView();
  if (view.GetMajorVersion() < 5) {
    view.Alert("Can't execute in the Acrobat version prior 5.0.");
    return false;
  }
  return true;
}

void RunSettingsCommand(std::string_view section, SettingsEditor edit, SettingsEngine engine, const char* failureAlert,
                        bool offersPageRange) {
  if (!CheckEditableDocument()) {
    return;
  }
  // A command without a section starts from a new record every time.
  OperationSettings fresh;
  OperationSettings& stored = section.empty() ? fresh : TheApp().Settings().Record(section);
  OperationSettings edited = stored;
  if (edit != nullptr && offersPageRange) {
    PrefillThumbnailSelection(edited);
  }
  if (edit != nullptr && !edit(edited, false)) {
    return;
  }
  stored = edited;
  if (!RunOnActiveDocument([&stored, engine](CAcrobatDoc& doc) { return engine(stored, doc); })) {
    AlertFailure(failureAlert != nullptr ? failureAlert : "Program error. Operation did not complete succesefully.");
  }
}

bool RunOnActiveDocument(const std::function<bool(CAcrobatDoc&)>& engine) {
  const WaitCursor cursor;
  CAcrobatDoc doc(true);
  ForgetRaisedError();
  return engine(doc);
}

void RotateCurrentPage(bool left) {
  if (!CheckEditableDocument()) {
    return;
  }
  host::AcroViewTable& view = AcroView();
  const host::AVDoc window = view.GetActiveDoc();
  if (window == nullptr) {
    return;
  }
  const int number = view.GetCurrentPage(window);
  // Built from `window`, so the page number and the document belong to the same window.
  CAcrobatDoc doc(window);
  CAcrobatPage page;
  if (!doc.AcquirePage(page, number)) {
    return;
  }
  const std::int16_t rotation = page.GetRotation();
  std::int16_t turned = rotation;
  // Page rotation counts clockwise in degrees, so right adds 90 and left takes 90 away, wrapping
  // at the ends: left from 0 gives 270, right from 270 gives 0. A value that is not one of these
  // four is written back unchanged.
  switch (rotation) {
    case 0:
      turned = left ? 270 : 90;
      break;
    case 90:
      turned = left ? 0 : 180;
      break;
    case 180:
      turned = left ? 90 : 270;
      break;
    case 270:
      turned = left ? 180 : 0;
      break;
    default:
      break;
  }
  page.SetRotation(turned);
}

void ShowHelp() {
  AcroView().ShowHelpFile(TheApp().HelpFilePath());
}

// `topic` replaces the file name of the help path: with help at "help/index.html", "shift.html"
// opens "help/shift.html".
void ShowHelpTopic(std::string_view topic) {
  AcroView().ShowHelpFile((std::filesystem::path(TheApp().HelpFilePath()).parent_path() / topic).string());
}

// Items are appended, so the order of the calls is the order on screen: Tools, the main commands,
// Statistics, then Help. Without "Extensions" it returns before creating anything.
void BuildMenu() {
  host::AcroViewTable& view = AcroView();
  host::AVMenu extensions = view.MenubarAcquireMenuByName(view.GetMenubar(), "Extensions");
  if (extensions == nullptr) {
    return;
  }
  // Row order is menu order, and "&" marks the access key. The two quarter-turn commands have no
  // row here; they are reached from the toolbar.
  static const MenuLine kMain[] = {
      {"Create &Booklet...", "KRVO:LeaforaCreateBooklet", Command::kCreateBooklet, false},
      {"&Change Page Size...", "KRVO:LeaforaChangePageSize", Command::kChangePageSize, false},
      {"&Divide Pages...", "KRVO:LeaforaDivide", Command::kDividePages, false},
      {"D&uplicate Pages...", "KRVO:LeaforaDuplicate", Command::kDuplicatePages, false},
      {"&Move Pages...", "KRVO:LeaforaMove", Command::kMovePages, false},
      {"&Reverse Page Order...", "KRVO:LeaforaReverse", Command::kReversePageOrder, false},
      {"&Insert Blank Pages...", "KRVO:LeaforaInsertBlank", Command::kInsertBlankPages, false},
      {"Find and D&elete Duplicate Pages...", "KRVO:LeaforaDeleteDuplicatePages", Command::kDeleteDuplicatePages,
       false},
      {"Delete Blank Pages...", "KRVO:LeaforaDeleteBlankPages", Command::kDeleteBlankPages, false},
      {"&Flatten Form Fields and Annotations...", "KRVO:LeaforaFlattenPages", Command::kFlatten, false},
      {"Add &White Margins...", "KRVO:LeaforaAddWhiteMargins", Command::kAddWhiteMargins, false},
      {"-", kSeparatorName, Command::kCount, false},
      {"Add &Guides...", "KRVO:LeaforaAddPersistentGuides", Command::kAddGuides, false},
      {"Remove Guides...", "KRVO:LeaforaRemovePersistentGuides", Command::kRemoveGuides, false},
      {"-", kSeparatorName, Command::kCount, false},
      {"Scale &To Margins...", "KRVO:LeaforaScaleToMargins", Command::kScaleToMargins, false},
      {"&Scale Page Content...", "KRVO:LeaforaScale", Command::kScaleContent, false},
      {"Shift and &Align Page Content...", "KRVO:LeaforaShift", Command::kShiftContent, false},
      {"R&otate Page Content...", "KRVO:LeaforaRotate", Command::kRotateContent, false},
      {"Repeat Page Content (Rows x Columns)...", "KRVO:LeaforaRepeat", Command::kRepeatContent, false},
      {"-", kSeparatorName, Command::kCount, false},
  };
  // The multi-file rows are `always` enabled because they do not depend on an open document.
  static const MenuLine kStatistics[] = {
      {"For &Current File...", "KRVO:LeaforaStatsCurrentFile", Command::kStatisticsCurrentFile, false},
      {"For &Multiple Files...", "KRVO:LeaforaStatsMultipleFile", Command::kStatisticsMultipleFiles, true},
      {"Count &Words in Multiple Files...", "KRVO:LeaforaStatsCountWords", Command::kCountWordsMultipleFiles, true},
  };
  static const MenuLine kEnd[] = {
      {"-", kSeparatorName, Command::kCount, false},
      {"&Help...", "KRVO:LeaforaHelp", Command::kHelp, true},
  };

  std::deque<Entry>& entries = EntryStore();
  host::AVMenu root = view.NewMenu("&Leaforax Plug-in", "KRVO:LeaforaRoot");
  host::AVMenuItem rootItem = view.NewMenuItem("&Leaforax Plug-in", "KRVO:LeaforaRoot", root);

  // The tools put their entries into this submenu; it is always open.
  host::AVMenu tools = view.NewMenu("&Tools", "KRVO:LeaforaTools");
  host::AVMenuItem toolsItem = view.NewMenuItem("&Tools", "KRVO:LeaforaTools", tools);
  view.MenuAddMenuItem(root, toolsItem, host::kAVMenuAppend);
  AddItems(root, kMain, std::size(kMain), entries);

  host::AVMenu statistics = view.NewMenu("Statistics", "KRVO:LeaforaStatistics");
  host::AVMenuItem statisticsItem = view.NewMenuItem("Statistics", "KRVO:LeaforaStatistics", statistics);
  AddItems(statistics, kStatistics, std::size(kStatistics), entries);
  view.MenuAddMenuItem(root, statisticsItem, host::kAVMenuAppend);
  AddItems(root, kEnd, std::size(kEnd), entries);

  // The finished tree is hung into "Extensions" last, so it becomes reachable only once it is
  // filled.
  view.MenuAddMenuItem(extensions, rootItem, host::kAVMenuAppend);
  // Each parent now holds its own reference, so the ones from the New calls can go, for the items
  // here and for the menus below.
  for (host::AVMenuItem item : {rootItem, toolsItem, statisticsItem}) {
    view.ReleaseMenuItem(item);
  }
  for (host::AVMenu menu : {root, tools, statistics}) {
    view.ReleaseMenu(menu);
  }
}

void BuildToolbar() {
  struct ButtonLine {
    const char* name;
    int bitmap;
    Command command;
    const char* tooltip;
    const char* label;
  };
  // The first row has a special role: in hosts before version 9 it is the one button on the
  // toolbar itself, and the other twelve sit in its flyout.
  static const ButtonLine kButtons[] = {
      {"KRVO:LeaforaxToolButton", 2061, Command::kChangePageSize, "Change Page Size...", "Change Page Size..."},
      {"KRVO:LeaforaxRotate", 2044, Command::kRotateContent, "Rotate page content...", "Rotate Page Content..."},
      {"KRVO:LeaforaxScaleContent", 2050, Command::kScaleContent, "Scale page content...", "Scale Page Content..."},
      {"KRVO:LeaforaxShiftContent", 2049, Command::kShiftContent, "Shift page content...", "Shift Page Content..."},
      {"KRVO:LeaforaxDividePage", 2082, Command::kDividePages, "Divide Pages...", "Divide pages..."},
      {"KRVO:LeaforaxRepeatContent", 2053, Command::kRepeatContent, "Repeat page content...", "Repeat Page Content..."},
      {"KRVO:LeaforaxRotateLeft", 2045, Command::kRotatePageLeft, "Rotate page 90\u00b0 left",
       "Rotate Page 90\u00b0 Left"},
      {"KRVO:LeaforaxRotateRight", 2043, Command::kRotatePageRight, "Rotate page 90\u00b0 right",
       "Rotate Page 90\u00b0 Right"},
      {"KRVO:LeaforaxButtonMovePages", 2062, Command::kMovePages, "Move Pages...", "Move Pages..."},
      {"KRVO:LeaforaxButtonDeleteBlankPages", 2063, Command::kDeleteBlankPages, "Delete Blank Pages...",
       "Delete Blank Pages..."},
      {"KRVO:LeaforaxButtonDeleteDuplicatePages", 2083, Command::kDeleteDuplicatePages, "Delete Duplicate Pages...",
       "Delete Duplicate Pages..."},
      {"KRVO:LeaforaxFlattenPages", 2064, Command::kFlatten, "Flatten Form Fields and Annotations...",
       "Flatten Form Fields and Annotations..."},
      {"KRVO:LeaforaxShowHelp", 2065, Command::kHelp, "Display plug-in help...", "User Manual..."},
  };
  // A host error ends the building and keeps what was built.
  host::Guarded(
      [] {
        host::AcroViewTable& view = AcroView();
        host::AVToolBar toolbar = view.NewToolBar("KRVO:LeaforaxToolbar", "Leaforax");
        host::AVToolBarPlacement placement;
        placement.windowTitle = "Leaforax Plug-in";
        placement.stackNumber = 1;
        view.SetToolBarPlacement("KRVO:LeaforaxToolbar", placement);
        // From version 9 every button goes straight onto the toolbar and no flyout is created.
        const bool flat = view.GetMajorVersion() >= 9;
        host::AVToolBar flyout = flat ? nullptr : view.NewFlyout();
        host::AVToolButton first = nullptr;
        for (const ButtonLine& line : kButtons) {
          host::AVToolButton button = view.NewToolButton(Core().AtomFromString(line.name), line.bitmap);
          const bool help = line.command == Command::kHelp;
          const Entry* entry = NewEntry(line.command, help);
          view.ToolButtonSetExecuteProc(button, Callback(host::MakeHostCallback(&ExecuteEntry)),
                                        const_cast<Entry*>(entry));
          // Help needs no document, so its button gets no enable procedure and the host is not
          // asked about it.
          if (!help) {
            view.ToolButtonSetComputeEnabledProc(button, Callback(host::MakeHostCallback(&EntryEnabled)),
                                                 const_cast<Entry*>(entry));
          }
          view.ToolButtonSetHelpText(button, line.tooltip);
          view.ToolButtonSetLabelText(button, line.label, 100);
          // `first` is null only for the first row, and `flat` sends all rows to the toolbar, so
          // the null `flyout` of a flat toolbar is never used.
          view.ToolBarAddButton(first == nullptr || flat ? toolbar : flyout, button);
          if (first == nullptr) {
            first = button;
          }
        }
        if (!flat) {
          view.ToolButtonSetFlyout(first, flyout);
        }
        return true;
      },
      false);
}

void BuildHelpAndAboutEntries() {
  host::AcroViewTable& view = AcroView();
  const struct {
    const char* menu;
    const char* name;
    Command command;
  } kEntries[] = {{"UsingExtensions", "KRVO:LeaforaMainHelp", Command::kHelp},
                  {"AboutExtensions", "KRVO:AboutLeafora", Command::kAbout}};
  // The two menus are handled separately: when one is absent, the other still gets its entry.
  for (const auto& e : kEntries) {
    host::AVMenu menu = view.MenubarAcquireMenuByName(view.GetMenubar(), e.menu);
    if (menu == nullptr) {
      continue;
    }
    host::AVMenuItem item = view.NewMenuItem("Leaforax...", e.name, nullptr);
    // `always` lets help and about work with no document open; they still stay disabled until
    // their command has a handler.
    Attach(item, NewEntry(e.command, true));
    view.MenuAddMenuItem(menu, item, host::kAVMenuAppend);
    view.ReleaseMenuItem(item);
    view.ReleaseMenu(menu);
  }
}

}  // namespace plugin

#pragma once

#include <functional>
#include <string_view>

class CAcrobatDoc;
struct OperationSettings;

// What the user sees of the plug-in in the host: its menu under "Extensions",
// its toolbar, and the help and about entries; the enable test and the
// pre-checks every command runs first.

namespace plugin {

// Every command of the menu and the toolbar.
enum class Command {
  kCreateBooklet,
  kChangePageSize,
  kDividePages,
  kDuplicatePages,
  kMovePages,
  kReversePageOrder,
  kInsertBlankPages,
  kDeleteDuplicatePages,
  kDeleteBlankPages,
  kFlatten,
  kAddWhiteMargins,
  kAddGuides,
  kRemoveGuides,
  kScaleToMargins,
  kScaleContent,
  kShiftContent,
  kRotateContent,
  kRepeatContent,
  kStatisticsCurrentFile,
  kStatisticsMultipleFiles,
  kCountWordsMultipleFiles,
  kRotatePageLeft,
  kRotatePageRight,
  kHelp,
  kAbout,
  kCount
};

using CommandHandler = void (*)();

// Each operation hands its handler over when it is built in; an entry whose
// command has no handler stays disabled.
void SetCommandHandler(Command command, CommandHandler handler);
CommandHandler GetCommandHandler(Command command);

// True exactly when the host has an active document window.
bool IsDocumentActive();
// The pre-check of every command that changes the active document: a host of
// version 9 or later, and a document whose security allows editing. Shows the
// reason and returns false otherwise.
bool CheckEditableDocument();
// The pre-check of the multi-file commands and duplicate detection.
bool CheckHostVersion();

// How a command lets the user edit its settings record: true on OK with the
// record edited; false leaves it as it was. `batchMode` is false from the menu.
using SettingsEditor = bool (*)(OperationSettings& settings, bool batchMode);
// An operation's engine: true when it completed.
using SettingsEngine = bool (*)(OperationSettings& settings, CAcrobatDoc& doc);

// The path of the commands that edit the active document through a settings
// dialog: the pre-check, the dialog on a copy of the record stored under
// `section` (kept only on OK, before the engine runs, so a failed run still
// keeps the choices), then the engine on the active document under the wait
// cursor, and `failureAlert` (the program-error alert when null) when it fails.
// Without an editor the engine runs on the stored record as it is; without a
// section, on a new record. A dialog that `offersPageRange` opens on the
// window's thumbnail selection when there is one.
void RunSettingsCommand(std::string_view section, SettingsEditor edit, SettingsEngine engine,
                        const char* failureAlert = nullptr, bool offersPageRange = false);

// Runs `engine` on the active document under the wait cursor; its result.
bool RunOnActiveDocument(const std::function<bool(CAcrobatDoc&)>& engine);

// The host's wait cursor for the life of the object: it comes back even when
// an engine lets an error through.
class WaitCursor {
public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Turns the page the active window shows a quarter left or right.
void RotateCurrentPage(bool left);
// Opens the plug-in's help.
void ShowHelp();
// Opens one page of the help, a file beside the help's first page.
void ShowHelpTopic(std::string_view topic);

// Initialisation: the menu (when the host has "Extensions"), the toolbar, and
// the help and about entries (when the host has those menus).
void BuildMenu();
void BuildToolbar();
void BuildHelpAndAboutEntries();

}  // namespace plugin

#pragma once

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

// Turns the page the active window shows a quarter left or right.
void RotateCurrentPage(bool left);
// Opens the plug-in's help.
void ShowHelp();

// Initialisation: the menu (when the host has "Extensions"), the toolbar, and
// the help and about entries (when the host has those menus).
void BuildMenu();
void BuildToolbar();
void BuildHelpAndAboutEntries();

}  // namespace plugin

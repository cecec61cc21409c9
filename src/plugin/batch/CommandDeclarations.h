#pragma once

// Every settings command, declared once: the batch catalogue registers it,
// the menu runs it, and the command line finds it by its short name, reads
// only its keys and lists them in its help, all from this table.

#include "host/ParamDict.h"
#include "host/Progress.h"
#include "settings/OperationSettings.h"
#include "shell/CommandCatalogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings of a command whose record is not an OperationSettings: the
// batch step, the menu and the command line reach that record only as the
// step's parameter dictionary, through these.
struct SettingsRecordForm {
  // A newly constructed record.
  void (*writeDefaults)(host::ParamDict& params);
  // The command's dialog on the record; true on OK with the edited record written back.
  bool (*edit)(host::ParamDict& params);
  // The engine on the record, reporting to `monitor` (none: the host's default).
  bool (*run)(const host::ParamDict& params, CAcrobatDoc& doc, const host::ProgressMonitor* monitor, void* clientData);
  // The menu command: its stored record, dialog and engine.
  void (*runMenu)();
  // The command line's KEY=VALUE: whether the record reads the key, the key set
  // into the parameters (a message when refused), the parameters checked as a
  // whole, the keys listed for help.
  bool (*readsKey)(std::string_view key);
  std::optional<std::string> (*setFromText)(host::ParamDict& params, std::string_view key, std::string_view text);
  std::optional<std::string> (*paramsProblem)(const host::ParamDict& params);
  std::vector<SettingKeyInfo> (*listKeys)();
  // The record a settings file's dictionary holds, as parameters; a message
  // when the file holds none.
  std::optional<std::string> (*fromFile)(const host::ParamDict& file, host::ParamDict& params);
  // The page selection as the command line can honour it (no window, and a
  // range within `pageCount` when given).
  std::optional<std::string> (*selectionProblem)(const host::ParamDict& params, std::optional<int> pageCount);
};

class CAcrobatDoc;

// How the command line runs a command whose result may be a new document: by
// itself rather than as a batch step, whose parameters cannot say where the
// result goes.
struct DirectRun {
  // The settings checked against the document before anything runs: the
  // message that refuses them, or nothing.
  std::optional<std::string> (*problem)(const OperationSettings& settings, const CAcrobatDoc& doc);
  // The engine; a document it makes is handed back in `created` (left empty
  // otherwise) instead of being opened in a window.
  bool (*run)(OperationSettings& settings, CAcrobatDoc& doc, CAcrobatDoc& created);
};

struct CommandDeclaration {
  const char* runName;            // kebab-case, as typed after `leaforax run`
  const char* batchName;          // the registered batch command
  const char* title;              // the batch step's title
  const char* genericTitle;       // the title the host lists it under
  const char* summary;            // one line for the command line's help
  const char* section;            // where the menu command keeps its settings in the store; "" for none
  std::vector<std::string> keys;  // the settings keys the engine reads
  plugin::SettingsEngine engine;
  plugin::SettingsEditor editor;  // the command's dialog, or nullptr when it has none
  bool reordersPages = false;     // needs the permission to assemble pages
  bool usesPageGeometry = false;  // computes with page boxes (16.16 fixed point), or makes pages of their size
  bool scalesContent = false;     // scales content by ScaleX about a point of the page
  // The alert when the engine fails; the program-error alert when null.
  const char* failureAlert = nullptr;
  // Settings the command refuses for a document of so many pages, checked
  // before it runs; null when only the engine decides.
  std::optional<std::string> (*settingsProblem)(const OperationSettings& settings, int pageCount) = nullptr;
  // The command's own record; null for an OperationSettings record (engine and editor).
  const SettingsRecordForm* record = nullptr;
  // Set for a command the command line runs directly.
  const DirectRun* directRun = nullptr;

  // A batch step cannot say where a new document goes, so a command that may
  // make one is offered to the menu and the command line only.
  bool InBatchCatalogue() const { return directRun == nullptr; }
};

// In the order of the batch catalogue, followed by the commands that are not in it.
const std::vector<CommandDeclaration>& CommandDeclarations();
// By short name or by registered batch name; nullptr when there is none.
const CommandDeclaration* FindCommandDeclaration(std::string_view name);

// Why `operation` with `settings` finds nothing to do on a document of
// `pageCount` pages: its page range begins after the last page, or it refuses
// the settings for so many pages. In a sequence the earlier steps decide the
// page count, so a host asks this once a step has failed without saying why.
std::optional<std::string> PageCountProblem(const CommandDeclaration& operation, const OperationSettings& settings,
                                            int pageCount);
// The same for a step's parameters (its settings read over a new record);
// nothing for a command with a record of its own.
std::optional<std::string> PageCountProblem(const CommandDeclaration& operation, const host::ParamDict& params,
                                            int pageCount);

namespace plugin {
// The menu path of a declared command (RunSettingsCommand with its section,
// dialog and engine, or its record's own); nothing when `runName` is not declared.
void RunDeclaredCommand(std::string_view runName);
}  // namespace plugin

#pragma once

#include "host/ParamDict.h"
#include "settings/DivideSettings.h"
#include "settings/OperationSettings.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The settings store: one per-user file holding the stored settings
// record of every command, as the host's serialised parameter dictionary with
// one nested dictionary per section. Loaded at initialisation, saved at unload.

// Section keys, in loading and saving order. "Divide" holds the divide settings
// record (the divide command's own); every other section an OperationSettings record.
inline constexpr std::array<std::string_view, 15> kSettingsStoreSections = {
    "Divide", "ScaleSettings", "Duplicate",     "BlankPages", "WhitesEdges", "Guides", "InsertBlankPage", "Move",
    "Shift",  "Repeat",        "ScaleToMargin", "Reverse",    "SetSize",     "Rotate", "Statistics"};

// Where the store says what went wrong with its file: one line naming the file
// and why (the plug-in's log). May be empty.
using SettingsStoreLog = std::function<void(const std::string&)>;

// Makes sure the folder of `path` exists, with missing parents. False when it
// cannot be made; callers ignore the result.
bool EnsureSettingsFolder(const std::string& path);

// What the store's file gave when read.
struct SettingsStoreFile {
  enum class State {
    kMissing,  // no file yet: the store is written anew
    kRead,     // `dict` holds the file's dictionary
    kCorrupt,  // a file that cannot be parsed: kept aside, then written anew
    kRefused,  // not a regular file, too large or unreadable: never written over
  };
  State state = State::kMissing;
  host::ParamDict dict;
  std::string problem;  // the host's message, naming the file (kCorrupt, kRefused)
};
SettingsStoreFile ReadSettingsStore(const std::string& path);

// Reads the store again, lets `change` edit its dictionary (a fresh one when
// there is no file, or when the file cannot be parsed: that one is first kept
// as NAME.corrupt) and writes it atomically when that changed it. A refused
// file (ReadSettingsStore) is left alone. False, logged, when the store could
// not be written.
bool UpdateSettingsStore(const std::string& path, const std::function<void(host::ParamDict&)>& change,
                         const SettingsStoreLog& log = {});

// The stored records of the commands, alive from library load to unload.
class CSettingsStore {
public:
  CSettingsStore() = default;

  // The record of an OperationSettings section ("ScaleSettings", "Rotate", ...);
  // nullptr for "Divide" and for unknown names.
  OperationSettings* Find(std::string_view section);
  // As Find, for a section name known to exist.
  OperationSettings& Record(std::string_view section);

  // The record of the "Divide" section.
  DivideSettings& Divide() { return divide_; }

  // Every record back to a newly constructed one (library load).
  void ResetAll();

  // Reads the file and each section present into its record; a missing section
  // leaves its record as it is. False when the file gave no dictionary, in which
  // case nothing changes; a file that is there but unusable is logged.
  bool Load(const std::string& path, const SettingsStoreLog& log = {});
  // Ensures the folder, reads the file again (a fresh dictionary when there is
  // none), puts every section (keeping the file's other keys) and writes it
  // atomically (through a symbolic link to its target) when that changed the
  // dictionary. A file that cannot be parsed is first renamed to NAME.corrupt; one
  // that is refused (ReadSettingsStore) is left alone and logged. False when the
  // store could not be written.
  bool Save(const std::string& path, const SettingsStoreLog& log = {}) const;

private:
  static constexpr std::size_t kRecordCount = kSettingsStoreSections.size() - 1;
  std::array<OperationSettings, kRecordCount> records_{};
  DivideSettings divide_;
};

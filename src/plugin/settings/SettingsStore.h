#pragma once

#include "host/ParamDict.h"
#include "settings/OperationSettings.h"

#include <array>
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

// Makes sure the folder of `path` exists, with missing parents. False when it
// cannot be made; callers ignore the result.
bool EnsureSettingsFolder(const std::string& path);
// The dictionary of the file at `path`, or none when it cannot be read or parsed.
std::optional<host::ParamDict> ReadSettingsStore(const std::string& path);
// Writes the file atomically (the host's dictionary writer). False on any failure.
bool WriteSettingsStore(const std::string& path, const host::ParamDict& dict);

// The stored records of the commands, alive from library load to unload.
class CSettingsStore {
public:
  CSettingsStore() = default;

  // The record of an OperationSettings section ("ScaleSettings", "Rotate", ...);
  // nullptr for "Divide" and for unknown names.
  OperationSettings* Find(std::string_view section);
  // As Find, for a section name known to exist.
  OperationSettings& Record(std::string_view section);

  // The "Divide" section as last read from the file. Kept as it was read (and
  // written back unchanged) until the divide settings record exists.
  const std::optional<host::ParamDict>& DivideSection() const { return divide_; }
  void SetDivideSection(std::optional<host::ParamDict> section) { divide_ = std::move(section); }

  // Every record back to a newly constructed one (library load).
  void ResetAll();

  // Reads the file and each section present into its record; a missing section
  // leaves its record as it is. False when the file gave no dictionary, in which
  // case nothing changes.
  bool Load(const std::string& path);
  // Ensures the folder, reads the file (a fresh dictionary when there is none),
  // puts every section (keeping the file's other keys) and writes it back
  // atomically. False when it could not be written.
  bool Save(const std::string& path) const;

private:
  static constexpr std::size_t kRecordCount = kSettingsStoreSections.size() - 1;
  std::array<OperationSettings, kRecordCount> records_{};
  std::optional<host::ParamDict> divide_;
};

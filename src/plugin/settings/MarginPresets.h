#pragma once

#include "host/ParamDict.h"
#include "settings/OperationSettings.h"
#include "settings/SettingsStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The named presets of Scale To Margins. They live in the settings store beside
// the commands' sections, in the dictionary "ScaleToMargins": one entry per
// preset under the key "0", "1", ..., holding a whole settings record whose
// SettingsName is the preset's name. Every change is written to the store at
// once.
class CMarginPresets {
public:
  static constexpr std::string_view kSection = "ScaleToMargins";

  // Reads the presets of the store at `path`; none when it has no file or no
  // presets. Entries that are no dictionary or have no name are left out.
  explicit CMarginPresets(std::string path, SettingsStoreLog log = {});

  // The preset names, sorted.
  std::vector<std::string> Names() const;
  bool Has(const std::string& name) const;

  // `base` with every field read from the preset (keys the preset lacks take
  // the reader's defaults); none when there is no such preset or it cannot be
  // read.
  std::optional<OperationSettings> Read(const std::string& name, const OperationSettings& base) const;

  enum class AddResult { kAdded, kDuplicate, kNotStored };
  // Stores `record` under `name` (its SettingsName becomes the name) in the
  // first free key. kDuplicate when the name is taken; kNotStored when the
  // store could not be written, in which case nothing is added.
  AddResult Add(const std::string& name, OperationSettings record);
  // Removes the preset from the store; false when there is none by that name
  // or the store could not be written.
  bool Remove(const std::string& name);

private:
  std::string path_;
  SettingsStoreLog log_;
  host::ParamDict presets_;                  // the "ScaleToMargins" dictionary as stored
  std::map<std::string, std::string> keys_;  // name -> key
};

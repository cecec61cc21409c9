/*
 * Keeps named scaling presets in memory and mirrors each change to the settings store. The
 * constructor loads the presets dictionary and indexes it by preset name, so that a lookup goes
 * from name to key to nested dictionary. Adding and removing edit a fresh read of the store
 * through UpdateSettingsStore, and the copies held here change only after that write has
 * succeeded.
 */
#include "settings/MarginPresets.h"

#include "host/HostError.h"

#include <string>
#include <utility>
#include <variant>

CMarginPresets::CMarginPresets(std::string path, SettingsStoreLog log) : path_(std::move(path)), log_(std::move(log)) {
  if (path_.empty()) {
    return;
  }
  const SettingsStoreFile file = ReadSettingsStore(path_);
  if (file.state != SettingsStoreFile::State::kRead) {
    return;
  }
  if (const host::ParamDict* presets = file.dict.GetDict(kSection)) {
    presets_ = *presets;
  }
  for (const host::ParamDict::Entry& entry : presets_.Entries()) {
    const auto* preset = std::get_if<host::ParamDict>(&entry.value);
    if (preset == nullptr) {
      continue;
    }
    const std::optional<std::string> name = preset->GetText("SettingsName");
    if (name && !name->empty()) {
      // emplace keeps the first entry when two presets carry the same name, so the later one
      // cannot be reached by name.
      keys_.emplace(*name, entry.key);
    }
  }
}

std::vector<std::string> CMarginPresets::Names() const {
  std::vector<std::string> names;
  names.reserve(keys_.size());
  for (const auto& [name, key] : keys_) {
    names.push_back(name);
  }
  return names;
}

bool CMarginPresets::Has(const std::string& name) const {
  return keys_.contains(name);
}

std::optional<OperationSettings> CMarginPresets::Read(const std::string& name, const OperationSettings& base) const {
  const auto found = keys_.find(name);
  if (name.empty() || found == keys_.end()) {
    return std::nullopt;
  }
  const host::ParamDict* preset = presets_.GetDict(found->second);
  if (preset == nullptr) {
    return std::nullopt;
  }
  // Starting from a copy of base matters because ReadFromDict leaves some fields alone, such as
  // RepeatPlacement, which no dictionary holds.
  OperationSettings record = base;
  // A preset without "Units" asks the host for its unit.
  if (!host::Guarded([&] { return record.ReadFromDict(preset); }, false)) {
    return std::nullopt;
  }
  return record;
}

namespace {

// The presets dictionary of a store, made when it has none.
host::ParamDict& PresetsOf(host::ParamDict& store) {
  host::ParamDict* presets = store.GetDict(CMarginPresets::kSection);
  return presets != nullptr ? *presets : store.PutDict(CMarginPresets::kSection);
}

}  // namespace

// Both changes read the store again and edit the presets it holds now, so that
// presets another window stored meanwhile are kept.
CMarginPresets::AddResult CMarginPresets::Add(const std::string& name, OperationSettings record) {
  if (Has(name)) {
    return AddResult::kDuplicate;
  }
  record.SettingsName = name;
  host::ParamDict preset;
  record.WriteToDict(&preset);
  std::string key;
  host::ParamDict stored;
  const bool written = UpdateSettingsStore(
      path_,
      [&](host::ParamDict& store) {
        host::ParamDict& presets = PresetsOf(store);
        // Counts up from 0 to the first key not in use: with "0" and "2" taken, the new preset
        // gets "1".
        for (int i = 0; key.empty() || presets.Has(key); ++i) {
          key = std::to_string(i);
        }
        presets.PutDict(key, preset);
        // Copied out so that presets_ can match what was written, including entries it did not
        // hold before.
        stored = presets;
      },
      log_);
  if (!written) {
    return AddResult::kNotStored;
  }
  presets_ = std::move(stored);
  keys_.emplace(name, key);
  return AddResult::kAdded;
}

bool CMarginPresets::Remove(const std::string& name) {
  const auto found = keys_.find(name);
  if (found == keys_.end()) {
    return false;
  }
  host::ParamDict stored;
  const bool written = UpdateSettingsStore(
      path_,
      [&](host::ParamDict& store) {
        host::ParamDict& presets = PresetsOf(store);
        presets.Remove(found->second);
        stored = presets;
      },
      log_);
  if (!written) {
    return false;
  }
  presets_ = std::move(stored);
  // Erased last, because the callback above reads the key through this iterator.
  keys_.erase(found);
  return true;
}

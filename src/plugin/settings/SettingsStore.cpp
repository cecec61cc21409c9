#include "settings/SettingsStore.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::string_view kDivideSection = "Divide";

// Index of an OperationSettings section in the record array (sections after "Divide").
std::optional<std::size_t> RecordIndex(std::string_view section) {
  for (std::size_t i = 1; i < kSettingsStoreSections.size(); ++i) {
    if (kSettingsStoreSections[i] == section) {
      return i - 1;
    }
  }
  return std::nullopt;
}

}  // namespace

bool EnsureSettingsFolder(const std::string& path) {
  if (path.empty()) {
    return false;
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) {
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  return !ec && std::filesystem::is_directory(parent, ec);
}

std::optional<host::ParamDict> ReadSettingsStore(const std::string& path) {
  if (path.empty()) {
    return std::nullopt;
  }
  return host::Guarded([&path] { return std::optional<host::ParamDict>(plugin::ASExtra().ReadParamDict(path)); },
                       std::optional<host::ParamDict>());
}

bool WriteSettingsStore(const std::string& path, const host::ParamDict& dict) {
  if (path.empty()) {
    return false;
  }
  return host::Guarded(
      [&] {
        plugin::ASExtra().WriteParamDict(path, dict);
        return true;
      },
      false);
}

OperationSettings* CSettingsStore::Find(std::string_view section) {
  const std::optional<std::size_t> index = RecordIndex(section);
  return index ? &records_[*index] : nullptr;
}

OperationSettings& CSettingsStore::Record(std::string_view section) {
  OperationSettings* record = Find(section);
  if (record == nullptr) {
    throw std::invalid_argument("no settings record named " + std::string(section));
  }
  return *record;
}

void CSettingsStore::ResetAll() {
  records_.fill(OperationSettings());
  divide_.reset();
}

bool CSettingsStore::Load(const std::string& path) {
  const std::optional<host::ParamDict> store = ReadSettingsStore(path);
  if (!store) {
    return false;
  }
  for (const std::string_view section : kSettingsStoreSections) {
    const host::ParamDict* nested = store->GetDict(section);
    if (nested == nullptr) {
      continue;
    }
    if (section == kDivideSection) {
      divide_ = *nested;
    } else {
      // A record reads a missing "Units" from the host's preference; a host
      // error there leaves the rest of the store loading.
      OperationSettings& record = Record(section);
      OperationSettings read = record;
      if (host::Guarded([&] { return read.ReadFromDict(nested); }, false)) {
        record = std::move(read);
      }
    }
  }
  return true;
}

bool CSettingsStore::Save(const std::string& path) const {
  (void)EnsureSettingsFolder(path);
  host::ParamDict store = ReadSettingsStore(path).value_or(host::ParamDict{});
  for (const std::string_view section : kSettingsStoreSections) {
    if (section == kDivideSection) {
      if (divide_) {
        store.PutDict(section, *divide_);
      }
      continue;
    }
    host::ParamDict nested;
    records_[*RecordIndex(section)].WriteToDict(&nested);
    store.PutDict(section, std::move(nested));
  }
  return WriteSettingsStore(path, store);
}

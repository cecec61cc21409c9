/*
 * Reads and writes single integers in a two-level dictionary file: section, then name. Both
 * functions load the whole file through ReadProfile, which turns a host error into an empty
 * optional, so callers see a fallback or false instead of an exception.
 */
#include "shell/Profile.h"

#include "host/HostError.h"
#include "host/ParamDict.h"
#include "settings/SettingsStore.h"
#include "shell/HostBinding.h"

#include <optional>

namespace {

std::optional<host::ParamDict> ReadProfile(const std::string& path) {
  return host::Guarded([&] { return std::optional<host::ParamDict>(plugin::ASExtra().ReadParamDict(path)); },
                       std::optional<host::ParamDict>());
}

}  // namespace

int GetProfileInt(const std::string& path, std::string_view section, std::string_view name, int fallback) {
  const std::optional<host::ParamDict> profile = ReadProfile(path);
  const host::ParamDict* values = profile ? profile->GetDict(section) : nullptr;
  if (values == nullptr) {
    return fallback;
  }
  return values->GetInt(name).value_or(fallback);
}

bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view name, int value) {
  if (path.empty()) {
    return false;
  }
  // With no readable profile the write starts from an empty dictionary, and PutDict adds the
  // section when it is absent; other sections and names are carried along.
  host::ParamDict profile = ReadProfile(path).value_or(host::ParamDict{});
  host::ParamDict* values = profile.GetDict(section);
  (values != nullptr ? *values : profile.PutDict(section)).PutInt(name, value);
  (void)EnsureSettingsFolder(path);
  return host::Guarded(
      [&] {
        plugin::ASExtra().WriteParamDict(path, profile);
        return true;
      },
      false);
}

/*
 * Reads and writes settings files through the host's dictionary service, turning a standard
 * exception into an empty result or false, so the caller learns of the failure but not its cause.
 */
#include "settings/SettingsFile.h"

#include "shell/HostBinding.h"

#include <exception>

std::optional<host::ParamDict> ReadSettingsFileDict(const std::string& path) {
  try {
    return plugin::ASExtra().ReadParamDict(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool WriteSettingsFileDict(const std::string& path, const host::ParamDict& file) {
  try {
    plugin::ASExtra().WriteParamDict(path, file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

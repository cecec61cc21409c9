#pragma once

#include "host/ParamDict.h"

#include <optional>
#include <string>

// Settings files of the dialogs ("*.apd", "*.booklet"): a host parameter
// dictionary whose root holds one command's record under the command's key.

enum class SettingsFileResult {
  kRead,
  kUnreadable,  // no dictionary could be read from the file
  kForeign,     // a dictionary without the record; the record has been reset
};

// The file's dictionary; none when it cannot be read as one.
std::optional<host::ParamDict> ReadSettingsFileDict(const std::string& path);
// False when the file could not be written.
bool WriteSettingsFileDict(const std::string& path, const host::ParamDict& file);

#pragma once

#include "support/PluginSession.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// `leaforax run OPERATION ARGUMENTS... -o OUTPUT [--settings FILE]`, in process
// on the session's host and quietly: the exit status, with what the command
// printed to standard error in `err` (emptied first).
int RunCli(PluginSession& session, const std::string& operation, std::vector<std::string> arguments,
           const std::filesystem::path& output, std::ostringstream& err,
           const std::optional<std::string>& settingsFile = std::nullopt);

}  // namespace testing_support

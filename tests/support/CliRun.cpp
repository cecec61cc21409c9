/*
 * Fills the run options from its arguments and calls the command's own run function directly, so
 * no process is started.
 */
#include "support/CliRun.h"

#include "cli/RunCommand.h"

namespace testing_support {

int RunCli(PluginSession& session, const std::string& operation, std::vector<std::string> arguments,
           const std::filesystem::path& output, std::ostringstream& err,
           const std::optional<std::string>& settingsFile) {
  cli::RunOptions options;
  options.operation = operation;
  options.arguments = std::move(arguments);
  options.output = output.string();
  options.settingsFile = settingsFile;
  options.quiet = true;
  // Replaces the text only; error flags already set on the stream would remain.
  err.str("");
  return cli::RunOperation(session.host, session.host.Batch(), options, err);
}

}  // namespace testing_support

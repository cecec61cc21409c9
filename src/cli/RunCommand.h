#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct CommandDeclaration;
struct OperationSettings;

namespace pdf {
class HeadlessHost;
class BatchHost;
}  // namespace pdf

namespace cli {

struct RunOptions {
  std::string operation;
  std::vector<std::string> arguments;  // KEY=VALUE settings and the input file
  std::string output;
  std::optional<std::string> settingsFile;  // a settings dictionary (JSON)
  std::optional<std::string> pages;         // --pages RANGE, which sets the selection keys
  std::optional<std::string> passwordFile;
  bool quiet = false;
  bool progress = false;  // draw the bar even when stderr is not a terminal
};

// Each returns the process exit status: 0 done, 1 an operation failed (nothing
// of that document is written), 2 bad usage or input (nothing written).
int RunOperation(pdf::HeadlessHost& host, pdf::BatchHost& batch, const RunOptions& options, std::ostream& err);
// An operation's settings: a new record, what the settings file (if any)
// holds, then each KEY=VALUE, which must be a key the operation reads. Returns
// the exit status that refuses them (2, after saying why), or 0. With --pages,
// the keys it sets are refused in both.
int SettingsFromArguments(const CommandDeclaration& operation, const RunOptions& options,
                          const std::vector<std::string>& assignments, OperationSettings& settings, std::ostream& err);
// The operations, what they do and the settings each reads.
void PrintOperations(std::ostream& out);

}  // namespace cli

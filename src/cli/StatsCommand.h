#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct StatsOptions {
  std::vector<std::string> files;
  bool json = false;
  std::optional<std::string> passwordFile;  // tried on every file
};

// Prints the statistics and word count of each file and their sums. A file
// that cannot be read is named with the reason and the others are still
// counted; the exit status is then 1.
int RunStats(pdf::HeadlessHost& host, const StatsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

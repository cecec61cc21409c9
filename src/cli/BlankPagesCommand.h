#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct BlankPagesOptions {
  std::vector<std::string> arguments;  // KEY=VALUE settings and the input file
  std::optional<std::string> pages;    // --pages RANGE, which sets the selection keys
  std::optional<std::string> passwordFile;
  bool json = false;
  bool quiet = false;
  bool progress = false;
};

// Prints the input's blank pages, one-based and ascending, as the deletion of
// blank pages would find them; the document is not changed. The exit status:
// 0 done, 1 the search failed, 2 bad usage, settings or input.
int RunBlankPages(pdf::HeadlessHost& host, const BlankPagesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

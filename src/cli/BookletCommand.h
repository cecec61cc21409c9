#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct BookletOptions {
  std::vector<std::string> arguments;  // KEY=VALUE settings and the input file
  std::string output;
  std::optional<std::string> settingsFile;  // a "*.booklet" file
  std::optional<std::string> pages;         // --pages RANGE: lay out only those pages
  std::optional<std::string> passwordFile;
  bool quiet = false;
  bool progress = false;
};

// Lays the input's pages out two by two on the pages of a new document and
// writes that. The exit status: 0 done, 1 the imposition failed (nothing
// written), 2 bad usage, settings or input (nothing written).
int RunBooklet(pdf::HeadlessHost& host, const BookletOptions& options, std::ostream& err);
// The keys, each with its default and what it accepts, for --help.
std::string BookletKeysHelp();

}  // namespace cli

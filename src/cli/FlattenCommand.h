#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct FlattenOptions {
  std::string input;
  std::string output;
  std::optional<std::string> passwordFile;
  bool quiet = false;
};

// Turns every form field and annotation of the input into page content and
// writes the result. Returns the process exit status.
int RunFlatten(pdf::HeadlessHost& host, const FlattenOptions& options, std::ostream& err);

}  // namespace cli

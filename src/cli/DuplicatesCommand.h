#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct DuplicatesOptions {
  std::string input;
  bool json = false;
  bool deleteIdentical = false;
  std::string output;                // with deleteIdentical only
  std::optional<std::string> pages;  // --pages RANGE: compare only those pages
  std::optional<std::string> passwordFile;
  bool quiet = false;
  bool progress = false;
};

// Lists the pairs of pages whose text is equal or nearly equal (one-based, in
// the order the duplicate tree shows them); with deleteIdentical, deletes the
// later page of every identical pair and writes the rest. With `pages`, only
// the pages of that range are compared, still named by their numbers in the
// document. The exit status: 0
// done, 1 the deletion or the write failed, 2 bad usage or input.
int RunDuplicates(pdf::HeadlessHost& host, const DuplicatesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli

#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace host {
class CoreTable;
class PDModelTable;
}  // namespace host

namespace cli {

struct InfoOptions {
  std::string file;
  bool json = false;
  std::optional<std::string> passwordFile;  // a file, or "-" for standard input
};

// Prints pages, boxes, rotation, encryption and permissions of a document
// opened through the host's document table. Returns the process exit status.
int RunInfo(host::CoreTable& core, host::PDModelTable& model, const InfoOptions& options, std::ostream& out,
            std::ostream& err);

// Reads a password from a file or, for "-", from standard input: the first line
// without its line ending. Throws host::HostError when the file cannot be read.
std::string ReadPasswordFile(const std::string& source);

}  // namespace cli

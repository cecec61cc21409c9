#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

struct InfoOptions {
  std::string file;
  bool json = false;
  std::optional<std::string> passwordFile;  // a file, or "-" for standard input
};

// Prints pages, boxes and rotation as the file holds them, encryption,
// permissions, and what qpdf could not read or had to repair. Returns the
// process exit status.
int RunInfo(pdf::HeadlessHost& host, const InfoOptions& options, std::ostream& out, std::ostream& err);

// Reads a password from a file or, for "-", from standard input: the first line
// without its line ending. Throws host::HostError when the file cannot be read.
std::string ReadPasswordFile(const std::string& source);

}  // namespace cli

/*
 * Decides where results go and reports path conflicts as message text, with nullopt meaning no
 * problem. The folder check derives each output path, then tests it against its input, the file
 * already there and earlier outputs, stopping at the first conflict.
 */
#include "host/OutputFiles.h"

#include "host/AtomicFile.h"
#include "host/HostError.h"

#include <map>

namespace host {

namespace fs = std::filesystem;

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // equivalent needs existing files; it compares the files themselves, so links to one file match.
  if (fs::exists(a, error) && fs::exists(b, error)) {
    return fs::equivalent(a, b, error);
  }
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

std::optional<std::string> CheckOutputFile(const fs::path& file) {
  try {
    // Only a throw matters here; the result is dropped.
    FileToReplace(file);
    return std::nullopt;
  } catch (const HostError& e) {
    return e.Message();
  }
}

fs::path OutputInFolder(const fs::path& input, const fs::path& folder) {
  return folder / input.filename();
}

std::optional<std::string> FolderOutputsProblem(const std::vector<std::string>& inputs, const fs::path& folder) {
  std::map<fs::path, std::string> writers;  // output file -> the input that writes it
  for (const std::string& input : inputs) {
    const fs::path output = OutputInFolder(input, folder);
    if (SameFile(input, output)) {
      return "the output folder holds the input " + input + ", which would be overwritten";
    }
    if (auto problem = CheckOutputFile(output)) {
      return problem;
    }
    // A duplicate key keeps the first writer: a/x.pdf and b/x.pdf both map to x.pdf in the folder,
    // so the second finds the first in previous.
    const auto [previous, added] = writers.try_emplace(output, input);
    if (!added) {
      return previous->second + " and " + input + " would both be written as " + output.string() +
             "; give inputs distinct file names (nothing written)";
    }
  }
  return std::nullopt;
}

}  // namespace host

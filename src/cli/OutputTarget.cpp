/*
 * Treats an output of "-" as the process's standard output and any other text as a file path, when
 * checking, writing and naming the result. WriteResult wraps a command's work and turns a standard
 * exception or a false answer into status 1. Its messages go to `err`, since standard output may
 * be carrying the PDF.
 */
#include "cli/OutputTarget.h"

#include "host/HostError.h"
#include "host/OutputFiles.h"
#include "pdf/Document.h"

#include <sys/stat.h>
#include <unistd.h>

namespace cli {

std::optional<std::string> CheckRunOutput(const std::string& output, const std::string& input) {
  if (output != kStandardOutput) {
    return host::CheckOutputFile(output);
  }
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) != 0) {
    return "cannot write to standard output: it is closed";
  }
  // Appending to the input (`-o - >> IN.pdf`) would change the input.
  struct stat in {};
  // Device and inode identify the file itself, so links and shell redirections are seen through.
  // An input that cannot be examined raises no problem here.
  if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    return "the output must not be the input file (standard output is " + input + ")";
  }
  return std::nullopt;
}

void WriteOutput(host::PDModelTable& model, host::PDDoc doc, const std::string& output) {
  if (output != kStandardOutput) {
    model.SaveDoc(doc, output);
    return;
  }
  auto* document = dynamic_cast<pdf::Document*>(doc);
  if (document == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a document of this host's engine");
  }
  document->WriteToDescriptor(STDOUT_FILENO);
}

std::string DescribeOutput(const std::string& output) {
  return output == kStandardOutput ? "to standard output" : output;
}

int WriteResult(const std::function<bool()>& work, const std::string& output, bool quiet, std::ostream& err,
                const std::string& done) {
  try {
    if (!work()) {
      return 1;
    }
  } catch (const std::exception& e) {
    err << "leaforax: " << e.what() << "\n";
    return 1;
  }
  if (!quiet) {
    err << "leaforax: " << done << "wrote " << DescribeOutput(output) << "\n";
  }
  return 0;
}

}  // namespace cli

#pragma once

// What every command of the command line does with its input document and its
// output before and around the work: open, check, report progress, close.

#include "cli/ProgressBar.h"
#include "host/PDModel.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CommandDeclaration;
namespace pdf {
class HeadlessHost;
}  // namespace pdf

namespace cli {

inline constexpr const char* kProgramError = "Program error. Operation did not complete succesefully.";

// Whether a command-line argument names the input rather than a KEY=VALUE
// setting: it has no "=", or it is an existing file.
bool LooksLikeFile(const std::string& argument);
// A progress bar on stderr when it is a terminal (or when asked), else nothing.
std::unique_ptr<ProgressBar> MakeProgress(bool quiet, bool force);
// The output a run on `input` is to write, checked before anything is opened:
// given, not the input, and a place a result may go (CheckRunOutput).
std::optional<std::string> OutputProblem(const std::string& input, const std::string& output);
// The password of --password-file, read once however many documents use it:
// standard input ('-') can be read only once.
class PasswordSource {
public:
  explicit PasswordSource(std::optional<std::string> file) : file_(std::move(file)) {}
  // The password (none without a file), read on the first call. Throws
  // HostError when the file cannot be read, at that call and every later one.
  const std::optional<std::string>& Get();

private:
  std::optional<std::string> file_;
  std::optional<std::string> password_;
  bool read_ = false;
};

// Opens a document for an operation; on failure says why and answers nullptr.
host::PDDoc OpenInput(pdf::HeadlessHost& host, const std::string& path, const std::optional<std::string>& passwordFile,
                      std::ostream& err);
// The same for one of several documents that share a password.
host::PDDoc OpenInput(pdf::HeadlessHost& host, const std::string& path, PasswordSource& password, std::ostream& err);
// The checks every document passes before operations change it: nothing it
// holds may be lost by the save, and its security must permit what each does.
// Says what qpdf repaired. Returns the exit status that refuses, or 0.
int CheckDocument(pdf::HeadlessHost& host, host::PDDoc handle, const std::vector<const CommandDeclaration*>& operations,
                  const std::string& path, bool quiet, std::ostream& err);

// The host's own progress monitor draws on a progress bar (when MakeProgress
// gives one) for as long as this lives.
class HostProgressBar {
public:
  HostProgressBar(pdf::HeadlessHost& host, bool quiet, bool force);
  ~HostProgressBar();
  HostProgressBar(const HostProgressBar&) = delete;
  HostProgressBar& operator=(const HostProgressBar&) = delete;
  // Finishes the bar's line.
  void End();

private:
  pdf::HeadlessHost& host_;
  std::unique_ptr<ProgressBar> bar_;
};

}  // namespace cli

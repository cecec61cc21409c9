/*
 * Gives commands their shared frame around the work: telling files from settings, opening the
 * input, refusing documents that must not be edited, and showing progress. OpenInput and
 * CheckDocument print the reason for a refusal themselves and answer null or a status, whereas
 * OutputProblem answers text that the caller has to print.
 */
#include "cli/InputDocument.h"

#include "batch/CommandDeclarations.h"
#include "cli/DocumentChecks.h"
#include "cli/InfoCommand.h"
#include "cli/OutputTarget.h"
#include "host/HostError.h"
#include "host/OutputFiles.h"
#include "pdf/Document.h"
#include "pdf/HeadlessHost.h"

#include <unistd.h>
#include <iostream>

namespace cli {
namespace {

namespace fs = std::filesystem;

// What is at a path that is not a regular file, for a message.
std::string NotAFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  switch (status.type()) {
    case fs::file_type::not_found:
      return "no such file";
    case fs::file_type::directory:
      return "is a directory, not a PDF file";
    case fs::file_type::fifo:
      return "is a FIFO, not a PDF file";
    case fs::file_type::block:
    case fs::file_type::character:
      return "is a device, not a PDF file";
    case fs::file_type::socket:
      return "is a socket, not a PDF file";
    default:
      // Also reached when status() itself failed, for example on a denied permission; the system's
      // message then says more than the file type.
      return error ? error.message() : "is not a regular file";
  }
}

}  // namespace

bool LooksLikeFile(const std::string& argument) {
  if (argument.find('=') == std::string::npos) {
    return true;
  }
  // Lets an existing file named "a=b.pdf" be an input. A name without "=" counts as a file even
  // when nothing exists there.
  std::error_code error;
  return fs::is_regular_file(argument, error);
}

std::unique_ptr<ProgressBar> MakeProgress(bool quiet, bool force) {
  // `quiet` wins over `force`.
  if (quiet || (!force && isatty(STDERR_FILENO) == 0)) {
    return nullptr;
  }
  return std::make_unique<ProgressBar>(std::cerr);
}

const std::optional<std::string>& PasswordSource::Get() {
  // read_ is set only after ReadPasswordFile has returned, so a throw leaves it false and the next
  // call tries again.
  if (!read_ && file_) {
    password_ = ReadPasswordFile(*file_);
  }
  read_ = true;
  return password_;
}

host::PDDoc OpenInput(pdf::HeadlessHost& host, const std::string& path, const std::optional<std::string>& passwordFile,
                      std::ostream& err) {
  // Lives for this call only: two calls with "-" would each take a line from standard input.
  PasswordSource password(passwordFile);
  return OpenInput(host, path, password, err);
}

host::PDDoc OpenInput(pdf::HeadlessHost& host, const std::string& path, PasswordSource& password, std::ostream& err) {
  std::error_code error;
  // Comes before password.Get(), so a wrong path is refused without consuming standard input.
  if (!fs::is_regular_file(path, error)) {
    err << "leaforax: " << path << ": " << NotAFile(path) << "\n";
    return nullptr;
  }
  try {
    return host.PDModel().OpenDoc(path, password.Get());
  } catch (const host::HostError& e) {
    // The engine's messages name the file themselves.
    err << "leaforax: " << e.Message() << "\n";
    return nullptr;
  }
}

int CheckDocument(pdf::HeadlessHost& host, host::PDDoc handle, const std::vector<const CommandDeclaration*>& operations,
                  const std::string& path, bool quiet, std::ostream& err) {
  const pdf::Document& doc = *host.DocumentOf(handle);
  std::optional<std::string> problem = DamageProblem(doc);
  // The first problem found is the one reported, damage before permissions; null entries are
  // skipped.
  for (const CommandDeclaration* operation : operations) {
    if (!problem && operation != nullptr) {
      problem = EditPermissionProblem(host.PDModel(), handle, *operation);
    }
  }
  if (problem) {
    err << "leaforax: " << path << ": " << *problem << "; nothing written\n";
    return 1;
  }
  if (!quiet) {
    ReportRepairs(doc, path, err);
  }
  return 0;
}

std::optional<std::string> OutputProblem(const std::string& input, const std::string& output) {
  if (output.empty()) {
    return "no output file: give one with -o OUT.pdf";
  }
  if (host::SameFile(input, output)) {
    return "the output must not be the input file (" + output + ")";
  }
  return CheckRunOutput(output, input);
}

HostProgressBar::HostProgressBar(pdf::HeadlessHost& host, bool quiet, bool force)
    : host_(host), bar_(MakeProgress(quiet, force)) {
  host_.View().SetProgressSink(bar_.get());
}

// Members are destroyed after this body, so the view lets go of the bar while it still exists. The
// sink becomes null, not whatever was set before, so these objects do not nest.
HostProgressBar::~HostProgressBar() {
  host_.View().SetProgressSink(nullptr);
}

void HostProgressBar::End() {
  if (bar_) {
    bar_->End();
  }
}

}  // namespace cli

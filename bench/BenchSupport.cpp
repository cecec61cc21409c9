/*
 * Runs shell commands through a pipe and times them, with helpers for options, quoting, medians
 * and a temporary folder. Callers join Quoted paths into a command line for RunCommand, which
 * throws on failure. The functions share no state; ScratchDir alone owns something beyond a call.
 */
#include "BenchSupport.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    // Single quotes allow no escapes inside, so the string is closed, an escaped quote added and
    // the string reopened: it's becomes 'it'\''s'.
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

std::string SelfPath() {
  return fs::read_symlink("/proc/self/exe").string();
}

bool TakeOption(int argc, char** argv, int& i, Options& options) {
  const std::string arg = argv[i];
  if (arg == "--pages" && i + 1 < argc) {
    // Text that is not a number reads as 0 and is raised to 1.
    options.pages = std::max(1, std::atoi(argv[++i]));
  } else if (arg == "--runs" && i + 1 < argc) {
    options.runs = std::max(1, std::atoi(argv[++i]));
  } else if (arg == "--keep") {
    options.keep = true;
  } else {
    return false;
  }
  return true;
}

CommandResult RunCommand(const std::string& command, const std::vector<int>& alsoFine) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run: " + command);
  }
  CommandResult result;
  std::array<char, 4096> buffer{};
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    result.output.append(buffer.data(), read);
  }
  // Releasing first keeps the deleter from closing the pipe twice; pclose waits for the child, so
  // the time covers its exit.
  const int status = ::pclose(pipe.release());
  result.seconds = Seconds(Clock::now() - start);
  const bool fine = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || std::find(alsoFine.begin(), alsoFine.end(),
                                                                                WEXITSTATUS(status)) != alsoFine.end());
  if (!fine) {
    throw std::runtime_error("failed: " + command + "\n" + result.output);
  }
  return result;
}

ScratchDir::ScratchDir(bool keep) : keep_(keep) {
  std::string pattern = (fs::temp_directory_path() / "leaforax-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  // mkdtemp has filled in the X's in place, so this is the real name.
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (keep_) {
    std::cout << "kept " << path_ << "\n";
  } else {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
}

}  // namespace bench

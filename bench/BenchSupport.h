#pragma once

// What the whole-process benchmarks share: timing, running a command and
// reading its output, a scratch folder, and the median of repeated runs.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);
double Median(std::vector<double> values);
// The text quoted for the shell.
std::string Quoted(const std::string& text);
// This program's own path, to run itself as a child.
std::string SelfPath();

// The options every benchmark takes: --pages N, --runs R, --keep.
struct Options {
  int pages;
  int runs;
  bool keep = false;
};
// Takes one of those at argv[i] (moving i past its value); false for any other
// argument.
bool TakeOption(int argc, char** argv, int& i, Options& options);

// Runs a shell command to completion: its wall time and standard output.
// Exit statuses other than 0 and those in `alsoFine` raise.
struct CommandResult {
  double seconds = 0;
  std::string output;
};
CommandResult RunCommand(const std::string& command, const std::vector<int>& alsoFine = {});

// A fresh temporary folder, removed at the end unless kept (then named).
class ScratchDir {
public:
  explicit ScratchDir(bool keep);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
  bool keep_;
};

}  // namespace bench

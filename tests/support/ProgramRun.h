#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The leaforax program this build made.
std::filesystem::path LeaforaxProgram();

// The leaforax program as a child process, its standard output and error
// going to files (and its standard input read from one, when given); killed
// and reaped if the test leaves it running.
class Leaforax {
public:
  // `outFlags` adds to O_WRONLY | O_CREAT for standard output (O_TRUNC,
  // O_APPEND). `ignoredSignals` start ignored, as under nohup; the interrupt
  // signals start as a shell gives them, whatever the test runner does.
  Leaforax(const std::vector<std::string>& arguments, const std::filesystem::path& out,
           const std::filesystem::path& err, const std::vector<int>& ignoredSignals = {}, int outFlags = O_TRUNC,
           const std::optional<std::filesystem::path>& in = std::nullopt);
  ~Leaforax();
  Leaforax(const Leaforax&) = delete;
  Leaforax& operator=(const Leaforax&) = delete;

  pid_t Pid() const { return pid_; }
  // The wait status once the child has ended.
  int Wait();
  bool Ended();

private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A document whose saving takes a while, so that a test can catch the program
// at it: a page with a `side` x `side` image of noise stored uncompressed,
// which the engine compresses as it writes.
void WriteSlowToSave(const std::filesystem::path& file, int side = 3000);

// A wait status in words: "exit status 1", "killed by Terminated".
std::string DescribeStatus(int status);

}  // namespace testing_support

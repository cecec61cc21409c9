// The unit and corpus test programs' main. ctest runs each test in a process of
// its own, many side by side; every process gets a configuration folder of its
// own (under the one the environment names) so that no test reads back a
// settings store or log that a test beside it has just rewritten. Programs the
// tests start inherit it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessConfigFolder {
public:
  ProcessConfigFolder() {
    const char* base = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path parent =
        base != nullptr && base[0] == '/' ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    folder_ = parent / ("process-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~ProcessConfigFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ProcessConfigFolder(const ProcessConfigFolder&) = delete;
  ProcessConfigFolder& operator=(const ProcessConfigFolder&) = delete;

private:
  std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const ProcessConfigFolder config;
  return RUN_ALL_TESTS();
}

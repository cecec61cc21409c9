/*
 * Finds the tests' input files and prepares their output folders. Environment variables take
 * precedence over the paths compiled in for the corpus and the output root, and an empty variable
 * counts as unset. Both folder listings are sorted, because directory iteration has no specified
 * order.
 */
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testing_support {

std::filesystem::path CorpusDir() {
  if (const char* dir = std::getenv("LEAFORAX_CORPUS"); dir != nullptr && dir[0] != '\0') {
    return dir;
  }
  return std::filesystem::path(LEAFORAX_CORPUS_DIR).lexically_normal();
}

std::filesystem::path FuzzSeedsDir() {
  return std::filesystem::path(LEAFORAX_FUZZ_SEEDS_DIR).lexically_normal();
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception, which leads
  // to the placeholder entry below.
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir(), ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    files.emplace_back(kCorpusMissing);
  }
  return files;
}

std::string CorpusTestName(const std::string& file) {
  std::string name = std::filesystem::path(file).stem().string();
  // GoogleTest allows only letters, digits and underscores in parameter names: "a-b.pdf" becomes
  // "a_b".
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

std::vector<int> SpreadPages(int count) {
  constexpr int kMaxPages = 40;
  std::vector<int> pages;
  const int n = std::min(count, kMaxPages);
  for (int i = 0; i < n; ++i) {
    // For 100 pages, i = 1 gives 1 * 99 / 39 = 2 and i = 39 gives 99, the last page. Above 40
    // pages the step exceeds one, so no page repeats. The product is taken in long long so that it
    // cannot overflow int.
    pages.push_back(count <= kMaxPages ? i
                                       : static_cast<int>(static_cast<long long>(i) * (count - 1) / (kMaxPages - 1)));
  }
  return pages;
}

std::filesystem::path TestOutputDir(const std::string& name) {
  const char* root = std::getenv("LEAFORAX_TEST_OUTPUT");
  std::filesystem::path dir(root != nullptr && root[0] != '\0' ? root : LEAFORAX_DEFAULT_TEST_OUTPUT);
  // Tests run side by side in separate processes: each gets folders of its own,
  // so that one test's fresh folder never empties another's.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    dir /= std::string(test->test_suite_name()) + "." + test->name();
  }
  dir /= name;
  // A second call with the same name in one test deletes what the first call's folder held.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // Unlike CorpusFiles, this throws when the folder cannot be opened. Subfolders are listed by
  // name too.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support

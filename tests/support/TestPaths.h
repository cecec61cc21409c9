#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The shared corpus folder (../shared/corpus beside the source tree, or
// $LEAFORAX_CORPUS when set).
std::filesystem::path CorpusDir();

// The corpus PDFs, sorted by name. When the folder is absent the list holds the
// single entry kCorpusMissing, so that a parameterised suite still runs one case
// and skips it with a clear message (see SkipWhenCorpusMissing).
inline constexpr const char* kCorpusMissing = "corpus-missing";
std::vector<std::string> CorpusFiles();

// The names of what a folder holds (not below it), sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir);

// The fuzz targets' hand-written seeds (fuzz/seeds in the source tree).
std::filesystem::path FuzzSeedsDir();

// A test-friendly name for a corpus file (letters and digits only).
std::string CorpusTestName(const std::string& file);

// The pages a corpus test looks at in a document of `count` pages: all of them
// up to 40, else 40 spread evenly over it, first and last included. A few corpus
// files have 90 to 206 pages made alike; this reaches their late pages while
// keeping the suites to seconds.
std::vector<int> SpreadPages(int count);

// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

// A fresh, empty folder for one test's output under $LEAFORAX_TEST_OUTPUT, inside
// a folder named after the running test.
std::filesystem::path TestOutputDir(const std::string& name);

}  // namespace testing_support

// Skips the current test with one clear message when the corpus is absent.
#define SKIP_WHEN_CORPUS_MISSING(file)                                                                          \
  do {                                                                                                          \
    if ((file) == ::testing_support::kCorpusMissing) {                                                          \
      GTEST_SKIP() << "corpus folder " << ::testing_support::CorpusDir() << " not found; corpus tests skipped"; \
    }                                                                                                           \
  } while (0)

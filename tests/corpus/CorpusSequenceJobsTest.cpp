// `leaforax sequence -j 2` over the whole corpus writes, says and answers what
// one document after the other does (the program itself, as a user runs it).

#include "support/ProgramRun.h"
#include "support/SequenceOutputs.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(CorpusSequenceJobs, TwoWorkersGiveWhatOneAfterTheOtherGives) {
  const std::vector<std::string> files = testing_support::CorpusFiles();
  // The other corpus tests compare the front entry with kCorpusMissing, so checking the first one
  // is enough here too.
  SKIP_WHEN_CORPUS_MISSING(files.front());
  const fs::path dir = testing_support::TestOutputDir("corpus-sequence-jobs");
  // The temporary stream closes at the end of this statement, so the steps are fully on disk
  // before a child process reads them.
  std::ofstream(dir / "steps.json")
      << R"({"steps": [{"command": "scale-content", "Params": {"ScaleX": 0.5, "Alignment": 1}},
                      {"command": "reverse-pages"}]})";
  struct Result {
    int status;
    std::string err;
  };
  const auto run = [&](const char* jobs) {
    std::vector<std::string> arguments{"sequence", (dir / "steps.json").string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    // The job count doubles as the folder name: run("2") writes to dir / "2", which the
    // comparisons below rely on.
    arguments.insert(arguments.end(), {"--out-dir", (dir / jobs).string(), "-j", jobs});
    testing_support::Leaforax child(arguments, dir / "stdout.txt", dir / "stderr.txt");
    const int status = child.Wait();
    // Both runs share stderr.txt, so its text is copied before the next run reuses the file.
    return Result{status, testing_support::FileBytes(dir / "stderr.txt")};
  };
  const Result one = run("1");
  const Result two = run("2");
  // Only a normal exit is required, not status 0; a nonzero exit passes if both runs end alike.
  ASSERT_TRUE(WIFEXITED(one.status)) << testing_support::DescribeStatus(one.status) << ": " << one.err;
  EXPECT_EQ(two.status, one.status) << testing_support::DescribeStatus(two.status) << ": " << two.err;
  // Two workers may finish files in another order, so lines are compared sorted.
  EXPECT_EQ(testing_support::SortedLines(two.err, (dir / "2").string()),
            testing_support::SortedLines(one.err, (dir / "1").string()));
  testing_support::ExpectSameOutputs(dir / "1", dir / "2");
}

}  // namespace

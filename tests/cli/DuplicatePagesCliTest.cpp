// leaforax run duplicate-pages: both methods on a file, and the input left as
// it was.

#include "support/CliRun.h"
#include "support/NumberedPages.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The input is four pages that carry their own numbers. Order reads those numbers back, so a
// copied page shows which original it came from and where it landed.
class DuplicatePagesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-duplicate-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    input_ = dir_ / "in.pdf";
    testing_support::WriteNumberedPages(input_, 4);
  }

  int Run(std::vector<std::string> arguments, const fs::path& output) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "duplicate-pages", std::move(arguments), output, err_);
  }

  static std::vector<int> Order(const fs::path& file) { return testing_support::NumberedPageOrder(file); }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(DuplicatePagesCli, BothMethodsWriteTheCopiesWhereTheyBelong) {
  const fs::path carbon = dir_ / "carbon.pdf";
  ASSERT_EQ(Run({"NumCopies=3", "DuplicateMode=0", "PageSelection=2", "StartPage=1", "LastPage=2"}, carbon), 0)
      << err_.str();
  // StartPage and LastPage count from 0, so 1 to 2 means pages 2 and 3. NumCopies comes on top of
  // the original: each chosen page appears 1 + 3 times in a row, and 4 + 2 * 3 makes 10 pages.
  EXPECT_EQ(Order(carbon), (std::vector<int>{1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));

  const fs::path range = dir_ / "range.pdf";
  ASSERT_EQ(Run({"NumCopies=2", "DuplicateMode=1", "PageSubset=1"}, range), 0) << err_.str();
  // This method keeps the document as it is and appends the chosen pages as a block, once per
  // copy. PageSubset=1 picks pages 1 and 3, so 1, 3 follows twice.
  EXPECT_EQ(Order(range), (std::vector<int>{1, 2, 3, 4, 1, 3, 1, 3}));
  EXPECT_EQ(Order(input_), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DuplicatePagesCli, ARangeBeyondTheLastPageIsRefusedAndNothingWritten) {
  const fs::path out = dir_ / "none.pdf";
  // Page index 9 lies far beyond the four pages, so the range has no page to start from.
  EXPECT_EQ(Run({"PageSelection=2", "StartPage=9", "LastPage=12"}, out), 2);
  EXPECT_NE(err_.str().find("greater than number of pages"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace

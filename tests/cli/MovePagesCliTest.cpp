// leaforax run move-pages: a range moved behind a page, and a destination
// inside the range refused before anything is written.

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

// Works on six numbered pages, so a result can be checked as a plain list of the original page
// numbers.
class MovePagesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-move-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    input_ = dir_ / "in.pdf";
    testing_support::WriteNumberedPages(input_, 6);
  }

  // Appends the input path as the last argument, so callers pass settings only. Calls that go
  // straight to RunCli have to add the path themselves.
  int Run(std::vector<std::string> arguments, const fs::path& output) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "move-pages", std::move(arguments), output, err_);
  }

  static std::vector<int> Order(const fs::path& file) { return testing_support::NumberedPageOrder(file); }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(MovePagesCli, ARangeMovesBehindThePageNamed) {
  const fs::path out = dir_ / "moved.pdf";
  // Settings count pages from 0 while Order reports numbers from 1. Here 3 to 4 are pages 4 and 5,
  // and InsertAfter=0 is page 1, so 1 2 3 4 5 6 becomes 1 4 5 2 3 6.
  ASSERT_EQ(Run({"StartPage=3", "LastPage=4", "InsertAfter=0"}, out), 0) << err_.str();
  EXPECT_EQ(Order(out), (std::vector<int>{1, 4, 5, 2, 3, 6}));
  // The batch name runs the same command.
  ASSERT_EQ(testing_support::RunCli(session_, "KRVO_LeaforaMovePagesCommand",
                                    {"StartPage=0", "LastPage=0", "InsertAfter=-2", input_.string()}, dir_ / "last.pdf",
                                    err_),
            0)
      << err_.str();
  // InsertAfter=-2 stands for the end of the document, so page 1 moves behind page 6.
  EXPECT_EQ(Order(dir_ / "last.pdf"), (std::vector<int>{2, 3, 4, 5, 6, 1}));
}

TEST_F(MovePagesCli, ADestinationInsideTheRangeIsRefusedAndNothingWritten) {
  // In order: a page in the middle of the range; the front, where the range already starts; the
  // end, where the range already stops; and 40, far past the six pages, which is refused with the
  // same message.
  const std::vector<std::vector<std::string>> cases = {
      {"StartPage=1", "LastPage=3", "InsertAfter=2"},
      {"StartPage=0", "LastPage=1", "InsertAfter=-1"},
      {"StartPage=4", "LastPage=5", "InsertAfter=-2"},
      {"StartPage=4", "LastPage=5", "InsertAfter=40"},
  };
  for (const std::vector<std::string>& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    const fs::path out = dir_ / "refused.pdf";
    // Run takes its arguments by value, so appending the input path does not change the case being
    // looped over.
    EXPECT_EQ(Run(c, out), 2);
    EXPECT_NE(err_.str().find("Destination page number is inside the page range"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace

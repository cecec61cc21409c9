// leaforax run duplicate-pages: both methods on a file, and the input left as
// it was.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DuplicatePagesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-duplicate-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    for (int p = 1; p <= 4; ++p) {
      doc.AddPage({0, 0, 100.0 + p, 400}).Content("0 0 10 10 re f");
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  int Run(std::vector<std::string> arguments, const fs::path& output) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "duplicate-pages", std::move(arguments), output, err_);
  }

  // The one-based numbers the pages had in the input, in the written order.
  static std::vector<int> Order(const fs::path& file) {
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    std::vector<int> order;
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      order.push_back(static_cast<int>(page.getKey("/MediaBox").getArrayItem(2).getNumericValue()) - 100);
    }
    return order;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(DuplicatePagesCli, BothMethodsWriteTheCopiesWhereTheyBelong) {
  const fs::path carbon = dir_ / "carbon.pdf";
  ASSERT_EQ(Run({"NumCopies=3", "DuplicateMode=0", "PageSelection=2", "StartPage=1", "LastPage=2"}, carbon), 0)
      << err_.str();
  EXPECT_EQ(Order(carbon), (std::vector<int>{1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));

  const fs::path range = dir_ / "range.pdf";
  ASSERT_EQ(Run({"NumCopies=2", "DuplicateMode=1", "PageSubset=1"}, range), 0) << err_.str();
  EXPECT_EQ(Order(range), (std::vector<int>{1, 2, 3, 4, 1, 3, 1, 3}));
  EXPECT_EQ(Order(input_), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DuplicatePagesCli, ARangeBeyondTheLastPageIsRefusedAndNothingWritten) {
  const fs::path out = dir_ / "none.pdf";
  EXPECT_EQ(Run({"PageSelection=2", "StartPage=9", "LastPage=12"}, out), 2);
  EXPECT_NE(err_.str().find("greater than number of pages"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace

// leaforax run change-page-size: a standard paper by its code, a custom size,
// and codes that name no paper refused before anything is written.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test works in a directory named after itself. The input has two pages chosen to differ: an
// upright Letter page without a trim box and a landscape one with a trim box inset by 10, so one
// run shows what happens to orientation and to trim boxes.
class ChangePageSizeCli : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a null
    // plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-size-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    doc.AddPage(fixtures::kLetter).Content("0 0 1 rg 20 20 100 100 re f");
    doc.AddPage(fixtures::kLetterLandscape).TrimBox({10, 10, 782, 602}).Content("0 0 1 rg 20 20 100 100 re f");
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  int Run(std::vector<std::string> arguments, const fs::path& output) {
    // The input path goes last, after the KEY=VALUE arguments.
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "change-page-size", std::move(arguments), output, err_);
  }

  // Each page's media box and trim box as written.
  static std::vector<std::string> Boxes(const fs::path& file) {
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    std::vector<std::string> boxes;
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      // qpdf returns a null object for a key the page lacks, and it unparses as "null". That is
      // how the first page's missing trim box shows up in the expected strings.
      boxes.push_back(page.getKey("/MediaBox").unparse() + " " + page.getKey("/TrimBox").unparse());
    }
    return boxes;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(ChangePageSizeCli, PaperCodesThatNameNoPaperAndSizesWithoutCustomSizeAreRefused) {
  // Two whole numbers that name no paper, a paper's name instead of its code, and a fraction.
  for (const char* paper : {"Paper=22", "Paper=-1", "Paper=A4", "Paper=4.5"}) {
    SCOPED_TRACE(paper);
    const fs::path out = dir_ / "refused.pdf";
    EXPECT_EQ(Run({paper}, out), 2);
    EXPECT_NE(err_.str().find("\"Paper\""), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
  // A custom size without "Custom Size" would be ignored: refused too.
  const fs::path out = dir_ / "refused.pdf";
  // The message has to point to Paper=9, the code the custom run below passes with the same two
  // keys.
  EXPECT_EQ(Run({"MediaSize.Right=300", "MediaSize.Top=400"}, out), 2);
  EXPECT_NE(err_.str().find("Paper=9"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ChangePageSizeCli, StandardAndCustomSizes) {
  const fs::path a4 = dir_ / "a4.pdf";
  ASSERT_EQ(Run({"Paper=4", "Alignment=2", "DeterminePageOrientationByPageSize=true"}, a4), 0) << err_.str();
  // The orientation flag keeps each page's direction: the upright page becomes 595 x 842 and the
  // landscape one 842 x 595. The trim box of 10..782 x 10..602 grows to the whole new page, while
  // the page that had none gains none.
  EXPECT_EQ(Boxes(a4), (std::vector<std::string>{"[ 0 0 595 842 ] null", "[ 0 0 842 595 ] [ 0 0 842 595 ]"}));

  const fs::path custom = dir_ / "custom.pdf";
  ASSERT_EQ(Run({"Paper=9", "MediaSize.Right=300", "MediaSize.Top=400", "Alignment=2"}, custom), 0) << err_.str();
  // Without the orientation flag the landscape page also becomes 300 x 400. Left and Bottom were
  // not given and come out as 0.
  EXPECT_EQ(Boxes(custom), (std::vector<std::string>{"[ 0 0 300 400 ] null", "[ 0 0 300 400 ] [ 0 0 300 400 ]"}));
}

}  // namespace

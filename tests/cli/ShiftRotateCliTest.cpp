// leaforax run rotate-content and shift-content: angles and offsets that are no
// number, or that page arithmetic cannot hold, are refused naming the key and
// nothing is written; good values write the result.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds one single-page input per test. Run adds its path to the arguments, so the cases below
// list settings alone.
class ShiftRotateCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-shift-rotate-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    doc.AddPage(fixtures::kLetter).Content("100 500 200 200 re f");
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // Returns the exit status and leaves the messages in err_. The input is appended after the
  // settings, so callers must not pass it themselves.
  int Run(const char* operation, std::vector<std::string> arguments, const fs::path& output) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(ShiftRotateCli, ValuesThatAreNoNumberOrTooLargeAreRefusedNamingTheKey) {
  struct Case {
    const char* operation;
    std::string argument;
    std::string key;
  };
  // Common number parsers such as strtod accept "nan" and "inf" in several spellings, so reading
  // the text successfully is not enough and the value must be checked as well. 1e400 is beyond a
  // double, while 40000 is an ordinary number past the 32767 limit. A key that belongs to the
  // other command is refused, not ignored. Two rows use batch names to show that these take the
  // same checks.
  const std::vector<Case> cases = {
      {"rotate-content", "RotationAngle=nan", "\"RotationAngle\""},
      {"rotate-content", "RotationAngle=NaN", "\"RotationAngle\""},
      {"rotate-content", "RotationAngle=inf", "\"RotationAngle\""},
      {"rotate-content", "RotationAngle=-infinity", "\"RotationAngle\""},
      {"rotate-content", "RotationAngle=1e400", "\"RotationAngle\""},
      {"rotate-content", "RotationAngle=ninety", "\"RotationAngle\""},
      {"rotate-content", "RotationCenter=5", "\"RotationCenter\""},
      {"KRVO_LeaforaRotateCommand", "RotationAngle=nan", "\"RotationAngle\""},
      {"rotate-content", "Alignment=1", "does not read 'Alignment'"},
      {"shift-content", "ShiftX=nan", "\"ShiftX\""},
      {"shift-content", "ShiftY=-inf", "\"ShiftY\""},
      {"shift-content", "ShiftX=40000", "\"ShiftX\" takes a number from"},
      {"shift-content", "Alignment=12", "\"Alignment\""},
      {"KRVO_LeaforaShiftCommand", "OffsetContent=maybe", "\"OffsetContent\""},
      {"shift-content", "RotationAngle=90", "does not read 'RotationAngle'"},
  };
  // Read before the loop, so a change made by any of the refused runs shows in the comparison at
  // the end.
  const std::string before = testing_support::FileBytes(input_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(Run(c.operation, {c.argument}, dir_ / "out.pdf"), 2);
    EXPECT_NE(err_.str().find(c.key), std::string::npos) << err_.str();
    // The cases share one output path, so checking inside the loop ties a stray file to the traced
    // argument.
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
  EXPECT_EQ(testing_support::FileBytes(input_), before);
}

TEST_F(ShiftRotateCli, GoodValuesWriteTheResult) {
  // A negative angle is valid, and 4 is accepted as a centre where the table above has 5 refused.
  EXPECT_EQ(Run("rotate-content", {"RotationAngle=-90", "RotationCenter=4"}, dir_ / "turned.pdf"), 0) << err_.str();
  EXPECT_TRUE(fs::exists(dir_ / "turned.pdf"));
  // -32767 is the far end of what page arithmetic holds, so this keeps the range check from being
  // too strict.
  EXPECT_EQ(Run("KRVO_LeaforaShiftCommand", {"Alignment=1", "OffsetContent=true", "ShiftX=-32767", "ShiftY=36"},
                dir_ / "shifted.pdf"),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(dir_ / "shifted.pdf"));
}

}  // namespace

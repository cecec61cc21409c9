// The margin commands on the command line: a negative margin is refused before
// anything is opened or written, whichever way it is given.

#include "fixtures/FixtureBuilder.h"
#include "host/ParamDict.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder with a one-page in.pdf. The operation is an argument of Run
// because the tests go through several margin commands.
class MarginsCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-margins-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    doc.AddPage({0, 0, 300, 400}).Content("0 0 1 rg 20 20 100 100 re f");
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // Without settingsFile the settings come from the Key=Value arguments alone; the caller adds the
  // input path to them.
  int Run(const char* operation, std::vector<std::string> arguments, const fs::path& output,
          const std::optional<std::string>& settingsFile = std::nullopt) {
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_, settingsFile);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(MarginsCli, NegativeMarginsAreRefusedNamingTheKey) {
  struct Case {
    const char* operation;
    const char* key;
  };
  // Both ways of naming a command are covered, the short operation name and the batch name.
  const Case cases[] = {{"scale-to-margins", "MediaSize.Left"},
                        {"scale-to-margins", "MediaSize.Bottom"},
                        {"add-white-margins", "WhiteEdges.Top"},
                        {"KRVO_LeaforaAddWhiteMargins", "WhiteEdges.Right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.key);
    const fs::path output = dir_ / "out.pdf";
    // The setting is put together from the key, for example "MediaSize.Left=-0.5". Half a point
    // below zero is enough to be refused with exit code 2.
    EXPECT_EQ(Run(c.operation, {std::string(c.key) + "=-0.5", input_.string()}, output), 2);
    // The search stops before the upper limit, so the test holds the key in quotes and the lower
    // bound of 0 but not the largest margin allowed.
    EXPECT_NE(err_.str().find(std::string("\"") + c.key + "\" takes a number from 0 to"), std::string::npos)
        << err_.str();
    EXPECT_FALSE(fs::exists(output));
  }

  // From a settings file as well.
  host::ParamDict settings;
  // The settings file nests Left in a WhiteEdges dictionary, while the message is expected to name
  // it by the dotted key used on the command line.
  settings.PutDict("WhiteEdges").PutDouble("Left", -36.0);
  const fs::path file = dir_ / "settings.json";
  host::WriteParamDictFile(file.string(), settings);
  EXPECT_EQ(Run("add-white-margins", {input_.string()}, dir_ / "out.pdf", file.string()), 2);
  EXPECT_NE(err_.str().find("WhiteEdges.Left"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

TEST_F(MarginsCli, MarginsOfZeroAndAboveRun) {
  // Zero is the smallest margin accepted, so it has to run together with an ordinary positive one.
  // This is the counterpart of the refusals above.
  EXPECT_EQ(Run("add-white-margins", {"WhiteEdges.Left=0", "WhiteEdges.Top=36", input_.string()}, dir_ / "white.pdf"),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(dir_ / "white.pdf"));
  // All four margins are given along with the scaling and alignment settings, so the run shows
  // that these keys are accepted together.
  EXPECT_EQ(Run("scale-to-margins",
                {"MediaSize.Left=36", "MediaSize.Right=36", "MediaSize.Top=36", "MediaSize.Bottom=36",
                 "ScaleProportionally=false", "Alignment=5", input_.string()},
                dir_ / "fitted.pdf"),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(dir_ / "fitted.pdf"));
  // Keys the command does not read are refused.
  EXPECT_EQ(Run("add-white-margins", {"MediaSize.Left=36", input_.string()}, dir_ / "other.pdf"), 2);
  // The refused key has a valid value, 36, so it is the key itself that this command turns down.
  EXPECT_FALSE(fs::exists(dir_ / "other.pdf"));
}

}  // namespace

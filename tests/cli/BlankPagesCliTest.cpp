// leaforax blank-pages and run delete-blank-pages, in process: the pages found
// in text and JSON, the range keys, what is refused, and a deletion that keeps
// a document's last page.

#include "cli/BlankPagesCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/ScanNoise.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own plug-in session and a directory named after it, so files of different
// tests do not collide. Report and the deletion both run against that session.
class BlankPagesCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-blank-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // One page per character: 'x' drawn, '.' empty, 's' seven specks (0.093 %).
  fs::path Pages(const std::string& pattern) {
    // A '.' matches neither branch below, so its page gets no content at all.
    fixtures::Document doc;
    for (const char c : pattern) {
      fixtures::Page page = doc.AddPage({0, 0, 612, 792});
      if (c == 'x') {
        page.Content("0 g 100 100 300 300 re f");
      } else if (c == 's') {
        page.Content(testing_support::LetterPageNoiseDots(7));
      }
    }
    // The pattern names the file, cut to 20 characters. Longer patterns that begin alike would
    // share one file.
    const fs::path file = dir_ / (pattern.substr(0, 20) + ".pdf");
    doc.Write(file);
    return file;
  }

  // Puts the input after the settings, as on a command line, and empties both streams first, so
  // that each case in a loop sees just its own output.
  int Report(const fs::path& input, std::vector<std::string> arguments, bool json) {
    cli::BlankPagesOptions options;
    options.arguments = std::move(arguments);
    options.arguments.push_back(input.string());
    options.json = json;
    options.quiet = true;
    out_.str("");
    err_.str("");
    return cli::RunBlankPages(session_.host, options, out_, err_);
  }

  // Counts with QPDF directly, so the check does not lean on the plug-in that wrote the file.
  static int PageCount(const fs::path& file) {
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    return static_cast<int>(pdf.getAllPages().size());
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(BlankPagesCommandLine, PrintsTheBlankPagesAscending) {
  const fs::path input = Pages("x.xs.x");
  struct ReportCase {
    std::vector<std::string> arguments;
    bool json;
    std::string printed;
  };
  const std::string file = input.string();
  // Page 4 has the specks, pages 2 and 5 are empty. The specks cover 0.00093 of the page: under
  // the default 0.001, so blank, but over 0.0008, so kept. At 0 not even an empty page counts.
  // StartPage and LastPage count from zero: 2 to 3 means pages 3 and 4, of which 4 is blank.
  // PageSubset=2 leaves the even pages, which drops page 5.
  const std::vector<ReportCase> cases = {
      {{}, false, "2\n4\n5\n"},
      {{}, true, "{\"file\": \"" + file + "\", \"pages\": 6, \"threshold\": 0.001, \"blank\": [2, 4, 5]}\n"},
      {{"BlankPageThreshold=0.0008"},
       true,
       "{\"file\": \"" + file + "\", \"pages\": 6, \"threshold\": 0.0008, \"blank\": [2, 5]}\n"},
      {{"BlankPageThreshold=0"},
       true,
       "{\"file\": \"" + file + "\", \"pages\": 6, \"threshold\": 0.0, \"blank\": []}\n"},
      {{"PageSelection=2", "StartPage=2", "LastPage=3"}, false, "4\n"},
      {{"PageSelection=2", "StartPage=1", "LastPage=5", "PageSubset=2"}, false, "2\n4\n"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(Report(input, c.arguments, c.json), 0) << err_.str();
    EXPECT_EQ(out_.str(), c.printed);
  }
}

TEST_F(BlankPagesCommandLine, RefusesBadSettingsWithStatus2) {
  const fs::path input = Pages("x.");
  // 0.05 is a valid fraction and still refused, so the upper limit is lower than that. ScaleX is
  // no setting of this command.
  const std::vector<std::vector<std::string>> refused = {{"BlankPageThreshold=-0.001"},
                                                         {"BlankPageThreshold=1.5"},
                                                         {"BlankPageThreshold=0.05"},
                                                         {"BlankPageThreshold=much"},
                                                         {"ScaleX=2"}};
  for (const auto& arguments : refused) {
    SCOPED_TRACE(arguments.front());
    EXPECT_EQ(Report(input, arguments, false), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str(), "");
    // The deletion has to refuse the same settings as the report, and before it creates its
    // output.
    const fs::path output = dir_ / "refused.pdf";
    std::vector<std::string> run = arguments;
    run.push_back(input.string());
    EXPECT_EQ(testing_support::RunCli(session_, "delete-blank-pages", run, output, err_), 2);
    EXPECT_FALSE(fs::exists(output));
  }
}

TEST_F(BlankPagesCommandLine, DeletesBlankPagesButNeverTheLastOne) {
  struct DeleteCase {
    std::string pattern;
    std::vector<std::string> arguments;
    int left;
  };
  // Six pages less the three blank ones leave 3; at 0.0008 the speckled page survives as well,
  // which makes 4. Four empty pages would leave none, so one is kept. With the range 2 to 3,
  // counted from zero, the last two go and two stay.
  const std::vector<DeleteCase> cases = {
      {"x.xs.x", {}, 3},
      {"x.xs.x", {"BlankPageThreshold=0.0008"}, 4},
      {"....", {}, 1},
      {"....", {"PageSelection=2", "StartPage=2", "LastPage=3"}, 2},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.pattern + " " + ::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(Pages(c.pattern).string());
    const fs::path output = dir_ / "out.pdf";
    ASSERT_EQ(testing_support::RunCli(session_, "delete-blank-pages", arguments, output, err_), 0) << err_.str();
    EXPECT_EQ(PageCount(output), c.left);
    // The report on the result finds nothing more to delete.
    if (c.arguments.empty()) {
      // Checked for the default settings only, because the report runs without arguments. Where
      // every page was blank, the page kept is itself blank and is reported as page 1.
      EXPECT_EQ(Report(output, {}, false), 0);
      EXPECT_EQ(out_.str(), c.left == 1 && c.pattern == "...." ? "1\n" : "");
    }
  }
}

}  // namespace

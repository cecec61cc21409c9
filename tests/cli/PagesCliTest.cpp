// --pages RANGE on run, booklet, duplicates and blank-pages: the same result
// as the zero-based keys it stands for, only the pages of the range laid out
// or compared, and the refusals, also through the program itself.

#include "cli/BlankPagesCommand.h"
#include "cli/BookletCommand.h"
#include "cli/DuplicatesCommand.h"
#include "cli/RunCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "pdf/EngineTestSupport.h"
#include "support/NumberedPages.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"
#include "support/TextPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The file as written, but for the second half of its /ID, which qpdf makes
// from the time of writing.
std::string BytesButTheId(const fs::path& file) {
  // Both strings of the /ID are cut out, leaving "/ID []" as a mark. If the pattern does not
  // match, the bytes come back unchanged, so callers should look for the mark before they trust a
  // comparison.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return std::regex_replace(bytes, std::regex("/ID \\[<[0-9a-f]*><[0-9a-f]*>\\]"), "/ID []");
}

// Gives each test a plugin session and a ten-page document whose page order can be read back. The
// tests call the command functions directly and read messages from err_ and reports from out_;
// only the last test starts the program itself.
class PagesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    // The folder carries the name of the running test, so tests run side by side do not overwrite
    // each other's files.
    dir_ = testing_support::TestOutputDir(std::string("cli-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    numbered_ = dir_ / "numbered.pdf";
    testing_support::WriteNumberedPages(numbered_, 10);
  }

  // Runs an operation on the numbered document and returns its exit status. With pages empty, no
  // --pages is given at all, which lets one helper produce both the ranged result and the keyed
  // one.
  int Run(const std::string& operation, std::vector<std::string> arguments, const fs::path& output,
          const std::optional<std::string>& pages, const std::optional<fs::path>& settingsFile = std::nullopt) {
    cli::RunOptions options;
    options.operation = operation;
    options.arguments = std::move(arguments);
    // The input file comes last, behind the KEY=VALUE settings.
    options.arguments.push_back(numbered_.string());
    options.output = output.string();
    options.pages = pages;
    if (settingsFile) {
      options.settingsFile = settingsFile->string();
    }
    options.quiet = true;
    err_.str("");
    return cli::RunOperation(session_.host, session_.host.Batch(), options, err_);
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path numbered_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Each operation runs twice, once with --pages and once with the keys written out, and the two
// files must match byte for byte. Rows with an order also check the result on its own: 2-4 with
// reverse-pages turns pages 2, 3, 4 into 4, 3, 2 and leaves the rest in place. Without that, two
// equally wrong results would pass.
TEST_F(PagesCli, RunWritesWhatTheZeroBasedKeysWrite) {
  const struct {
    const char* operation;
    std::vector<std::string> settings;
    const char* pages;
    std::vector<std::string> keys;
    std::vector<int> order;  // empty: the order stays
  } cases[] = {
      {"reverse-pages", {}, "2-4", {"PageSelection=2", "StartPage=1", "LastPage=3"}, {1, 4, 3, 2, 5, 6, 7, 8, 9, 10}},
      // Pages 4, 6, 8, 10 to the front, behind page 1.
      {"move-pages",
       {"InsertAfter=0"},
       "3-z:even",
       {"StartPage=3", "LastPage=9", "PageSubset=2"},
       {1, 4, 6, 8, 10, 2, 3, 5, 7, 9}},
      // Pages 2, 4, 6, 8: the odd places of 2..9.
      {"duplicate-pages",
       {"NumCopies=1"},
       "2-9:odd",
       {"PageSelection=2", "StartPage=1", "LastPage=7", "PageSubset=2"},
       {1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10}},
      {"divide-pages", {}, "r3-z", {"PageSelection=2", "StartPage=7", "EndPage=9"}, {}},
      {"scale-content", {"ScaleX=0.5"}, "z", {"PageSelection=2", "StartPage=9", "LastPage=9", "PageSubset=0"}, {}},
      {"repeat-content", {"RepeatPlacement=0"}, "3", {"StartPage=2"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " --pages " + c.pages);
    const fs::path ranged = dir_ / (std::string(c.operation) + "-pages.pdf");
    const fs::path keyed = dir_ / (std::string(c.operation) + "-keys.pdf");
    ASSERT_EQ(Run(c.operation, c.settings, ranged, c.pages), 0) << err_.str();
    // The settings of the row stay in both runs, so the way of naming the pages is the only
    // difference between them.
    std::vector<std::string> withKeys = c.settings;
    withKeys.insert(withKeys.end(), c.keys.begin(), c.keys.end());
    ASSERT_EQ(Run(c.operation, withKeys, keyed, std::nullopt), 0) << err_.str();
    const std::string written = BytesButTheId(ranged);
    // Proves that the /ID was really found and cut out; otherwise the comparison that follows
    // could fail merely because of when each file was written.
    EXPECT_NE(written.find("/ID []"), std::string::npos);
    EXPECT_EQ(written, BytesButTheId(keyed));
    if (!c.order.empty()) {
      EXPECT_EQ(testing_support::NumberedPageOrder(ranged), c.order);
    }
  }
}

// A key is refused beside --pages even when both say the same: 2-4 would itself set StartPage=1,
// and EndPage=3 for divide-pages. The clash may come from an argument or from the settings file,
// and the message names which.
TEST_F(PagesCli, TheKeysItSetsCannotBeGivenBesideIt) {
  const fs::path out = dir_ / "out.pdf";
  const fs::path file = dir_ / "settings.json";
  std::ofstream(file) << R"({"ScaleX": 0.5, "PageSubset": 1})";
  const fs::path scaleOnly = dir_ / "scale.json";
  std::ofstream(scaleOnly) << R"({"ScaleX": 0.5})";

  EXPECT_EQ(Run("scale-content", {"StartPage=1"}, out, "2-4"), 2);
  EXPECT_NE(err_.str().find("--pages and StartPage=1 both say which pages; give the range one way"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Run("divide-pages", {"EndPage=3"}, out, "2-4"), 2);
  EXPECT_NE(err_.str().find("--pages and EndPage=3"), std::string::npos) << err_.str();
  EXPECT_EQ(Run("scale-content", {}, out, "2-4", file), 2);
  EXPECT_NE(err_.str().find("--pages and PageSubset in " + file.string()), std::string::npos) << err_.str();
  // Has to stand before the next run, which is accepted and writes this very file.
  EXPECT_FALSE(fs::exists(out));
  // A file of other settings goes with it.
  EXPECT_EQ(Run("scale-content", {}, out, "2-4", scaleOnly), 0) << err_.str();

  // blank-pages has its own options and entry point, so the clash is checked there separately.
  cli::BlankPagesOptions blank;
  blank.arguments = {"PageSubset=2", numbered_.string()};
  blank.pages = "2-4";
  blank.quiet = true;
  EXPECT_EQ(cli::RunBlankPages(session_.host, blank, out_, err_), 2);
  EXPECT_NE(err_.str().find("--pages and PageSubset=2"), std::string::npos) << err_.str();
}

TEST_F(PagesCli, BookletLaysOutOnlyThePagesOfTheRange) {
  const fs::path input = dir_ / "labelled.pdf";
  // The pages are 300 wide, so two side by side fill a sheet of 600 and its middle lies at 300.
  // The lambda relies on that to tell the halves apart.
  testing_support::WriteLabelledPages(input, 10, 300, 400);
  const auto sheets = [&](const std::string& pages) {
    cli::BookletOptions options;
    options.arguments = {"BindingMethod=0", input.string()};
    options.output = (dir_ / ("booklet-" + pages + ".pdf")).string();
    options.pages = pages;
    options.quiet = true;
    err_.str("");
    EXPECT_EQ(cli::RunBooklet(session_.host, options, err_), 0) << err_.str();
    // The page number in the left and right half of every sheet.
    std::vector<std::pair<int, int>> found;
    for (const auto& words : testing_support::PageWords(options.output)) {
      // Zero stands for a half without a page; page numbers start at 1, so it cannot be confused
      // with one.
      std::pair<int, int> sheet{0, 0};
      // A word whose centre is left of 300 belongs to the left page. The first character of the
      // label is dropped, and the rest must be the page number.
      for (const testing_support::PlacedWord& word : words) {
        (word.CentreX() < 300 ? sheet.first : sheet.second) = std::stoi(word.text.substr(1));
      }
      found.push_back(sheet);
    }
    return found;
  };
  // Five pages fill two sheets and half of a third, hence the 0. The labels show the document's
  // pages from 3 on, so nothing outside the range was laid out.
  EXPECT_EQ(sheets("3-7"), (std::vector<std::pair<int, int>>{{3, 4}, {5, 6}, {7, 0}}));
  EXPECT_EQ(sheets("2-9:odd"), (std::vector<std::pair<int, int>>{{2, 4}, {6, 8}}));
  EXPECT_EQ(sheets("r2-z"), (std::vector<std::pair<int, int>>{{9, 10}}));
}

TEST_F(PagesCli, DuplicatesCompareOnlyTheRangeAndNameThePagesOfTheDocument) {
  const fs::path input = dir_ / "text.pdf";
  // Pages 2, 5 and 7 alike, page 6 one character from page 3.
  const std::string body = "The quick brown fox jumps\nover the lazy dog again";
  // The last character added to this text for page 6 makes a near-duplicate, which must be
  // reported but not deleted.
  const std::string other = "Nothing on this page is like\nany other page of the file";
  testing_support::WriteTextPages(input,
                                  {"Cover page text that is unique", body, other, "Short", body, other + "s", body});
  // Returns the exit status and leaves the report in out_. A non-empty output name also turns on
  // deletion, so one helper covers both reporting and deleting.
  const auto run = [&](const std::string& pages, const std::string& output) {
    cli::DuplicatesOptions options;
    options.input = input.string();
    options.pages = pages;
    options.deleteIdentical = !output.empty();
    options.output = output;
    options.quiet = true;
    out_.str("");
    err_.str("");
    return cli::RunDuplicates(session_.host, options, out_, err_);
  };
  // Page 2 has the same text as page 5 but lies outside 4-z, so page 5 counts as the first of its
  // kind. The numbers are those of the document, not places in the range.
  ASSERT_EQ(run("4-z", ""), 0) << err_.str();
  EXPECT_EQ(out_.str(), "page 5: duplicate page 7\n");
  // Pages 2, 4 and 6 all differ. Their twins, pages 5, 7 and 3, are odd and so are not compared.
  ASSERT_EQ(run("1-z:even", ""), 0) << err_.str();
  EXPECT_EQ(out_.str(), "");
  ASSERT_EQ(run("2-6", ""), 0) << err_.str();
  EXPECT_EQ(out_.str(), "page 2: duplicate page 5\npage 3: near-duplicate page 6 (1 character(s) difference)\n");

  // Page 7 goes, page 2 (outside the range) stays although page 5 is like it.
  const fs::path out = dir_ / "deleted.pdf";
  // Within 3-z only page 7 repeats an earlier page, page 5. One of seven pages goes and six
  // remain.
  ASSERT_EQ(run("3-z", out.string()), 0) << err_.str();
  const std::vector<std::vector<testing_support::PlacedWord>> words = testing_support::PageWords(out);
  // Fatal, because the second page is indexed next.
  ASSERT_EQ(words.size(), 6u);
  ASSERT_FALSE(words[1].empty());
  // The second page still starts with the shared text. Had page 2 been deleted, page 3 would have
  // moved up and the first word would be "Nothing".
  EXPECT_EQ(words[1].front().text, "The");
}

TEST_F(PagesCli, BlankPagesLooksOnlyAtTheRange) {
  fixtures::Document doc;
  // An x is a page with a filled square and a dot is an empty page, so pages 2, 3, 5 and 7 are
  // blank.
  for (const char c : std::string("x..x.x.")) {
    fixtures::Page page = doc.AddPage({0, 0, 612, 792});
    if (c == 'x') {
      page.Content("0 g 100 100 300 300 re f");
    }
  }
  const fs::path input = dir_ / "blank.pdf";
  doc.Write(input);
  // Returns the report itself, which lists one page number per line and is empty if no page of the
  // range is blank.
  const auto blank = [&](const std::string& pages) {
    cli::BlankPagesOptions options;
    options.arguments = {input.string()};
    options.pages = pages;
    options.quiet = true;
    out_.str("");
    err_.str("");
    EXPECT_EQ(cli::RunBlankPages(session_.host, options, out_, err_), 0) << err_.str();
    return out_.str();
  };
  EXPECT_EQ(blank("3-z"), "3\n5\n7\n");
  // The range chooses pages 2, 4 and 6, of which only page 2 is blank. In the next check r3-r2 is
  // pages 5 and 6 of seven, so just 5 is listed.
  EXPECT_EQ(blank("1-z:even"), "2\n");
  EXPECT_EQ(blank("r3-r2"), "5\n");
}

// The real program: each refusal exits with status 2, says why in one line
// and writes nothing.
TEST_F(PagesCli, TheProgramRefusesWhatOneRangeCannotSay) {
  const fs::path out = dir_ / "refused.pdf";
  // The command line goes through a shell, so paths are quoted in case they hold blanks or other
  // special characters.
  const std::string in = engine_test::ShellQuoted(numbered_.string());
  const std::string to = " -o " + engine_test::ShellQuoted(out.string());
  // The rows for duplicates and blank-pages name no output, since without deletion these commands
  // only report. The others name a file that must not come into being.
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"run reverse-pages --pages 1,3 " + in + to, "is a list of ranges, but the settings hold one range"},
      {"run reverse-pages --pages 0 " + in + to, "--pages 0: page numbers start at 1"},
      {"run reverse-pages --pages 4-11 " + in + to, "page 11 is beyond the last page; the document has 10 pages"},
      {"run reverse-pages --pages 5-2 " + in + to, "runs backwards"},
      {"run scale-content --pages 5:even " + in + to, "chooses no page"},
      {"run insert-blank-pages --pages 2 " + in + to, "insert-blank-pages reads no page range"},
      {"run scale-content --pages 2 PageSelection=0 " + in + to, "--pages and PageSelection=0 both say which pages"},
      {"booklet --pages 1,3 " + in + to, "is a list of ranges"},
      {"booklet --pages 12 " + in + to, "page 12 is beyond the last page"},
      {"duplicates --pages z-1 " + in, "runs backwards"},
      {"blank-pages --pages r11 " + in, "r11 is before the first page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const engine_test::CommandResult result =
        engine_test::RunCommand(engine_test::ShellQuoted(LEAFORAX_PROGRAM) + " " + c.arguments);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    // Exactly one line break means the reason stands alone, without usage text or a second error
    // after it.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    // Checked after each row, so a file written by mistake is pinned to the command that wrote it.
    EXPECT_FALSE(fs::exists(out));
  }
  // Each command's help shows the option with examples.
  for (const char* command : {"run", "booklet", "duplicates", "blank-pages"}) {
    SCOPED_TRACE(command);
    const engine_test::CommandResult help =
        engine_test::RunCommand(engine_test::ShellQuoted(LEAFORAX_PROGRAM) + " " + command + " --help");
    EXPECT_EQ(help.exitCode, 0);
    // Both the option's name and its examples are looked for, so a help text that lists the option
    // without showing how to write a range fails.
    EXPECT_NE(help.output.find("--pages RANGE"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("3-z, 1-z:odd"), std::string::npos) << help.output;
  }
}

}  // namespace

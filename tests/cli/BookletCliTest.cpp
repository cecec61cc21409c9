// leaforax booklet: the page order of every binding read back from the
// written sheets, the creep shift measured on them, settings files and what is
// refused.

#include "cli/BookletCommand.h"
#include "fixtures/RawPdf.h"
#include "settings/BookletSettings.h"
#include "support/NumberedPages.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SheetsOf also uses the width as the line between the two halves of a sheet, so it is valid only
// for sheets with frames 300 points wide.
constexpr double kPageWidth = 300;
constexpr double kPageHeight = 400;

// 0 for an empty frame.
using Sheet = std::pair<int, int>;

// Runs the booklet command in process, with a session and an output directory for each test. Most
// tests judge the result by the labels found on the written sheets, not by the settings that went
// in.
class BookletCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-booklet-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Written once per page count and then reused within the test, so a test that needs altered
  // pages must write them to another file.
  fs::path Pages(int count) {
    const fs::path file = dir_ / ("in-" + std::to_string(count) + ".pdf");
    if (!fs::exists(file)) {
      testing_support::WriteLabelledPages(file, count, kPageWidth, kPageHeight);
    }
    return file;
  }

  // Passes the settings ahead of the input and clears err_, which therefore holds the messages of
  // the latest run only.
  int Run(const fs::path& input, std::vector<std::string> settings, const fs::path& output,
          const std::optional<fs::path>& settingsFile = std::nullopt) {
    cli::BookletOptions options;
    options.arguments = std::move(settings);
    options.arguments.push_back(input.string());
    options.output = output.string();
    if (settingsFile) {
      options.settingsFile = settingsFile->string();
    }
    options.quiet = true;
    err_.str("");
    return cli::RunBooklet(session_.host, options, err_);
  }

  // The page number in the left and right half of every sheet.
  static std::vector<Sheet> SheetsOf(const fs::path& file) {
    // Drops the first character of each label and reads the rest as the page number. The label's
    // centre decides the half: left of 300 is the left page. A half without a label stays 0, so a
    // blank sheet reads {0, 0}.
    std::vector<Sheet> sheets;
    for (const auto& words : testing_support::PageWords(file)) {
      Sheet sheet{0, 0};
      for (const testing_support::PlacedWord& word : words) {
        const int number = std::stoi(word.text.substr(1));
        (word.CentreX() < kPageWidth ? sheet.first : sheet.second) = number;
      }
      sheets.push_back(sheet);
    }
    return sheets;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  std::ostringstream err_;
};

TEST_F(BookletCli, EveryBindingPutsThePagesWhereFoldingOrCuttingNeedsThem) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    int pages;
    std::vector<Sheet> sheets;
  };
  // A saddle-stitched signature pairs its last page with its first: of 8, the outer sheet has 8
  // and 1 on one side, 2 and 7 on the other. Missing pages leave gaps, so page 6 of 6 in fours
  // faces an empty frame. Cut stacks put the second half of the pages beside the first. With
  // duplex the halves swap on every back, {6, 2} behind {1, 5}, so that 2 lies behind 1 after
  // cutting.
  const std::vector<Case> cases = {
      {"saddle 8 of 8", {"BindingMethod=1", "SignatureSize=8"}, 8, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}},
      {"saddle 6 in fours", {"BindingMethod=1", "SignatureSize=4"}, 6, {{4, 1}, {2, 3}, {0, 5}, {6, 0}}},
      {"saddle 1 in fours", {"BindingMethod=1", "SignatureSize=4"}, 1, {{0, 1}, {0, 0}}},
      {"saddle 10 in eights",
       {"BindingMethod=1", "SignatureSize=8"},
       10,
       {{8, 1}, {2, 7}, {6, 3}, {4, 5}, {0, 9}, {10, 0}, {0, 0}, {0, 0}}},
      {"continuous 5", {"BindingMethod=0"}, 5, {{1, 2}, {3, 4}, {5, 0}}},
      {"cut stacks duplex 8", {"BindingMethod=3"}, 8, {{1, 5}, {6, 2}, {3, 7}, {8, 4}}},
      {"cut stacks 8", {"BindingMethod=3", "DuplexPrint=false"}, 8, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},
      {"cut stacks duplex 5", {"BindingMethod=3"}, 5, {{1, 3}, {4, 2}, {0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / (std::string(c.name) + ".pdf");
    // A failed run ends the test here, since there would be no sheets to read.
    ASSERT_EQ(Run(Pages(c.pages), c.settings, out), 0) << err_.str();
    EXPECT_EQ(SheetsOf(out), c.sheets);
  }
}

TEST_F(BookletCli, WithoutASheetSizeTheSheetHoldsTwoPagesSideBySideAtFullSize) {
  const fs::path out = dir_ / "out.pdf";
  ASSERT_EQ(Run(Pages(4), {"BindingMethod=1", "SignatureSize=4"}, out), 0) << err_.str();
  QPDF qpdf;
  qpdf.processFile(out.c_str());
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    const QPDFObjectHandle::Rectangle media = page.getKey("/MediaBox").getArrayAsRectangle();
    // Two pages of 300 points make 600, and the height stays 400: no margin or gutter is added by
    // default.
    EXPECT_DOUBLE_EQ(media.urx - media.llx, 2 * kPageWidth);
    EXPECT_DOUBLE_EQ(media.ury - media.lly, kPageHeight);
  }
  // Unscaled: every label keeps its place on its page, one page width apart.
  const auto words = testing_support::PageWords(out);
  // Four pages in one signature of four make two output pages with two labels each.
  ASSERT_EQ(words.size(), 2U);
  ASSERT_EQ(words[0].size(), 2U);
  EXPECT_NEAR(words[0][1].left - words[0][0].left, kPageWidth, 0.5);
}

// Sheets of a saddle-stitched signature nest: inner sheets stick out at the
// fore edge unless their pages move toward the fold, one creep step per sheet
// from the outermost, which stays.
TEST_F(BookletCli, CreepMovesEachSheetsPagesTowardTheFold) {
  // Half the gutter, 10 points, caps the shift. With four sheets the largest shift is 3 x 1.5 =
  // 4.5, so the cap is not reached here.
  constexpr double kGutter = 20;
  constexpr double kCreep = 1.5;
  const fs::path out = dir_ / "creep.pdf";
  ASSERT_EQ(Run(Pages(16),
                {"BindingMethod=1", "SignatureSize=16", "Gutter=20", "Creep=1.5", "OutputSheetSize.Right=600",
                 "OutputSheetSize.Top=400"},
                out),
            0)
      << err_.str();
  // The same booklet without creep. Comparing the two cancels whatever the gutter and the fitting
  // do to the pages and leaves the creep alone.
  const fs::path flat = dir_ / "flat.pdf";
  ASSERT_EQ(
      Run(Pages(16),
          {"BindingMethod=1", "SignatureSize=16", "Gutter=20", "OutputSheetSize.Right=600", "OutputSheetSize.Top=400"},
          flat),
      0)
      << err_.str();
  const auto crept = testing_support::PageWords(out);
  const auto plain = testing_support::PageWords(flat);
  // Sixteen pages, two to a side, give eight output pages on four sheets of paper.
  ASSERT_EQ(crept.size(), 8U);
  ASSERT_EQ(plain.size(), 8U);
  for (std::size_t t = 0; t < crept.size(); ++t) {
    SCOPED_TRACE("output page " + std::to_string(t + 1));
    ASSERT_EQ(crept[t].size(), 2U);
    ASSERT_EQ(plain[t].size(), 2U);
    // Both sides of a sheet move alike: duplex printing puts them back to back.
    const double shift = std::min(static_cast<double>(t / 2) * kCreep, kGutter / 2);
    // The order in which the words are read back is not relied on: the centres tell which label is
    // on the left.
    const auto& left = crept[t][0].CentreX() < crept[t][1].CentreX() ? crept[t][0] : crept[t][1];
    const auto& right = crept[t][0].CentreX() < crept[t][1].CentreX() ? crept[t][1] : crept[t][0];
    const auto& leftFlat = plain[t][0].CentreX() < plain[t][1].CentreX() ? plain[t][0] : plain[t][1];
    const auto& rightFlat = plain[t][0].CentreX() < plain[t][1].CentreX() ? plain[t][1] : plain[t][0];
    // Toward the fold means right for the left page and left for the right one, hence the opposite
    // signs. The integer division t / 2 gives output pages 1 and 2 a shift of 0, 3 and 4 a shift
    // of 1.5, and so on up to 4.5.
    EXPECT_NEAR(left.CentreX() - leftFlat.CentreX(), shift, 0.05);
    EXPECT_NEAR(right.CentreX() - rightFlat.CentreX(), -shift, 0.05);
  }
}

// A page smaller than its frame and not scaled sits where the alignment puts it.
TEST_F(BookletCli, UnscaledPagesSitInTheCornerTheAlignmentNames) {
  // Gives the centre of the first label, y measured downwards. A lambda that returns a value
  // cannot use ASSERT, so a sheet without words yields zeros instead of an index past the end.
  const auto labelCentre = [&](int align) {
    const fs::path out = dir_ / ("align-" + std::to_string(align) + ".pdf");
    EXPECT_EQ(Run(Pages(2),
                  {"ScaleToFit=false", "PageAlign=" + std::to_string(align), "OutputSheetSize.Right=800",
                   "OutputSheetSize.Top=500"},
                  out),
              0)
        << err_.str();
    const auto words = testing_support::PageWords(out);
    return words.empty() || words[0].empty()
               ? std::pair{0.0, 0.0}
               : std::pair{words[0][0].CentreX(), words[0][0].top + words[0][0].height / 2};
  };
  // Frames of 400 x 500 points; pages of 300 x 400 leave 100 points each way.
  const auto [x, y] = labelCentre(1);
  // Alignment 1 centres the page, and the middle of a 400-point frame is 200. The y value serves
  // only as the reference for the other alignments.
  EXPECT_NEAR(x, 200, 0.5);
  const struct {
    int align;
    double dx, dy;  // from the centred place, y downwards
  } cases[] = {{2, -50, 50}, {3, 50, 50}, {4, -50, -50}, {5, 50, -50}};
  // With 100 points to spare each way, a corner lies 50 from the centred place. So 2 is bottom
  // left, 3 bottom right, 4 top left and 5 top right.
  for (const auto& c : cases) {
    SCOPED_TRACE("PageAlign=" + std::to_string(c.align));
    const auto [ax, ay] = labelCentre(c.align);
    EXPECT_NEAR(ax - x, c.dx, 0.5);
    EXPECT_NEAR(ay - y, c.dy, 0.5);
  }
}

// The frame and the placed page are both taken as displayed: a turned page
// goes into the corner chosen, not into the one its unturned page would use.
TEST_F(BookletCli, TurnedPagesSitInTheCornerTheAlignmentNames) {
  const fs::path turned = dir_ / "turned.pdf";
  {
    // The turned copy goes to its own file. Reader and writer end with this block, before the
    // booklet command opens the result.
    QPDF qpdf;
    qpdf.processFile(Pages(2).c_str());
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    }
    QPDFWriter writer(qpdf, turned.c_str());
    writer.write();
  }
  // Frames of 500 x 500 points; the pages show 400 x 300.
  const struct {
    int align;
    double x, y;  // the label's centre, from the sheet's top-left corner
  } cases[] = {{1, 250, 250}, {2, 200, 350}, {3, 300, 350}, {4, 200, 150}, {5, 300, 150}};
  // The turned page leaves 100 points across and 200 down, so a corner is 50 and 100 from the
  // centre at 250, 250; alignment 2 gives 200 and 350. Placed by its unturned size of 300 x 400 it
  // would land at 150 and 300 instead.
  for (const auto& c : cases) {
    SCOPED_TRACE("PageAlign=" + std::to_string(c.align));
    const fs::path out = dir_ / ("turned-" + std::to_string(c.align) + ".pdf");
    ASSERT_EQ(Run(turned,
                  {"ScaleToFit=false", "PageAlign=" + std::to_string(c.align), "OutputSheetSize.Right=1000",
                   "OutputSheetSize.Top=500"},
                  out),
              0)
        << err_.str();
    const auto words = testing_support::PageWords(out);
    ASSERT_FALSE(words.empty() || words[0].empty());
    // Page 1, in the left frame; its label's box is taller than wide, with
    // its centre at the page's.
    const testing_support::PlacedWord& label = *std::min_element(
        words[0].begin(), words[0].end(), [](const auto& a, const auto& b) { return a.CentreX() < b.CentreX(); });
    // The label is not centred on the page exactly, hence the wide tolerance. It still tells the
    // cases apart, as the wrong corner placement is 50 points off.
    EXPECT_NEAR(label.CentreX(), c.x, 15);
    EXPECT_NEAR(label.top + label.height / 2, c.y, 15);
  }
}

TEST_F(BookletCli, ASettingsFileGivesTheSameBookletAsTheKeys) {
  BookletSettings settings;
  settings.BindingMethod = BookletSettings::kCutStacks;
  settings.DuplexPrint = false;
  // A sheet of 600 x 400 gives two frames of 300 points, which SheetsOf needs to tell the halves
  // apart.
  settings.OutputSheetSize = {0, host::IntToFixed(400), host::IntToFixed(600), 0};
  const fs::path file = dir_ / "cut.booklet";
  ASSERT_TRUE(WriteBookletSettingsFile(file.string(), settings));
  const fs::path out = dir_ / "from-file.pdf";
  ASSERT_EQ(Run(Pages(8), {}, out, file), 0) << err_.str();
  // The same sheets as the "cut stacks 8" case, which sets the binding through keys.
  EXPECT_EQ(SheetsOf(out), (std::vector<Sheet>{{1, 5}, {2, 6}, {3, 7}, {4, 8}}));
  // Keys given after the file win.
  const fs::path keyed = dir_ / "keyed.pdf";
  ASSERT_EQ(Run(Pages(8), {"BindingMethod=0"}, keyed, file), 0) << err_.str();
  EXPECT_EQ(SheetsOf(keyed), (std::vector<Sheet>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
}

TEST_F(BookletCli, BadSettingsAreRefusedAndNothingIsWritten) {
  // Writes the text as it is, without going through the settings writer, so that broken files can
  // be made. It runs while the table below is being built.
  const auto write = [&](const std::string& name, const std::string& text) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  };
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::optional<fs::path> file;
    const char* message;
  };
  // The message for unreadable JSON differs from the one for a readable file that holds another
  // record. The creep limit of 2.50 equals half the gutter, 10 points, divided by the four sheets
  // of a 16-page signature. The margins add up to 400 on a sheet 300 wide.
  const std::vector<Case> cases = {
      {"empty file", {}, write("empty.booklet", ""), "Invalid file format. Can't read settings from file."},
      {"cut short",
       {},
       write("short.booklet", "{\"CreateBooklet\": {\"Gutter\": "),
       "Invalid file format. Can't read settings from file."},
      {"not an object", {}, write("list.booklet", "[1, 2]"), "Invalid file format. Can't read settings from file."},
      {"another record",
       {},
       write("other.booklet", "{\"DividePageSettings\": {}}"),
       "Corrupted file format. Can't load settings."},
      {"unknown key", {"Binding=1"}, std::nullopt, "Unknown setting \"Binding\""},
      {"signature not offered", {"BindingMethod=1", "SignatureSize=6"}, std::nullopt, "SignatureSize"},
      {"creep beyond the gutter",
       {"BindingMethod=1", "SignatureSize=16", "Gutter=20", "Creep=3"},
       std::nullopt,
       "The value of the creep is greater than maximum allowed (2.50)"},
      {"margins wider than the sheet",
       {"OutputSheetSize.Right=300", "OutputSheetSize.Top=400", "OutputSheetMargins.Left=200",
        "OutputSheetMargins.Right=200"},
       std::nullopt,
       "leave no room for the pages"},
      {"trim boxes missing",
       {"UseTrimAndBleed=true"},
       std::nullopt,
       "Only 0 out of 4 pages do have trim or bleed box defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / (std::string(c.name) + ".pdf");
    // Four pages for every case; the trim box message quotes that count.
    EXPECT_EQ(Run(Pages(4), c.settings, out, c.file), 2);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
}

// A booklet with a blank frame where a page belongs would pass for complete.
TEST_F(BookletCli, APageWhoseContentCannotBeReadStopsTheBooklet) {
  std::vector<std::string> objects = fixtures::RawThreePages();
  // The page names object 7 as its content, so the stream appended next has to end up with that
  // number.
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 7 0 R >>";
  // The stream claims to be deflated but holds plain text, so decoding it fails.
  objects.push_back(fixtures::RawStream("this is not deflated data", "/Filter /FlateDecode"));
  const fs::path in = dir_ / "undecodable.pdf";
  fixtures::WriteRawPdf(in, objects);
  const fs::path out = dir_ / "out.pdf";
  // Status 1, not 2: the settings are fine and the work itself fails. No partial booklet may
  // remain either.
  EXPECT_EQ(Run(in, {"BindingMethod=1", "SignatureSize=4"}, out), 1);
  EXPECT_NE(err_.str().find("Operation did not complete succesefully."), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(BookletCli, HelpListsEveryKeyWithItsDefault) {
  const std::string help = cli::BookletKeysHelp();
  // Walks the real key list, so a key added there without a line in the help fails the test.
  for (const SettingKeyInfo& key : ListBookletSettingKeys()) {
    EXPECT_NE(help.find(key.key + "=" + key.type + "  (default " + key.defaultValue + ")"), std::string::npos)
        << key.key;
  }
  // Two lines spelled out in full, because the loop takes its defaults from the key list and would
  // not notice one that changed.
  EXPECT_NE(help.find("SignatureSize=integer  (default 16)"), std::string::npos) << help;
  EXPECT_NE(help.find("DuplexPrint=bool  (default true)"), std::string::npos) << help;
}

}  // namespace

// leaforax run divide-pages: automatic halves and quarters, custom regions given
// as KEY=VALUE or in a "*.apd" file, and settings refused before anything is
// written.

#include "fixtures/FixtureBuilder.h"
#include "host/ParamDict.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Box = std::array<double, 4>;  // left, bottom, right, top

// The input is three identical Letter pages, so the tests tell output pages apart by their boxes
// alone: the sequence Crops returns shows both how a page was cut and in which order the parts
// were written.
class DividePagesCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-divide-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fixtures::Document doc;
    for (int p = 0; p < 3; ++p) {
      doc.AddPage(fixtures::kLetter).Content("0 0 1 rg 100 100 400 600 re f");
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // The settings argument is the path of a settings file handed to RunCli beside the KEY=VALUE
  // arguments; nullopt means the run uses no such file. The input path is appended after the
  // arguments, so callers pass settings alone.
  int Run(std::vector<std::string> arguments, const fs::path& output,
          const std::optional<std::string>& settings = std::nullopt) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "divide-pages", std::move(arguments), output, err_, settings);
  }

  // The crop box of every page of a written file.
  static std::vector<Box> Crops(const fs::path& file) {
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    std::vector<Box> crops;
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      QPDFObjectHandle box = page.getKey("/CropBox");
      // A PDF page without a crop box is shown at its media box, so that box stands in. Undivided
      // pages can then be compared in the same list as divided ones.
      if (!box.isArray()) {
        box = page.getKey("/MediaBox");
      }
      // getNumericValue accepts integers and reals alike, so 396 and 396.0 compare equal. The
      // order follows Box: left, bottom, right, top.
      crops.push_back({box.getArrayItem(0).getNumericValue(), box.getArrayItem(1).getNumericValue(),
                       box.getArrayItem(2).getNumericValue(), box.getArrayItem(3).getNumericValue()});
    }
    return crops;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

// The halves of a 612 x 792 Letter page, cut at 792 / 2 = 396. The upper half comes first in the
// output.
constexpr Box kUpper{0, 396, 612, 792};
constexpr Box kLower{0, 0, 612, 396};

TEST_F(DividePagesCli, AutomaticHalvesAndQuarters) {
  const fs::path halves = dir_ / "halves.pdf";
  // With no settings at all, each page is cut into two halves, so three pages become six, and both
  // halves of a page stay together.
  ASSERT_EQ(Run({}, halves), 0) << err_.str();
  EXPECT_EQ(Crops(halves), (std::vector<Box>{kUpper, kLower, kUpper, kLower, kUpper, kLower}));

  const fs::path quarters = dir_ / "quarters.pdf";
  // StartPage and EndPage count from 0 and may be given in reverse: 2 and 1 select the second and
  // third pages. The first page stays whole and the others give four quarters each, 1 + 2 * 4 = 9
  // pages. Quarters run upper left, upper right, lower left, lower right, split at 306 and 396.
  ASSERT_EQ(Run({"NumAutoOutputPage=2", "PageSelection=2", "StartPage=2", "EndPage=1"}, quarters), 0) << err_.str();
  EXPECT_EQ(Crops(quarters), (std::vector<Box>{{0, 0, 612, 792},
                                               {0, 396, 306, 792},
                                               {306, 396, 612, 792},
                                               {0, 0, 306, 396},
                                               {306, 0, 612, 396},
                                               {0, 396, 306, 792},
                                               {306, 396, 612, 792},
                                               {0, 0, 306, 396},
                                               {306, 0, 612, 396}}));
  // The registered batch name runs the same command.
  ASSERT_EQ(testing_support::RunCli(session_, "KRVO_LeaforaDivideCommand", {input_.string()}, dir_ / "batch.pdf", err_),
            0)
      << err_.str();
  // Three pages in halves, as in the first run, make six.
  EXPECT_EQ(Crops(dir_ / "batch.pdf").size(), 6u);
}

TEST_F(DividePagesCli, CustomRegionsFromTheCommandLineAndFromAnApdFile) {
  // Regions are numbered from 0 and each needs all four sides. These two differ in size and leave
  // parts of the page uncovered, so a result made of automatic halves could not pass for them.
  const std::vector<std::string> regions = {
      "PageDivisionMode=1",       "NumOutputPages=2",       "InputPageSize0.Left=0",   "InputPageSize0.Bottom=0",
      "InputPageSize0.Right=200", "InputPageSize0.Top=300", "InputPageSize1.Left=200", "InputPageSize1.Bottom=300",
      "InputPageSize1.Right=612", "InputPageSize1.Top=792"};
  const fs::path typed = dir_ / "typed.pdf";
  ASSERT_EQ(Run(regions, typed), 0) << err_.str();
  // Each input page yields region 0 and then region 1 before the next page begins.
  const std::vector<Box> expected = {{0, 0, 200, 300},     {200, 300, 612, 792}, {0, 0, 200, 300},
                                     {200, 300, 612, 792}, {0, 0, 200, 300},     {200, 300, 612, 792}};
  EXPECT_EQ(Crops(typed), expected);

  // The same regions in a settings file, one page of them chosen on the command line.
  host::ParamDict file;
  // PutDict returns the nested dictionary by reference. It has to be bound as a reference, here
  // and in the loop, because a copy would be filled in while the tree written to disk stayed
  // empty.
  host::ParamDict& record = file.PutDict("DividePageSettings");
  record.PutInt("PageDivisionMode", 1);
  record.PutInt("NumOutputPages", 2);
  // Box holds left, bottom, right, top, so Right is index 2, Top index 3 and Bottom index 1.
  const Box boxes[] = {{0, 0, 200, 300}, {200, 300, 612, 792}};
  for (int i = 0; i < 2; ++i) {
    host::ParamDict& region = record.PutDict("InputPageSize" + std::to_string(i));
    region.PutDouble("Left", boxes[i][0]);
    region.PutDouble("Right", boxes[i][2]);
    region.PutDouble("Top", boxes[i][3]);
    region.PutDouble("Bottom", boxes[i][1]);
  }
  const fs::path apd = dir_ / "regions.apd";
  host::WriteParamDictFile(apd.string(), file);
  const fs::path fromFile = dir_ / "from-file.pdf";
  // The file supplies the regions and the command line adds the page range. The range 1 to 1,
  // counted from 0, is the second page alone, so the result is one whole page, two regions and
  // another whole page.
  ASSERT_EQ(Run({"PageSelection=2", "StartPage=1", "EndPage=1"}, fromFile, apd.string()), 0) << err_.str();
  EXPECT_EQ(Crops(fromFile),
            (std::vector<Box>{{0, 0, 612, 792}, {0, 0, 200, 300}, {200, 300, 612, 792}, {0, 0, 612, 792}}));
}

TEST_F(DividePagesCli, BadSettingsAndBadFilesAreRefusedAndNothingWritten) {
  // Returns the path as a string so that a call can stand directly in the table below. The
  // temporary stream is closed at the end of its statement, so the text is on disk before the path
  // is used.
  const auto write = [this](const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path.string();
  };
  // A case without a settings file holds nullopt, which differs from naming a file that is empty
  // or does not exist. The last field is a piece of the error text that must appear.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> settings;
    const char* says;
  };
  // The write calls run while the table is built, so the files exist before the first case starts.
  // Regions count from 0, so region 1 is too many when the count is 1. Left and Right both at 10
  // give zero width. EndPage=3 is the fourth page of three, though the message counts from 1. For
  // the region outside its page, a 612 x 792 page turned by 90 is 792 x 612: Right 700 fits within
  // 792, but Top 700 exceeds 612.
  const Case cases[] = {
      {"custom without regions", {"PageDivisionMode=1"}, std::nullopt, "none is"},
      {"a region beyond the count",
       {"PageDivisionMode=1", "NumOutputPages=1", "InputPageSize0.Left=0", "InputPageSize0.Right=10",
        "InputPageSize0.Top=10", "InputPageSize0.Bottom=0", "InputPageSize1.Left=3"},
       std::nullopt,
       "InputPageSize1\" is region 1, but NumOutputPages is 1"},
      {"a region without all sides",
       {"PageDivisionMode=1", "NumOutputPages=1", "InputPageSize0.Left=0", "InputPageSize0.Right=10"},
       std::nullopt,
       "InputPageSize0.Top is missing"},
      {"a region without area",
       {"PageDivisionMode=1", "NumOutputPages=1", "InputPageSize0.Left=10", "InputPageSize0.Right=10",
        "InputPageSize0.Top=10", "InputPageSize0.Bottom=0"},
       std::nullopt,
       "has no area"},
      {"an OperationSettings key", {"LastPage=3"}, std::nullopt, "does not read 'LastPage'"},
      {"four pages are the most", {"NumAutoOutputPage=3"}, std::nullopt, "NumAutoOutputPage"},
      {"no current page on the command line", {"PageSelection=1"}, std::nullopt, "needs a document window"},
      {"a page beyond the document",
       {"PageSelection=2", "StartPage=0", "EndPage=3"},
       std::nullopt,
       "Ending page number is outside of the valid range (1...3)."},
      {"an empty file", {}, write("empty.apd", ""), "empty.apd"},
      {"a corrupt file", {}, write("corrupt.apd", "{\"DividePageSettings\": {"), "corrupt.apd"},
      {"another command's settings",
       {},
       write("scale.json", "{\"ScaleX\": 0.5}"),
       "Corrupted or incorrect file format. Can't load settings."},
      {"a record with a foreign key",
       {},
       write("foreign-key.apd", "{\"DividePageSettings\": {\"ScaleX\": 0.5}}"),
       "Unknown setting \"ScaleX\""},
      {"a record whose count has no regions",
       {},
       write("count.apd", "{\"DividePageSettings\": {\"NumOutputPages\": 2000000000}}"),
       "NumOutputPages"},
      {"a region outside the page it was drawn on",
       {},
       write("outside.apd",
             "{\"DividePageSettings\": {\"InputPageSize\": {\"Left\": 0, \"Right\": 612, \"Top\": "
             "792, \"Bottom\": 0}, \"InputPageRotation\": 90, \"PageDivisionMode\": 1, "
             "\"NumOutputPages\": 1, \"InputPageSize0\": {\"Left\": 0, \"Right\": 700, \"Top\": "
             "700, \"Bottom\": 0}}}"),
       "reaches outside the input page, (0, 0)-(792, 612)"},
      {"no such file", {}, (dir_ / "missing.apd").string(), "missing.apd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one output name and nothing in this loop deletes it, so the existence check
    // also depends on the earlier cases having written nothing.
    const fs::path out = dir_ / "refused.pdf";
    EXPECT_EQ(Run(c.arguments, out, c.settings), 2) << err_.str();
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace

// leaforax run repeat-content: a grid of copies as a new document written as
// the output, or new pages in the input's pages, and settings it refuses
// before anything is written.

#include "fixtures/FixtureBuilder.h"
#include "support/CliRun.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder with a three-page input whose page widths show where a page of the
// result came from.
class RepeatContentCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("cli-repeat-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Three pages told apart by their widths: 101, 102, 103 points.
    fixtures::Document doc;
    for (int p = 1; p <= 3; ++p) {
      doc.AddPage({0, 0, 100.0 + p, 200}).Content("0 0 1 rg 10 10 50 50 re f");
    }
    input_ = dir_ / "in.pdf";
    doc.Write(input_);
  }

  // Appends the input path after the settings. The run that needs a settings file calls RunCli
  // itself.
  int Run(std::vector<std::string> arguments, const fs::path& output) {
    arguments.push_back(input_.string());
    return testing_support::RunCli(session_, "repeat-content", std::move(arguments), output, err_);
  }

  // Width and height of every page of a file.
  static std::vector<std::pair<double, double>> Sizes(const fs::path& file) {
    QPDF qpdf;
    qpdf.processFile(file.c_str());
    std::vector<std::pair<double, double>> sizes;
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      QPDFObjectHandle box = page.getKey("/MediaBox");
      // A box holds left, bottom, right and top, so the size is the difference of opposite corners
      // and holds for boxes that do not start at 0.
      sizes.emplace_back(box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue(),
                         box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue());
    }
    return sizes;
  }

  // Reads the whole file as raw bytes, so the input can be shown to be unchanged and not merely to
  // have the same pages.
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testing_support::PluginSession session_;
  fs::path dir_;
  fs::path input_;
  std::ostringstream err_;
};

TEST_F(RepeatContentCli, NewDocumentIsTheOutputAndTheInputStays) {
  const std::string before = Bytes(input_);
  const fs::path out = dir_ / "grid.pdf";
  // StartPage counts from 0, so 1 is the page 102 wide. At half size each cell is 51 by 100
  // points.
  ASSERT_EQ(Run({"StartPage=1", "NumCopies=2", "NumRows=3", "NumCols=4", "ScaleX=0.5", "RowOffsetX=6", "RowOffsetY=4",
                 "WhiteEdges.Left=20", "WhiteEdges.Right=20", "WhiteEdges.Top=30", "WhiteEdges.Bottom=30",
                 "RepeatPlacement=3", "AddCropMarks=true"},
                out),
            0)
      << err_.str();
  // 4 x 51 + 3 x 6 + 40 by 3 x 100 + 2 x 4 + 60.
  const std::vector<std::pair<double, double>> sizes = Sizes(out);
  // Two copies make two pages, with none of the input's own pages among them.
  ASSERT_EQ(sizes.size(), 2u);
  for (const auto& [width, height] : sizes) {
    EXPECT_NEAR(width, 262, 0.001);
    EXPECT_NEAR(height, 368, 0.001);
  }
  // At 144 dpi: every cell's blue square where its cell puts it, and crop marks
  // in the margins along the grid's edges only.
  const testing_support::Image page = testing_support::RenderPage(out, 0, 144);
  // Takes points measured from the lower left corner. At 144 dpi a point is 2 pixels, and y is
  // turned over because image rows count from the top: y = 47.5 gives row 2 x (368 - 47.5) = 641.
  const auto pixel = [&](double x, double y) {
    return page.At(static_cast<int>(2 * x), static_cast<int>(2 * (368 - y)));
  };
  // Looks two pixels to each side, since a thin line may be drawn beside the rounded position. All
  // three colour channels must be below 96, so the blue of the squares, with one channel full,
  // does not count as dark.
  const auto darkNear = [&](double x, double y) {
    for (int dx = -2; dx <= 2; ++dx) {
      for (int dy = -2; dy <= 2; ++dy) {
        const std::uint32_t p = page.At(static_cast<int>(2 * x) + dx, static_cast<int>(2 * (368 - y)) + dy);
        if ((p & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && ((p >> 16) & 0xFF) < 96) {
          return true;
        }
      }
    }
    return false;
  };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The square is centred at 35, 35 on the source page, which is 17.5 at half size. Adding the
      // margins of 20 and 30 gives 37.5 and 47.5. Cells repeat every 51 + 6 = 57 points across and
      // 100 + 4 = 104 up.
      EXPECT_EQ(pixel(37.5 + 57 * column, 47.5 + 104 * row) & 0xFFFFFF, 0x0000FFu) << row << ", " << column;
    }
  }
  // The left and right edges of the four columns: 20 and 20 + 51 = 71, then the same 57 further
  // on, up to 242. Heights 355 and 10 lie in the top and bottom margins.
  for (const double x : {20.0, 71.0, 77.0, 128.0, 134.0, 185.0, 191.0, 242.0}) {
    EXPECT_TRUE(darkNear(x, 355)) << "top mark at " << x;
    EXPECT_TRUE(darkNear(x, 10)) << "bottom mark at " << x;
  }
  // The bottom and top edges of the three rows, from 30 and 130 in steps of 104. Positions 5 and
  // 257 lie in the side margins, outside the grid's 20 to 242.
  for (const double y : {30.0, 130.0, 134.0, 234.0, 238.0, 338.0}) {
    EXPECT_TRUE(darkNear(5, y)) << "left mark at " << y;
    EXPECT_TRUE(darkNear(257, y)) << "right mark at " << y;
  }
  // Halfway along a cell there must be no mark: 50 lies between the edges 20 and 71, and 80
  // between 30 and 130.
  EXPECT_FALSE(darkNear(50, 355));
  EXPECT_FALSE(darkNear(5, 80));
  EXPECT_EQ(Bytes(input_), before);
  // A new record puts the pages into a new document too.
  ASSERT_EQ(Run({}, dir_ / "default.pdf"), 0) << err_.str();
  // A single page means the three input pages were not carried along, so the default is a new
  // document.
  EXPECT_EQ(Sizes(dir_ / "default.pdf").size(), 1u);
}

TEST_F(RepeatContentCli, PagesGoIntoTheInputWhereAsked) {
  struct Case {
    const char* placement;
    std::vector<double> widths;
  };
  // Source page 3 (103 wide), one copy at full size: 103 wide.
  const std::vector<Case> cases = {
      {"RepeatPlacement=0", {101, 102, 103, 103}},
      {"RepeatPlacement=1", {101, 102, 103, 103}},
      {"RepeatPlacement=2", {103, 101, 102, 103}},
  };
  // The source is the last page, so placements 0 and 1 give the same order here, while 2 puts the
  // new page in front. The run after this loop tries placement 0 with a source that is not last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    const fs::path out = dir_ / "placed.pdf";
    ASSERT_EQ(Run({c.placement, "StartPage=2", "NumRows=1", "NumCols=1", "RowOffsetX=0", "RowOffsetY=0"}, out), 0)
        << err_.str();
    std::vector<double> widths;
    for (const auto& [width, height] : Sizes(out)) {
      widths.push_back(width);
    }
    EXPECT_EQ(widths, c.widths);
  }
  const fs::path out = dir_ / "after-first.pdf";
  // Two columns of the first page with no gap are 2 x 101 = 202 wide. The two copies land right
  // behind their source, at indexes 1 and 2, and the old second page, 102 wide, moves to index 3.
  ASSERT_EQ(Run({"RepeatPlacement=0", "StartPage=0", "NumCopies=2", "NumRows=1", "NumCols=2", "RowOffsetX=0"}, out), 0)
      << err_.str();
  const std::vector<std::pair<double, double>> sizes = Sizes(out);
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_EQ(sizes[1].first, 202);
  EXPECT_EQ(sizes[2].first, 202);
  EXPECT_EQ(sizes[3].first, 102);
}

TEST_F(RepeatContentCli, RefusedSettingsWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  // StartPage=3 is one past the last of three pages counted from 0. For the page limit, even the
  // narrowest input page at full size gives 400 x 101 = 40400 points, more than 32767.
  const std::vector<Case> cases = {
      {{"RepeatPlacement=4"}, "RepeatPlacement"},
      {{"ScaleX=0.005"}, "Scaling factor is invalid"},
      {{"ScaleX=2000"}, "Scaling factor is invalid"},
      {{"StartPage=3"}, "StartPage=3"},
      {{"RowOffsetX=-2"}, "spacing"},
      {{"NumRows=0"}, "NumRows"},
      {{"NumCols=1001"}, "NumCols"},
      {{"AutoComputePageSize=false", "Paper=9", "MediaSize.Right=0", "MediaSize.Top=100"},
       "Invalid page width or height"},
      {{"NumCols=400", "RowOffsetX=0"}, "beyond the 32767 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const fs::path out = dir_ / "refused.pdf";
    // Exit code 2 with no output file marks settings turned down before writing. The text searched
    // for ties each refusal to its own cause.
    EXPECT_EQ(Run(c.arguments, out), 2);
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
  // No settings file can say where the pages go.
  const fs::path settings = dir_ / "settings.json";
  // The value 0 is accepted as an argument in the test above, so it is the use of this key in a
  // settings file that is refused.
  std::ofstream(settings) << R"({"RepeatPlacement": 0})";
  EXPECT_EQ(testing_support::RunCli(session_, "repeat-content", {input_.string()}, dir_ / "file.pdf", err_,
                                    settings.string()),
            2);
  EXPECT_NE(err_.str().find("RepeatPlacement"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "file.pdf"));
}

}  // namespace

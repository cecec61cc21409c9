// Divide Pages: which region each page shows after a division (halves,
// quarters, custom regions on turned pages), the automatic region rule, the
// engine over ranges and orientations, "*.apd" files, and halves that render
// like the halves of the page they came from.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/structure/DividePages.h"
#include "settings/DivideSettings.h"
#include "support/PluginSession.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::ASFixedRect;

// A rectangle in points, as the tests write them: left, bottom, right, top.
struct Box {
  // Bottom comes before top here, while ASFixedRect puts top second. Fixed() and Points() do the
  // reordering, so a box must not be copied across field by field.
  double left, bottom, right, top;
  // The comparison is exact, without tolerance. It works for values that fixed-point numbers hold
  // exactly, or when both sides have been through the same conversion.
  friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest uses this operator to print boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.bottom << ")-(" << b.right << ", " << b.top << ")";
}

// For example (0, 396)-(612, 792) becomes left 0, top 792, right 612, bottom 396.
ASFixedRect Fixed(const Box& b) {
  return {host::FloatToFixed(b.left), host::FloatToFixed(b.top), host::FloatToFixed(b.right),
          host::FloatToFixed(b.bottom)};
}

// A value such as 595.276 does not come back exactly from fixed point, so tests with such sizes
// convert the expected side too.
Box Points(const ASFixedRect& r) {
  return {host::FixedToDouble(r.left), host::FixedToDouble(r.bottom), host::FixedToDouble(r.right),
          host::FixedToDouble(r.top)};
}

// Gives each test a plugin session, a folder named after the test and one working document. Open()
// writes and loads an input, Crops() reads the result from the open document, and Save() stores it
// beside the input.
class DividePages : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running without a plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("divide-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  void Open(fixtures::Document& fixture) {
    // The running number gives each case of a loop its own input file.
    // HalvesAndQuartersRenderLikeThosePartsOfTheOriginal rebuilds this name from files_, so the
    // two must stay in step.
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    fixture.Write(path);
    // The document of the previous case is closed before the next one is loaded into the same
    // object.
    doc_.Close();
    ASSERT_TRUE(doc_.OpenFile(path.string()));
  }

  std::filesystem::path Save(const std::string& name) {
    const auto path = dir_ / name;
    // Writes under another name, so the input file stays as it was and can still be compared with
    // the result.
    session_.host.PDModel().SaveDoc(doc_.Document(), path.string());
    return path;
  }

  // Each page's crop box; the other four boxes must equal it.
  std::vector<Box> Crops() {
    std::vector<Box> crops;
    for (int i = 0; i < doc_.GetPageCount(); ++i) {
      CAcrobatPage page;
      EXPECT_TRUE(doc_.AcquirePage(page, i));
      ASFixedRect crop, media, trim, bleed, art;
      EXPECT_TRUE(page.GetCropBox(crop));
      EXPECT_TRUE(page.GetMediaBox(media));
      crops.push_back(Points(crop));
      // The comparisons, the one with the media box included, run only for a page where trim,
      // bleed and art box can all be read.
      if (page.GetTrimBox(trim) && page.GetBleedBox(bleed) && page.GetArtBox(art)) {
        EXPECT_EQ(Points(media), crops.back()) << "page " << i;
        EXPECT_EQ(Points(trim), crops.back()) << "page " << i;
        EXPECT_EQ(Points(bleed), crops.back()) << "page " << i;
        EXPECT_EQ(Points(art), crops.back()) << "page " << i;
      }
    }
    return crops;
  }

  // Members are destroyed in reverse order, so the document goes before the session. Keep doc_
  // below session_.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

// The regions take the place of the divided page, in order, and the page behind it must follow
// unchanged.
TEST_F(DividePages, EachPageShowsItsRegionInReadingOrder) {
  struct Case {
    const char* name;
    fixtures::Rect media;
    int rotation;
    // 0 takes the given regions, 1 halves the page once and 2 halves it twice.
    int mode;
    std::vector<Box> regions;   // view space, for mode 0
    std::vector<Box> expected;  // the boxes of the pages, divided page first
  };
  // On the page turned by 90 a view point (x, y) lies at (612 - y, x) as stored. The view region
  // (100, 200)-(300, 400) therefore becomes (612 - 400, 100)-(612 - 200, 300), which is (212,
  // 100)-(412, 300).
  const Case cases[] = {
      {"portrait halves: upper, then lower", fixtures::kLetter, 0, 1, {}, {{0, 396, 612, 792}, {0, 0, 612, 396}}},
      {"portrait quarters",
       fixtures::kLetter,
       0,
       2,
       {},
       {{0, 396, 306, 792}, {306, 396, 612, 792}, {0, 0, 306, 396}, {306, 0, 612, 396}}},
      {"landscape halves: left, then right",
       fixtures::kLetterLandscape,
       0,
       1,
       {},
       {{0, 0, 396, 612}, {396, 0, 792, 612}}},
      {"landscape quarters: down the left column first",
       fixtures::kLetterLandscape,
       0,
       2,
       {},
       {{0, 306, 396, 612}, {0, 0, 396, 306}, {396, 306, 792, 612}, {396, 0, 792, 306}}},
      // Turned a quarter clockwise the portrait page is displayed landscape:
      // its displayed left half is the lower half of the page as stored.
      {"turned page halves as displayed", fixtures::kLetter, 90, 1, {}, {{0, 0, 612, 396}, {0, 396, 612, 792}}},
      {"custom regions on a turned page",
       fixtures::kLetter,
       90,
       0,
       {{0, 0, 396, 612}, {100, 200, 300, 400}},
       {{0, 0, 612, 396}, {212, 100, 412, 300}}},
      {"custom regions on an upright page keep their order",
       fixtures::kLetter,
       0,
       0,
       {{0, 0, 100, 100}, {500, 700, 612, 792}, {0, 0, 612, 792}},
       {{0, 0, 100, 100}, {500, 700, 612, 792}, {0, 0, 612, 792}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Document fixture;
    fixture.AddPage(c.media).Rotate(c.rotation).Content("0 0 1 rg 10 10 50 50 re f");
    // A second page that is not divided, to show that the neighbour is neither lost nor moved in
    // front of the new pages.
    fixture.AddPage(fixtures::kLetter).Content("1 0 0 rg 10 10 50 50 re f");
    Open(fixture);
    // Stays empty for the automatic modes, which work out their regions from the page itself.
    std::vector<ASFixedRect> regions;
    for (const Box& r : c.regions) {
      regions.push_back(Fixed(r));
    }
    ASSERT_TRUE(doc_.DividePage(0, 0, regions, c.mode));
    std::vector<Box> expected = c.expected;
    // The undivided Letter page must come last with its full size.
    expected.push_back({0, 0, 612, 792});
    EXPECT_EQ(Crops(), expected);
    // Only the pages made by the division are checked: they keep the turn of their source, which
    // is why the expected boxes are in stored, unturned coordinates.
    for (int i = 0; i < static_cast<int>(c.expected.size()); ++i) {
      CAcrobatPage page;
      ASSERT_TRUE(doc_.AcquirePage(page, i));
      EXPECT_EQ(page.GetRotation(), c.rotation) << "page " << i;
    }
  }
}

TEST_F(DividePages, RefusesWhatItCannotDivideAndChangesNothing) {
  fixtures::Document fixture;
  fixture.AddPage(fixtures::kLetter).Content("0 0 10 10 re f");
  Open(fixture);
  // Taken before the refused calls and compared after them, so a call that fails halfway and
  // leaves a changed page would show.
  const std::vector<Box> before = Crops();
  EXPECT_FALSE(doc_.DividePage(0, 0, {}, 0)) << "custom without regions";
  // A usable region is passed along, so the mode alone is the reason for the refusal.
  EXPECT_FALSE(doc_.DividePage(0, 0, {Fixed({0, 0, 10, 10})}, 3)) << "no such mode";
  EXPECT_FALSE(doc_.DividePage(1, 1, {}, 1)) << "no such page";
  EXPECT_FALSE(doc_.DividePage(-1, 0, {}, 1)) << "no such page";
  EXPECT_EQ(Crops(), before);
  // No file has been opened in this document object, and the call must return false.
  CAcrobatDoc none;
  EXPECT_FALSE(none.DividePage(0, 0, {}, 1));
}

// The results are in the coordinates of the page as displayed, starting at the origin, unlike the
// stored boxes that Crops() returns.
TEST(AutoDivideRegions, HalvesTheDisplayedPageAcrossItsLongerSide) {
  struct Case {
    const char* name;
    Box input;
    std::int16_t rotation;
    int rounds;
    std::vector<Box> expected;
  };
  // In the A4 case the size is 605.776 - 10.5 = 595.276 by 861.89 - 20 = 841.89, cut to 595 x 841.
  // Turned by 270 it is displayed 841 wide, so the halves meet at 420.5. The crop box's own origin
  // drops out.
  const Case cases[] = {
      {"portrait, two", {0, 0, 612, 792}, 0, 1, {{0, 396, 612, 792}, {0, 0, 612, 396}}},
      {"portrait, four",
       {0, 0, 612, 792},
       0,
       2,
       {{0, 396, 306, 792}, {306, 396, 612, 792}, {0, 0, 306, 396}, {306, 0, 612, 396}}},
      {"turned a quarter: displayed landscape", {0, 0, 612, 792}, 90, 1, {{0, 0, 396, 612}, {396, 0, 792, 612}}},
      {"landscape, four",
       {0, 0, 792, 612},
       180,
       2,
       {{0, 306, 396, 612}, {0, 0, 396, 306}, {396, 306, 792, 612}, {396, 0, 792, 306}}},
      {"A4 sizes are cut to whole points; a crop box off the origin counts by its size",
       {10.5, 20, 605.776, 861.89},
       270,
       1,
       {{0, 0, 420.5, 595}, {420.5, 0, 841, 595}}},
      {"no rounds asked: one", {0, 0, 612, 792}, 0, 0, {{0, 396, 612, 792}, {0, 0, 612, 396}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DivideSettings settings;
    // The page's size and turn come from the record, not from a document, so this test needs no
    // plugin session.
    settings.InputPageSize = Fixed(c.input);
    settings.InputPageRotation = c.rotation;
    std::vector<Box> regions;
    // The number of rounds is passed separately and does not come from NumAutoOutputPage. Zero
    // gives the same result as one.
    for (const ASFixedRect& r : AutoDivideRegions(settings, c.rounds)) {
      regions.push_back(Points(r));
    }
    EXPECT_EQ(regions, c.expected);
  }
}

// Pages told apart by where they lie: page p (one-based) starts at x = 1000p,
// 600 x 800 points, or 800 x 600 when landscape. Every region of it lies there too.
struct Source {
  // Also sets the page's x position, which is how the engine test recognises it after the
  // division.
  int number;
  bool landscape;
};

// Each division adds pages and shifts those behind it. With pages 2 and 3 of 4 divided into four,
// page 3 moves from index 2 to index 5 before its own turn, or the wrong page would be cut.
TEST_F(DividePages, EngineDividesTheSelectedPagesAndKeepsCountingRight) {
  struct Case {
    const char* name;
    std::vector<Source> pages;
    DivideSettings settings;
    // Per resulting page: the source page number and which region (0-based).
    std::vector<std::pair<int, int>> expected;
  };
  // Start and end count from zero and matter only with selection 2; selection 0 takes all pages.
  // Filter 1 keeps portrait pages and 2 landscape ones. Start 1 and end 2 therefore mean pages 2
  // and 3.
  const auto settings = [](int mode, int count, int selection, int start, int end, int filter,
                           std::vector<ASFixedRect> regions) {
    DivideSettings s;
    s.PageDivisionMode = mode;
    s.NumAutoOutputPage = count;
    s.PageSelection = selection;
    s.StartPage = start;
    s.EndPage = end;
    s.OrientationSubSet = filter;
    s.OutputPages = std::move(regions);
    return s;
  };
  const std::vector<ASFixedRect> two = {Fixed({0, 396, 612, 792}), Fixed({0, 0, 612, 396})};
  // Custom regions count from the page's own corner. On page 2, which starts at x = 2000, the
  // range 0 to 100 has to end up at 2000 to 2100.
  const std::vector<ASFixedRect> three = {Fixed({0, 0, 100, 100}), Fixed({0, 100, 100, 200}),
                                          Fixed({0, 200, 100, 300})};
  // In the backwards range, start 5 and end 2 are swapped to the indexes 2 to 5, which are pages 3
  // to 6. In the last case the end 40 is cut to index 1, the second of two pages.
  const Case cases[] = {
      {"three pages, two each: 1a 1b 2a 2b 3a 3b",
       {{1, false}, {2, false}, {3, false}},
       settings(0, 1, 0, 0, 0, 0, two),
       {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
      {"four each on pages 2 and 3 of 4",
       {{1, false}, {2, false}, {3, false}, {4, false}},
       settings(0, 2, 2, 1, 2, 0, two),
       {{1, -1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {4, -1}}},
      {"a range given backwards: start page 5, end page 2",
       {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}, {7, false}},
       settings(0, 1, 2, 5, 2, 0, two),
       {{1, -1}, {2, -1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}, {6, 1}, {7, -1}}},
      {"only landscape pages",
       {{1, false}, {2, true}, {3, false}, {4, true}},
       settings(0, 1, 0, 0, 0, 2, two),
       {{1, -1}, {2, 0}, {2, 1}, {3, -1}, {4, 0}, {4, 1}}},
      {"only portrait pages",
       {{1, true}, {2, false}, {3, true}},
       settings(0, 1, 0, 0, 0, 1, two),
       {{1, -1}, {2, 0}, {2, 1}, {3, -1}}},
      {"custom regions: three each",
       {{1, false}, {2, false}},
       settings(1, 1, 0, 0, 0, 0, three),
       {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      // The automatic division is worked out per page; a region list that was
      // stored for another count must not throw the page count off.
      {"automatic four with a stale list of two",
       {{1, false}, {2, false}},
       settings(0, 2, 0, 0, 0, 0, two),
       {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {"automatic without a region list", {{1, false}}, settings(0, 1, 0, 0, 0, 0, {}), {{1, 0}, {1, 1}}},
      {"a range beyond the document is clamped to it",
       {{1, false}, {2, false}},
       settings(0, 1, 2, 1, 40, 0, two),
       {{1, -1}, {2, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Document fixture;
    for (const Source& s : c.pages) {
      // Page 2 runs from 2000 to 2600, or to 2800 when landscape, so the ranges of different pages
      // never overlap.
      const double left = 1000.0 * s.number;
      fixture.AddPage({left, 0, left + (s.landscape ? 800 : 600), s.landscape ? 600.0 : 800.0})
          .Content("0 0 10 10 re f");
    }
    Open(fixture);
    // The engine works on a copy, so the case table stays as written.
    DivideSettings run = c.settings;
    ASSERT_TRUE(DividePageRange(run, doc_));
    // A wrong page count ends the test here, before pages are matched to their sources.
    ASSERT_EQ(doc_.GetPageCount(), static_cast<int>(c.expected.size()));
    // Which source page each page came from, and which of its division it is
    // (-1: the page as it was).
    std::vector<std::pair<int, int>> found;
    // No source page has number zero, so the first page always starts a new count.
    int previous = 0;
    int region = 0;
    for (int i = 0; i < doc_.GetPageCount(); ++i) {
      CAcrobatPage page;
      ASSERT_TRUE(doc_.AcquirePage(page, i));
      ASFixedRect crop;
      ASSERT_TRUE(page.GetCropBox(crop));
      const Box box = Points(crop);
      // The cast drops the offset inside the page: the right half of landscape page 2 starts at
      // 2400, and 2.4 becomes 2. Offsets stay well below 1000, so the number is always right.
      const int number = static_cast<int>(box.left / 1000);
      const double width = box.right - box.left;
      const double height = box.top - box.bottom;
      // Exact comparison works because these sizes are whole points. Halves and quarters of such
      // pages, like 600 x 400 or 300 x 400, match neither whole size.
      const bool whole = (width == 600 && height == 800) || (width == 800 && height == 600);
      // Counts up while pages of the same source follow each other and restarts when the number
      // changes, so four pages from source 2 give 0, 1, 2, 3.
      region = number == previous ? region + 1 : 0;
      previous = number;
      found.emplace_back(number, whole ? -1 : region);
    }
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(DividePages, EngineRefusesToDivideIntoNothing) {
  fixtures::Document fixture;
  fixture.AddPage(fixtures::kLetter).Content("0 0 10 10 re f");
  Open(fixture);
  DivideSettings custom;
  custom.PageDivisionMode = DivideSettings::kCustom;
  // The mode is custom but OutputPages was left empty, so there is nothing to cut the page into.
  EXPECT_FALSE(DividePageRange(custom, doc_)) << "custom without regions";
  DivideSettings unknown;
  // Counts 1 and 2 stand for one and two rounds of halving; 3 is refused, not rounded to one of
  // them.
  unknown.NumAutoOutputPage = 3;
  EXPECT_FALSE(DividePageRange(unknown, doc_)) << "no such automatic count";
  // The refused runs must leave the single page in place.
  EXPECT_EQ(doc_.GetPageCount(), 1);
  CAcrobatDoc none;
  DivideSettings automatic;
  EXPECT_FALSE(DividePageRange(automatic, none));
}

// The rows of `image` from `top` (inclusive) to `bottom` (exclusive) and the
// columns from `left` to `right`.
testing_support::Image Part(const testing_support::Image& image, int left, int top, int right, int bottom) {
  testing_support::Image part;
  part.width = right - left;
  part.height = bottom - top;
  // Rows form the outer loop because the pixels are stored row by row from the top. The part must
  // lie inside the image, as no bounds are checked here.
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      part.pixels.push_back(image.At(x, y));
    }
  }
  return part;
}

// The expected pictures are cut out of a rendering of the undivided page, so a wrong region, order
// or turn shows as different content, not just as different numbers.
TEST_F(DividePages, HalvesAndQuartersRenderLikeThosePartsOfTheOriginal) {
  struct Case {
    const char* name;
    int rotation;
    int count;  // automatic count
    // The parts of the displayed original, in output order, as fractions of
    // its width and height: left, top, right, bottom (y downwards).
    std::vector<std::array<int, 4>> parts;  // in quarters of the displayed page
  };
  // Each set of four is left, top, right, bottom: {0, 2, 4, 4} is the full width from the middle
  // down, the lower half. For the turned page, {0, 0, 2, 4} is the left half as displayed.
  const Case cases[] = {
      {"upright, halves", 0, 1, {{0, 0, 4, 2}, {0, 2, 4, 4}}},
      {"upright, quarters", 0, 2, {{0, 0, 2, 2}, {2, 0, 4, 2}, {0, 2, 2, 4}, {2, 2, 4, 4}}},
      {"turned a quarter, halves", 90, 1, {{0, 0, 2, 4}, {2, 0, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Document fixture;
    // Both sides divide evenly by two, so the cuts fall on whole points, at 200 and 280.
    fixture.AddPage({0, 0, 400, 560})
        .Rotate(c.rotation)
        .Font("F1", "Helvetica")
        .Content(
            "0 0 1 rg 20 20 360 100 re f 1 0 0 rg 40 300 120 220 re f 0 0.6 0 rg 220 150 150 380 re f "
            "0 g BT /F1 40 Tf 30 500 Td (Divided page) Tj ET BT /F1 30 Tf 230 40 Td (corner) Tj ET");
    Open(fixture);
    // Open() has already raised files_, so this names the input of the current case. The division
    // changes only the open document, not this file.
    const auto original = dir_ / ("in-" + std::to_string(files_) + ".pdf");
    DivideSettings settings;
    settings.NumAutoOutputPage = c.count;
    ASSERT_TRUE(DividePageRange(settings, doc_));
    // Turn and count in the name keep the results of the three cases apart.
    const auto divided =
        Save(std::string("divided-") + std::to_string(c.rotation) + "-" + std::to_string(c.count) + ".pdf");
    const testing_support::RenderCompareOptions options;
    // The original and the divided pages are rendered at the same resolution; otherwise a part and
    // its page would differ in pixel size.
    const testing_support::Image whole = testing_support::RenderPage(original, 0, options.dpi);
    testing_support::PdfRenderer result(divided);
    ASSERT_EQ(result.PageCount(), static_cast<int>(c.parts.size()));
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const auto& q = c.parts[i];
      // Multiplying before dividing matters with integers: width * 2 / 4 is half the width, while
      // 2 / 4 on its own would be zero.
      const testing_support::Image part =
          Part(whole, whole.width * q[0] / 4, whole.height * q[1] / 4, whole.width * q[2] / 4, whole.height * q[3] / 4);
      EXPECT_TRUE(testing_support::ImagesAlike(part, result.Render(static_cast<int>(i), options.dpi), options,
                                               "divide-render-" + std::to_string(i)))
          << "page " << i;
    }
  }
}

// Reuses the session and folder of the base fixture under a suite name of its own.
class DivideSettingsFile : public DividePages {};

// Several fields are given values that differ from the reset state, such as count 2 and
// SkipPagesOfDifferentSize false, so a field that is not stored cannot pass by luck.
TEST_F(DivideSettingsFile, WrittenAndReadBackGivesTheSameRecord) {
  DivideSettings written;
  written.InputPageSize = Fixed({0, 0, 595.276, 841.89});
  written.InputPageRotation = 270;
  written.PageSelection = 2;
  written.OrientationSubSet = 1;
  written.StartPage = 3;
  written.EndPage = 7;
  written.CopyCropMargins = true;
  written.RemovePageLabels = true;
  written.SkipPagesOfDifferentSize = false;
  written.PageDivisionMode = DivideSettings::kCustom;
  written.NumAutoOutputPage = 2;
  // These coordinates are multiples of 1/8, which fixed point holds exactly, and one region has
  // negative values to check that the sign survives.
  written.OutputPages = {Fixed({0, 0, 100.25, 50.5}), Fixed({12.125, 30, 400, 500}), Fixed({-3, -4, 5, 6})};
  const std::string path = (dir_ / "settings.apd").string();
  ASSERT_TRUE(WriteDivideSettingsFile(path, written));

  const host::ParamDict file = host::ReadParamDictFile(path);
  // All settings sit under one top-level key. The reader needs that key to tell this command's
  // files from those of others.
  EXPECT_EQ(file.Keys(), std::vector<std::string>{"DividePageSettings"});
  DivideSettings read;
  ASSERT_EQ(ReadDivideSettingsFile(path, read), SettingsFileResult::kRead);
  // Both sides go through Points(), since 595.276 was already rounded to fixed point when it was
  // stored in the record.
  EXPECT_EQ(Points(read.InputPageSize), Points(written.InputPageSize));
  EXPECT_EQ(read.InputPageRotation, 270);
  EXPECT_EQ(read.PageSelection, 2);
  EXPECT_EQ(read.OrientationSubSet, 1);
  EXPECT_EQ(read.StartPage, 3);
  EXPECT_EQ(read.EndPage, 7);
  EXPECT_TRUE(read.CopyCropMargins);
  EXPECT_TRUE(read.RemovePageLabels);
  EXPECT_FALSE(read.SkipPagesOfDifferentSize);
  EXPECT_EQ(read.PageDivisionMode, DivideSettings::kCustom);
  EXPECT_EQ(read.NumAutoOutputPage, 2);
  // Must stop the test on a wrong count, because the loop below indexes three regions.
  ASSERT_EQ(read.OutputPages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Points(read.OutputPages[i]), Points(written.OutputPages[i])) << "region " << i;
  }
}

TEST_F(DivideSettingsFile, UnreadableAndForeignFilesAreToldApart) {
  struct Case {
    const char* name;
    std::string content;
    SettingsFileResult result;
  };
  // Content that cannot be read as a dictionary is unreadable; a dictionary without a usable
  // settings record is foreign. The binary case passes its length because the text starts with a
  // zero byte, where a plain C string would end.
  const Case cases[] = {
      {"empty", "", SettingsFileResult::kUnreadable},
      {"cut short", "{\"DividePageSettings\": {\"NumOutputPages\": 2,", SettingsFileResult::kUnreadable},
      {"binary", std::string("\0\x01\xff\x7f garbage", 13), SettingsFileResult::kUnreadable},
      {"not a dictionary", "[1, 2]", SettingsFileResult::kUnreadable},
      {"the settings of another command", "{\"ScaleX\": 0.5, \"Alignment\": 1}", SettingsFileResult::kForeign},
      {"the record is no dictionary", "{\"DividePageSettings\": 3}", SettingsFileResult::kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / "file.apd";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
    DivideSettings settings;
    // The record starts with values that differ from the reset state, so a reset can be seen.
    settings.OutputPages = {Fixed({0, 0, 1, 1})};
    settings.NumAutoOutputPage = 2;
    EXPECT_EQ(ReadDivideSettingsFile(path.string(), settings), c.result);
    // A foreign file resets the record passed in, although nothing was loaded. A caller that wants
    // to keep its settings after a failed load has to read into a separate record.
    if (c.result == SettingsFileResult::kForeign) {
      EXPECT_TRUE(settings.OutputPages.empty()) << "reset";
      EXPECT_EQ(settings.NumAutoOutputPage, 1) << "reset";
      EXPECT_TRUE(settings.SkipPagesOfDifferentSize) << "reset";
    }
  }
  DivideSettings missing;
  // A file that does not exist gives the same result as one that cannot be parsed.
  EXPECT_EQ(ReadDivideSettingsFile((dir_ / "none.apd").string(), missing), SettingsFileResult::kUnreadable);
}

TEST(DivideSettingsRecord, MissingKeysAndDamagedCountsReadSafely) {
  DivideSettings fromEmpty;
  const host::ParamDict empty;
  // An empty dictionary counts as a successful read, but its missing keys give count 2 and no
  // skipping, whereas a reset gives count 1 and skipping. The two sets of defaults must not be
  // merged.
  ASSERT_TRUE(fromEmpty.ReadDivideSettings(&empty));
  EXPECT_EQ(fromEmpty.NumAutoOutputPage, 2) << "a missing key's value differs from the reset state";
  EXPECT_FALSE(fromEmpty.SkipPagesOfDifferentSize);
  EXPECT_TRUE(fromEmpty.OutputPages.empty());

  DivideSettings reset;
  reset.NumAutoOutputPage = 2;
  // Without a dictionary the read fails and leaves the record in its reset state, not in its
  // earlier one.
  EXPECT_FALSE(reset.ReadDivideSettings(nullptr));
  EXPECT_EQ(reset.NumAutoOutputPage, 1);
  EXPECT_TRUE(reset.SkipPagesOfDifferentSize);

  // A count no file can hold regions for is not followed.
  host::ParamDict damaged;
  damaged.PutInt("NumOutputPages", 2000000000);
  MarginRect region{0, host::IntToFixed(10), host::IntToFixed(10), 0};
  // Output regions are stored under "InputPageSize" followed by their index from zero, despite the
  // name. Only region 0 exists here, against a claimed two billion.
  region.WriteToDict(damaged.PutDict("InputPageSize0"));
  DivideSettings read;
  ASSERT_TRUE(read.ReadDivideSettings(&damaged));
  // The size of the dictionary limits how many regions are read, so a damaged count cannot lead to
  // a huge list.
  EXPECT_LE(read.OutputPages.size(), damaged.Size());
  // Guards the access to the first region on the next line.
  ASSERT_FALSE(read.OutputPages.empty());
  // The parentheses around the box are needed: the preprocessor would otherwise take the commas
  // inside the braces as separators of macro arguments.
  EXPECT_EQ(Points(read.OutputPages[0]), (Box{0, 0, 10, 10}));
  damaged.PutInt("NumOutputPages", -5);
  // The record still holds regions from the read before, so an empty list shows that a negative
  // count counts as none and that the old regions are cleared.
  ASSERT_TRUE(read.ReadDivideSettings(&damaged));
  EXPECT_TRUE(read.OutputPages.empty());
}

}  // namespace

// Change Page Size on real files: the paper table and its lookups, the new
// boxes about each anchor, the orientation rules, the boxes that follow, custom
// sizes, and the content scaled with the page.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/transform/ChangePageSize.h"
#include "ops/transform/ScalePageContent.h"
#include "settings/PaperSizes.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::FixedToDouble;

// Two steps of the 16.16 fixed-point type, about 0.00003 points: room for a side to be rounded a
// couple of times and no more.
constexpr double kFixedTolerance = 2.0 / 65536;

// Lists the sides as left, bottom, right, top, the order PDF uses for boxes. The rectangle type
// itself stores left, top, right, bottom, so brace initialisers in these tests read differently
// from the expected lists.
std::vector<double> Sides(const host::ASFixedRect& r) {
  return {FixedToDouble(r.left), FixedToDouble(r.bottom), FixedToDouble(r.right), FixedToDouble(r.top)};
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tolerance = kFixedTolerance) {
  // Stops the helper when the lengths differ. A box the page does not have is an empty list and
  // fails here, instead of passing because there was no side to compare.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "side " << i;
  }
}

TEST(PaperSizes, LookupsByCodeAndPosition) {
  struct Case {
    // A paper's code and its position in the table are separate numbers: A4 has 4 for both, but
    // Letter has code 6 at position 17. Settings hold the code, while PaperEntry and PaperRect
    // take the position.
    int id, position, width, height;
    const char* name;
  };
  const Case cases[] = {
      {0, 0, 2384, 3370, "A0 (841 x 1189 mm)"},   {4, 4, 595, 842, "A4 (210 x 297 mm)"},
      {10, 5, 420, 595, "A5 (148 x 210 mm)"},     {13, 8, 147, 210, "A8 (52 x 74 mm)"},
      {14, 9, 1585, 1225, "ANSI C (17 x 22 in)"}, {21, 16, 3456, 2592, "Arch E (48 x 36 in)"},
      {6, 17, 612, 792, "Letter (8.5 x 11 in)"},  {5, 18, 612, 1008, "Legal (8.5 x 14 in)"},
      {8, 20, 792, 1224, "Ledger (11 x 17 in)"},  {9, 21, 0, 0, "Custom Size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaperIndexOfCode(c.id), c.position);
    const PaperSize& entry = PaperEntry(c.position);
    EXPECT_EQ(entry.id, c.id);
    EXPECT_EQ(entry.width, c.width);
    EXPECT_EQ(entry.height, c.height);
    EXPECT_STREQ(entry.name, c.name);
    // Starts from values that fit no paper, so the comparison shows that all four sides were
    // written. For "Custom Size" the result is an empty rectangle.
    host::ASFixedRect rect{1, 2, 3, 4};
    PaperRect(c.position, rect);
    EXPECT_EQ(Sides(rect), (std::vector<double>{0, 0, double(c.width), double(c.height)}));
  }
  // An unknown code gives -1, which is not a valid position.
  EXPECT_EQ(PaperIndexOfCode(22), -1);
  EXPECT_EQ(PaperIndexOfCode(-1), -1);
  // Every id from 0 to 21 is in the table once.
  for (int id = 0; id < kPaperCount; ++id) {
    EXPECT_GE(PaperIndexOfCode(id), 0) << id;
  }
  // A position outside the table leaves the caller's rectangle as it was, so a caller that needs a
  // size has to check the position or fill the rectangle first.
  host::ASFixedRect untouched{1, 2, 3, 4};
  PaperRect(22, untouched);
  PaperRect(-1, untouched);
  EXPECT_EQ(untouched, (host::ASFixedRect{1, 2, 3, 4}));
  // Outside the table, PaperEntry answers with the custom entry instead.
  EXPECT_EQ(PaperEntry(22).id, kCustomPaper);
}

TEST(PaperSizes, ClosestPaper) {
  struct Case {
    int width, height, tolerance, id;
  };
  // The distance is the sum of both differences: 600 x 840 is 5 and 2 away from A4's 595 x 842, so
  // a tolerance of 7 accepts it and 6 does not. Width and height are not swapped to find a match,
  // and code 9, the custom size, is the answer when nothing fits. A huge tolerance does not change
  // that for 100000 x 100000.
  const Case cases[] = {
      {612, 792, 10, 6},  {792, 612, 10, 9},  // no landscape Letter
      {1585, 1224, 0, 9}, {1585, 1224, 1, 14},  {595, 842, 0, 4},  {600, 840, 7, 4},
      {600, 840, 6, 9},   {842, 595, 1000, 17},  // Arch A, stored landscape, is nearest
      {0, 0, 0, 9},       {2592, 1728, 0, 20},  {611, 1008, 1, 5}, {100000, 100000, 1000000, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClosestPaper(c.width, c.height, c.tolerance), c.id)
        << c.width << " x " << c.height << " ±" << c.tolerance;
  }
}

// Open writes a small PDF and loads it into doc_, the test runs ChangePageSize on doc_, and Read
// collects the boxes of one page for comparison. Pages are read by index from zero.
class ChangeSize : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests need not check
    // the plug-in.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("change-size-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // One page per entry, drawn over its whole crop box.
  bool Open(const std::vector<fixtures::Rect>& boxes, int rotation = 0, bool withTrimAndArt = false) {
    fixtures::Document doc;
    for (const fixtures::Rect& box : boxes) {
      fixtures::Page page = doc.AddPage(box);
      // The "re" operator takes a corner, a width and a height, hence the subtractions: the page
      // {100, 100, 712, 892} is drawn as 100 100 612 792.
      page.Rotate(rotation).Content(std::to_string(box.left) + " " + std::to_string(box.bottom) + " " +
                                    std::to_string(box.right - box.left) + " " + std::to_string(box.top - box.bottom) +
                                    " re f");
      if (withTrimAndArt) {
        // Both boxes differ from the page box and from each other, so finding them equal to the
        // new size later proves that they were set. A bleed box is left out on purpose of
        // comparison with these two.
        page.TrimBox({10, 10, box.right - 10, box.top - 10}).ArtBox({20, 20, 100, 100});
      }
    }
    // The counter gives each call its own file, so a second Open in one test does not write over
    // the file doc_ still has open.
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  struct Boxes {
    std::vector<double> media, crop, trim, bleed, art;  // empty when the page has none
    std::vector<double> content;
  };
  Boxes Read(int index) {
    CAcrobatPage page;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    Boxes boxes;
    host::ASFixedRect r{};
    page.GetMediaBox(r);
    boxes.media = Sides(r);
    page.GetCropBox(r);
    boxes.crop = Sides(r);
    // These getters report whether the page has the box. Without the test, the list would be
    // filled with what r still held from the box read before.
    if (page.GetTrimBox(r)) {
      boxes.trim = Sides(r);
    }
    if (page.GetBleedBox(r)) {
      boxes.bleed = Sides(r);
    }
    if (page.GetArtBox(r)) {
      boxes.art = Sides(r);
    }
    if (page.GetContentBounds(r, false)) {
      boxes.content = Sides(r);
    }
    return boxes;
  }

  // Sets what a resize depends on apart from the page range and the custom MediaSize, which stay
  // at their defaults unless a test sets them.
  static OperationSettings Settings(int paper, int alignment, int orientation, bool determine, bool scaleContent) {
    OperationSettings settings;
    settings.Paper = paper;
    settings.Alignment = alignment;
    settings.MediaRotation = orientation;
    settings.DeterminePageOrientationByPageSize = determine;
    settings.ScaleContent = scaleContent;
    return settings;
  }

  // Members are destroyed in reverse order, so doc_ goes before the session whose host it works
  // with. Keep it declared after session_.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(ChangeSize, NewBoxesAboutTheAnchorInTheRequestedOrientation) {
  struct Case {
    const char* what;
    fixtures::Rect page;
    // The paper is given by its code. Orientation 0 leaves the choice to the determine flag, 1
    // asks for portrait and 2 for landscape, both as the page is shown.
    int rotation, paper, alignment, orientation;
    bool determine;
    std::vector<double> box;
  };
  // About the centre (306, 396), A4 reaches from 306 - 297.5 = 8.5 to 603.5 and from 396 - 421 =
  // -25 to 817. For the turned pages the corner kept is (612, 0): A4 shown landscape is 595 wide
  // in page space and starts at 612 - 595 = 17, while Letter shown portrait is 792 wide there and
  // starts at 612 - 792 = -180.
  const std::vector<Case> cases = {
      {"letter to A4 about the centre", fixtures::kLetter, 0, 4, kAnchorCentre, 0, false, {8.5, -25, 603.5, 817}},
      {"letter to A4 from the bottom left", fixtures::kLetter, 0, 4, kAnchorBottomLeft, 0, false, {0, 0, 595, 842}},
      {"top right corner stays", {100, 100, 712, 892}, 0, 4, kAnchorTopRight, 0, false, {117, 50, 712, 892}},
      {"landscape page, size kept as given",
       fixtures::kLetterLandscape,
       0,
       4,
       kAnchorBottomLeft,
       0,
       false,
       {0, 0, 595, 842}},
      {"landscape page follows its orientation",
       fixtures::kLetterLandscape,
       0,
       4,
       kAnchorBottomLeft,
       0,
       true,
       {0, 0, 842, 595}},
      {"portrait page follows its orientation", fixtures::kLetter, 0, 4, kAnchorBottomLeft, 0, true, {0, 0, 595, 842}},
      {"landscape size onto a portrait page", fixtures::kLetter, 0, 17, kAnchorBottomLeft, 0, true, {0, 0, 648, 864}},
      {"portrait asked of a landscape page",
       fixtures::kLetterLandscape,
       0,
       4,
       kAnchorBottomLeft,
       1,
       false,
       {0, 0, 595, 842}},
      {"landscape asked of a portrait page", fixtures::kLetter, 0, 4, kAnchorBottomLeft, 2, false, {0, 0, 842, 595}},
      // Shown turned by 90, a page upright in page space shows landscape: it
      // keeps showing landscape, and "bottom left" as shown is its bottom right.
      {"turned page follows its orientation", fixtures::kLetter, 90, 4, kAnchorBottomLeft, 0, true, {17, 0, 612, 842}},
      {"turned page made portrait", fixtures::kLetter, 90, 6, kAnchorBottomLeft, 1, false, {-180, 0, 612, 612}},
      {"turned page made landscape", fixtures::kLetter, 90, 4, kAnchorBottomLeft, 2, false, {17, 0, 612, 842}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens a new document, as a resized page would shift the anchor of the next case.
    ASSERT_TRUE(Open({c.page}, c.rotation));
    OperationSettings settings = Settings(c.paper, c.alignment, c.orientation, c.determine, false);
    ASSERT_TRUE(ChangePageSize(settings, doc_));
    const Boxes boxes = Read(0);
    ExpectNear(boxes.crop, c.box);
    ExpectNear(boxes.media, c.box);
    // The content stays where it was.
    ExpectNear(boxes.content, {c.page.left, c.page.bottom, c.page.right, c.page.top});
  }
}

TEST_F(ChangeSize, TrimBleedAndArtBoxesFollowOnlyWhereThePageHasThem) {
  ASSERT_TRUE(Open({fixtures::kLetter}, 0, true));
  OperationSettings settings = Settings(4, kAnchorBottomLeft, 0, false, false);
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  const Boxes boxes = Read(0);
  const std::vector<double> a4 = {0, 0, 595, 842};
  // Trim and art boxes had different insets, yet both end up as the whole new page.
  ExpectNear(boxes.trim, a4);
  ExpectNear(boxes.art, a4);
  // The bleed box was absent and is not added.
  EXPECT_TRUE(boxes.bleed.empty());

  ASSERT_TRUE(Open({fixtures::kLetter}, 0, false));
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  const Boxes without = Read(0);
  EXPECT_TRUE(without.trim.empty());
  EXPECT_TRUE(without.bleed.empty());
  EXPECT_TRUE(without.art.empty());
}

TEST_F(ChangeSize, ContentScalesByTheSmallerStretchAboutTheAnchor) {
  ASSERT_TRUE(Open({fixtures::kLetter, fixtures::kLetter}));
  OperationSettings settings = Settings(4, kAnchorCentre, 0, false, true);
  // Selects a range; counted from zero, 1 to 1 is the second page alone.
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 1;
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  // 595/612 about (306, 396); the content moves by a 16.16 matrix, whose
  // rounding shows at the far edges of the page.
  const double m = 595.0 / 612.0;
  // The stretches are 595/612 = 0.972 and 842/792 = 1.063; the smaller one keeps the content
  // inside the page. It becomes 8.5, 11, 603.5, 781: the full new width, with 36 points free above
  // and below. A factor off by half a 16.16 step moves a point 792 away by about 0.006, hence the
  // wider tolerance.
  ExpectNear(Read(1).content, {306 * (1 - m), 396 * (1 - m), 306 + 306 * m, 396 + 396 * m}, 0.01);
  ExpectNear(Read(1).media, {8.5, -25, 603.5, 817});
  // The first page was not in the range.
  ExpectNear(Read(0).media, {0, 0, 612, 792});
  ExpectNear(Read(0).content, {0, 0, 612, 792});
}

TEST_F(ChangeSize, CustomSizesAndSizesTooSmallToUse) {
  // Built by hand because Open has no way to give a page a crop box of its own. The second page's
  // crop box runs from 100 to 100 across, so its width is zero.
  fixtures::Document doc;
  doc.AddPage(fixtures::kLetter).Content("0 0 612 792 re f");
  doc.AddPage(fixtures::kLetter).CropBox({100, 100, 100, 500}).Content("0 0 612 792 re f");
  doc.Write(dir_ / "empty-crop.pdf");
  ASSERT_TRUE(doc_.OpenFile((dir_ / "empty-crop.pdf").string()));
  OperationSettings settings = Settings(kCustomPaper, kAnchorBottomLeft, 0, false, false);
  // Only the extent of MediaSize counts, whichever way its sides are given.
  settings.MediaSize = {host::IntToFixed(50), host::IntToFixed(-100), host::IntToFixed(350), host::IntToFixed(300)};
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  ExpectNear(Read(0).media, {0, 0, 300, 400});
  // A page with an empty crop box has no stretch to give it the size: it stays.
  EXPECT_EQ(Read(1).media, (std::vector<double>{0, 0, 612, 792}));
  EXPECT_EQ(Read(1).crop, (std::vector<double>{100, 100, 100, 500}));

  // Under a point either way: every page stays as it is.
  settings.MediaSize = {0, host::IntToFixed(400), host::FloatToFixed(0.5), 0};
  // The call still reports success: a size too small to use is skipped, not treated as an error.
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  ExpectNear(Read(0).media, {0, 0, 300, 400});

  // A standard paper is taken from the table whatever MediaSize holds.
  settings.Paper = 4;
  // MediaSize still holds the half-point width from the step before.
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  ExpectNear(Read(0).media, {0, 0, 595, 842});
}

TEST_F(ChangeSize, RangeAndDocumentFailures) {
  ASSERT_TRUE(Open({fixtures::kLetter, fixtures::kLetter}));
  OperationSettings settings = Settings(4, kAnchorBottomLeft, 0, false, false);
  settings.PageSelection = 2;
  // Two pages have the indexes 0 and 1, so a range from 2 lies past the end. The call fails and
  // the pages keep their size.
  settings.StartPage = 2;
  settings.LastPage = 3;
  EXPECT_FALSE(ChangePageSize(settings, doc_));
  ExpectNear(Read(0).media, {0, 0, 612, 792});
  CAcrobatDoc none;
  EXPECT_FALSE(ChangePageSize(settings, none));
}

// Keeps the progress lines in the order they arrive, so a test can compare the whole sequence.
class RecordingProgress : public pdf::ProgressSink {
public:
  void SetText(const std::string& line) override { texts.push_back(line); }
  std::vector<std::string> texts;
};

TEST_F(ChangeSize, ProgressCountsTensFromTheFirstPageOfTheDocument) {
  ASSERT_TRUE(Open(std::vector<fixtures::Rect>(12, fixtures::kLetter)));
  session_.host.View().OpenWindow(doc_.Document());
  RecordingProgress progress;
  // The view is handed the address of a local object, which is why the sink is taken away again
  // before the test ends.
  session_.host.View().SetProgressSink(&progress);
  OperationSettings settings = Settings(4, kAnchorCentre, 0, false, true);
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 11;
  ASSERT_TRUE(ChangePageSize(settings, doc_));
  // The range 1 to 11 holds eleven pages, which gives one count, at 10, after the opening line.
  // The space at the end is part of the text.
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"Processing pages...", "Resizing pages: 10 out of 11 pages "}));
  session_.host.View().SetProgressSink(nullptr);
}

}  // namespace

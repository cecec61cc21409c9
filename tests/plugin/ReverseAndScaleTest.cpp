// The first two operations end to end on real files: reversing page order and
// scaling page content, their range rules, anchors on turned pages and progress.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/Fixtures.h"
#include "ops/structure/ReversePageOrder.h"
#include "ops/transform/ScalePageContent.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::FixedToDouble;
using host::IntToFixed;

class Operations : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("operations-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Pages of 600 x 800 with a square covering the whole crop box; `rotations`
  // gives each page's /Rotate.
  bool Open(const std::vector<int>& rotations) {
    fixtures::Document doc;
    for (int rotation : rotations) {
      doc.AddPage({0, 0, 600, 800}).Rotate(rotation).Content("0 0 600 800 re f");
    }
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    doc.Write(path);
    return doc_.OpenFile(path.string());
  }

  std::vector<int> Order() {
    std::vector<int> order;
    for (int i = 0; i < doc_.GetPageCount(); ++i) {
      CAcrobatPage page;
      EXPECT_TRUE(doc_.AcquirePage(page, i));
      order.push_back(session_.host.Cos().GetObjectNumber(session_.host.PDModel().GetPageCosObj(page.Page())));
    }
    return order;
  }

  // Gives the content's bounds as left, bottom, right, top, in the page's unturned coordinates
  // even on a turned page. As the square covers the whole page, the numbers show both scale and
  // anchor: {0, 0, 300, 400} is half size about the bottom left.
  std::vector<double> Bounds(int index) {
    CAcrobatPage page;
    EXPECT_TRUE(doc_.AcquirePage(page, index));
    host::ASFixedRect box;
    EXPECT_TRUE(page.GetContentBounds(box, false));
    return {FixedToDouble(box.left), FixedToDouble(box.bottom), FixedToDouble(box.right), FixedToDouble(box.top)};
  }

  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

TEST_F(Operations, ReverseRanges) {
  struct Case {
    const char* what;
    int selection, start, last;
    bool result;
    std::vector<int> order;  // positions of the original pages
  };
  // Start and last page count from 0 and both belong to the range; selection 0 ignores them. A
  // negative last page means the last page, one beyond the end is cut to it, and a negative start
  // means page 0: -4 to 1 swaps the first two pages. A start after the last page succeeds and
  // changes nothing, while a start beyond the end fails.
  const std::vector<Case> cases = {
      {"all pages", 0, 3, 3, true, {4, 3, 2, 1, 0}},
      {"a range", 2, 1, 3, true, {0, 3, 2, 1, 4}},
      {"one page", 2, 2, 2, true, {0, 1, 2, 3, 4}},
      {"last page negative", 2, 2, -1, true, {0, 1, 4, 3, 2}},
      {"last page beyond the end", 2, 3, 99, true, {0, 1, 2, 4, 3}},
      {"start page negative", 2, -4, 1, true, {1, 0, 2, 3, 4}},
      {"start after last", 2, 3, 1, true, {0, 1, 2, 3, 4}},
      {"start beyond the end", 2, 5, 7, false, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open({0, 0, 0, 0, 0}));
    const std::vector<int> before = Order();
    OperationSettings settings;
    settings.PageSelection = c.selection;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    EXPECT_EQ(ReversePageOrder(settings, doc_), c.result);
    std::vector<int> expected;
    for (int position : c.order) {
      expected.push_back(before[static_cast<std::size_t>(position)]);
    }
    EXPECT_EQ(Order(), expected);
  }
  CAcrobatDoc none;
  OperationSettings settings;
  EXPECT_FALSE(ReversePageOrder(settings, none));
}

TEST_F(Operations, RotatedAnchors) {
  struct Case {
    int rotation, code, expected;
  };
  // In these cases the corner codes behave as a ring of 2, 3, 5, 4: a rotation of 90 goes one step
  // forward (2 to 3), 180 two steps (2 to 5) and 270 one step back (2 to 4). Codes 1 and 12 come
  // back unchanged, and so does code 2 at a rotation of 45, which is no quarter turn.
  const Case cases[] = {{0, 2, 2},    {90, 2, 3}, {180, 2, 5},  {270, 2, 4}, {90, 3, 5},  {180, 3, 4},
                        {270, 3, 2},  {90, 4, 2}, {270, 5, 3},  {90, 6, 7},  {180, 7, 7}, {90, 8, 3},
                        {270, 10, 5}, {90, 1, 1}, {90, 12, 12}, {45, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(RotatedAnchor(static_cast<std::int16_t>(c.rotation), c.code), c.expected) << c.rotation << " " << c.code;
  }
}

TEST_F(Operations, ScaleAboutTheAnchorOfEachPage) {
  // Page 2 is shown turned by 90: its "bottom left" is the unturned bottom right.
  ASSERT_TRUE(Open({0, 90, 0}));
  OperationSettings settings;
  settings.PageSelection = 0;
  settings.ScaleX = 0.5;
  settings.Alignment = kAnchorCentre;
  ASSERT_TRUE(ScalePageContent(settings, doc_));
  // Half size about the centre (300, 400): x from 300 - 150 to 300 + 150, y from 400 - 200 to 400
  // + 200.
  EXPECT_EQ(Bounds(0), (std::vector<double>{150, 200, 450, 600}));

  // The second run halves page index 1 again, this time about (600, 0): x = 150 becomes 600 - 450
  // x 0.5 = 375, x = 450 becomes 525, and y from 200 to 600 becomes 100 to 300.
  settings.PageSelection = 2;
  settings.StartPage = 1;
  settings.LastPage = 1;
  settings.ScaleX = 0.5;
  settings.Alignment = kAnchorBottomLeft;
  ASSERT_TRUE(ScalePageContent(settings, doc_));
  // First scaled about the centre (it was in the first run), then about (600, 0).
  EXPECT_EQ(Bounds(1), (std::vector<double>{375, 100, 525, 300}));
  EXPECT_EQ(Bounds(2), (std::vector<double>{150, 200, 450, 600}));
}

TEST_F(Operations, ScaleSelectionSubsetsAndFailures) {
  ASSERT_TRUE(Open({0, 0, 0, 0}));
  OperationSettings settings;
  settings.ScaleX = 0.5;
  settings.Alignment = kAnchorBottomLeft;
  // Even pages of a range from the first page beyond the end: pages 2 and 4.
  settings.PageSelection = 2;
  // The range is cut to the four pages there are, and the subset goes by page numbers from 1, so
  // the indices changed are 1 and 3.
  settings.StartPage = 0;
  settings.LastPage = 40;
  settings.PageSubset = 2;
  ASSERT_TRUE(ScalePageContent(settings, doc_));
  EXPECT_EQ(Bounds(0), (std::vector<double>{0, 0, 600, 800}));
  EXPECT_EQ(Bounds(1), (std::vector<double>{0, 0, 300, 400}));
  EXPECT_EQ(Bounds(3), (std::vector<double>{0, 0, 300, 400}));

  // "Current page" without a window showing the document: every page.
  settings.PageSelection = 1;
  settings.PageSubset = 0;
  // A scale of 1 leaves the content as it is; the step shows that the run succeeds without a
  // window.
  settings.ScaleX = 1.0;
  ASSERT_TRUE(ScalePageContent(settings, doc_));
  EXPECT_EQ(Bounds(0), (std::vector<double>{0, 0, 600, 800}));

  settings.PageSelection = 2;
  // The document ends at index 3, so a range starting at 4 has no page and the run fails.
  settings.StartPage = 4;
  EXPECT_FALSE(ScalePageContent(settings, doc_));
  CAcrobatDoc none;
  EXPECT_FALSE(ScalePageContent(settings, none));
}

class RecordingProgress : public pdf::ProgressSink {
public:
  void SetText(const std::string& line) override { texts.push_back(line); }
  std::vector<std::string> texts;
};

TEST_F(Operations, ScaleProgressCountsTensFromTheFirstPageOfTheDocument) {
  ASSERT_TRUE(Open(std::vector<int>(25, 0)));
  session_.host.View().OpenWindow(doc_.Document());
  RecordingProgress progress;
  session_.host.View().SetProgressSink(&progress);
  OperationSettings settings;
  settings.PageSelection = 2;
  settings.StartPage = 5;
  settings.LastPage = 24;
  ASSERT_TRUE(ScalePageContent(settings, doc_));
  // A line is due when the page's index in the document is a multiple of ten, not at every tenth
  // page of the range: from index 5, index 10 is the 6th page and index 20 the 16th.
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"Processing pages...", "Processing pages: 6 out of 20 pages ",
                                                      "Processing pages: 16 out of 20 pages "}));
  // The sink is a local of this test and goes before the session, so the view must drop its
  // pointer here.
  session_.host.View().SetProgressSink(nullptr);
}

}  // namespace

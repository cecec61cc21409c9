// Blank pages on real files drawn by the host: the whiteness of pages with
// nothing, specks, white or invisible marks, colours the count ignores, a crop
// box and a page poppler cannot read; and the search and deletion built on it.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/analysis/BlankPages.h"
#include "support/PluginSession.h"
#include "support/ScanNoise.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <string>
#include <vector>

namespace {

// A Letter page is drawn 76 x 99 pixels at g = 77 / 613.
constexpr double kLetterPixels = 76 * 99;

// One page drawing with its expected result. A negative whiteness means that the value is not
// checked; measured is the expected return value of MeasureWhiteness().
struct WhitenessCase {
  const char* name;
  std::function<void(fixtures::Page&)> build;
  bool measured;
  double whiteness;
  double threshold;
  bool blank;
};

// A case's position in this list is also its page index in the test document. The expected results
// fit one rule: a readable page is blank if 1 - whiteness is strictly below the threshold. Of 7524
// pixels, 7 specks are 0.00093 and pass at 0.001, while 8 are 0.00106 and do not. An all black
// page keeps 174 / 7524 = 0.02313, which lies between the thresholds 0.023 and 0.0232 only if the
// unexamined pixels count as white.
const std::vector<WhitenessCase>& Cases() {
  static const std::vector<WhitenessCase> cases = {
      {"nothing drawn", [](fixtures::Page&) {}, true, 1.0, 0.001, true},
      {"7 specks: just under 0.001", [](fixtures::Page& p) { p.Content(testing_support::LetterPageNoiseDots(7)); }, true,
       1 - 7 / kLetterPixels, 0.001, true},
      {"8 specks: just over 0.001", [](fixtures::Page& p) { p.Content(testing_support::LetterPageNoiseDots(8)); }, true,
       1 - 8 / kLetterPixels, 0.001, false},
      {"white shapes only",
       [](fixtures::Page& p) {
         // Fills in RGB and in gray and then a stroked diagonal, so white is covered through three
         // different colour operators.
         p.Content("1 1 1 rg 0 0 612 792 re f 1 g 72 72 200 200 re f 1 G 20 w 0 0 m 612 792 l S");
       },
       true, 1.0, 0.001, true},
      {"invisible text (render mode 3)",
       [](fixtures::Page& p) { p.Font("F1", "Helvetica").Content("BT /F1 96 Tf 3 Tr 40 400 Td (Hidden) Tj ET"); }, true,
       1.0, 0.001, true},
      {"visible text",
       [](fixtures::Page& p) { p.Font("F1", "Helvetica").Content("BT /F1 96 Tf 40 400 Td (Shown) Tj ET"); }, true, -1,
       0.001, false},
      {"pure yellow counts as white", [](fixtures::Page& p) { p.Content("1 1 0 rg 0 0 612 792 re f"); }, true, 1.0,
       0.001, true},
      // Only red and green are examined: blue paper has neither.
      {"pure blue is not white", [](fixtures::Page& p) { p.Content("0 0 1 rg 0 0 612 792 re f"); }, true,
       1 - 7350 / kLetterPixels, 0.001, false},
      // The last row and column are never examined: 75 x 98 of 76 x 99.
      {"all black, below the threshold that takes it", [](fixtures::Page& p) { p.Content("0 g 0 0 612 792 re f"); },
       true, 1 - 7350 / kLetterPixels, 0.023, false},
      {"all black, at a threshold over its white share", [](fixtures::Page& p) { p.Content("0 g 0 0 612 792 re f"); },
       true, 1 - 7350 / kLetterPixels, 0.0232, true},
      {"threshold 0 finds nothing", [](fixtures::Page&) {}, true, 1.0, 0.0, false},
      {"black outside the crop box is not drawn",
       [](fixtures::Page& p) {
         // The crop box keeps the left half, and the black rectangle begins exactly at its right
         // edge, x = 306.
         p.CropBox({0, 0, 306, 792}).Content("0 g 306 0 306 792 re f");
       },
       true, 1.0, 0.001, true},
      {"a page poppler cannot read is not blank",
       [](fixtures::Page& p) { p.Object().replaceKey("/Contents", QPDFObjectHandle::newInteger(5)); }, false, 1.0, 0.5,
       false},
  };
  return cases;
}

// GoogleTest builds a new fixture object for each test, so the session, the document and the file
// counter start afresh. Open() and OpenPattern() write a PDF and load it into doc_, through which
// the tests then measure, search and delete.
class BlankPages : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running without a plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("blank-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // One Letter page per builder.
  void Open(const std::vector<std::function<void(fixtures::Page&)>>& pages) {
    fixtures::Document fixture;
    for (const auto& build : pages) {
      fixtures::Page page = fixture.AddPage({0, 0, 612, 792});
      build(page);
    }
    // The counter gives each call its own file, since a test may open several documents in the
    // same directory: in-1.pdf, in-2.pdf and so on.
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    fixture.Write(path);
    // This assertion leaves Open() but not the test that called it.
    ASSERT_TRUE(doc_.OpenFile(path.string()));
  }

  // Pages drawn with "0 g" (k = 0) or left empty (k = 1) per character of `pattern`.
  void OpenPattern(const std::string& pattern) {
    std::vector<std::function<void(fixtures::Page&)>> pages;
    for (const char c : pattern) {
      // c is captured by value because the builder runs later, in Open(), when the loop variable
      // no longer exists.
      pages.emplace_back([c](fixtures::Page& p) {
        if (c == 'x') {
          p.Content("0 g 100 100 300 300 re f");
        }
      });
    }
    Open(pages);
  }

  // Declared before doc_ and therefore destroyed after it, so the document is released while the
  // session still exists.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  int files_ = 0;
  CAcrobatDoc doc_;
};

TEST_F(BlankPages, MeasuresEachKindOfPage) {
  std::vector<std::function<void(fixtures::Page&)>> builds;
  // One document holds the pages of all cases, so the unreadable page sits among readable ones and
  // must not disturb their results.
  for (const WhitenessCase& c : Cases()) {
    builds.push_back(c.build);
  }
  Open(builds);
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const WhitenessCase& c = Cases()[i];
    SCOPED_TRACE(c.name);
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, static_cast<int>(i)));
    // Starting from 0 shows that the call writes its result even when it returns false: the
    // unreadable page must still come out as 1.0.
    double whiteness = 0;
    EXPECT_EQ(page.MeasureWhiteness(whiteness), c.measured);
    // Visible text has -1 here, as the number of dark pixels depends on how the glyphs are drawn;
    // that case checks just the decision.
    if (c.whiteness >= 0) {
      EXPECT_NEAR(whiteness, c.whiteness, 1e-12);
    }
    // The unreadable page reports whiteness 1.0 and is still not blank at 0.5, so the decision has
    // to heed the failed measurement and not the number alone.
    EXPECT_EQ(page.IsBlank(c.threshold), c.blank);
    // The search decides as the page does, also when it draws many pages at once.
    OperationSettings settings;
    settings.BlankPageThreshold = c.threshold;
    settings.PageSelection = 2;
    // Selection 2 takes the range from StartPage to LastPage, both zero-based and inclusive, so
    // this searches a single page. Finding nothing there is still a success.
    settings.StartPage = settings.LastPage = static_cast<int>(i);
    std::vector<int> found;
    EXPECT_TRUE(CollectBlankPages(settings, doc_, found));
    EXPECT_EQ(found, c.blank ? std::vector<int>{static_cast<int>(i)} : std::vector<int>{});
  }
}

TEST_F(BlankPages, MeasuresATinyPageAsWhite) {
  fixtures::Document fixture;
  fixture.AddPage({0, 0, 7, 7}).Content("0 g 0 0 7 7 re f");
  const auto path = dir_ / "tiny.pdf";
  fixture.Write(path);
  ASSERT_TRUE(doc_.OpenFile(path.string()));
  CAcrobatPage page;
  ASSERT_TRUE(doc_.AcquirePage(page, 0));
  double whiteness = 0;
  // A 7 x 7 point page painted black measures 1.0 and returns true. The return value is what tells
  // it from an unreadable page, which reports the same 1.0 with false.
  EXPECT_TRUE(page.MeasureWhiteness(whiteness));
  EXPECT_EQ(whiteness, 1.0);
}

TEST_F(BlankPages, CollectsTheRangeAndSubsetFromTheLastPageDown) {
  // Pages 1..12; drawn on 3, 6 and 10 (indices 2, 5, 9).
  OpenPattern("..x..x...x..");
  // start and last are zero-based, but subset goes by page number: 1 keeps odd numbers, 2 even
  // ones. In the range 3 to 8 the blank indices 8, 7, 6, 4, 3 are pages 9, 8, 7, 5, 4, so subset 1
  // leaves 8, 6, 4. A last page of 500 is cut to the end, whereas a start of 12 in a 12-page
  // document fails.
  struct RangeCase {
    const char* name;
    int selection, start, last, subset;
    bool result;
    std::vector<int> found;
  };
  const std::vector<RangeCase> cases = {
      {"all pages", 0, 0, 0, 0, true, {11, 10, 8, 7, 6, 4, 3, 1, 0}},
      {"a range", 2, 3, 8, 0, true, {8, 7, 6, 4, 3}},
      {"odd page numbers of the range", 2, 3, 8, 1, true, {8, 6, 4}},
      {"even page numbers", 0, 0, 0, 2, true, {11, 7, 3, 1}},
      {"a last page beyond the end", 2, 9, 500, 0, true, {11, 10}},
      {"a first page beyond the end", 2, 12, 20, 0, false, {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OperationSettings settings;
    settings.PageSelection = c.selection;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.PageSubset = c.subset;
    // The leftover 99 must disappear in each case: the search replaces the list instead of
    // appending to it, also when it returns false.
    std::vector<int> found = {99};
    EXPECT_EQ(CollectBlankPages(settings, doc_, found), c.result);
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(BlankPages, DeletesBlankPagesAndKeepsTheLastPage) {
  struct DeleteCase {
    const char* pattern;
    int deleted;
    int left;
  };
  // More pages than one drawing call takes, so that deletions follow a
  // search done in parts.
  const std::string many = std::string(150, '.') + "x" + std::string(60, '.');
  // Five blank pages lose four, because a document keeps at least one. The long pattern has 150 +
  // 60 = 210 blank pages and can lose them all, since its drawn page remains. The pointer into
  // many stays valid because many is declared before this list.
  const std::vector<DeleteCase> cases = {
      {"x..x.", 3, 2},
      {".....", 4, 1},
      {"x", 0, 1},
      {many.c_str(), 210, 1},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    OpenPattern(c.pattern);
    OperationSettings settings;
    // -1 shows that the count is written even when nothing is deleted, as for "x", which must
    // report success and 0.
    int deleted = -1;
    EXPECT_TRUE(DeleteBlankPagesAtOnce(settings, doc_, deleted));
    EXPECT_EQ(deleted, c.deleted);
    ASSERT_EQ(doc_.GetPageCount(), c.left);
    // What is left of a document with drawn pages is exactly those pages.
    if (std::string(c.pattern).find('x') != std::string::npos) {
      // The right page count alone would not reveal that a drawn page went in place of a blank
      // one. If indices shifted during deletion, a blank page would be left here.
      for (int i = 0; i < doc_.GetPageCount(); ++i) {
        CAcrobatPage page;
        ASSERT_TRUE(doc_.AcquirePage(page, i));
        EXPECT_FALSE(page.IsBlank(0.001)) << "page " << i;
      }
    }
    // The next case opens another file in the same doc_. The page objects above are already gone,
    // as each lived for one loop pass.
    doc_.Close();
  }
}

}  // namespace

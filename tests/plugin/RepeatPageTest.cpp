// Repeat Page Content on real files: the page size it computes, where the new
// pages go (a new document included), the settings it refuses without making
// a page, and the grid on the pages it makes.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "fixtures/FixtureBuilder.h"
#include "ops/structure/RepeatPage.h"
#include "pdf/HeadlessView.h"
#include "shell/HostBinding.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using host::FixedToDouble;

// The fixture has the same name as the function under test and hides it inside the tests, so they
// call ::RepeatPage; without the colons the name would mean this class.
class RepeatPage : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("repeat-page-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // `count` letter pages, the first of `firstSize`.
  void Open(int count, fixtures::Rect firstSize = {0, 0, 612, 792}) {
    fixtures::Document fixture;
    for (int i = 0; i < count; ++i) {
      // The 40-point square starts at (10, 10) and ends at 50, so it fits even the 60 x 80 first
      // page that the refusal test asks for.
      fixture.AddPage(i == 0 ? firstSize : fixtures::Rect{0, 0, 612, 792}).Content("0 0 1 rg 10 10 40 40 re f");
    }
    // The counter gives a new file name for each call, because tests with a case table open
    // several files in turn through the same doc_.
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    fixture.Write(path);
    ASSERT_TRUE(doc_.OpenFile(path.string()));
  }

  // Lists the pages by the object number of their page dictionary. The number stays with a page
  // when others are inserted around it, so lists taken before and after an operation tell old
  // pages from new ones and show whether the old order changed.
  static std::vector<int> Order(CAcrobatDoc& doc) {
    std::vector<int> order;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      CAcrobatPage page;
      EXPECT_TRUE(doc.AcquirePage(page, i));
      order.push_back(plugin::Cos().GetObjectNumber(plugin::PDModel().GetPageCosObj(page.Page())));
    }
    return order;
  }

  // No spacing and no crop marks, so a computed page size comes from the scaled copies: 1 x 1 at
  // 0.5 on a letter page gives a width of 306. The source page and the number of copies keep their
  // defaults unless a test sets them.
  static OperationSettings Grid(int rows, int columns, double scale) {
    OperationSettings settings;
    settings.NumRows = rows;
    settings.NumCols = columns;
    settings.ScaleX = scale;
    settings.RowOffsetX = 0;
    settings.RowOffsetY = 0;
    settings.AddCropMarks = false;
    settings.RepeatPlacement = kRepeatAfterSourcePage;
    return settings;
  }

  // Counts the form elements directly in the page's content, without going into the forms
  // themselves. A copy of the source page is placed as one form, so a grid of 2 rows and 3 columns
  // gives 6.
  static int FormCount(CAcrobatDoc& doc, int index) {
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, index));
    EXPECT_TRUE(page.AcquireContent());
    int forms = 0;
    host::PDFEditReadTable& read = plugin::PDFEditRead();
    for (int i = 0; i < read.NumElems(page.Content()); ++i) {
      forms += read.GetType(read.GetElem(page.Content(), i)) == host::kPDEForm ? 1 : 0;
    }
    page.ReleaseContent();
    return forms;
  }

  // Declared before doc_, so it is built first and destroyed last: the document goes while the
  // plug-in and its host are still there.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

// RepeatPage also uses the settings for output: the computed size and the grid's offset are
// written back into the record, and the test checks them there first and then on the page itself.
TEST_F(RepeatPage, ComputedSizeFitsTheGridWithSpacingAndMargins) {
  Open(1);
  OperationSettings settings = Grid(2, 3, 0.3);
  settings.RowOffsetX = 10;
  settings.RowOffsetY = 10;
  // Equal margins on the four sides add 40 to the width and to the height, and the 20 at the left
  // and bottom come back as ShiftX and ShiftY.
  settings.WhiteEdges = {host::IntToFixed(20), host::IntToFixed(20), host::IntToFixed(20), host::IntToFixed(20)};
  settings.AutoComputePageSize = true;
  int created = 0;
  ASSERT_TRUE(::RepeatPage(settings, doc_, created));
  EXPECT_EQ(created, 1);
  // 2 x 10 + 3 x 183.6 + 40 by 10 + 2 x 237.6 + 40, to fixed-point precision.
  EXPECT_NEAR(FixedToDouble(settings.MediaSize.right), 610.8, 0.001);
  EXPECT_NEAR(FixedToDouble(settings.MediaSize.top), 525.2, 0.001);
  EXPECT_EQ(settings.MediaSize.left, 0);
  EXPECT_EQ(settings.MediaSize.bottom, 0);
  EXPECT_EQ(settings.ShiftX, 20);
  EXPECT_EQ(settings.ShiftY, 20);
  CAcrobatPage page;
  ASSERT_TRUE(doc_.AcquirePage(page, 1));
  host::ASFixedRect media;
  ASSERT_TRUE(page.GetMediaBox(media));
  // Exact, unlike the size checks above: the page must carry the same fixed-point numbers that the
  // settings report.
  EXPECT_EQ(media, settings.MediaSize.AsRect());
  EXPECT_EQ(page.GetRotation(), 0);
  page.Detach();
  EXPECT_EQ(FormCount(doc_, 1), 6);
}

TEST_F(RepeatPage, NewPagesGoWherePlacementSays) {
  struct Case {
    const char* what;
    int placement;
    std::vector<int> added;  // indices of the new pages among 8
  };
  const std::vector<Case> cases = {
      {"after the source page", kRepeatAfterSourcePage, {2, 3, 4}},
      {"after the last page", kRepeatAfterLastPage, {5, 6, 7}},
      {"before the first page", kRepeatBeforeFirstPage, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(5);
    const std::vector<int> before = Order(doc_);
    OperationSettings settings = Grid(2, 2, 0.5);
    settings.StartPage = 1;
    settings.NumCopies = 3;
    settings.RepeatPlacement = c.placement;
    int created = 0;
    ASSERT_TRUE(::RepeatPage(settings, doc_, created));
    EXPECT_EQ(created, 3);
    const std::vector<int> after = Order(doc_);
    ASSERT_EQ(after.size(), 8u);
    const std::set<int> old(before.begin(), before.end());
    std::vector<int> added, kept;
    // Splits the new order into positions of added pages and object numbers of kept ones. With
    // source page 1 and three copies after it, the order is old 0, old 1, three new pages, old 2
    // to 4: `added` becomes {2, 3, 4} and `kept` equals `before`.
    for (int i = 0; i < 8; ++i) {
      if (old.count(after[static_cast<std::size_t>(i)]) == 0) {
        added.push_back(i);
        EXPECT_EQ(FormCount(doc_, i), 4);
      } else {
        kept.push_back(after[static_cast<std::size_t>(i)]);
      }
    }
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(kept, before) << "the old pages keep their order";
  }
}

TEST_F(RepeatPage, NewDocumentHoldsOnlyTheNewPages) {
  Open(3);
  const std::vector<int> before = Order(doc_);
  OperationSettings settings = Grid(1, 2, 1);
  settings.StartPage = 2;
  settings.NumCopies = 2;
  settings.RepeatPlacement = kRepeatNewDocument;
  CAcrobatDoc created;
  // This variant hands the new document to the caller, so its pages can be counted without going
  // through a window.
  ASSERT_TRUE(RepeatPageKeepingNewDocument(settings, doc_, created));
  EXPECT_EQ(Order(doc_), before) << "the source document is left as it was";
  ASSERT_NE(created.Document(), nullptr);
  ASSERT_EQ(created.GetPageCount(), 2);
  EXPECT_EQ(FormCount(created, 0), 2);
  EXPECT_EQ(FormCount(created, 1), 2);
}

TEST_F(RepeatPage, EveryNewDocumentOpensInAWindowWithTheNextNumber) {
  Open(2);
  std::vector<std::string> titles;
  for (int run = 0; run < 2; ++run) {
    OperationSettings settings = Grid(1, 1, 1);
    settings.RepeatPlacement = kRepeatNewDocument;
    int created = 0;
    ASSERT_TRUE(::RepeatPage(settings, doc_, created));
    EXPECT_EQ(created, 1);
    const host::AVDoc window = session_.host.View().GetActiveDoc();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(session_.host.PDModel().GetNumPages(session_.host.View().GetPDDoc(window)), 1);
    titles.push_back(session_.host.View().WindowTitle(window));
  }
  EXPECT_EQ(doc_.GetPageCount(), 2);
  // The first number is read from the title and not assumed; what is checked is that the second
  // run's number is one higher.
  int first = 0;
  ASSERT_EQ(std::sscanf(titles[0].c_str(), "Repeat Page %d", &first), 1) << titles[0];
  EXPECT_EQ(titles[1], "Repeat Page " + std::to_string(first + 1));
}

// The same placement, run through RepeatPageContent, grows the open document itself from 2 to 3
// pages.
TEST_F(RepeatPage, BatchStepPutsANewDocumentAfterTheSourcePage) {
  Open(2);
  OperationSettings settings = Grid(1, 1, 1);
  settings.RepeatPlacement = kRepeatNewDocument;
  ASSERT_TRUE(RepeatPageContent(settings, doc_));
  EXPECT_EQ(doc_.GetPageCount(), 3);
  EXPECT_EQ(session_.host.View().GetActiveDoc(), nullptr) << "no window was opened";
}

TEST_F(RepeatPage, StandardPaperTurnedAQuarter) {
  Open(1);
  OperationSettings settings = Grid(3, 2, 0.25);
  settings.AutoComputePageSize = false;
  settings.Paper = 4;  // A4, whatever MediaSize says
  settings.MediaRotation = 2;
  int created = 0;
  ASSERT_TRUE(::RepeatPage(settings, doc_, created));
  CAcrobatPage page;
  ASSERT_TRUE(doc_.AcquirePage(page, 1));
  host::ASFixedRect media;
  ASSERT_TRUE(page.GetMediaBox(media));
  // ASFixedRect lists left, top, right, bottom. The box keeps A4's upright 595 x 842; the quarter
  // turn shows in the page's rotation alone.
  EXPECT_EQ(media, (host::ASFixedRect{0, host::IntToFixed(842), host::IntToFixed(595), 0}));
  EXPECT_EQ(page.GetRotation(), 90);
}

TEST_F(RepeatPage, RefusedSettingsMakeNoPage) {
  struct Case {
    const char* what;
    void (*change)(OperationSettings&);
    const char* says;
  };
  // Two limits meet here: 1001 columns fail on the count, while 1000 pass it and fail on the size,
  // 1000 x 60 points being far above 32767. Page numbers count from 0, so StartPage 2 is already
  // beyond a document of two pages.
  const std::vector<Case> cases = {
      {"no rows", [](OperationSettings& s) { s.NumRows = 0; }, "greater than zero"},
      {"no columns", [](OperationSettings& s) { s.NumCols = 0; }, "greater than zero"},
      {"too many columns", [](OperationSettings& s) { s.NumCols = 1001; }, "less than 1000"},
      {"scale under 1 %", [](OperationSettings& s) { s.ScaleX = 0.005; }, "Scaling factor is invalid"},
      {"scale above 100000 %", [](OperationSettings& s) { s.ScaleX = 1000.5; }, "Scaling factor is invalid"},
      {"no copies", [](OperationSettings& s) { s.NumCopies = 0; }, "greater than zero"},
      {"too many copies", [](OperationSettings& s) { s.NumCopies = 100001; }, "less than 100,000"},
      {"negative spacing", [](OperationSettings& s) { s.RowOffsetY = -1; }, "spacing"},
      {"source beyond the last page", [](OperationSettings& s) { s.StartPage = 2; }, "StartPage=2"},
      {"negative source page", [](OperationSettings& s) { s.StartPage = -1; }, "StartPage=-1"},
      // 1 % of the 60-point first page: copies of 0.6 points.
      {"copies under a point", [](OperationSettings& s) { s.ScaleX = 0.01; }, "Scaling factor is invalid"},
      {"custom size of nothing",
       [](OperationSettings& s) {
         // The automatic size has to be off, or a computed size would take the place of the empty
         // MediaSize.
         s.AutoComputePageSize = false;
         s.Paper = 9;
         s.MediaSize = {};
       },
       "Invalid page width or height"},
      {"computed size beyond page arithmetic", [](OperationSettings& s) { s.NumCols = 1000; },
       "beyond the 32767 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(2, {0, 0, 60, 80});
    OperationSettings settings = Grid(2, 2, 1);
    c.change(settings);
    const auto problem = RepeatSettingsProblem(settings, doc_);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    // Starts at -1, so the 0 expected below shows that a refused run sets the count itself.
    int created = -1;
    EXPECT_FALSE(::RepeatPage(settings, doc_, created));
    EXPECT_EQ(created, 0);
    EXPECT_EQ(doc_.GetPageCount(), 2);
    EXPECT_EQ(session_.host.View().GetActiveDoc(), nullptr);
  }
  CAcrobatDoc none;
  OperationSettings settings = Grid(1, 1, 1);
  int created = -1;
  EXPECT_FALSE(::RepeatPage(settings, none, created));
  EXPECT_EQ(created, 0);
}

TEST_F(RepeatPage, NegativeScaleCountsByItsSize) {
  Open(1);
  OperationSettings settings = Grid(1, 1, -0.5);
  int created = 0;
  ASSERT_TRUE(::RepeatPage(settings, doc_, created));
  // The sign is dropped in the caller's record too, and the page size follows from the positive
  // value: 612 x 0.5 = 306.
  EXPECT_EQ(settings.ScaleX, 0.5);
  EXPECT_NEAR(FixedToDouble(settings.MediaSize.right), 306, 0.001);
}

}  // namespace

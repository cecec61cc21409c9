// Moving a range of pages: where each page ends up for the destinations and
// subsets people use, the settings that are refused, and the check a user's
// settings meet before they run.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "ops/structure/MovePages.h"
#include "settings/PageSelection.h"
#include "support/NumberedPages.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// Exercises two functions that judge the same settings: MovePageRange moves pages in an open
// document, while MoveDestinationProblem works from the settings and a page count alone and
// returns a message or nothing. Numbered PDFs are written to disk, opened, moved and read back as
// a list of original page numbers. Settings count pages from 0 and the lists from 1, so StartPage
// 2 is page 3.
class MovePages : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("move-pages-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Gives each case an unmoved document. The counter puts each input in a new file, so it can be
  // written while the previous one is still open; Close then frees doc_ for reuse.
  void OpenTenPages() {
    const auto path = dir_ / ("in-" + std::to_string(++files_) + ".pdf");
    testing_support::WriteNumberedPages(path, 10);
    doc_.Close();
    ASSERT_TRUE(doc_.OpenFile(path.string()));
  }

  std::vector<int> Order() { return testing_support::NumberedPageOrder(doc_); }

  // Declared before doc_, so it is built first and destroyed after the document.
  testing_support::PluginSession session_;
  std::filesystem::path dir_;
  CAcrobatDoc doc_;
  int files_ = 0;
};

std::vector<int> Unmoved() {
  std::vector<int> order(10);
  std::iota(order.begin(), order.end(), 1);
  return order;
}

TEST_F(MovePages, PagesLandBehindTheDestinationInTheirOrder) {
  struct Case {
    const char* what;
    int start, last, subset, insertAfter;
    bool result;
    std::vector<int> order;
  };
  // InsertAfter is the page to land behind; -2 is the end and other negative values are the front.
  // The subset goes by page number: odd pages of 3-6 are 3 and 5, which land behind 10 while 4 and
  // 6 close up. With -2, a range that holds the last page is refused like a destination inside it.
  const std::vector<Case> cases = {
      {"3-5 after page 8", 2, 4, kSubsetAll, 7, true, {1, 2, 6, 7, 8, 3, 4, 5, 9, 10}},
      {"7-9 to the front", 6, 8, kSubsetAll, -1, true, {7, 8, 9, 1, 2, 3, 4, 5, 6, 10}},
      {"odd pages of 3-6 to the end", 2, 5, kSubsetOdd, -2, true, {1, 2, 4, 6, 7, 8, 9, 10, 3, 5}},
      {"even pages of 4-8 after page 1", 3, 7, kSubsetEven, 0, true, {1, 4, 6, 8, 2, 3, 5, 7, 9, 10}},
      {"8-10 after page 2", 7, 9, kSubsetAll, 1, true, {1, 2, 8, 9, 10, 3, 4, 5, 6, 7}},
      {"1-2 to the front stays", 0, 1, kSubsetAll, -1, true, Unmoved()},
      {"after a page beyond the end", 0, 1, kSubsetAll, 50, true, {3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
      {"any other negative code is the front", 4, 4, kSubsetAll, -7, true, {5, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
      {"a negative last page is the first page", 0, -3, kSubsetAll, -2, true, {2, 3, 4, 5, 6, 7, 8, 9, 10, 1}},
      {"a last page beyond the end", 7, 40, kSubsetAll, 0, true, {1, 8, 9, 10, 2, 3, 4, 5, 6, 7}},
      {"destination inside the range", 2, 5, kSubsetAll, 3, false, Unmoved()},
      {"a range with the last page to the end", 7, 9, kSubsetAll, -2, false, Unmoved()},
      {"a range beyond the end", 10, 12, kSubsetAll, -1, false, Unmoved()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTenPages();
    OperationSettings settings;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.PageSubset = c.subset;
    settings.InsertAfter = c.insertAfter;
    EXPECT_EQ(MovePageRange(settings, doc_), c.result);
    EXPECT_EQ(Order(), c.order);
  }
  CAcrobatDoc none;
  OperationSettings settings;
  EXPECT_FALSE(MovePageRange(settings, none));
}

// A large move reaches its place with one move per page, in order.
TEST_F(MovePages, ThousandsOfPagesMoveInOrder) {
  constexpr int kPages = 3000;
  const auto path = dir_ / "large.pdf";
  testing_support::WriteNumberedPages(path, kPages);
  ASSERT_TRUE(doc_.OpenFile(path.string()));
  OperationSettings settings;
  // Settings 1000 to 2999 are pages 1001 to 3000, so 2000 pages go to the front: index 1999 holds
  // the last moved page and index 2000 the old page 1.
  settings.StartPage = 1000;
  settings.LastPage = 2999;
  settings.InsertAfter = -1;
  ASSERT_TRUE(MovePageRange(settings, doc_));
  const std::vector<int> order = Order();
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kPages));
  EXPECT_EQ(order.front(), 1001);
  EXPECT_EQ(order[1999], 3000);
  EXPECT_EQ(order[2000], 1);
  EXPECT_EQ(order.back(), 1000);
}

TEST(MoveDestination, TheDialogRefusesDestinationsInsideTheRange) {
  struct Case {
    int start, last, insertAfter, pageCount;
    bool refused;
  };
  // A destination past the end counts as the last page: 50 becomes 9 in ten pages, inside 7-9, yet
  // is an ordinary page in a million. Moving 0-1 to the front is refused here, though
  // MovePageRange accepts it and changes nothing.
  const Case cases[] = {
      {2, 4, 3, 10, true},  {2, 4, 4, 10, true},        {2, 4, 1, 10, false}, {2, 4, 5, 10, false},
      {0, 1, -1, 10, true}, {1, 2, -1, 10, false},      {7, 9, -2, 10, true}, {7, 8, -2, 10, false},
      {7, 9, 50, 10, true}, {7, 9, 50, 1000000, false},
  };
  for (const Case& c : cases) {
    OperationSettings settings;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.InsertAfter = c.insertAfter;
    const auto problem = MoveDestinationProblem(settings, c.pageCount);
    EXPECT_EQ(problem.has_value(), c.refused) << c.start << "-" << c.last << " after " << c.insertAfter;
    if (problem) {
      EXPECT_EQ(*problem, "Destination page number is inside the page range (" + std::to_string(c.start + 1) + " - " +
                              std::to_string(c.last + 1) +
                              ") that you want to move.\nCan't move pages according to the current settings.\n"
                              "Please select a different destination page.");
    }
  }
}

}  // namespace

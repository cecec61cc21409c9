/*
 * Checks how page choices become sets of zero-based page indices, and which messages bad page
 * numbers raise. The first tests pass the page count and current page in directly, so they need no
 * host. The fixture tests take both from an open document and the window showing it. Settings
 * resolve to an inclusive first and last index, which the odd or even subset then thins out; the
 * tool range applies the same kind of filter one page at a time.
 */
#include "docmodel/AcrobatDoc.h"
#include "fixtures/Fixtures.h"
#include "settings/PageSelection.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Selection 0 means the whole document, 1 the current page and 2 the range from start to last,
// both zero-based. Subset 0 filters nothing.
OperationSettings Selection(int selection, int start, int last, int subset = 0) {
  OperationSettings s;
  s.PageSelection = selection;
  s.StartPage = start;
  s.LastPage = last;
  s.PageSubset = subset;
  return s;
}

TEST(PageSubset, OddAndEvenByOneBasedPageNumber) {
  struct Case {
    int index, subset;
    bool in;
  };
  // Parity follows the page number, not the index: index 0 is page 1 and therefore odd. Subset
  // codes other than 1 and 2, such as 7 and -1, let the page through.
  const Case cases[] = {{0, 1, true}, {0, 2, false}, {1, 1, false}, {1, 2, true}, {5, 7, true},
                        {4, 0, true}, {3, -1, true}, {8, 1, true},  {9, 2, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsPageInSubset(c.index, c.subset), c.in) << "index " << c.index << " subset " << c.subset;
  }
  const std::vector<PageSubsetEntry> list = PageSubsetList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].name, "Odd Pages Only");
  EXPECT_EQ(list[2].value, 2);
  // Looks up a subset value and returns its position in the list; the two happen to be equal here.
  EXPECT_EQ(PageSubsetListSelection(2), 2);
  EXPECT_EQ(PageSubsetListSelection(5), 0) << "no match selects the first entry";
}

TEST(PageSelectionResolution, RangesOnATenPageDocument) {
  struct Case {
    const char* what;
    OperationSettings settings;
    std::optional<int> current;
    int first, last;
    bool empty;
  };
  // The last index is cut to the document's end and a negative start rises to 0, but a start past
  // the end is kept. Start 10 with last 9 is what makes that range empty.
  const Case cases[] = {
      {"all pages", Selection(0, 5, 6), std::nullopt, 0, 9, false},
      {"range 3..99", Selection(2, 3, 99), std::nullopt, 3, 9, false},
      {"last -1 runs to the end", Selection(2, 3, -1), std::nullopt, 3, 9, false},
      {"negative start", Selection(2, -4, 2), std::nullopt, 0, 2, false},
      {"current page", Selection(1, 0, 0), 6, 6, 6, false},
      {"current page without a window", Selection(1, 0, 0), std::nullopt, 0, 9, false},
      {"start beyond the document", Selection(2, 10, 12), std::nullopt, 10, 9, true},
      {"other selection codes act as a range", Selection(5, 2, 4), std::nullopt, 2, 4, false},
  };
  for (const Case& c : cases) {
    const ResolvedPageRange range = ResolvePageSelection(c.settings, 10, c.current);
    EXPECT_EQ(range.first, c.first) << c.what;
    EXPECT_EQ(range.last, c.last) << c.what;
    EXPECT_EQ(range.Empty(), c.empty) << c.what;
  }
  EXPECT_TRUE(ResolvePageSelection(Selection(0, 0, 0), 0, std::nullopt).Empty()) << "no pages";
  // Index 3 is page 4 and drops out as even; pages 5, 7 and 9 remain.
  EXPECT_EQ(SelectedPageIndices(Selection(2, 3, 99, 1), 10, std::nullopt), (std::vector<int>{4, 6, 8}));
  EXPECT_EQ(SelectedPageIndices(Selection(0, 0, 0, 2), 5, std::nullopt), (std::vector<int>{1, 3}));
  EXPECT_TRUE(SelectedPageIndices(Selection(2, 10, 12), 10, std::nullopt).empty());
}

TEST(ToolRange, MembershipAndThePanelsTranslation) {
  // The leading values are first, last, subset, mode and whether the range is in use.
  ToolPageRange range{2, 7, 0, 2, true, {}, {}};
  struct Case {
    const char* what;
    ToolPageRange range;
    int index;
    bool admitted;
  };
  // A range not in use refuses even index 5, which lies inside it. Last -1 leaves the end open.
  // Modes 1 and 2 apply the bounds, while mode 0 skips them but keeps the subset, so index 8, page
  // 9, fails the even filter.
  const Case cases[] = {
      {"inside", range, 5, true},
      {"before first", range, 1, false},
      {"after last", range, 8, false},
      {"not in use", ToolPageRange{2, 7, 0, 2, false, {}, {}}, 5, false},
      {"open end", ToolPageRange{2, -1, 0, 2, true, {}, {}}, 500, true},
      {"odd subset refuses page 6", ToolPageRange{2, 7, 1, 2, true, {}, {}}, 5, false},
      {"mode 1 applies the range too", ToolPageRange{2, 7, 0, 1, true, {}, {}}, 1, false},
      {"other modes admit every page", ToolPageRange{2, 7, 0, 0, true, {}, {}}, 9, true},
      {"other modes still filter the subset", ToolPageRange{2, 7, 2, 0, true, {}, {}}, 8, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.range.Admits(c.index), c.admitted) << c.what;
  }

  // Current page 8 of 10 (index 7), "From Current Page to:" 3: pages 3 to 8.
  const auto backwards = ToolPageRangeFromPanel(PanelRangeChoice::kCurrentTo, 7, 10, 3, 1);
  ASSERT_TRUE(backwards);
  // The typed page 3 is one-based and becomes index 2. It lies before the current index 7, so the
  // ends are swapped to keep first at or below last.
  EXPECT_EQ((std::array{backwards->first, backwards->last, backwards->subset, backwards->mode}),
            (std::array{2, 7, 1, 2}));
  EXPECT_TRUE(backwards->inUse);
  const auto beyond = ToolPageRangeFromPanel(PanelRangeChoice::kCurrentTo, 2, 10, 50, 0);
  // Page 50 is cut to the last index, 9.
  EXPECT_EQ((std::array{beyond->first, beyond->last}), (std::array{2, 9}));
  const auto toLast = ToolPageRangeFromPanel(PanelRangeChoice::kCurrentToLast, 4, 10, 0, 0);
  EXPECT_EQ((std::array{toLast->first, toLast->last}), (std::array{4, 9}));
  const auto all = ToolPageRangeFromPanel(PanelRangeChoice::kAllPages, 4, 10, 0, 0);
  EXPECT_EQ((std::array{all->first, all->last}), (std::array{0, 9}));
  // This choice yields no range at all, so callers must test the result before using it.
  EXPECT_FALSE(ToolPageRangeFromPanel(PanelRangeChoice::kCurrentPageOnly, 4, 10, 0, 0));
}

// Checks and resolution against a document shown in the host's active window.
class PageSelectionOnDocument : public PluginHostTest {
protected:
  // Opens a document of `count` pages in a window showing page `current`.
  void ShowDocument(int count, int current) {
    // The page count is part of the file name, by which a later test opens the same file a second
    // time.
    const std::string path = (dir_ / ("pages-" + std::to_string(count) + ".pdf")).string();
    fixtures::LargeDocument(count).Write(path);
    ASSERT_TRUE(doc_.OpenFile(path));
    const host::AVDoc window = host_.View().OpenWindow(doc_.Document());
    host_.View().SetCurrentPage(window, current);
  }

  // The alerts shown since the last call.
  std::vector<std::string> TakeAlerts() {
    // Copies just the alerts past the mark, then moves the mark to the end, so a message is
    // reported once and each case sees its own.
    std::vector<std::string> alerts(host_.View().Alerts().begin() + static_cast<long>(seen_),
                                    host_.View().Alerts().end());
    seen_ = host_.View().Alerts().size();
    return alerts;
  }

  CAcrobatDoc doc_;
  std::size_t seen_ = 0;
};

constexpr const char* kStartBelowOne = "Starting page number is less than 1. Please enter a valid page number.";
constexpr const char* kEndBelowOne = "Ending page number is less than 1. Please enter a valid page number.";
constexpr const char* kStartAfterEnd =
    "Starting page number is greater than ending page number.\nPlease enter a valid page number.";

TEST_F(PageSelectionOnDocument, ValidationMessages) {
  struct Case {
    int first, last;  // last < 0: ValidatePageNumber(first)
    bool checkDocument;
    bool withDocument;
    std::string message;  // empty: passes
  };
  // Rows without a document must come first, since the window stays open once shown. The order of
  // checks shows too: 2..0 also starts after its end, yet reports the end below one.
  const std::vector<Case> cases = {
      {0, -1, true, false, kStartBelowOne},
      {11, -1, true, false, ""},  // no document window
      {5, 500, true, false, ""},
      {11, -1, false, true, ""},  // batch mode
      {10, -1, true, true, ""},
      {11, -1, true, true,
       "Page number (11) is greater than number of pages in the current document (10).\nPlease enter a valid page "
       "number."},
      {0, 5, true, true, kStartBelowOne},
      {2, 0, true, true, kEndBelowOne},
      {2, 1, true, true, kStartAfterEnd},
      {5, 500, false, true, ""},  // batch mode
      {5, 10, true, true, ""},
      {5, 500, true, true,
       "Ending page number (500) is greater than number of pages in the document (10).\nPlease enter a valid page "
       "number."},
  };
  bool shown = false;
  for (const Case& c : cases) {
    if (c.withDocument && !shown) {
      ShowDocument(10, 0);
      shown = true;
    }
    ASSERT_EQ(shown, c.withDocument) << "cases without a document come first";
    // A negative last selects the single-number check, so the end-below-one row has to use 0.
    const bool passed =
        c.last < 0 ? ValidatePageNumber(c.first, c.checkDocument) : ValidatePageRange(c.first, c.last, c.checkDocument);
    const std::vector<std::string> alerts = TakeAlerts();
    EXPECT_EQ(passed, c.message.empty()) << c.first << ".." << c.last;
    // A failing case must raise exactly one alert, and a passing case none.
    EXPECT_EQ(alerts, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.first << ".." << c.last;
  }
}

TEST_F(PageSelectionOnDocument, CurrentPageComesFromTheWindow) {
  ShowDocument(10, 7);
  EXPECT_EQ(SelectedPageIndices(Selection(1, 0, 0), doc_), (std::vector<int>{7}));
  // The range is cut to 3..9, and even page numbers 4, 6, 8 and 10 are indices 3, 5, 7 and 9.
  EXPECT_EQ(SelectedPageIndices(Selection(2, 3, 99, 2), doc_), (std::vector<int>{3, 5, 7, 9}));
  // A document no window shows: the current-page choice covers the whole document.
  CAcrobatDoc hidden;
  // The same file is also shown in a window at index 7, but through another document object. The
  // full range expected below proves that the other document's page isn't borrowed.
  ASSERT_TRUE(hidden.OpenFile((dir_ / "pages-10.pdf").string()));
  const ResolvedPageRange range = ResolvePageSelection(Selection(1, 0, 0), hidden);
  EXPECT_EQ((std::array{range.first, range.last}), (std::array{0, 9}));
}

}  // namespace

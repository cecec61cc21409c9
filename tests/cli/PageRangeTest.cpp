// --pages RANGE: qpdf's one-based ranges against the zero-based selection keys
// they set, what is refused and why, and the pages chosen measured against
// qpdf's own reading of odd and even places.

#include "batch/CommandDeclarations.h"
#include "cli/PageRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The settings --pages gives `operation` on a document of `pages` pages, as
// "KEY=VALUE ..." text, or the message that refuses the range.
std::string Translate(const char* operation, const std::string& text, int pages) {
  // Goes through the three stages in the order they depend on each other: read the text, fit it to
  // the page count, turn it into keys. The first stage that objects supplies the answer, so a test
  // sees either keys or one message.
  cli::PageRange range;
  if (const auto problem = cli::ParsePageRange(text, range)) {
    return *problem;
  }
  // The page count is needed from here on: on 10 pages r3 is page 8, which becomes StartPage=7,
  // and z is page 10.
  cli::PageChoice choice;
  if (const auto problem = cli::ResolvePageRange(range, pages, choice)) {
    return *problem;
  }
  // The same choice gives different keys by operation. Pages 2 to 4 end in LastPage=3 for
  // scale-content but in EndPage=3 for divide-pages. The declaration is dereferenced unchecked, so
  // the tables must name declared operations only.
  cli::KeyAssignments assignments;
  if (const auto problem = cli::PageRangeAssignments(*FindCommandDeclaration(operation), range, choice, assignments)) {
    return *problem;
  }
  std::string keys;
  // The keys are joined in the order they were assigned, so the expected texts depend on that
  // order as well as on the values.
  for (const auto& [key, value] : assignments) {
    keys += (keys.empty() ? "" : " ") + key + "=" + value;
  }
  return keys;
}

// PageSubset 1 means odd and 2 even pages of the document, while :odd and :even count places
// within the range. The two agree only when the range starts on an odd page. The end key names the
// last page really chosen: 2-9:odd stops at page 8, so LastPage is 7 and not 8.
TEST(PageRange, RangesSetTheKeysEachOperationReads) {
  const struct {
    const char* operation;
    const char* text;
    int pages;
    const char* keys;
  } cases[] = {
      {"scale-content", "1-5", 10, "PageSelection=2 StartPage=0 LastPage=4 PageSubset=0"},
      {"scale-content", "z", 10, "PageSelection=2 StartPage=9 LastPage=9 PageSubset=0"},
      {"scale-content", "7", 10, "PageSelection=2 StartPage=6 LastPage=6 PageSubset=0"},
      {"scale-content", "1-z", 10, "PageSelection=2 StartPage=0 LastPage=9 PageSubset=0"},
      // Pages 4, 6, 8, 10: the second, fourth ... of 3..10.
      {"scale-content", "3-z:even", 10, "PageSelection=2 StartPage=3 LastPage=9 PageSubset=2"},
      {"scale-content", "r2-z", 10, "PageSelection=2 StartPage=8 LastPage=9 PageSubset=0"},
      {"scale-content", "r3", 10, "PageSelection=2 StartPage=7 LastPage=7 PageSubset=0"},
      // Pages 2, 4, 6, 8: the range's odd places start on an even page.
      {"scale-content", "2-9:odd", 10, "PageSelection=2 StartPage=1 LastPage=7 PageSubset=2"},
      {"scale-content", "1-z:odd", 7, "PageSelection=2 StartPage=0 LastPage=6 PageSubset=1"},
      {"scale-content", "2-9:even", 10, "PageSelection=2 StartPage=2 LastPage=8 PageSubset=1"},
      // One page chosen needs no subset.
      {"scale-content", "4-5:odd", 10, "PageSelection=2 StartPage=3 LastPage=3 PageSubset=0"},
      {"scale-content", "z:odd", 10, "PageSelection=2 StartPage=9 LastPage=9 PageSubset=0"},
      {"delete-blank-pages", "2-4", 5, "PageSelection=2 StartPage=1 LastPage=3 PageSubset=0"},
      // Reads its range whatever PageSelection says, and has no PageSelection.
      {"move-pages", "3-z:even", 10, "StartPage=3 LastPage=9 PageSubset=2"},
      {"divide-pages", "2-4", 10, "PageSelection=2 StartPage=1 EndPage=3"},
      {"reverse-pages", "r4-z", 10, "PageSelection=2 StartPage=6 LastPage=9"},
      {"reverse-pages", "5-6:even", 10, "PageSelection=2 StartPage=5 LastPage=5"},
      {"repeat-content", "3", 10, "StartPage=2"},
      {"repeat-content", "z", 4, "StartPage=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " --pages " + c.text + " on " + std::to_string(c.pages) + " pages");
    EXPECT_EQ(Translate(c.operation, c.text, c.pages), c.keys);
  }
}

// The refusals come from different stages. Lists, exclusions and page 0 are wrong on any document,
// pages beyond the end depend on the page count, and the last rows depend on what the operation
// can be told. The row with twenty nines does not fit in 64 bits and must still be reported as
// beyond the last page, not wrapped to a small number.
TEST(PageRange, WhatOneRangeCannotSayIsRefusedNamingWhy) {
  const struct {
    const char* operation;
    const char* text;
    int pages;
    const char* says;
  } cases[] = {
      {"scale-content", "1,3", 10,
       "--pages 1,3 is a list of ranges, but the settings hold one range; run once per range"},
      {"scale-content", "1-3,7-9", 10, "is a list of ranges"},
      {"scale-content", "1-9x4", 10, "leaves pages out of the range ('x')"},
      {"scale-content", "0", 10, "--pages 0: page numbers start at 1"},
      {"scale-content", "0-4", 10, "page numbers start at 1"},
      {"scale-content", "r0", 10, "r0 is no page (r1 is the last page)"},
      {"scale-content", "11", 10, "--pages 11: page 11 is beyond the last page; the document has 10 pages"},
      {"scale-content", "3-12", 10, "page 12 is beyond the last page; the document has 10 pages"},
      {"scale-content", "99999999999999999999", 1, "is beyond the last page; the document has 1 page"},
      {"scale-content", "r11-z", 10, "r11 is before the first page; the document has 10 pages"},
      {"scale-content", "5-2", 10,
       "--pages 5-2 runs backwards, from page 5 to page 2: qpdf would take those pages in reverse order"},
      {"scale-content", "z-1", 10, "runs backwards, from page 10 to page 1"},
      {"scale-content", "r1-r3", 10, "runs backwards, from page 10 to page 8"},
      {"scale-content", "5:even", 10, "--pages 5:even chooses no page"},
      {"scale-content", "z-z:even", 10, "chooses no page"},
      {"reverse-pages", "2-8:odd", 10,
       "--pages 2-8:odd chooses every other page, but reverse-pages has no choice of odd or even pages (PageSubset)"},
      {"divide-pages", "1-4:even", 10, "divide-pages has no choice of odd or even pages"},
      {"repeat-content", "2-4", 10,
       "--pages 2-4 chooses 3 pages, but repeat-content works on one page (StartPage); give one, such as --pages 2"},
      {"insert-blank-pages", "2", 10, "insert-blank-pages reads no page range, so --pages does not apply to it"},
      {"remove-guides", "1-z:odd", 10, "remove-guides reads no page range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " --pages " + c.text);
    const std::string answer = Translate(c.operation, c.text, c.pages);
    // Only part of the message has to match, so a row can quote just the telling words. A range
    // accepted by mistake also fails here, since its answer is a line of keys.
    EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
  }
}

// These fail in the parser, so no page count or operation is needed. The list shows how strict it
// is: letters are case-sensitive, blanks and a plus sign are not accepted, and each end of the
// range must be complete.
TEST(PageRange, TextThatIsNoRangeIsRefusedWithAnExample) {
  for (const char* text : {"", "a", "1-", "-3", "1--3", "1-3-5", "3-z:odds", ":odd", "Z", "r", "rz", "1 - 3", "+2"}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    cli::PageRange range;
    const auto problem = cli::ParsePageRange(text, range);
    // Fatal, because the next line dereferences the message.
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("is not a page range; write one such as 1-5, z (the last page)"), std::string::npos)
        << *problem;
  }
}

// qpdf's reading: the pages first..last in order, then the odd or even places
// of that list.
std::vector<int> QpdfPages(int first, int last, cli::RangePlaces places) {
  // Builds the expected answer independently of the code under test. Place counts from 1 at the
  // start of the range: for 2 to 9 with kOdd, places 1, 3, 5 and 7 are pages 2, 4, 6 and 8,
  // returned zero-based as 1, 3, 5, 7.
  std::vector<int> pages;
  for (int page = first, place = 1; page <= last; ++page, ++place) {
    // The two comparisons agree when an odd place meets kOdd or an even place meets kEven.
    if (places == cli::RangePlaces::kAll || (place % 2 == 1) == (places == cli::RangePlaces::kOdd)) {
      pages.push_back(page - 1);
    }
  }
  return pages;
}

// Tries every forward range on documents of one to seven pages, with each suffix and in both
// spellings. That covers ranges starting on odd and even pages, with odd and even lengths, and
// those touching either end of the document.
TEST(PageRange, EveryRangeChoosesThePagesQpdfWould) {
  const struct {
    cli::RangePlaces places;
    const char* suffix;
  } kinds[] = {{cli::RangePlaces::kAll, ""}, {cli::RangePlaces::kOdd, ":odd"}, {cli::RangePlaces::kEven, ":even"}};
  for (int pages = 1; pages <= 7; ++pages) {
    for (int first = 1; first <= pages; ++first) {
      // Starting at first leaves out backward ranges, which are refused and have no page list to
      // compare.
      for (int last = first; last <= pages; ++last) {
        // Counted from the end, page p of n is r(n-p+1), so on 7 pages 3-5 is also written r5-r3.
        for (const auto& kind : kinds) {
          // Written both ways: plain numbers, and counted from the end.
          for (const std::string& text :
               {std::to_string(first) + "-" + std::to_string(last) + kind.suffix,
                "r" + std::to_string(pages - first + 1) + "-r" + std::to_string(pages - last + 1) + kind.suffix}) {
            SCOPED_TRACE(text + " on " + std::to_string(pages) + " pages");
            const std::vector<int> expected = QpdfPages(first, last, kind.places);
            cli::PageRange range;
            ASSERT_FALSE(cli::ParsePageRange(text, range));
            cli::PageChoice choice;
            const auto problem = cli::ResolvePageRange(range, pages, choice);
            // Happens only for :even on a single page, which has a first place but no second. The
            // range must then be refused, and the choice is not looked at.
            if (expected.empty()) {
              EXPECT_TRUE(problem.has_value());
              continue;
            }
            ASSERT_FALSE(problem) << *problem;
            EXPECT_EQ(cli::ChosenPages(choice), expected);
            // The keys name the first and last page chosen, and a subset only when it matters.
            EXPECT_EQ(choice.startPage, expected.front());
            EXPECT_EQ(choice.lastPage, expected.back());
            // With one page chosen, the start and end keys already say everything: 4-5:odd is page
            // 4 alone and needs no subset, while 4-6:odd is pages 4 and 6 and does.
            EXPECT_EQ(choice.subset != 0, expected.size() > 1 && kind.places != cli::RangePlaces::kAll);
          }
        }
      }
    }
  }
}

}  // namespace

/*
 * Turns the text of --pages into settings in steps. ParsePageRange reads the text without knowing
 * the document, ResolvePageRange applies it to a page count and yields zero-based pages with a
 * subset, and PageRangeAssignments picks the keys the operation reads. SetPageRange runs the last
 * two and passes the assignments to the caller's setter. A step answers its problem as text, and
 * its result is to be used only when there is none.
 */
#include "cli/PageRange.h"

#include "batch/CommandDeclarations.h"
#include "settings/PageSelection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

namespace cli {
namespace {

// Holds both LastPage and EndPage, because operations differ in which of the two they read.
constexpr std::array<std::string_view, 5> kRangeKeys = {"PageSelection", "StartPage", "LastPage", "EndPage",
                                                        "PageSubset"};

std::string Quoted(std::string_view text) {
  return "--pages " + (text.empty() ? std::string("''") : std::string(text));
}

std::string NotARange(std::string_view text) {
  return Quoted(text) +
         " is not a page range; write one such as 1-5, z (the last page), r2 (the page before it), 3-z or "
         "2-z:odd (page numbers start at 1)";
}

// `N`, `z` or `rN`; false when `text` is none of them.
bool ParseEnd(std::string_view text, RangeEnd& end) {
  end.text = text;
  if (text == "z") {
    // z is stored as r1, the first page counted from the end.
    end.number = 1;
    end.fromEnd = true;
    return true;
  }
  end.fromEnd = text.starts_with('r');
  if (end.fromEnd) {
    text.remove_prefix(1);
  }
  // from_chars alone would accept a minus sign and stop quietly at the "a" of "3a", so the
  // characters are checked first. A bare "r" is empty by now and is refused too.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // A number too large for any document is as far beyond it as the largest.
  if (std::from_chars(text.data(), text.data() + text.size(), end.number).ec != std::errc()) {
    end.number = LLONG_MAX;
  }
  return true;
}

// The one-based page number an end names in a document of `pageCount` pages:
// below 1 before the first page, above `pageCount` beyond the last.
long long PageNumber(const RangeEnd& end, int pageCount) {
  // With 10 pages, r1 gives 10, r2 gives 10 - 2 + 1 = 9 and r12 gives -1. The cap keeps a
  // saturated number well inside long long.
  return end.fromEnd ? pageCount - std::min<long long>(end.number, LLONG_MAX / 2) + 1 : end.number;
}

std::string EndText(const RangeEnd& end) {
  // Ends counted from the back keep their own spelling, as in "r12 is before the first page";
  // plain numbers read "page 12".
  return end.fromEnd ? end.text : "page " + end.text;
}

std::string PageCountText(int pageCount) {
  return "the document has " + std::to_string(pageCount) + (pageCount == 1 ? " page" : " pages");
}

bool Reads(const CommandDeclaration& operation, std::string_view key) {
  return std::find(operation.keys.begin(), operation.keys.end(), key) != operation.keys.end();
}

}  // namespace

std::optional<std::string> ParsePageRange(std::string_view text, PageRange& range) {
  range = PageRange{std::string(text), {}, {}, RangePlaces::kAll};
  if (text.find(',') != std::string_view::npos) {
    return Quoted(text) + " is a list of ranges, but the settings hold one range; run once per range";
  }
  // qpdf's `x` takes pages out of a range, which leaves gaps one range cannot hold.
  if (const std::size_t x = text.find('x'); x != std::string_view::npos) {
    PageRange before;
    // In "1-10x3" the part before the x is a range by itself, so the answer explains the x. In
    // "x3" or "fox" it is not, and the text is simply no range.
    if (x > 0 && !ParsePageRange(text.substr(0, x), before)) {
      return Quoted(text) +
             " leaves pages out of the range ('x'), but the settings hold one unbroken range; run "
             "once per part";
    }
    return NotARange(text);
  }
  std::string_view span = text;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view places = text.substr(colon + 1);
    if (places == "odd") {
      range.places = RangePlaces::kOdd;
    } else if (places == "even") {
      range.places = RangePlaces::kEven;
    } else {
      return NotARange(text);
    }
    span = text.substr(0, colon);
  }
  const std::size_t dash = span.find('-');
  // A missing end, as in "3-" or "-5", is empty and fails in ParseEnd; "1-2-3" fails because its
  // second end would be "2-3".
  const bool parsed = dash == std::string_view::npos
                          ? ParseEnd(span, range.first)
                          : ParseEnd(span.substr(0, dash), range.first) && ParseEnd(span.substr(dash + 1), range.last);
  if (!parsed) {
    return NotARange(text);
  }
  if (dash == std::string_view::npos) {
    range.last = range.first;
  }
  for (const RangeEnd& end : {range.first, range.last}) {
    // Zero passes ParseEnd as a number and is caught here, where the message can give the reason.
    if (end.number == 0) {
      return Quoted(text) + ": " + (end.fromEnd ? "r0 is no page (r1 is the last page)" : "page numbers start at 1");
    }
  }
  return std::nullopt;
}

std::optional<std::string> ResolvePageRange(const PageRange& range, int pageCount, PageChoice& choice) {
  const long long first = PageNumber(range.first, pageCount);
  const long long last = PageNumber(range.last, pageCount);
  // Both ends are checked before their order, so a range that leaves the document is told which
  // end does.
  for (const auto& [end, number] : {std::pair{range.first, first}, std::pair{range.last, last}}) {
    if (number > pageCount) {
      return Quoted(range.text) + ": " + EndText(end) + " is beyond the last page; " + PageCountText(pageCount);
    }
    if (number < 1) {
      return Quoted(range.text) + ": " + EndText(end) + " is before the first page; " + PageCountText(pageCount);
    }
  }
  if (last < first) {
    return Quoted(range.text) + " runs backwards, from page " + std::to_string(first) + " to page " +
           std::to_string(last) +
           ": qpdf would take those pages in reverse order, but the settings hold a range that runs forwards";
  }
  // qpdf counts odd and even places from the range's first page.
  long long from = first;
  long long to = last;
  if (range.places == RangePlaces::kEven) {
    if (first == last) {
      return Quoted(range.text) + " chooses no page: the range holds one page, and :even takes its second, fourth ...";
    }
    // The second page of the range is the first even place: 3-10:even starts at page 4.
    from = first + 1;
  }
  if (range.places != RangePlaces::kAll) {
    // Moves the end back to the last page really taken: 2-7:odd takes 2, 4 and 6, and 2 + (7 - 2)
    // / 2 * 2 is 6.
    to = from + (to - from) / 2 * 2;
  }
  choice.startPage = static_cast<int>(from - 1);
  choice.lastPage = static_cast<int>(to - 1);
  // The subset follows the one-based page number, not the place in the range: 2-7:odd starts at
  // page 2 and so becomes kSubsetEven. If one page remains, as in 3-4:odd, no subset is needed.
  choice.subset = range.places == RangePlaces::kAll || from == to ? kSubsetAll
                  : from % 2 == 1                                 ? kSubsetOdd
                                                                  : kSubsetEven;
  return std::nullopt;
}

std::vector<int> ChosenPages(const PageChoice& choice) {
  OperationSettings settings;
  settings.PageSelection = kSelectPageRange;
  settings.StartPage = choice.startPage;
  settings.LastPage = choice.lastPage;
  settings.PageSubset = choice.subset;
  // lastPage + 1 is the smallest page count that still holds the range, so the pages can be listed
  // without the document.
  return SelectedPageIndices(settings, choice.lastPage + 1, std::nullopt);
}

bool IsPageRangeKey(std::string_view key) {
  return std::find(kRangeKeys.begin(), kRangeKeys.end(), key) != kRangeKeys.end();
}

std::optional<std::string> PagesOperationProblem(const CommandDeclaration& operation) {
  // StartPage stands for the whole range: PageRangeAssignments writes it for each operation that
  // passes this test.
  if (Reads(operation, "StartPage")) {
    return std::nullopt;
  }
  return std::string(operation.runName) + " reads no page range, so --pages does not apply to it";
}

std::optional<std::string> PagesKeyConflict(std::string_view key, std::string_view source) {
  if (!IsPageRangeKey(key)) {
    return std::nullopt;
  }
  return "--pages and " + std::string(source) + " both say which pages; give the range one way";
}

std::optional<std::string> PageRangeAssignments(const CommandDeclaration& operation, const PageRange& range,
                                                const PageChoice& choice, KeyAssignments& assignments) {
  assignments.clear();
  if (const auto problem = PagesOperationProblem(operation)) {
    return problem;
  }
  const std::string start = std::to_string(choice.startPage);
  const char* lastKey = Reads(operation, "LastPage") ? "LastPage" : Reads(operation, "EndPage") ? "EndPage" : nullptr;
  if (lastKey == nullptr) {
    // "--pages 4" becomes StartPage 3, while 4-6 is refused as 3 pages with --pages 4 as the
    // suggestion. A subset needs at least two pages, so it is refused here as well.
    if (choice.startPage != choice.lastPage) {
      return Quoted(range.text) + " chooses " + std::to_string(ChosenPages(choice).size()) + " pages, but " +
             operation.runName + " works on one page (StartPage); give one, such as --pages " +
             std::to_string(choice.startPage + 1);
    }
    assignments.emplace_back("StartPage", start);
    return std::nullopt;
  }
  const bool readsSubset = Reads(operation, "PageSubset");
  if (choice.subset != kSubsetAll && !readsSubset) {
    return Quoted(range.text) + " chooses every other page, but " + operation.runName +
           " has no choice of odd or even pages (PageSubset); give a range of consecutive pages";
  }
  if (Reads(operation, "PageSelection")) {
    assignments.emplace_back("PageSelection", std::to_string(kSelectPageRange));
  }
  assignments.emplace_back("StartPage", start);
  assignments.emplace_back(lastKey, std::to_string(choice.lastPage));
  if (readsSubset) {
    // Written for kSubsetAll too, so the assignments state the full choice whatever PageSubset
    // held before.
    assignments.emplace_back("PageSubset", std::to_string(choice.subset));
  }
  return std::nullopt;
}

std::optional<std::string> SetPageRange(const CommandDeclaration& operation, const PageRange& range, int pageCount,
                                        const SettingSetter& set) {
  PageChoice choice;
  KeyAssignments assignments;
  std::optional<std::string> problem = ResolvePageRange(range, pageCount, choice);
  if (!problem) {
    problem = PageRangeAssignments(operation, range, choice, assignments);
  }
  // Stops at the first key that `set` refuses; keys passed to it before that are not taken back.
  for (auto it = assignments.begin(); it != assignments.end() && !problem; ++it) {
    problem = set(it->first, it->second);
  }
  return problem;
}

}  // namespace cli

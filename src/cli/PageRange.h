#pragma once

// `--pages RANGE`: one page range as qpdf writes them (one-based, `z` the last
// page, `rN` the N-th page from the end, `:odd`/`:even` every other page of
// the range), turned into the zero-based selection keys the operations read.
// The text is checked when the command line is read; what it chooses only
// once the document, and so its page count, is known.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CommandDeclaration;

namespace cli {

// One end of a range: page `number`, or with `fromEnd` the number-th page
// counted back from the last (`z` is r1).
struct RangeEnd {
  long long number = 1;
  bool fromEnd = false;
  std::string text;  // as written
};

// Which pages of the range count, by their place in it: as qpdf has it, `:odd`
// takes its first, third ... page, `:even` its second, fourth ...
enum class RangePlaces { kAll, kOdd, kEven };

struct PageRange {
  std::string text;  // as written, for messages
  RangeEnd first;
  RangeEnd last;
  RangePlaces places = RangePlaces::kAll;
};

// The pages a range chooses, in the terms of the selection keys: the pages
// startPage..lastPage (zero-based, inclusive), all of them (subset 0) or
// those of odd (1) or even (2) page number in the document, as PageSubset.
// The range is narrowed to the first and last page chosen, and one page
// needs no subset.
struct PageChoice {
  int startPage = 0;
  int lastPage = 0;
  int subset = 0;
  friend bool operator==(const PageChoice&, const PageChoice&) = default;
};

// Reads `text` into `range`; the message that refuses it otherwise (not a
// range, a list of ranges, page 0).
std::optional<std::string> ParsePageRange(std::string_view text, PageRange& range);

// What the range chooses of a document of `pageCount` pages; the message that
// refuses it otherwise (a page beyond the document, a backwards range, no page
// at all).
std::optional<std::string> ResolvePageRange(const PageRange& range, int pageCount, PageChoice& choice);

// The zero-based indices a choice holds, ascending.
std::vector<int> ChosenPages(const PageChoice& choice);

// The keys `--pages` sets; an operation that reads one of them has a range.
bool IsPageRangeKey(std::string_view key);

// Why `--pages` does not apply to `operation` (it reads no page range), or nothing.
std::optional<std::string> PagesOperationProblem(const CommandDeclaration& operation);

// Why `--pages` cannot be given together with the setting `key` (it is one
// the range sets), or nothing; `source` says where the setting came from.
std::optional<std::string> PagesKeyConflict(std::string_view key, std::string_view source);

using KeyAssignments = std::vector<std::pair<std::string, std::string>>;

// The KEY=VALUE settings that make `operation` work on the pages `choice`
// holds, of the keys it reads; the message that refuses the range otherwise
// (odd or even pages for an operation without PageSubset, more than one page
// for one that reads a single page).
std::optional<std::string> PageRangeAssignments(const CommandDeclaration& operation, const PageRange& range,
                                                const PageChoice& choice, KeyAssignments& assignments);

// Sets a setting from its text; the message that refuses it, or nothing.
using SettingSetter = std::function<std::optional<std::string>(std::string_view key, std::string_view value)>;

// The range resolved for a document of `pageCount` pages and its settings
// set through `set`; the first message that refuses, or nothing.
std::optional<std::string> SetPageRange(const CommandDeclaration& operation, const PageRange& range, int pageCount,
                                        const SettingSetter& set);

}  // namespace cli

#pragma once

#include "settings/OperationSettings.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CAcrobatDoc;

// One pair of pages with equal or nearly equal text (zero-based indices).
struct DuplicatePageEntryX {
  int page = 0;        // the earlier page
  int duplicate = 0;   // the later page
  int difference = 0;  // edit distance between their texts; 0: the same text
  friend bool operator==(const DuplicatePageEntryX&, const DuplicatePageEntryX&) = default;
};

// The difference allowed between two texts grows with the shorter one: a tenth
// of its length, at most `maxDifference`, and a pair is listed only when its
// edit distance (insertions, deletions, substitutions of characters) stays
// below that limit. So texts under 10 characters are never listed.
int DifferenceLimit(std::size_t lengthA, std::size_t lengthB, int maxDifference);

// Every pair (i < j) of `texts` whose edit distance is under its limit, ordered
// by i, then j. Pairs of two empty texts are skipped. Identical texts are found
// by hashing; other pairs only when their lengths and character counts leave
// room for a distance under the limit, and then with a distance computed
// within that limit's band only. `onRow` hears of every i before its pairs.
std::vector<DuplicatePageEntryX> FindDuplicateTexts(const std::vector<std::u32string>& texts, int maxDifference,
                                                    const std::function<void(int)>& onRow = nullptr);

// The page's text as FindDuplicatePages compares it: leading and trailing
// white space (space, tab, line feed, vertical tab, form feed, carriage
// return) removed, UTF-8 decoded into characters (a malformed byte stands for
// itself).
std::u32string ComparableText(std::string_view utf8);

// Reads the text of every page once, then lists the pairs of pages whose texts
// are equal or differ by few characters (FindDuplicateTexts). False without a
// document, when no page has any text, or when reading stopped on a host error
// (the pages read before are still compared). Reports to the settings'
// progress monitor, or to the host's default one.
bool FindDuplicatePages(OperationSettings& settings, CAcrobatDoc& doc, int maxDifference,
                        std::vector<DuplicatePageEntryX>& list);
// The same among the pages `pages` (ascending indices) only; the pairs name
// pages by their indices in the document.
bool FindDuplicatePages(OperationSettings& settings, CAcrobatDoc& doc, int maxDifference, const std::vector<int>& pages,
                        std::vector<DuplicatePageEntryX>& list);

// The number of words on all pages, as the word finder delivers them. False
// without a document or on a host error.
bool CountWords(OperationSettings& settings, CAcrobatDoc& doc, int& counter);

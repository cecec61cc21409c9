/*
 * Finds pairs of pages with equal or nearly equal text and counts a document's words, both through
 * a host word finder held for one scope. Page texts are read first, trimmed and decoded; equal
 * ones are then grouped by hash, so that costly comparisons run between distinct texts only.
 * Candidates pass from cheap tests to dear ones: a window of lengths, the length gap, a character
 * histogram and last a banded edit distance. The comparison works on positions in the list of
 * requested pages, which become document page indices at the very end.
 */
#include "analysis/FindDuplicatePages.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "host/HostError.h"
#include "ops/EngineProgress.h"
#include "settings/Progress.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace {

// A word finder for one document, released when the scope ends.
class ScopedWordFinder {
public:
  explicit ScopedWordFinder(host::PDDoc doc) : finder_(plugin::PDModel().CreateWordFinder(doc)) {}
  // An exception leaving a destructor would end the program, so the release runs guarded and its
  // outcome is dropped.
  ~ScopedWordFinder() {
    host::Guarded(
        [this] {
          plugin::PDModel().ReleaseWordFinder(finder_);
          return true;
        },
        false);
  }
  // A copy would release the same finder a second time.
  ScopedWordFinder(const ScopedWordFinder&) = delete;
  ScopedWordFinder& operator=(const ScopedWordFinder&) = delete;
  host::PDWordFinder Get() const { return finder_; }

private:
  host::PDWordFinder finder_;
};

// "<what>: %d out of %d pages ".
std::string PagesText(const std::string& what, int value, int count) {
  return what + ": " + std::to_string(value) + " out of " + std::to_string(count) + " pages ";
}

// Tab to carriage return is one contiguous range in ASCII. Bytes from 0x80 up fail both tests
// whether char is signed or not, so trimming cannot cut into a multi-byte character.
bool IsCWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Counts of characters spread over a few buckets: the edit distance of two
// texts is at least the larger of the surplus counts either holds over the
// other, and merging characters into buckets only lowers that bound.
constexpr std::size_t kBuckets = 64;
using Histogram = std::array<int, kBuckets>;

Histogram HistogramOf(const std::u32string& text) {
  Histogram counts{};
  for (const char32_t c : text) {
    // 'a' (97) and '!' (33) both land in bucket 33, so exchanging them goes unnoticed here. Such a
    // collision lets a pair through to the exact distance but cannot reject one wrongly.
    ++counts[c % kBuckets];
  }
  return counts;
}

// Takes the larger surplus, not the sum, because one substitution can remove a surplus on both
// sides at once. For "aab" and "abc" one side has an extra a, the other an extra c: the bound is
// 1, the true distance 2.
int HistogramDistance(const Histogram& a, const Histogram& b) {
  int surplusA = 0;
  int surplusB = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    const int d = a[i] - b[i];
    (d > 0 ? surplusA : surplusB) += d > 0 ? d : -d;
  }
  return std::max(surplusA, surplusB);
}

// The edit distance of a and b when it is at most `band`, else band + 1. Only
// cells within `band` of the diagonal can lie on a path that cheap, so only
// they are computed, two rows at a time; the walk stops as soon as a whole row
// exceeds the band. Needs |len(a) - len(b)| <= band.
class BandedDistance {
public:
  int operator()(const std::u32string& a, const std::u32string& b, int band) {
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    const int over = band + 1;
    // Two cells more than lb: column 0 for the empty prefix, and column lb + 1 for the marker
    // written to the right of the band.
    previous_.assign(static_cast<std::size_t>(lb) + 2, over);
    current_.assign(static_cast<std::size_t>(lb) + 2, over);
    // Row 0: reaching the first c characters of b from nothing takes c insertions.
    for (int c = 0; c <= std::min(band, lb); ++c) {
      previous_[static_cast<std::size_t>(c)] = c;
    }
    for (int r = 1; r <= la; ++r) {
      // With a band of 2, row 5 covers columns 3 to 7, cut at the end of b.
      const int lo = std::max(1, r - band);
      const int hi = std::min(lb, r + band);
      // The cell left of the band. In column 0 it is a real value, r deletions, as long as that
      // fits the band; elsewhere it must look too dear to be used.
      current_[static_cast<std::size_t>(lo - 1)] = lo == 1 && r <= band ? r : over;
      // Column 0 counts towards the minimum, otherwise a path that has only deleted so far would
      // be given up too early.
      int rowMin = current_[static_cast<std::size_t>(lo - 1)];
      const char32_t ca = a[static_cast<std::size_t>(r - 1)];
      for (int c = lo; c <= hi; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const int value =
            std::min({previous_[k] + 1, current_[k - 1] + 1, previous_[k - 1] + (ca == b[k - 1] ? 0 : 1)});
        current_[k] = std::min(value, over);
        rowMin = std::min(rowMin, current_[k]);
      }
      // The next row reaches one column further right and reads this cell as the one above.
      current_[static_cast<std::size_t>(hi) + 1] = over;
      // Costs are never negative, so no later row can have a smaller minimum than this one.
      if (rowMin > band) {
        return over;
      }
      std::swap(previous_, current_);
    }
    // The last swap left the final row in previous_. If a is empty this is still row 0, which
    // gives lb.
    return previous_[static_cast<std::size_t>(lb)];
  }

private:
  std::vector<int> previous_;
  std::vector<int> current_;
};

// Equal texts share one group; groups are compared once, not per page pair.
struct TextGroup {
  // Points into the caller's texts, which must stay in place while the groups are used.
  const std::u32string* text = nullptr;
  std::vector<int> pages;  // ascending
  Histogram histogram{};
};

}  // namespace

// Lengths 95 and 300 with a maximum of 20 give 9; lengths 250 and 300 give 20. A negative maximum
// is raised to 0 before the cast, which would otherwise turn it into a huge number.
int DifferenceLimit(std::size_t lengthA, std::size_t lengthB, int maxDifference) {
  const auto tenth = static_cast<std::size_t>(std::min(lengthA, lengthB) / 10);
  return static_cast<int>(std::min<std::size_t>(tenth, static_cast<std::size_t>(std::max(maxDifference, 0))));
}

std::vector<DuplicatePageEntryX> FindDuplicateTexts(const std::vector<std::u32string>& texts, int maxDifference,
                                                    const std::function<void(int)>& onRow) {
  std::vector<TextGroup> groups;
  std::vector<int> groupOf(texts.size());
  {
    std::unordered_map<std::u32string_view, int> byText;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The index offered is taken only for a new text; a known text keeps the group it already
      // has. The keys are views into `texts`, so nothing is copied.
      const auto [it, added] = byText.try_emplace(texts[i], static_cast<int>(groups.size()));
      if (added) {
        groups.push_back({&texts[i], {}, HistogramOf(texts[i])});
      }
      // Pages arrive in ascending order, which the binary search over them below relies on.
      groups[static_cast<std::size_t>(it->second)].pages.push_back(static_cast<int>(i));
      groupOf[i] = it->second;
    }
  }
  std::vector<int> byLength(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    byLength[g] = static_cast<int>(g);
  }
  const auto lengthOf = [&](int g) { return groups[static_cast<std::size_t>(g)].text->size(); };
  std::sort(byLength.begin(), byLength.end(), [&](int x, int y) { return lengthOf(x) < lengthOf(y); });

  // The groups within reach of group g, with their distances, found when a
  // page of g first needs them.
  struct Match {
    int group;
    int difference;
  };
  // An empty optional means not yet searched; an empty vector means searched without a match.
  std::vector<std::optional<std::vector<Match>>> matches(groups.size());
  BandedDistance distance;
  // The returned reference stays valid because `matches` is never resized. Two groups within reach
  // of each other are measured from both sides, since each keeps its own list.
  const auto matchesOf = [&](int g) -> const std::vector<Match>& {
    auto& found = matches[static_cast<std::size_t>(g)];
    if (found) {
      return *found;
    }
    found.emplace();
    const TextGroup& group = groups[static_cast<std::size_t>(g)];
    const std::size_t length = group.text->size();
    // The limit of any pair with g is at most this; lengths further apart
    // than that already differ by too much.
    const int reach = DifferenceLimit(length, length, maxDifference);
    // Also ends the search for texts under 10 characters, so even identical ones, empty texts
    // included, get no match, not even their own group.
    if (reach == 0) {
      return *found;
    }
    // The subtraction cannot wrap, as reach is at most a tenth of the length. Length 200 with a
    // maximum of 30 has a reach of 20 and looks at lengths 181 to 219.
    const auto first = std::lower_bound(byLength.begin(), byLength.end(), length - static_cast<std::size_t>(reach) + 1,
                                        [&](int h, std::size_t value) { return lengthOf(h) < value; });
    for (auto it = first; it != byLength.end() && lengthOf(*it) < length + static_cast<std::size_t>(reach); ++it) {
      const TextGroup& other = groups[static_cast<std::size_t>(*it)];
      // The shorter text sets the limit: for 200 against 181 it is 18, so the gap of 19 rules the
      // pair out although it lies in the window.
      const int limit = DifferenceLimit(length, other.text->size(), maxDifference);
      const auto lengthGap =
          static_cast<int>(std::max(length, other.text->size()) - std::min(length, other.text->size()));
      if (*it == g) {
        found->push_back({g, 0});
      } else if (lengthGap < limit && HistogramDistance(group.histogram, other.histogram) < limit) {
        // The gap test has ensured what the banded distance needs, a length difference within
        // limit - 1. A result equal to the limit means too far apart.
        const int d = distance(*group.text, *other.text, limit - 1);
        if (d < limit) {
          found->push_back({*it, d});
        }
      }
    }
    return *found;
  };

  std::vector<DuplicatePageEntryX> list;
  std::vector<DuplicatePageEntryX> row;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (onRow) {
      onRow(static_cast<int>(i));
    }
    row.clear();
    for (const Match& match : matchesOf(groupOf[i])) {
      const std::vector<int>& pages = groups[static_cast<std::size_t>(match.group)].pages;
      // Starting after i lists each pair once, earlier page first, and leaves out i itself in its
      // own group.
      for (auto j = std::upper_bound(pages.begin(), pages.end(), static_cast<int>(i)); j != pages.end(); ++j) {
        row.push_back({static_cast<int>(i), *j, match.difference});
      }
    }
    // Matches come in order of text length, so pages of different groups are mixed until sorted
    // here.
    std::sort(row.begin(), row.end(), [](const auto& x, const auto& y) { return x.duplicate < y.duplicate; });
    list.insert(list.end(), row.begin(), row.end());
  }
  return list;
}

std::u32string ComparableText(std::string_view utf8) {
  std::size_t begin = 0;
  std::size_t end = utf8.size();
  while (begin < end && IsCWhiteSpace(utf8[begin])) {
    ++begin;
  }
  while (end > begin && IsCWhiteSpace(utf8[end - 1])) {
    --end;
  }
  std::u32string out;
  out.reserve(end - begin);
  std::size_t i = begin;
  while (i < end) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Bytes 0x80 to 0xBF count as single characters here. Leads from 0xF8 up fall through to 2,
    // but the next test marks them as malformed.
    const int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    bool whole = extra == 0 || lead < 0xF8;
    for (int k = 1; k <= extra && whole; ++k) {
      const std::size_t at = i + static_cast<std::size_t>(k);
      whole = at < end && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
      if (whole) {
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 0xE9.
        c = (c << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3F);
      }
    }
    // Only the lead is consumed, so the bytes after it are decoded afresh: C3 41 gives U+00C3 and
    // then A.
    if (!whole) {
      out.push_back(lead);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool FindDuplicatePages(OperationSettings& settings, CAcrobatDoc& doc, int maxDifference,
                        std::vector<DuplicatePageEntryX>& list) {
  std::vector<int> pages(static_cast<std::size_t>(std::max(doc.GetPageCount(), 0)));
  std::iota(pages.begin(), pages.end(), 0);
  return FindDuplicatePages(settings, doc, maxDifference, pages, list);
}

bool FindDuplicatePages(OperationSettings& settings, CAcrobatDoc& doc, int maxDifference, const std::vector<int>& pages,
                        std::vector<DuplicatePageEntryX>& list) {
  list.clear();
  if (doc.Document() == nullptr) {
    return false;
  }
  const int n = static_cast<int>(pages.size());
  const host::ProgressMonitor* monitor = EngineProgressMonitor(settings);
  void* clientData = settings.ProgressClientData;
  const ProgressOperation progress(monitor, clientData, n, "Comparing pages...");
  const bool showText = monitor != nullptr && monitor->setText != nullptr;

  // A page that cannot be read keeps an empty text, so positions still agree with `pages` and the
  // page matches nothing.
  std::vector<std::u32string> texts(static_cast<std::size_t>(n));
  std::size_t longest = 0;
  const bool read = host::Guarded(
      [&] {
        const ScopedWordFinder finder(doc.Document());
        for (int i = 0; i < n; ++i) {
          // Progress is reported for every second page: 1, 3, 5 and so on.
          if (i % 2 == 0 && showText) {
            ProgressStepLight(monitor, i + 1, clientData);
            ProgressSetText(monitor, PagesText("Reading page text", i + 1, n), clientData);
          }
          CAcrobatPage page;
          std::string text;
          if (doc.AcquirePage(page, pages[static_cast<std::size_t>(i)]) &&
              page.ExtractText(finder.Get(), {}, false, text, false)) {
            texts[static_cast<std::size_t>(i)] = ComparableText(text);
            longest = std::max(longest, texts[static_cast<std::size_t>(i)].size());
          }
        }
        return true;
      },
      false);
  if (longest == 0) {
    return false;
  }
  list = FindDuplicateTexts(texts, maxDifference, [&](int i) {
    if (showText) {
      ProgressStepLight(monitor, i + 1, clientData);
      ProgressSetText(monitor, PagesText("Comparing pages", i + 1, n), clientData);
    }
  });
  // With pages 4, 7 and 9 the pair (0, 2) becomes (4, 9). The order of the list survives because
  // `pages` is ascending.
  for (DuplicatePageEntryX& entry : list) {
    entry.page = pages[static_cast<std::size_t>(entry.page)];
    entry.duplicate = pages[static_cast<std::size_t>(entry.duplicate)];
  }
  return read;
}

// On a host error the words counted up to then stay in `counter`.
bool CountWords(OperationSettings& /*settings*/, CAcrobatDoc& doc, int& counter) {
  counter = 0;
  if (doc.Document() == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        const ScopedWordFinder finder(doc.Document());
        host::PDModelTable& model = plugin::PDModel();
        const int pages = model.GetNumPages(doc.Document());
        for (int i = 0; i < pages; ++i) {
          model.EnumPageWords(finder.Get(), i, [&](const host::PDWord&) {
            ++counter;
            return true;
          });
        }
        return true;
      },
      false);
}

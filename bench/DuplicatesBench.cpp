// Duplicate page detection on the texts of many pages: the search the engine
// uses against the full comparison of every pair (each with a whole
// edit-distance matrix, stopped when a row exceeds the limit), on the same
// texts, with the lists checked equal.
//
//   leaforax_bench_duplicates [--pages N] [--runs R] [--length L]
//
// The texts are made of words from a small vocabulary, L characters on
// average (400 by default; lengths vary by half of that either way): every
// twentieth page repeats an earlier one, every tenth is an earlier one with
// up to 12 characters changed, so the list holds identical pages, near
// duplicates under the limit and pairs just over it.

#include "BenchSupport.h"
#include "analysis/FindDuplicatePages.h"
#include "support/DuplicateOracle.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

std::vector<std::u32string> MakeTexts(int pages, int length) {
  static constexpr const char* kWords[] = {"the",   "page",  "of",    "a",       "document", "with",   "text",
                                           "which", "is",    "found", "twice",   "in",       "report", "annual",
                                           "and",   "table", "total", "revenue", "quarter",  "figure", "see"};
  std::mt19937 random(42);
  std::vector<std::u32string> texts;
  const auto edit = [&](std::u32string text) {
    const int edits = static_cast<int>(random() % 13);
    for (int k = 0; k < edits && !text.empty(); ++k) {
      text[random() % text.size()] = U'#';
    }
    return text;
  };
  for (int i = 0; i < pages; ++i) {
    if (i > 0 && i % 20 == 0) {
      texts.push_back(texts[random() % static_cast<std::size_t>(i)]);
      continue;
    }
    if (i > 0 && i % 10 == 0) {
      texts.push_back(edit(texts[random() % static_cast<std::size_t>(i)]));
      continue;
    }
    const int target = length / 2 + static_cast<int>(random() % static_cast<unsigned>(length + 1));
    std::u32string text;
    while (static_cast<int>(text.size()) < target) {
      const std::string_view word = kWords[random() % std::size(kWords)];
      text.append(word.begin(), word.end());
      text += random() % 12 == 0 ? U'\n' : U' ';
    }
    texts.push_back(text);
  }
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options{2000, 3};
  int length = 400;
  for (int i = 1; i < argc; ++i) {
    if (bench::TakeOption(argc, argv, i, options)) {
      continue;
    }
    if (std::string_view(argv[i]) == "--length" && i + 1 < argc) {
      length = std::atoi(argv[++i]);
      continue;
    }
    std::fprintf(stderr, "usage: leaforax_bench_duplicates [--pages N] [--runs R] [--length L]\n");
    return 2;
  }
  const std::vector<std::u32string> texts = MakeTexts(options.pages, length);

  std::vector<double> fast;
  std::vector<DuplicatePageEntryX> found;
  for (int run = 0; run < options.runs; ++run) {
    const Clock::time_point start = Clock::now();
    found = FindDuplicateTexts(texts, 10);
    fast.push_back(Seconds(Clock::now() - start));
  }
  // The full comparison takes long enough that one run tells.
  const Clock::time_point start = Clock::now();
  const std::vector<DuplicatePageEntryX> reference = testing_support::FindDuplicateTextsByFullComparison(texts, 10);
  const double full = Seconds(Clock::now() - start);

  std::size_t near = 0;
  for (const DuplicatePageEntryX& entry : found) {
    near += entry.difference > 0 ? 1 : 0;
  }
  std::printf("pages %d, average length %d: %zu pairs (%zu near duplicates)\n", options.pages, length, found.size(),
              near);
  std::printf("search                %10.4f s (median of %d)\n", Median(fast), options.runs);
  std::printf("full comparison       %10.4f s\n", full);
  std::printf("ratio full / search   %10.1f\n", full / Median(fast));
  if (found != reference) {
    std::printf("LISTS DIFFER: %zu pairs against %zu\n", found.size(), reference.size());
    return 1;
  }
  std::printf("lists identical\n");
  return 0;
}

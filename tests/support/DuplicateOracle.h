#pragma once

// The plain way of finding duplicate texts, kept as the reference the fast
// search must agree with: every pair compared with a full edit-distance
// matrix that stops once a whole row exceeds the limit.

#include "analysis/FindDuplicatePages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

// An (L + 1) x (L + 1) matrix for texts of up to L characters.
struct WorkMatrix {
  explicit WorkMatrix(std::size_t longest) : stride(longest + 1), cells(stride * stride) {}
  int& At(std::size_t row, std::size_t column) { return cells[row * stride + column]; }
  std::size_t stride;
  std::vector<int> cells;
};

// Levenshtein distance of a and b; once the smallest value of a row exceeds
// e, that value is returned (the distance is at least that).
inline int EditDistance(const char32_t* a, int la, const char32_t* b, int lb, int e, WorkMatrix& m) {
  if (lb == 0) {
    return la;
  }
  if (la == 0) {
    return lb;
  }
  for (int k = 0; k <= lb; ++k) {
    m.At(0, static_cast<std::size_t>(k)) = k;
  }
  for (int r = 0; r <= la; ++r) {
    m.At(static_cast<std::size_t>(r), 0) = r;
  }
  for (int r = 1; r <= la; ++r) {
    int rowMin = m.At(static_cast<std::size_t>(r), 0);
    for (int k = 1; k <= lb; ++k) {
      const auto ur = static_cast<std::size_t>(r);
      const auto uk = static_cast<std::size_t>(k);
      const int value =
          std::min({m.At(ur - 1, uk) + 1, m.At(ur, uk - 1) + 1, m.At(ur - 1, uk - 1) + (a[r - 1] == b[k - 1] ? 0 : 1)});
      m.At(ur, uk) = value;
      rowMin = std::min(rowMin, value);
    }
    if (rowMin > e) {
      m.At(static_cast<std::size_t>(la), static_cast<std::size_t>(lb)) = rowMin;
      return rowMin;
    }
  }
  return m.At(static_cast<std::size_t>(la), static_cast<std::size_t>(lb));
}

// Every pair i < j in loop order whose distance is under the limit.
inline std::vector<DuplicatePageEntryX> FindDuplicateTextsByFullComparison(const std::vector<std::u32string>& texts,
                                                                           int maxDifference) {
  std::size_t longest = 0;
  for (const std::u32string& text : texts) {
    longest = std::max(longest, text.size());
  }
  WorkMatrix matrix(longest);
  std::vector<DuplicatePageEntryX> list;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const std::u32string& a = texts[i];
      const std::u32string& b = texts[j];
      if (a.empty() && b.empty()) {
        continue;
      }
      const int e = std::min(static_cast<int>(std::min(a.size(), b.size()) / 10), maxDifference);
      const int distance =
          EditDistance(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), e, matrix);
      if (distance < e) {
        list.push_back({static_cast<int>(i), static_cast<int>(j), distance});
      }
    }
  }
  return list;
}

}  // namespace testing_support

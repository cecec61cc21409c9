/*
 * Holds the paper table and answers lookups by id, by position and by size. An id and a position
 * are different numbers: PaperIndexOfCode turns the first into the second, while ClosestPaper
 * returns an id, which has to pass through PaperIndexOfCode before PaperRect or PaperEntry can use
 * it. The table is constant, so the functions share no changing state.
 */
#include "settings/PaperSizes.h"

#include <algorithm>
#include <cstdlib>

// Ids do not follow the row order: id 6 is at position 17 and id 9 at position 21.
const std::array<PaperSize, kPaperCount> StandardPaperSizes = {{
    {0, 2384, 3370, "A0 (841 x 1189 mm)"},   {1, 1684, 2384, "A1 (594 x 841 mm)"},
    {2, 1191, 1684, "A2 (420 x 594 mm)"},    {3, 842, 1191, "A3 (297 x 420 mm)"},
    {4, 595, 842, "A4 (210 x 297 mm)"},      {10, 420, 595, "A5 (148 x 210 mm)"},
    {11, 298, 420, "A6 (105 x 148 mm)"},     {12, 210, 298, "A7 (74 x 105 mm)"},
    {13, 147, 210, "A8 (52 x 74 mm)"},       {14, 1585, 1225, "ANSI C (17 x 22 in)"},
    {15, 2449, 1585, "ANSI D (22 x 34 in)"}, {16, 3169, 2449, "ANSI E (34 x 44 in)"},
    {17, 864, 648, "Arch A (12 x 9 in)"},    {18, 1296, 864, "Arch B (18 x 12 in)"},
    {19, 1728, 1296, "Arch C (24 x 18 in)"}, {20, 2592, 1728, "Arch D (36 x 24 in)"},
    {21, 3456, 2592, "Arch E (48 x 36 in)"}, {6, 612, 792, "Letter (8.5 x 11 in)"},
    {5, 612, 1008, "Legal (8.5 x 14 in)"},   {7, 540, 720, "Executive (7.5 x 10 in)"},
    {8, 792, 1224, "Ledger (11 x 17 in)"},   {9, 0, 0, "Custom Size"},
}};

namespace {

// A 16.16 fixed number has no room for whole parts beyond 32767, so a larger side is clamped
// before the conversion instead of wrapping.
host::ASFixed SaturatedFixed(int points) {
  return host::IntToFixed(std::clamp(points, -32767, 32767));
}

}  // namespace

int PaperIndexOfCode(int id) {
  const auto found = std::find_if(StandardPaperSizes.begin(), StandardPaperSizes.end(),
                                  [id](const PaperSize& paper) { return paper.id == id; });
  return found == StandardPaperSizes.end() ? -1 : static_cast<int>(found - StandardPaperSizes.begin());
}

void PaperRect(int position, host::ASFixedRect& rect) {
  if (position < 0 || position >= kPaperCount) {
    return;
  }
  const PaperSize& paper = StandardPaperSizes[static_cast<std::size_t>(position)];
  rect = {0, SaturatedFixed(paper.height), SaturatedFixed(paper.width), 0};
}

const PaperSize& PaperEntry(int position) {
  if (position < 0 || position >= kPaperCount) {
    // This index is valid only while the table keeps its kCustomPaper row; without it the lookup
    // would give -1.
    return StandardPaperSizes[static_cast<std::size_t>(PaperIndexOfCode(kCustomPaper))];
  }
  return StandardPaperSizes[static_cast<std::size_t>(position)];
}

int ClosestPaper(int width, int height, int tolerance) {
  // Distances of 100000 or more never win, whatever the tolerance.
  long long best = 100000;
  int bestId = kCustomPaper;
  for (const PaperSize& paper : StandardPaperSizes) {
    // Widening before the subtraction keeps extreme int arguments from overflowing. For 600 x 800,
    // Letter is at 12 + 8 = 20 and A4 at 5 + 42 = 47, so Letter wins if tolerance is at least 20.
    const long long distance = std::llabs(static_cast<long long>(paper.width) - width) +
                               std::llabs(static_cast<long long>(paper.height) - height);
    if (distance < best) {
      best = distance;
      bestId = paper.id;
    }
  }
  return best <= tolerance ? bestId : kCustomPaper;
}

#pragma once

#include "host/ASTypes.h"

#include <array>

// The standard papers the dialogs offer, in the order they are listed. Sizes are
// whole points; the ANSI and Arch papers are stored landscape (width first).

struct PaperSize {
  int id;
  int width;
  int height;
  const char* name;
};

inline constexpr int kPaperCount = 22;
// The entry that stands for a size the user enters (0 x 0).
inline constexpr int kCustomPaper = 9;
// The paper taken wherever none is selected: "Letter (8.5 x 11 in)".
inline constexpr int kDefaultPaper = 6;

extern const std::array<PaperSize, kPaperCount> StandardPaperSizes;

// Position of the entry with paper id `id`, or -1.
int PaperIndexOfCode(int id);
// Sets `rect` to (0, 0)-(width, height) of the entry at `position`, each side
// saturated at +-32767 points; a position outside the table leaves it unchanged.
void PaperRect(int position, host::ASFixedRect& rect);
// The entry at `position`; the "Custom Size" entry for a position outside the table.
const PaperSize& PaperEntry(int position);
// The id of the first entry nearest to width x height (sum of the absolute
// differences of the sides, orientation as given) when that distance is at most
// `tolerance`; otherwise kCustomPaper.
int ClosestPaper(int width, int height, int tolerance);

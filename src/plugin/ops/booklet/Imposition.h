#pragma once

#include "host/ASTypes.h"
#include "settings/BookletSettings.h"

#include <optional>

class CAcrobatDoc;

// Rebuilds the frame size and both sides' frames from the sheet, margins,
// gutter and flags: the back sides get mirrored margins for duplex printing.
// Always true.
bool ComputeFrames(BookletSettings& settings);
// Output pages for `inputPages` source pages.
int OutputPageCount(const BookletSettings& settings, int inputPages);
// The largest creep the gutter allows: half the gutter spread over the sheets
// of a signature.
host::ASFixed MaxCreep(const BookletSettings& settings);
// Whether the settings hold a sheet and frames to impose onto.
bool HasLayout(const BookletSettings& settings);

// The source pages (zero-based) drawn into the left and right frame of output
// page `t`; none for an empty frame.
struct SheetSlots {
  std::optional<int> left;
  std::optional<int> right;
};
SheetSlots BookletSlots(const BookletSettings& settings, int inputPages, int t);
// How far output page `t`'s frames move toward the fold; 0 when creep does not apply.
host::ASFixed CreepShift(const BookletSettings& settings, int t);

// Lays the pages of `source` out onto new pages at the end of `destination`.
// False before anything is made when the settings have no two frames per side
// or a signature below 2; false when a page cannot be made, a source page's
// content cannot be drawn or a host error ends the run (pages made before stay).
bool ImposeBooklet(BookletSettings& settings, CAcrobatDoc& source, CAcrobatDoc& destination);

#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

class CAcrobatDoc;

// The offset that brings `content` (the bounds of what a page draws) to the
// edge, corner or centre of `crop` that the anchor code `alignment` names, in
// the page's own coordinates (its display rotation plays no part). Codes 0 and
// codes outside 1..11 give no offset. Centring halves in 16.16 fixed point,
// truncating towards zero; sums that leave the fixed-point range saturate.
host::ASFixedPoint AlignmentOffset(const host::ASFixedRect& crop, const host::ASFixedRect& content, int alignment);

// Moves everything on the selected pages (content, clips, patterns and
// annotations) by the alignment offset of Alignment plus, with OffsetContent,
// (ShiftX, ShiftY) points; every selected page is rewritten, also with a zero
// offset. A page that draws nothing and has no annotations gets no alignment
// offset. Page boxes stay. False when there is no document, the range starts
// beyond the last page, a page cannot be loaded, or a host error stopped it.
bool ShiftPageContent(OperationSettings& settings, CAcrobatDoc& doc);

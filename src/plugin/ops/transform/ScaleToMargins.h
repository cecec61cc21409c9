#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

#include <optional>

class CAcrobatDoc;

// How the content of one page fits the area that four margins leave inside its
// media box: scaled by (sx, sy) about the origin, then moved by (dx, dy).
struct MarginFit {
  double sx = 1;
  double sy = 1;
  host::ASFixed dx = 0;
  host::ASFixed dy = 0;
};

// The fit of the content box `content` into `media` less `margins` (left, top,
// right, bottom widths in points), with one factor for both axes (the smaller)
// when `proportional`, placed by `alignment` (1 centre, 2 bottom left, 3 bottom
// right, 4 top left, 5 top right; 6 to 11 as the anchor codes; anything else
// scales without moving). None when the margins leave no room or the content
// has no extent. An axis along which the content has no extent (a straight
// line) takes the other axis's factor: dividing by its width would blow the
// line's stroke up across the page.
std::optional<MarginFit> FitContentToMargins(const host::ASFixedRect& media, const host::ASFixedRect& content,
                                             const MarginRect& margins, bool proportional, int alignment);

// Scales and moves the content of every selected page (elements, clips,
// patterns, annotations) into the area the margins of MediaSize leave inside
// its media box; page boxes stay. Pages without content, or whose margins
// leave no room, stay as they are. False when there is no document, the range
// starts beyond the last page, a page cannot be loaded or a host error stopped
// it.
bool ScaleContentToMargins(OperationSettings& settings, CAcrobatDoc& doc);

#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

#include <cstdint>

class CAcrobatDoc;

// The anchor codes of Alignment.
enum AnchorCode : int {
  kAnchorNone = 0,
  kAnchorCentre = 1,
  kAnchorBottomLeft = 2,
  kAnchorBottomRight = 3,
  kAnchorTopLeft = 4,
  kAnchorTopRight = 5,
  kAnchorCentreHorizontally = 6,
  kAnchorCentreVertically = 7,
  kAnchorLeft = 8,
  kAnchorRight = 9,
  kAnchorTop = 10,
  kAnchorBottom = 11,
};

// The anchor on the unrotated page for an anchor chosen as the page is shown.
int RotatedAnchor(std::int16_t rotation, int code);
// The point of the crop box that an anchor code scales and turns about.
host::ASFixedPoint AnchorPoint(const host::ASFixedRect& cropBox, int code);

// Scales everything drawn on the selected pages by ScaleX about the anchor of
// Alignment; page boxes stay. False when there is no document, the range starts
// beyond the last page, a page cannot be loaded, or a host error stopped it.
bool ScalePageContent(OperationSettings& settings, CAcrobatDoc& doc);

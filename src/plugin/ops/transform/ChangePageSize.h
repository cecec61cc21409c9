#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

class CAcrobatDoc;

// The size a record asks for, as (0, 0)-(width, height): the standard paper
// named by Paper, or for "Custom Size" (and an id the table lacks) the width
// and height of MediaSize.
host::ASFixedRect RequestedPageSize(const OperationSettings& settings);

// Gives the selected pages the requested size: the crop box stretched about the
// anchor of Alignment to the new width and height becomes the media and crop
// box and any trim, bleed and art box the page has. MediaRotation (or, when it
// is 0, DeterminePageOrientationByPageSize) turns the size to the page's
// orientation; with ScaleContent the content is scaled by the smaller stretch
// about the same anchor. Pages whose new size or crop box is under a point wide
// or high stay as they are. False when there is no document, the range starts
// beyond the last page, a page cannot be loaded, or a host error stopped it.
bool ChangePageSize(OperationSettings& settings, CAcrobatDoc& doc);

#pragma once

#include "settings/OperationSettings.h"

class CAcrobatDoc;

// Paints white bands of the widths in WhiteEdges along the edges of the crop
// box of every selected page, above everything drawn (annotations stay
// visible); page boxes stay. A width of 0 draws nothing on that side. False
// when there is no document, the range starts beyond the last page, a page
// cannot be loaded or a host error stopped it; pages done keep their bands.
bool AddWhiteEdges(OperationSettings& settings, CAcrobatDoc& doc);

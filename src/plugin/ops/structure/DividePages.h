#pragma once

#include "settings/DivideSettings.h"

class CAcrobatDoc;

// Divides every selected page (the range, filtered by orientation as
// displayed) into the pages its settings describe: halves or quarters of each
// page's own crop box, or the custom regions. False without a document, without
// regions to divide into, or when a division failed (pages divided before stay
// divided).
bool DividePageRange(DivideSettings& settings, CAcrobatDoc& doc);

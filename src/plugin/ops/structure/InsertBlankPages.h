#pragma once

#include "settings/OperationSettings.h"

class CAcrobatDoc;

// Inserts NumCopies empty pages in one block where InsertAfter says (-1 the
// front, -2 and indices beyond the last page the end, else after that index).
// They take the media box and rotation of the page they follow (of the first
// page at the front; US Letter upright when there is none) and carry the stamp
// of Text when its text is not empty. A page that cannot be made is skipped;
// false without a document or when a host error stopped the work (the pages
// inserted before it stay).
bool InsertBlankPages(OperationSettings& settings, CAcrobatDoc& doc);

#pragma once

#include "settings/OperationSettings.h"

class CAcrobatDoc;

// Inserts NumCopies copies of each selected page (range and subset as the
// settings say). DuplicateMode 0 puts the copies of a page directly behind it
// (1 1 2 2 ...); any other value appends the whole selection again at the end
// once per copy (1 2 1 2 ...). False without a document, when the range starts
// beyond the last page, when a copy behind its page fails (the copies made
// before stay) or when a host error stopped the work; a copy appended at the
// end that fails is skipped.
bool DuplicatePageRange(OperationSettings& settings, CAcrobatDoc& doc);

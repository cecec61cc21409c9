#pragma once

#include "settings/OperationSettings.h"

#include <functional>
#include <vector>

class CAcrobatDoc;

// Called for every blank page found, highest index first; false stops the search
// (which still succeeds).
using BlankPageAction = std::function<bool(int index, CAcrobatDoc& doc)>;

// Walks the selected range (PageSelection, StartPage, LastPage, PageSubset) from
// its last page to its first and calls `action` for every page blank at
// BlankPageThreshold. False without document or action, when the range starts
// beyond the last page, or when a page cannot be loaded (the walk stops there,
// after the actions for the pages above it).
bool FindBlankPages(OperationSettings& settings, CAcrobatDoc& doc, const BlankPageAction& action);

// The blank pages' indices, descending. The list is left empty for a document of
// fewer than 2 pages.
bool CollectBlankPages(OperationSettings& settings, CAcrobatDoc& doc, std::vector<int>& indices);

// Deletes every blank page of the range, highest first, and counts them; the
// last page of the document is never deleted.
bool DeleteBlankPagesAtOnce(OperationSettings& settings, CAcrobatDoc& doc, int& deleted);

// The batch step: DeleteBlankPagesAtOnce without the count.
bool DeleteBlankPages(OperationSettings& settings, CAcrobatDoc& doc);

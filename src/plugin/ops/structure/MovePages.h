#pragma once

#include "settings/OperationSettings.h"

#include <optional>
#include <string>

class CAcrobatDoc;

// Moves the pages StartPage..LastPage (only the odd or even ones with
// PageSubset 1 or 2), in their order, behind the page InsertAfter names (-1
// the front, -2 the end). Pages of the range outside the subset stay where
// they are. False, with nothing moved, when there is no document, the range
// starts beyond the last page or the destination lies inside the range; a
// failing move stops with false and the moves made stay.
bool MovePageRange(OperationSettings& settings, CAcrobatDoc& doc);

// Why a user's settings cannot move pages in a document of `pageCount` pages:
// the destination lies inside the range to move, or is the front of a range
// that starts on the first page (which the engine would leave in place). None
// when they can.
std::optional<std::string> MoveDestinationProblem(const OperationSettings& settings, int pageCount);

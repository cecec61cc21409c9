#pragma once

#include "settings/OperationSettings.h"

class CAcrobatDoc;

// Reverses the order of all pages, or of the range StartPage..LastPage when
// PageSelection is 2. False when there is no document, the range starts beyond
// the last page, or a host error stopped the moves (those made stay).
bool ReversePageOrder(OperationSettings& settings, CAcrobatDoc& doc);

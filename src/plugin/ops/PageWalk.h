#pragma once

#include "settings/OperationSettings.h"

#include <functional>

class CAcrobatDoc;
class CAcrobatPage;

// The page walk of the engines that change pages one by one: the range from the
// selection (clamped to the document), the progress bar with "`stepName`: %d
// out of %d pages " every tenth page, and `visit` on each loaded page of
// the subset, all in one guarded section. False when there is no document, the
// range starts beyond the last page, a page cannot be loaded, or a host error
// stopped the walk; pages visited before stay changed.
bool WalkSelectedPages(OperationSettings& settings, CAcrobatDoc& doc, const char* stepName,
                       const std::function<void(CAcrobatPage& page, int index)>& visit);

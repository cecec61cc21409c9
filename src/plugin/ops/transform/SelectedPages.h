#pragma once

#include "settings/OperationSettings.h"

#include <functional>

class CAcrobatDoc;
class CAcrobatPage;

// The page walk the content operations share: the selection of `settings`
// resolved against the document (a range ending beyond the last page, or
// before the first, ends at the last page), progress begun with "Processing
// pages..." and stepped every tenth page of the document with "`stepName`: N out of
// TOTAL pages ", pages outside the
// subset skipped, and the whole walk in one guarded section. `change` gets
// each selected page loaded and throws a host error when it cannot change it.
// False when there is no document, the range starts beyond the last page, a
// page cannot be loaded, or a host error stopped the walk; pages already
// changed stay changed.
bool ForEachSelectedPage(OperationSettings& settings, CAcrobatDoc& doc, const char* stepName,
                         const std::function<void(CAcrobatPage& page, int index)>& change);

#pragma once

#include "settings/OperationSettings.h"

#include <functional>
#include <string>

class CAcrobatDoc;
class CAcrobatPage;

// The page walk every content transform shares: the selected range (the page in
// the view for "current page"), clamped to the document, filtered by PageSubset;
// progress begins with "Processing pages..." and steps on every tenth page of
// the document with "`stepLabel`: N out of T pages " (N counted from the first
// page of the range, T their total). `change` gets each page loaded and returns false when
// it could not change it.
//
// False when there is no document, the range starts beyond the last page, a page
// cannot be loaded or changed, or a host error stopped the walk; pages changed
// before stay changed.
bool ChangeSelectedPages(OperationSettings& settings, CAcrobatDoc& doc, const std::string& stepLabel,
                         const std::function<bool(CAcrobatPage& page)>& change);

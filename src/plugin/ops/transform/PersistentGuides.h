#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

#include <string>

class CAcrobatDoc;

// The title that marks an annotation as a guide; only this exact title is removed.
inline constexpr const char* kGuideTitle = "Guide";

// A guide's contents text: "Head Margin %d pt" and so on, the distance rounded
// to whole points.
std::string GuideContents(const char* which, host::ASFixed distance);

// Puts four line annotations titled "Guide" on each selected page, at the
// WhiteEdges distances inside the crop box (left back, top head, right front,
// bottom foot); with DoubleSidePrinting front and back change sides on every
// second page. No guide goes where a line annotation already covers it. False
// when there is no document, the range starts beyond the last page, a page
// cannot be loaded, or a host error stopped it; earlier pages keep their guides.
bool AddPersistentGuides(OperationSettings& settings, CAcrobatDoc& doc);

// Removes every "Line" or "Popup" annotation titled exactly "Guide" from the
// selected pages; nothing else. False as for AddPersistentGuides.
bool RemovePersistentGuides(OperationSettings& settings, CAcrobatDoc& doc);

// RemovePersistentGuides on every page of the document, whatever the range in
// `settings`: what the menu command, the batch step and the command line run.
bool RemoveGuidesFromAllPages(OperationSettings& settings, CAcrobatDoc& doc);

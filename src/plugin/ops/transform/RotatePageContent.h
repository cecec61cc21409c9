#pragma once

#include "host/ASTypes.h"
#include "settings/OperationSettings.h"

class CAcrobatDoc;

// The pivots of RotationCenter.
enum RotationCentreCode : int {
  kPivotCentre = 0,
  kPivotBottomLeft = 1,
  kPivotBottomRight = 2,
  kPivotTopLeft = 3,
  kPivotTopRight = 4,
};

// The point of the crop box a RotationCenter code names (points); any code but
// 1..4 names the centre.
void RotationPivot(const host::ASFixedRect& crop, int centre, double& x, double& y);

// Turns everything on the selected pages (content, clips, patterns and
// annotations) by RotationAngle degrees about the RotationCenter point of each
// page's crop box; page boxes and display rotation stay. False, before any page
// is touched, for an angle that is no finite number; otherwise as any content
// transform: no document, a range beyond the last page, a page that cannot be
// loaded or a host error.
bool RotatePageContent(OperationSettings& settings, CAcrobatDoc& doc);

#include "ops/transform/RotatePageContent.h"

#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"
#include "ops/transform/ContentPageLoop.h"

#include <cmath>

void RotationPivot(const host::ASFixedRect& crop, int centre, double& x, double& y) {
  const double left = host::FixedToDouble(crop.left);
  const double right = host::FixedToDouble(crop.right);
  const double top = host::FixedToDouble(crop.top);
  const double bottom = host::FixedToDouble(crop.bottom);
  switch (centre) {
    case kPivotBottomLeft:
      x = left;
      y = bottom;
      break;
    case kPivotBottomRight:
      x = right;
      y = bottom;
      break;
    case kPivotTopLeft:
      x = left;
      y = top;
      break;
    case kPivotTopRight:
      x = right;
      y = top;
      break;
    default:
      x = left + 0.5 * host::FixedToDouble(RectWidth(crop));
      y = bottom + 0.5 * host::FixedToDouble(RectHeight(crop));
      break;
  }
}

host::FixedMatrix RotationAbout(double degrees, double x, double y) {
  // Rotate brings an angle into range 360 degrees at a time; a large angle
  // would keep it at that for ever (beyond 2^53 subtracting 360 changes nothing).
  if (std::abs(degrees) > 360) {
    degrees = std::fmod(degrees, 360);
  }
  host::FixedMatrix toOrigin, turn, back, turned, m;
  Translate(toOrigin, -x, -y);
  Rotate(turn, degrees);
  Translate(back, x, y);
  Concat(back, turn, turned);
  Concat(turned, toOrigin, m);
  return m;
}

bool RotatePageContent(OperationSettings& settings, CAcrobatDoc& doc) {
  const double angle = settings.RotationAngle;
  // A matrix made of NaN would collapse every page's content into a point.
  if (!std::isfinite(angle)) {
    return false;
  }
  return ChangeSelectedPages(settings, doc, "Rotate page content", [&](CAcrobatPage& page) {
    host::ASFixedRect crop;
    page.GetCropBox(crop);
    double x = 0;
    double y = 0;
    RotationPivot(crop, settings.RotationCenter, x, y);
    return page.TransformContent(RotationAbout(angle, x, y)) && page.CommitContent();
  });
}

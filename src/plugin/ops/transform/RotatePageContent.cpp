/*
 * Turns page content about a pivot taken from each page's own crop box, so pages of different
 * sizes each turn about their own point. RotationPivot finds the point in page coordinates;
 * RotatePageContent builds the matrix from it and applies it through ChangeSelectedPages.
 */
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
      // Measured from the box's own edges, so a crop box away from the origin works too: left 100
      // and width 400 give x = 300.
      x = left + 0.5 * host::FixedToDouble(RectWidth(crop));
      y = bottom + 0.5 * host::FixedToDouble(RectHeight(crop));
      break;
  }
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
    // The commit runs only after a successful transform, and false from either ends the walk.
    return page.TransformContent(RotationAbout(angle, x, y)) && page.CommitContent();
  });
}

/*
 * Scales page content about an anchor chosen as the page is shown. RotatedAnchor translates the
 * chosen code to the unrotated page, AnchorPoint turns the result into a point of the crop box,
 * and ScalePageContent builds each page's matrix around that point.
 */
#include "ops/transform/ScalePageContent.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "host/HostError.h"
#include "ops/PageWalk.h"

#include <string>

namespace {

// (a + b) * 0.5 without overflowing the sum.
host::ASFixed Half(host::ASFixed a, host::ASFixed b) {
  return static_cast<host::ASFixed>((static_cast<std::int64_t>(a) + b) / 2);
}

}  // namespace

int RotatedAnchor(std::int16_t rotation, int code) {
  // The centre needs no translation under any rotation. The range check also keeps code - 2 within
  // the ten rows of the table.
  if (rotation == 0 || code < 2 || code > 11) {
    return code;
  }
  int column = 0;
  switch (rotation) {
    case 90:
      column = 0;
      break;
    case 180:
      column = 1;
      break;
    case 270:
      column = 2;
      break;
    default:
      return code;
  }
  // Rows: the anchor as shown; columns: rotation 90, 180, 270.
  static const int kTable[][3] = {
      {3, 5, 4},  // 2 bottom left
      {5, 4, 2},  // 3 bottom right
      {2, 3, 5},  // 4 top left
      {4, 2, 3},  // 5 top right
      {7, 6, 7},  // 6 centre horizontally
      {6, 7, 6},  // 7 centre vertically
      {3, 5, 4},  // 8 left
      {5, 4, 2},  // 9 right
      {2, 3, 5},  // 10 top
      {3, 5, 4},  // 11 bottom
  };
  // For example, bottom left (2) on a page shown at 90 degrees reads row 0, column 0 and gives 3,
  // the bottom right of the unrotated page.
  return kTable[code - 2][column];
}

host::ASFixedPoint AnchorPoint(const host::ASFixedRect& box, int code) {
  switch (code) {
    // Centring in one direction uses the middle of both, the same point as full centring.
    case kAnchorCentre:
    case kAnchorCentreHorizontally:
    case kAnchorCentreVertically:
      return {Half(box.left, box.right), Half(box.top, box.bottom)};
    case kAnchorBottomRight:
    case kAnchorRight:
      return {box.right, box.bottom};
    case kAnchorTopLeft:
    case kAnchorTop:
      return {box.left, box.top};
    case kAnchorTopRight:
      return {box.right, box.top};
    // Bottom left, left, bottom, no anchor and unknown codes all end here.
    default:
      return {box.left, box.bottom};
  }
}

bool ScalePageContent(OperationSettings& settings, CAcrobatDoc& doc) {
  const double s = settings.ScaleX;
  return WalkSelectedPages(settings, doc, "Processing pages", [&](CAcrobatPage& page, int i) {
    host::ASFixedRect crop;
    page.GetCropBox(crop);
    const host::ASFixedPoint anchor = AnchorPoint(crop, RotatedAnchor(page.GetRotation(), settings.Alignment));
    host::FixedMatrix m;
    // One factor serves both axes, so the content keeps its proportions.
    ScaleAbout(m, s, s, anchor.h, anchor.v);
    if (!page.TransformContent(m) || !page.CommitContent()) {
      // The callback returns no value, so an exception is how it stops the walk.
      throw host::HostError(host::kErrBadPdf, "page " + std::to_string(i + 1) + " could not be changed");
    }
  });
}

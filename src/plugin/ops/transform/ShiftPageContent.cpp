/*
 * Moves what the selected pages draw to an edge, corner or centre of the crop box, by a given
 * shift, or both. ShiftPageContent converts the shift to fixed point once, then hands
 * ChangeSelectedPages a callback that reads a page's boxes, takes the alignment part from
 * AlignmentOffset, adds the shift and commits the page. Sums are worked out in 64 bits and pass
 * through Saturate before they become ASFixed again.
 */
#include "ops/transform/ShiftPageContent.h"

#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "ops/transform/ContentPageLoop.h"
#include "ops/transform/ScalePageContent.h"

#include <algorithm>
#include <cstdint>

namespace {

// Fixed-point sums worked out in 64 bits and saturated to the 16.16 range.
host::ASFixed Saturate(std::int64_t value) {
  return static_cast<host::ASFixed>(std::clamp<std::int64_t>(value, host::kFixedMin, host::kFixedMax));
}

// Where `low`..`low + size` starts when centred in `pageLow`..`pageLow + pageSize`,
// as an offset from `low`.
std::int64_t CentreOffset(host::ASFixed pageLow, host::ASFixed pageSize, host::ASFixed low, host::ASFixed size) {
  // Half the spare room, less where the content starts now: content from 100 to 300 on a page from
  // 0 to 600 gives 0 + (600 - 200) / 2 - 100 = 100, so it lands at 200 to 400. Content larger than
  // the page has negative spare room and overhangs both ends.
  return pageLow + (static_cast<std::int64_t>(pageSize) - size) / 2 - low;
}

}  // namespace

host::ASFixedPoint AlignmentOffset(const host::ASFixedRect& crop, const host::ASFixedRect& content, int alignment) {
  const host::ASFixed cw = RectWidth(crop);
  const host::ASFixed ch = RectHeight(crop);
  const host::ASFixed bw = RectWidth(content);
  const host::ASFixed bh = RectHeight(content);
  const std::int64_t centreX = CentreOffset(crop.left, cw, content.left, bw);
  const std::int64_t centreY = CentreOffset(crop.bottom, ch, content.bottom, bh);
  // Each edge is widened before the subtraction, since the difference of two 16.16 values can
  // leave 32 bits.
  const std::int64_t toLeft = static_cast<std::int64_t>(crop.left) - content.left;
  const std::int64_t toRight = static_cast<std::int64_t>(crop.right) - content.right;
  const std::int64_t toTop = static_cast<std::int64_t>(crop.top) - content.top;
  const std::int64_t toBottom = static_cast<std::int64_t>(crop.bottom) - content.bottom;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  switch (alignment) {
    case kAnchorCentre:
      dx = centreX;
      dy = centreY;
      break;
    case kAnchorBottomLeft:
      dx = toLeft;
      dy = toBottom;
      break;
    case kAnchorBottomRight:
      dx = toRight;
      dy = toBottom;
      break;
    case kAnchorTopLeft:
      dx = toLeft;
      dy = toTop;
      break;
    case kAnchorTopRight:
      dx = toRight;
      dy = toTop;
      break;
    // The codes from here on move one axis; the other keeps the 0 set above.
    case kAnchorCentreHorizontally:
      dx = centreX;
      break;
    case kAnchorCentreVertically:
      dy = centreY;
      break;
    case kAnchorLeft:
      dx = toLeft;
      break;
    case kAnchorRight:
      dx = toRight;
      break;
    case kAnchorTop:
      dy = toTop;
      break;
    case kAnchorBottom:
      dy = toBottom;
      break;
    default:
      break;
  }
  return {Saturate(dx), Saturate(dy)};
}

bool ShiftPageContent(OperationSettings& settings, CAcrobatDoc& doc) {
  const host::ASFixed shiftX = settings.OffsetContent ? host::FloatToFixed(settings.ShiftX) : 0;
  const host::ASFixed shiftY = settings.OffsetContent ? host::FloatToFixed(settings.ShiftY) : 0;
  return ChangeSelectedPages(settings, doc, "Shifting page content", [&](CAcrobatPage& page) {
    // The bounds and the move share one reading of the content.
    if (!page.AcquireContent()) {
      return false;
    }
    host::ASFixedPoint offset;
    host::ASFixedRect crop;
    host::ASFixedRect content;
    if (settings.Alignment != kAnchorNone && page.GetCropBox(crop) && page.GetContentBounds(content, true)) {
      offset = AlignmentOffset(crop, content, settings.Alignment);
    }
    // The alignment offset may already sit at the limit, so adding the shift needs 64 bits and a
    // second saturation.
    const host::ASFixed dx = Saturate(static_cast<std::int64_t>(offset.h) + shiftX);
    const host::ASFixed dy = Saturate(static_cast<std::int64_t>(offset.v) + shiftY);
    return page.ShiftContent(dx, dy) && page.CommitContent();
  });
}

/*
 * Fits each page's content into the area that the margins leave inside its media box.
 * FitContentToMargins works on rectangles alone: it derives the scale factors first, then measures
 * the scaled content to find the shift the alignment asks for. ScaleContentToMargins reads the
 * boxes, requests the fit and applies it as one matrix. Both must keep the order of scaling before
 * shifting, because the shifts are measured in scaled coordinates.
 */
#include "ops/transform/ScaleToMargins.h"

#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "ops/transform/ContentPageLoop.h"
#include "ops/transform/ScalePageContent.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

// In points. One fixed-point step is 1/65536 pt, far above this, so in effect the tests catch
// extents that are zero or negative.
constexpr double kNoRoom = 1e-10;
// Keeps a division by a content extent finite.
constexpr double kExtentGuard = 1e-8;

// A sum of fixed-point values that saturates instead of wrapping.
host::ASFixed FixedSum(std::initializer_list<std::int64_t> terms) {
  std::int64_t sum = 0;
  for (const std::int64_t term : terms) {
    sum += term;
  }
  return static_cast<host::ASFixed>(std::clamp<std::int64_t>(sum, host::kFixedMin, host::kFixedMax));
}

}  // namespace

std::optional<MarginFit> FitContentToMargins(const host::ASFixedRect& media, const host::ASFixedRect& content,
                                             const MarginRect& margins, bool proportional, int alignment) {
  const double left = host::FixedToDouble(margins.left);
  const double top = host::FixedToDouble(margins.top);
  const double right = host::FixedToDouble(margins.right);
  const double bottom = host::FixedToDouble(margins.bottom);
  const double mw = host::FixedToDouble(RectWidth(media));
  const double mh = host::FixedToDouble(RectHeight(media));
  const double bw = host::FixedToDouble(RectWidth(content));
  const double bh = host::FixedToDouble(RectHeight(content));
  const double aw = mw - (right + left);
  const double ah = mh - (bottom + top);
  // There is no fit when the margins use up the page or the content has no extent either way.
  // Content flat in just one direction, such as a horizontal rule, still gets one.
  if (aw <= kNoRoom || ah <= kNoRoom || (bw <= kNoRoom && bh <= kNoRoom)) {
    return std::nullopt;
  }
  MarginFit fit;
  // A 612 x 792 page with 36 pt margins leaves 540 x 720; content of 270 x 240 then gives sx = 2
  // and sy = 3, and proportional scaling uses 2 for both.
  fit.sx = aw / (bw + kExtentGuard);
  fit.sy = ah / (bh + kExtentGuard);
  // Dividing by the guard alone would give an enormous factor, so a flat direction borrows the
  // factor of the other one.
  if (bw <= kNoRoom) {
    fit.sx = fit.sy;
  } else if (bh <= kNoRoom) {
    fit.sy = fit.sx;
  }
  if (proportional) {
    fit.sx = fit.sy = std::min(fit.sx, fit.sy);
  }

  // The middle of the area inside the margins, not of the page: a width of 612 with left 72 and
  // right 36 gives 324 from the media box's left edge.
  const host::ASFixed cx = host::FloatToFixed(host::FixedToDouble(media.left) + (mw - right + left) * 0.5);
  const host::ASFixed cy = host::FloatToFixed(host::FixedToDouble(media.bottom) + (mh - top + bottom) * 0.5);
  // Scaling about the origin moves the edges as well: content from 100 to 370, doubled, runs from
  // 200 to 740. The shifts below therefore start from the scaled box.
  host::ASFixedRect scaled = content;
  ScaleRect(scaled, fit.sx, fit.sy);
  // Halves truncated towards zero, as fixed-point division does.
  const host::ASFixed halfWidth = RectWidth(scaled) / 2;
  const host::ASFixed halfHeight = RectHeight(scaled) / 2;
  const host::ASFixed centreX = FixedSum({cx, -std::int64_t{halfWidth}, -std::int64_t{scaled.left}});
  const host::ASFixed centreY = FixedSum({cy, -std::int64_t{halfHeight}, -std::int64_t{scaled.bottom}});
  // With that content, media from 0 to 612 and 36 pt margins, toLeft is 0 + 36 - 200 = -164, which
  // brings the left edge to 36 and the right edge to 576.
  const host::ASFixed toLeft = FixedSum({media.left, margins.left, -std::int64_t{scaled.left}});
  const host::ASFixed toRight = FixedSum({media.right, -std::int64_t{margins.right}, -std::int64_t{scaled.right}});
  const host::ASFixed toBottom = FixedSum({media.bottom, margins.bottom, -std::int64_t{scaled.bottom}});
  const host::ASFixed toTop = FixedSum({media.top, -std::int64_t{margins.top}, -std::int64_t{scaled.top}});
  // Left, right, top and bottom each share the case of a corner. Centring in one direction puts
  // the content at the left or bottom margin in the other.
  switch (alignment) {
    case kAnchorCentre:
      fit.dx = centreX;
      fit.dy = centreY;
      break;
    case kAnchorBottomLeft:
    case kAnchorLeft:
    case kAnchorBottom:
      fit.dx = toLeft;
      fit.dy = toBottom;
      break;
    case kAnchorBottomRight:
    case kAnchorRight:
      fit.dx = toRight;
      fit.dy = toBottom;
      break;
    case kAnchorTopLeft:
    case kAnchorTop:
      fit.dx = toLeft;
      fit.dy = toTop;
      break;
    case kAnchorTopRight:
      fit.dx = toRight;
      fit.dy = toTop;
      break;
    case kAnchorCentreHorizontally:
      fit.dx = centreX;
      fit.dy = toBottom;
      break;
    case kAnchorCentreVertically:
      fit.dx = toLeft;
      fit.dy = centreY;
      break;
    // No shift is chosen for other codes, kAnchorNone among them; dx and dy keep the values
    // MarginFit starts with.
    default:
      break;
  }
  return fit;
}

bool ScaleContentToMargins(OperationSettings& settings, CAcrobatDoc& doc) {
  // For this operation MediaSize carries the four margins, not a page size.
  const MarginRect margins = settings.MediaSize;
  return ChangeSelectedPages(settings, doc, "Processing pages", [&](CAcrobatPage& page) {
    // The bounds and the move share one reading of the content; a page whose
    // content cannot be read stops the operation rather than being passed over.
    if (!page.AcquireContent()) {
      return false;
    }
    host::ASFixedRect media;
    host::ASFixedRect content;
    // A page that yields no media box or no content bounds is left as it is, and true lets the
    // walk go on.
    if (!page.GetMediaBox(media) || !page.GetContentBounds(content, false)) {
      return true;
    }
    const std::optional<MarginFit> fit =
        FitContentToMargins(media, content, margins, settings.ScaleProportionally, settings.Alignment);
    // Margins too wide for one page skip that page only, which matters when page sizes are mixed.
    if (!fit) {
      return true;
    }
    // Scaled about the origin, then shifted: one move of the content.
    const host::DoubleMatrix m{fit->sx, 0, 0, fit->sy, host::FixedToDouble(fit->dx), host::FixedToDouble(fit->dy)};
    return page.TransformContent(m) && page.CommitContent();
  });
}

/*
 * Arithmetic on page rectangles held as fixed-point edges: measuring, comparing, moving, scaling,
 * splitting and turning them. The integer sums are done in 64 bits and clamped back, while scaling
 * and overlap work in doubles. Edges are not put in order first: widths, heights and the min/max
 * bounds accept a flipped rectangle, but the intersection, containment, union and split functions
 * rely on left <= right and bottom <= top.
 */
#include "docmodel/Rects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

ASFixed Saturate(std::int64_t value) {
  return static_cast<ASFixed>(std::clamp<std::int64_t>(value, host::kFixedMin, host::kFixedMax));
}

double ToDouble(ASFixed value) {
  return static_cast<double>(host::FixedToFloat(value));
}

}  // namespace

// The subtraction is widened because two edges can lie further apart than one fixed value can
// express: from -20000 to 20000 points is 40000, which comes out as kFixedMax.
ASFixed RectWidth(const ASFixedRect& r) {
  return Saturate(std::llabs(static_cast<std::int64_t>(r.right) - r.left));
}

ASFixed RectHeight(const ASFixedRect& r) {
  return Saturate(std::llabs(static_cast<std::int64_t>(r.top) - r.bottom));
}

bool IsRectEmpty(const ASFixedRect& r) {
  return r.left == r.right || r.top == r.bottom;
}

// An edge sitting on either limit is taken as out of range, so a rectangle that was clamped while
// being moved fails here too.
bool IsRectValid(const ASFixedRect& r) {
  for (ASFixed v : {r.left, r.top, r.right, r.bottom}) {
    if (v == host::kFixedMax || v == host::kFixedMin) {
      return false;
    }
  }
  return true;
}

void SetRectUnset(ASFixedRect& r) {
  r = {kRectUnset, kRectUnset, kRectUnset, kRectUnset};
}

void UnionRect(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out) {
  out = {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Edges that merely touch count as intersecting, so a rectangle ending at x = 100 meets one
// starting there.
bool RectsIntersect(const ASFixedRect& a, const ASFixedRect& b) {
  if (a.right < b.left || b.right < a.left || a.bottom > b.top) {
    return false;
  }
  return b.bottom <= a.top;
}

bool RectInside(const ASFixedRect& inner, const ASFixedRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top <= outer.top &&
         inner.bottom >= outer.bottom;
}

void OffsetRect(ASFixedRect& r, ASFixed dx, ASFixed dy) {
  r.left = Saturate(static_cast<std::int64_t>(r.left) + dx);
  r.right = Saturate(static_cast<std::int64_t>(r.right) + dx);
  r.top = Saturate(static_cast<std::int64_t>(r.top) + dy);
  r.bottom = Saturate(static_cast<std::int64_t>(r.bottom) + dy);
}

// Carries a coordinate along with a reference point: value 30 measured from 10 and moved to 50
// gives 70, keeping its distance of 20.
ASFixed MovedBy(ASFixed value, ASFixed from, ASFixed to) {
  return Saturate(static_cast<std::int64_t>(value) + to - from);
}

// Scaling is about the origin, so the position changes as well as the size: edges 10 and 20 scaled
// by 2 become 20 and 40.
void ScaleRect(ASFixedRect& r, double sx, double sy) {
  r.left = host::FloatToFixed(ToDouble(r.left) * sx);
  r.right = host::FloatToFixed(ToDouble(r.right) * sx);
  r.top = host::FloatToFixed(ToDouble(r.top) * sy);
  r.bottom = host::FloatToFixed(ToDouble(r.bottom) * sy);
}

void SplitRect(const ASFixedRect& r, ASFixedRect& first, ASFixedRect& second) {
  const ASFixed width = RectWidth(r);
  const ASFixed height = RectHeight(r);
  first = r;
  second = r;
  // The longer side is cut, and a square is cut into left and right. The first part is the lower
  // or left one, and both share the middle edge, so an odd size leaves no gap.
  if (width < height) {
    const ASFixed middle = Saturate(static_cast<std::int64_t>(r.bottom) + height / 2);
    first.top = middle;
    second.bottom = middle;
  } else {
    const ASFixed middle = Saturate(static_cast<std::int64_t>(r.left) + width / 2);
    first.right = middle;
    second.left = middle;
  }
}

// Swaps the x and y axes, position included: left 10, bottom 20, right 110, top 220 becomes left
// 20, bottom 10, right 220, top 110.
void Transpose(ASFixedRect& r) {
  r = {r.bottom, r.right, r.top, r.left};
}

void MakeLandscape(ASFixedRect& r) {
  if (!IsRectEmpty(r) && RectHeight(r) > RectWidth(r)) {
    Transpose(r);
  }
}

void MakePortrait(ASFixedRect& r) {
  if (!IsRectEmpty(r) && RectWidth(r) > RectHeight(r)) {
    Transpose(r);
  }
}

// A quarter turn swaps the sides on display, so the stored rectangle has to be portrait to appear
// landscape. Rotations other than 0, 90, 180 and 270 leave it untouched.
void MakeDisplayedLandscape(int rotation, ASFixedRect& r) {
  if (rotation == 0 || rotation == 180) {
    MakeLandscape(r);
  } else if (rotation == 90 || rotation == 270) {
    MakePortrait(r);
  }
}

void MakeDisplayedPortrait(int rotation, ASFixedRect& r) {
  if (rotation == 0 || rotation == 180) {
    MakePortrait(r);
  } else if (rotation == 90 || rotation == 270) {
    MakeLandscape(r);
  }
}

bool IsRectLandscape(const ASFixedRect& r) {
  return !IsRectEmpty(r) && ToDouble(RectWidth(r)) > ToDouble(RectHeight(r));
}

bool IsRectDisplayedLandscape(int rotation, const ASFixedRect& r) {
  if (rotation == 0 || rotation == 180) {
    return IsRectLandscape(r);
  }
  if (rotation == 90 || rotation == 270) {
    return !IsRectLandscape(r);
  }
  return false;
}

double OverlapRatio(const ASFixedRect& a, const ASFixedRect& b) {
  if (!RectsIntersect(a, b)) {
    return 0.0;
  }
  const double wa = host::FixedToDouble(RectWidth(a));
  const double ha = host::FixedToDouble(RectHeight(a));
  const double wb = host::FixedToDouble(RectWidth(b));
  const double hb = host::FixedToDouble(RectHeight(b));
  if (wa < 1e-10 || ha < 1e-10 || wb < 1e-10 || hb < 1e-10) {
    return 1.0;
  }
  const double left = std::max(host::FixedToDouble(a.left), host::FixedToDouble(b.left));
  const double right = std::min(host::FixedToDouble(a.right), host::FixedToDouble(b.right));
  const double bottom = std::max(host::FixedToDouble(a.bottom), host::FixedToDouble(b.bottom));
  const double top = std::min(host::FixedToDouble(a.top), host::FixedToDouble(b.top));
  // Each extent is clamped separately, since two negative ones would multiply into a positive
  // area.
  const double intersection = std::max(0.0, right - left) * std::max(0.0, top - bottom);
  // The larger share is the one of the smaller rectangle: a 100 x 100 square wholly inside a 200 x
  // 200 one gives 1.0, not 0.25.
  return std::max(intersection / (wa * ha), intersection / (wb * hb));
}

void QuadBounds(const std::array<ASFixedPoint, 4>& quad, ASFixedRect& out) {
  // Starting from a real corner instead of zero keeps the origin out of the bounds, and the
  // corners may come in any order.
  out = {quad[0].h, quad[0].v, quad[0].h, quad[0].v};
  for (const ASFixedPoint& p : quad) {
    out.left = std::min(out.left, p.h);
    out.right = std::max(out.right, p.h);
    out.bottom = std::min(out.bottom, p.v);
    out.top = std::max(out.top, p.v);
  }
}

void RectBounds(const ASFixedRect& r, double& minX, double& maxX, double& minY, double& maxY) {
  minX = host::FixedToDouble(std::min(r.left, r.right));
  maxX = host::FixedToDouble(std::max(r.left, r.right));
  minY = host::FixedToDouble(std::min(r.top, r.bottom));
  maxY = host::FixedToDouble(std::max(r.top, r.bottom));
}

#pragma once

#include "host/ASTypes.h"

#include <algorithm>
#include <array>

namespace host {

// The host's matrix arithmetic on fixed-point values: each ASFixed is taken as a
// single-precision float, the work is done in double precision and the result is
// converted back with FloatToFixed.

// The mapping that applies `second` first, then `first`.
inline FixedMatrix FixedMatrixConcat(const FixedMatrix& first, const FixedMatrix& second) {
  const double a1 = FixedToFloat(first.a), b1 = FixedToFloat(first.b), c1 = FixedToFloat(first.c),
               d1 = FixedToFloat(first.d), h1 = FixedToFloat(first.h), v1 = FixedToFloat(first.v);
  const double a2 = FixedToFloat(second.a), b2 = FixedToFloat(second.b), c2 = FixedToFloat(second.c),
               d2 = FixedToFloat(second.d), h2 = FixedToFloat(second.h), v2 = FixedToFloat(second.v);
  return {FloatToFixed(a1 * a2 + c1 * b2), FloatToFixed(b1 * a2 + d1 * b2),      FloatToFixed(a1 * c2 + c1 * d2),
          FloatToFixed(b1 * c2 + d1 * d2), FloatToFixed(a1 * h2 + c1 * v2 + h1), FloatToFixed(b1 * h2 + d1 * v2 + v1)};
}

inline ASFixedPoint FixedMatrixTransformPoint(const FixedMatrix& m, const ASFixedPoint& p) {
  const double x = FixedToFloat(p.h), y = FixedToFloat(p.v);
  return {FloatToFixed(FixedToFloat(m.a) * x + FixedToFloat(m.c) * y + FixedToFloat(m.h)),
          FloatToFixed(FixedToFloat(m.b) * x + FixedToFloat(m.d) * y + FixedToFloat(m.v))};
}

// The rectangle spanned by the four mapped corners, normalised.
inline ASFixedRect FixedMatrixTransformRect(const FixedMatrix& m, const ASFixedRect& r) {
  const std::array<ASFixedPoint, 4> corners = {
      FixedMatrixTransformPoint(m, {r.left, r.top}), FixedMatrixTransformPoint(m, {r.right, r.top}),
      FixedMatrixTransformPoint(m, {r.left, r.bottom}), FixedMatrixTransformPoint(m, {r.right, r.bottom})};
  ASFixedRect out{corners[0].h, corners[0].v, corners[0].h, corners[0].v};
  for (const ASFixedPoint& p : corners) {
    out.left = std::min(out.left, p.h);
    out.right = std::max(out.right, p.h);
    out.bottom = std::min(out.bottom, p.v);
    out.top = std::max(out.top, p.v);
  }
  return out;
}

}  // namespace host

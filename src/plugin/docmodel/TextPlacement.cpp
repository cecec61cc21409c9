#include "docmodel/TextPlacement.h"

#include <cmath>

host::FixedMatrix CentredTextMatrix(const host::ASFixedRect& area, const host::ASFixedRect& textBox, double theta) {
  const double cx = (host::FixedToDouble(textBox.left) + host::FixedToDouble(textBox.right)) / 2;
  const double cy = (host::FixedToDouble(textBox.bottom) + host::FixedToDouble(textBox.top)) / 2;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // The centre's offset, turned; for a box starting at the origin this is the
  // half diagonal at atan2(h, w) + theta.
  const int hx = static_cast<int>(std::trunc(cx * c - cy * s));
  const int hy = static_cast<int>(std::trunc(cx * s + cy * c));
  const host::ASFixed ox = area.left + (area.right - area.left) / 2 - host::IntToFixed(hx);
  const host::ASFixed oy = area.bottom + (area.top - area.bottom) / 2 - host::IntToFixed(hy);
  return {host::FloatToFixed(c), host::FloatToFixed(s), host::FloatToFixed(-s), host::FloatToFixed(c), ox, oy};
}

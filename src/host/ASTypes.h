#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

// Signed 16.16 fixed-point number: all page geometry is held in points as ASFixed.
using ASFixed = std::int32_t;
inline constexpr ASFixed kFixedOne = 0x10000;
inline constexpr ASFixed kFixedMax = std::numeric_limits<std::int32_t>::max();
inline constexpr ASFixed kFixedMin = std::numeric_limits<std::int32_t>::min();

// The host's conversions. Doubles round to the nearest 1/65536 and saturate at the
// ends of the range (NaN gives 0), so that no conversion is undefined.
constexpr ASFixed FloatToFixed(double value) {
  if (value != value) {
    return 0;
  }
  const double scaled = value * 65536.0;
  if (scaled >= 2147483647.0) {
    return kFixedMax;
  }
  if (scaled <= -2147483648.0) {
    return kFixedMin;
  }
  return static_cast<ASFixed>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
constexpr float FixedToFloat(ASFixed value) {
  return static_cast<float>(value) / 65536.0f;
}
constexpr double FixedToDouble(ASFixed value) {
  return static_cast<double>(value) / 65536.0;
}
constexpr ASFixed IntToFixed(int value) {
  return value > 32767 ? kFixedMax : value < -32768 ? kFixedMin : static_cast<ASFixed>(value * 65536);
}

struct ASFixedPoint {
  ASFixed h = 0;
  ASFixed v = 0;
  friend bool operator==(const ASFixedPoint&, const ASFixedPoint&) = default;
};

// Left, top, right, bottom: the host's field order.
struct ASFixedRect {
  ASFixed left = 0;
  ASFixed top = 0;
  ASFixed right = 0;
  ASFixed bottom = 0;
  friend bool operator==(const ASFixedRect&, const ASFixedRect&) = default;
};

// Maps (x, y) to (a·x + c·y + h, b·x + d·y + v).
struct FixedMatrix {
  ASFixed a = kFixedOne;
  ASFixed b = 0;
  ASFixed c = 0;
  ASFixed d = kFixedOne;
  ASFixed h = 0;
  ASFixed v = 0;
  friend bool operator==(const FixedMatrix&, const FixedMatrix&) = default;
};

// The same mapping in double precision: what the engine keeps for content
// elements, so that composing moves never rounds a small matrix to 16.16.
struct DoubleMatrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double h = 0;
  double v = 0;
  friend bool operator==(const DoubleMatrix&, const DoubleMatrix&) = default;
};

// A host atom: a small number that stands for a name.
using ASAtom = std::uint16_t;
inline constexpr ASAtom kNullAtom = 0xFFFF;

}  // namespace host

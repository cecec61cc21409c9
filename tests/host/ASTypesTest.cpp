/*
 * Checks the conversions between integers, floating point and 16.16 fixed point: rounding to the
 * nearest unit, NaN turned into zero, and clamping at both ends of the range instead of wrapping.
 */
#include "host/ASTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace host;

TEST(ASFixed, ConversionsRoundAndSaturate) {
  EXPECT_EQ(FloatToFixed(1.0), kFixedOne);
  EXPECT_EQ(FloatToFixed(-2.5), -2 * kFixedOne - kFixedOne / 2);
  EXPECT_EQ(FloatToFixed(1.0 / 65536.0 * 0.6), 1);  // nearest, not truncated
  EXPECT_EQ(FloatToFixed(-1.0 / 65536.0 * 0.6), -1);
  EXPECT_EQ(FloatToFixed(40000.0), kFixedMax);
  EXPECT_EQ(FloatToFixed(-40000.0), kFixedMin);
  EXPECT_EQ(FloatToFixed(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(FloatToFixed(std::numeric_limits<double>::infinity()), kFixedMax);

  EXPECT_FLOAT_EQ(FixedToFloat(FloatToFixed(595.3)), 595.3f);
  EXPECT_DOUBLE_EQ(FixedToDouble(kFixedOne / 4), 0.25);

  EXPECT_EQ(IntToFixed(612), 612 * kFixedOne);
  // -32768 * 65536 is exactly -2^31, so this input reaches the minimum without being clamped.
  EXPECT_EQ(IntToFixed(-32768), kFixedMin);
  EXPECT_EQ(IntToFixed(40000), kFixedMax);
}

}  // namespace

#include "settings/Units.h"

#include <gtest/gtest.h>

namespace {

// Serves both directions: `unit` belongs to `expected` when converting from points and to `value`
// when converting to points.
struct ConversionCase {
  double value;
  int unit;
  double expected;
};

class PointsToUnitCase : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(PointsToUnitCase, RoundsToTheUnitsDecimals) {
  const ConversionCase& c = GetParam();
  EXPECT_DOUBLE_EQ(PointsToUnit(c.value, c.unit), c.expected);
}

// Points are divided by 72 and multiplied by the unit's length per inch: 842 / 72 * 25.4 =
// 297.0389, which two decimals make 297.04. Inches keep four decimals and points one. The tie
// -10.25 goes to -10.3, away from zero.
INSTANTIATE_TEST_SUITE_P(Units, PointsToUnitCase,
                         ::testing::Values(ConversionCase{595.0, kUnitMillimetre, 209.9},  // 209.9027...
                                           ConversionCase{842.0, kUnitMillimetre, 297.04},
                                           ConversionCase{1.0, kUnitInch, 0.0139},  // 0.013888...
                                           ConversionCase{612.0, kUnitInch, 8.5},
                                           ConversionCase{595.0, kUnitCentimetre, 20.99},
                                           ConversionCase{10.26, kUnitPoint, 10.3},
                                           ConversionCase{-595.0, kUnitMillimetre, -209.9},  // away from zero
                                           ConversionCase{-10.25, kUnitPoint, -10.3}, ConversionCase{595.0, 7, 0.0}));

class UnitToPointsCase : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(UnitToPointsCase, RoundsToTwoDecimalsOrOneForPoints) {
  const ConversionCase& c = GetParam();
  EXPECT_DOUBLE_EQ(UnitToPoints(c.value, c.unit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitToPointsCase,
    ::testing::Values(ConversionCase{10.0, kUnitMillimetre, 28.35}, ConversionCase{1.0, kUnitInch, 72.0},
                      ConversionCase{2.1, kUnitCentimetre, 59.53}, ConversionCase{12.34, kUnitPoint, 12.3},
                      ConversionCase{-1.0, kUnitCentimetre, -28.35}, ConversionCase{5.0, -1, 0.0}));

TEST(Units, NamesAndTheComboList) {
  EXPECT_EQ(UnitName(kUnitMillimetre), "mm");
  EXPECT_EQ(UnitName(kUnitCentimetre), "cm");
  EXPECT_EQ(UnitName(kUnitInch), "in");
  EXPECT_EQ(UnitName(kUnitPoint), "pt");
  EXPECT_EQ(UnitName(7), "??");

  const std::vector<UnitListEntry> list = UnitList();
  // The loop indexes four entries, so a wrong size has to end the test here.
  ASSERT_EQ(list.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // A unit's code is also its position in the list.
    EXPECT_EQ(list[static_cast<std::size_t>(i)].code, i);
    EXPECT_EQ(list[static_cast<std::size_t>(i)].name, UnitName(i));
  }
  EXPECT_EQ(UnitListSelection(kUnitInch), 2);
  EXPECT_EQ(UnitListSelection(7), -1);
}

TEST(Units, HostPageUnitsPreference) {
  EXPECT_EQ(UnitFromHostPageUnits(0), kUnitPoint);
  EXPECT_EQ(UnitFromHostPageUnits(1), kUnitInch);
  EXPECT_EQ(UnitFromHostPageUnits(2), kUnitMillimetre);
  // Values other than 0, 1 and 2 fall back to inches.
  EXPECT_EQ(UnitFromHostPageUnits(3), kUnitInch);
  EXPECT_EQ(UnitFromHostPageUnits(-1), kUnitInch);
}

TEST(Units, RoundingStaysDefinedBeyondThe32BitRange) {
  // 1e12 points in millimetres scaled by 100 is far past INT32_MAX; the result
  // must still be the rounded value, not whatever an overflowing cast gives.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1e12, 2), 1e12);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.345, 0), 2.0);
  // Halves round away from zero on both sides.
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -3.0);
}

// Outside the range the two helpers differ: ValueOrDefault drops the value for the default (11
// gives 7), while Clamp moves it to the nearer bound (13 gives 10). The bounds are 0 and 10 in
// both.
TEST(Units, RangeHelpers) {
  EXPECT_EQ(ValueOrDefault(5, 0, 10, 7), 5);
  EXPECT_EQ(ValueOrDefault(11, 0, 10, 7), 7);
  EXPECT_EQ(ValueOrDefault(-1, 0, 10, 7), 7);
  EXPECT_DOUBLE_EQ(ValueOrDefault(0.5, 0.0, 1.0, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(ValueOrDefault(1.5, 0.0, 1.0, 0.25), 0.25);
  EXPECT_EQ(Clamp(-3, 0, 10), 0);
  EXPECT_EQ(Clamp(13, 0, 10), 10);
  EXPECT_EQ(Clamp(4, 0, 10), 4);
  EXPECT_DOUBLE_EQ(Clamp(10.5, 0.0, 10.0), 10.0);
}

}  // namespace

// The arithmetic of the page tools, apart from their gestures: the deskew
// correction for a drawn angle, and the moves that enlarge an area.

#include "host/ASTypes.h"
#include "tools/PageTool.h"
#include "tools/PageToolActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

// The correction puts the line on the nearest axis; lines at exactly 45
// degrees fall to the range that starts there.
TEST(PageToolActions, DeskewCorrectionByTheAngleOfTheLine) {
  struct Case {
    double degrees;
    double correction;
  };
  const Case cases[] = {
      {0, 0},
      {180, 0},
      {-180, -360},
      {90, 0},
      {-90, 0},
      {45, -45},
      {-45, -45},
      {135, -45},
      {-135, -315},
      {10, 10},
      {100, 10},
      {-100, -10},
      {-174.2894, -354.2894},
      {-95.7106, -5.7106},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DeskewCorrection(Radians(c.degrees)), c.correction, 1e-9) << c.degrees;
  }
  // A line 10 pixels down over 100 to the right, as the tool measures it.
  EXPECT_NEAR(DeskewCorrection(std::atan2(-10.0, -100.0)), -354.2894, 1e-4);
}

host::ASFixedRect Rect(double left, double top, double right, double bottom) {
  return {host::FloatToFixed(left), host::FloatToFixed(top), host::FloatToFixed(right), host::FloatToFixed(bottom)};
}

TEST(PageToolActions, EnlargeFillsTheCropBoxFromTheTopLeftCorner) {
  const host::ASFixedRect crop = Rect(0, 792, 612, 0);
  const auto m = EnlargeMatricesFor(crop, Rect(0, 792, 306, 396));
  ASSERT_TRUE(m.has_value());
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->redo.a), 2);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->redo.d), 2);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->redo.h), 0);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->redo.v), -792);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->undo.a), 0.5);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(m->undo.v), 396);
  // The narrower side decides: a wide area meets the crop box's width first.
  const auto wide = EnlargeMatricesFor(crop, Rect(100, 500, 406, 400));
  ASSERT_TRUE(wide.has_value());
  EXPECT_DOUBLE_EQ(host::FixedToDouble(wide->redo.a), 2);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(wide->redo.h), -200);
  EXPECT_DOUBLE_EQ(host::FixedToDouble(wide->redo.v), -208);
  // Under a point wide or high there is nothing to enlarge.
  EXPECT_FALSE(EnlargeMatricesFor(crop, Rect(100, 500, 100.5, 100)).has_value());
  EXPECT_FALSE(EnlargeMatricesFor(crop, Rect(100, 500, 300, 499.5)).has_value());
}

TEST(PageToolActions, TitlesAndQuestionsTakeTheirNumbersInOrder) {
  EXPECT_EQ(FormatWithNumbers("Undo Cropping Page %d", {3}), "Undo Cropping Page 3");
  EXPECT_EQ(FormatWithNumbers("Undo Covering Area on Page(s): %d-%d", {1, 10}), "Undo Covering Area on Page(s): 1-10");
  EXPECT_EQ(FormatWithNumbers("no numbers", {1}), "no numbers");
  EXPECT_EQ(CoverAreaTag(12), "KRVO:CoverArea-Object-12");
  EXPECT_EQ(MarginsTag(3), "KRVO:Margins-Object-3");
}

}  // namespace

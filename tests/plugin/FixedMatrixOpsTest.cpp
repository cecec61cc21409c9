/*
 * Checks the fixed-point matrix helpers: rotation, scaling, translation, concatenation and the
 * mapping of points and rectangles. Matrices are built from doubles by `M` and compared exactly,
 * so the chosen values must come out of the fixed-point arithmetic without rounding error. A
 * default-constructed matrix serves as the identity throughout.
 */
#include "docmodel/FixedMatrixOps.h"

#include <gtest/gtest.h>

namespace {

using host::FloatToFixed;
using host::kFixedOne;

FixedMatrix M(double a, double b, double c, double d, double h, double v) {
  return {FloatToFixed(a), FloatToFixed(b), FloatToFixed(c), FloatToFixed(d), FloatToFixed(h), FloatToFixed(v)};
}

TEST(FixedMatrixOps, RotationIsBroughtIntoOneTurn) {
  FixedMatrix minus90, plus270;
  EXPECT_TRUE(Rotate(minus90, -90));
  EXPECT_TRUE(Rotate(plus270, 270));
  EXPECT_EQ(minus90, plus270);
  EXPECT_EQ(plus270, M(0, -1, 1, 0, 0, 0));

  FixedMatrix full;
  EXPECT_TRUE(Rotate(full, 360)) << "a whole turn is not below the threshold";
  EXPECT_EQ(full, FixedMatrix{});

  FixedMatrix tiny = M(2, 0, 0, 2, 5, 6);
  // Below the threshold the call returns false and leaves the matrix as it was, with no partial
  // change.
  EXPECT_FALSE(Rotate(tiny, 0.00005));
  EXPECT_EQ(tiny, M(2, 0, 0, 2, 5, 6));

  FixedMatrix quarter;
  ASSERT_TRUE(Rotate(quarter, 90));  // counter-clockwise: (1, 0) goes to (0, 1)
  host::ASFixedPoint p;
  TransformPoint({kFixedOne, 0}, p, quarter);
  EXPECT_EQ(p, (host::ASFixedPoint{0, kFixedOne}));
}

TEST(FixedMatrixOps, ScaleTranslateAndConcatOrder) {
  FixedMatrix m;
  // The point (300, 400) must stay put, so the translation is 300 - 0.5 * 300 = 150 and 400 - 0.5
  // * 400 = 200.
  ScaleAbout(m, 0.5, 0.5, FloatToFixed(300), FloatToFixed(400));
  EXPECT_EQ(m, M(0.5, 0, 0, 0.5, 150, 200));

  FixedMatrix translate, scale, both;
  Translate(translate, 10, 0);
  Scale(scale, 2, 2);
  // The point (1, 1) becomes (2, 2), then (12, 2). The opposite order would give (22, 2).
  Concat(translate, scale, both);  // scale first, then translate
  host::ASFixedPoint p;
  TransformPoint({kFixedOne, kFixedOne}, p, both);
  EXPECT_EQ(p, (host::ASFixedPoint{FloatToFixed(12), FloatToFixed(2)}));

  FixedMatrix shifted = M(1, 0, 0, 1, 3, 4);
  Scale(shifted, 2, 3);  // after the existing mapping: the translation scales too
  EXPECT_EQ(shifted, M(2, 0, 0, 3, 6, 12));
  SetIdentity(shifted);
  EXPECT_EQ(shifted, FixedMatrix{});
}

TEST(FixedMatrixOps, TransformRectSpansTheMappedCorners) {
  FixedMatrix turn;
  ASSERT_TRUE(Rotate(turn, 90));
  host::ASFixedRect out;
  // The turn maps (x, y) to (-y, x), so x 0 to 20 and y 0 to 10 become x -10 to 0 and y 0 to 20.
  TransformRect({0, FloatToFixed(10), FloatToFixed(20), 0}, out, turn);
  EXPECT_EQ(out, (host::ASFixedRect{FloatToFixed(-10), FloatToFixed(20), 0, 0}));
}

}  // namespace

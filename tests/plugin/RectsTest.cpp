/*
 * Checks the fixed-point rectangle helpers with plain numbers: splitting, orientation, validity,
 * overlap and moving or scaling. Rectangles are written left, top, right, bottom with y growing
 * upwards, so a normal one has its top above its bottom. Many helpers change their argument in
 * place or fill an output argument, so several tests pass one rectangle through a chain of calls
 * and each step starts from the previous result.
 */
#include "docmodel/Rects.h"

#include <gtest/gtest.h>

namespace {

using host::IntToFixed;

ASFixedRect R(int left, int top, int right, int bottom) {
  return {IntToFixed(left), IntToFixed(top), IntToFixed(right), IntToFixed(bottom)};
}

// The cut halves the longer side. A 612 by 792 page is cut at y = 396 and the lower half comes
// first; turned to 792 by 612 it is cut at x = 396 and the left half comes first.
TEST(Rects, SplitAcrossTheLongerSide) {
  ASFixedRect first, second;
  SplitRect(R(0, 792, 612, 0), first, second);
  EXPECT_EQ(first, R(0, 396, 612, 0));
  EXPECT_EQ(second, R(0, 792, 612, 396));

  SplitRect(R(0, 612, 792, 0), first, second);
  EXPECT_EQ(first, R(0, 612, 396, 0));
  EXPECT_EQ(second, R(396, 612, 792, 0));

  SplitRect(R(10, 110, 110, 10), first, second);  // a square splits into left and right
  EXPECT_EQ(first, R(10, 110, 60, 10));
  EXPECT_EQ(second, R(60, 110, 110, 10));
}

TEST(Rects, OrientationHelpers) {
  ASFixedRect square = R(0, 100, 100, 0);
  MakeLandscape(square);
  EXPECT_EQ(square, R(0, 100, 100, 0));
  MakePortrait(square);
  EXPECT_EQ(square, R(0, 100, 100, 0));

  ASFixedRect portrait = R(0, 842, 595, 0);
  Transpose(portrait);
  EXPECT_EQ(portrait, R(0, 595, 842, 0));
  EXPECT_TRUE(IsRectLandscape(portrait));

  ASFixedRect r = R(0, 842, 595, 0);
  MakeDisplayedLandscape(90, r);  // shown turned, so the stored box stays portrait
  EXPECT_EQ(r, R(0, 842, 595, 0));
  MakeDisplayedLandscape(0, r);
  EXPECT_EQ(r, R(0, 595, 842, 0));
  // The stored box is landscape here, and a turn by 270 already shows it as portrait, so nothing
  // changes.
  MakeDisplayedPortrait(270, r);
  EXPECT_EQ(r, R(0, 595, 842, 0));
  MakeDisplayedLandscape(45, r);  // unknown rotations leave it alone
  EXPECT_EQ(r, R(0, 595, 842, 0));

  EXPECT_FALSE(IsRectLandscape(R(0, 0, 100, 0))) << "an empty rectangle has no orientation";
  EXPECT_TRUE(IsRectDisplayedLandscape(90, R(0, 842, 595, 0)));
  EXPECT_FALSE(IsRectDisplayedLandscape(180, R(0, 842, 595, 0)));
  EXPECT_FALSE(IsRectDisplayedLandscape(45, R(0, 595, 842, 0)));
}

TEST(Rects, ValidityAndEmptiness) {
  ASFixedRect unset = R(1, 2, 3, 4);
  SetRectUnset(unset);
  EXPECT_FALSE(IsRectValid(unset));
  EXPECT_TRUE(IsRectValid(R(0, 792, 612, 0)));
  // One coordinate at the fixed maximum is enough to make a rectangle invalid, even though the
  // others are ordinary.
  EXPECT_FALSE(IsRectValid({0, host::kFixedMax, 1, 0}));
  EXPECT_TRUE(IsRectEmpty(R(5, 10, 5, 0)));
  EXPECT_FALSE(IsRectEmpty(R(0, 1, 1, 0)));
  EXPECT_EQ(RectWidth(unset), 0);
  EXPECT_EQ(RectWidth({host::kFixedMin, 0, host::kFixedMax, 0}), host::kFixedMax) << "saturates, no overflow";
}

TEST(Rects, IntersectionUnionInside) {
  EXPECT_TRUE(RectsIntersect(R(0, 10, 10, 0), R(10, 20, 20, 10))) << "touching corners intersect";
  // A gap of one point is enough to separate two rectangles; the cases cover one to the right, one
  // above and one below.
  EXPECT_FALSE(RectsIntersect(R(0, 10, 10, 0), R(11, 10, 20, 0)));
  EXPECT_FALSE(RectsIntersect(R(0, 10, 10, 0), R(0, 30, 10, 11)));
  EXPECT_FALSE(RectsIntersect(R(0, 30, 10, 11), R(0, 10, 10, 0)));

  ASFixedRect u;
  UnionRect(R(0, 10, 10, 0), R(5, 20, 30, 5), u);
  EXPECT_EQ(u, R(0, 20, 30, 0));
  EXPECT_TRUE(RectInside(R(1, 9, 9, 1), R(0, 10, 10, 0)));
  EXPECT_TRUE(RectInside(R(0, 10, 10, 0), R(0, 10, 10, 0)));
  EXPECT_FALSE(RectInside(R(0, 11, 10, 0), R(0, 10, 10, 0)));
}

// The common area is divided by the smaller rectangle's area: 5 by 10 shared out of 10 by 10 gives
// 0.5. A small rectangle wholly inside a large one therefore gives 1.
TEST(Rects, OverlapRatioUsesTheSmallerRectangle) {
  EXPECT_DOUBLE_EQ(OverlapRatio(R(0, 10, 10, 0), R(20, 30, 30, 20)), 0.0);
  EXPECT_DOUBLE_EQ(OverlapRatio(R(0, 100, 100, 0), R(0, 10, 10, 0)), 1.0);
  EXPECT_DOUBLE_EQ(OverlapRatio(R(0, 10, 10, 0), R(5, 10, 15, 0)), 0.5);
  EXPECT_DOUBLE_EQ(OverlapRatio(R(0, 10, 10, 0), R(5, 10, 5, 0)), 1.0) << "no extent counts as full overlap";
}

TEST(Rects, OffsetScaleAndBounds) {
  ASFixedRect r = R(10, 20, 30, 5);
  OffsetRect(r, IntToFixed(5), IntToFixed(-5));
  EXPECT_EQ(r, R(15, 15, 35, 0));
  // The first factor applies to x and the second to y, measured from the origin: 15 and 35 become
  // 30 and 70, and the top goes from 15 to 7.5.
  ScaleRect(r, 2.0, 0.5);
  EXPECT_EQ(r, (ASFixedRect{IntToFixed(30), host::FloatToFixed(7.5), IntToFixed(70), 0}));
  // The right edge is already at the maximum, so the shift must stop there and not wrap to a
  // negative number.
  ASFixedRect edge = {host::kFixedMax - 1, 0, host::kFixedMax, 0};
  OffsetRect(edge, IntToFixed(1), 0);
  EXPECT_EQ(edge.right, host::kFixedMax);

  ASFixedRect bounds;
  QuadBounds({{{IntToFixed(5), IntToFixed(1)},
               {IntToFixed(-2), IntToFixed(4)},
               {IntToFixed(3), IntToFixed(9)},
               {IntToFixed(0), IntToFixed(-3)}}},
             bounds);
  EXPECT_EQ(bounds, R(-2, 9, 5, -3));
  double minX, maxX, minY, maxY;
  // Both sides are given in reverse, left 10 with right 0 and top 0 with bottom 20, and the bounds
  // still come out as minimum and maximum.
  RectBounds(R(10, 0, 0, 20), minX, maxX, minY, maxY);
  EXPECT_EQ(minX, 0.0);
  EXPECT_EQ(maxX, 10.0);
  EXPECT_EQ(minY, 0.0);
  EXPECT_EQ(maxY, 20.0);
}

}  // namespace

#pragma once

#include "host/ASTypes.h"

#include <array>

// Rectangle helpers on host rectangles (left, top, right, bottom). Arithmetic that
// could leave the 16.16 range saturates instead of wrapping.

using host::ASFixed;
using host::ASFixedPoint;
using host::ASFixedRect;

inline constexpr ASFixed kRectUnset = host::kFixedMin;

ASFixed RectWidth(const ASFixedRect& r);
ASFixed RectHeight(const ASFixedRect& r);
bool IsRectEmpty(const ASFixedRect& r);
// False when any coordinate is one of the two ends of the fixed-point range.
bool IsRectValid(const ASFixedRect& r);
// Marks a rectangle as not set (invalid by IsRectValid).
void SetRectUnset(ASFixedRect& r);
void UnionRect(const ASFixedRect& a, const ASFixedRect& b, ASFixedRect& out);
// Touching edges intersect.
bool RectsIntersect(const ASFixedRect& a, const ASFixedRect& b);
bool RectInside(const ASFixedRect& inner, const ASFixedRect& outer);
void OffsetRect(ASFixedRect& r, ASFixed dx, ASFixed dy);
// value + to - from: where `value` goes when `from` moves to `to`.
ASFixed MovedBy(ASFixed value, ASFixed from, ASFixed to);
void ScaleRect(ASFixedRect& r, double sx, double sy);
// Halves across the longer side: lower then upper half of a tall rectangle, left
// then right half otherwise.
void SplitRect(const ASFixedRect& r, ASFixedRect& first, ASFixedRect& second);
// Exchanges width and height: (left, top, right, bottom) := (bottom, right, top, left).
void Transpose(ASFixedRect& r);
void MakeLandscape(ASFixedRect& r);
void MakePortrait(ASFixedRect& r);
void MakeDisplayedLandscape(int rotation, ASFixedRect& r);
void MakeDisplayedPortrait(int rotation, ASFixedRect& r);
bool IsRectLandscape(const ASFixedRect& r);
bool IsRectDisplayedLandscape(int rotation, const ASFixedRect& r);
// The intersection's share of the smaller rectangle: 0 when apart, 1.0 when
// either rectangle has no extent.
double OverlapRatio(const ASFixedRect& a, const ASFixedRect& b);
void QuadBounds(const std::array<ASFixedPoint, 4>& quad, ASFixedRect& out);
void RectBounds(const ASFixedRect& r, double& minX, double& maxX, double& minY, double& maxY);

#pragma once

#include "host/ASTypes.h"

// Operations on content matrices, in place unless stated. A matrix maps (x, y)
// to (a·x + c·y + h, b·x + d·y + v).

using host::DoubleMatrix;
using host::FixedMatrix;

void SetIdentity(FixedMatrix& m);
// The translation (points) is applied after the existing mapping.
void Translate(FixedMatrix& m, double tx, double ty);
// The scaling about the origin is applied after the existing mapping.
void Scale(FixedMatrix& m, double sx, double sy);
// Scale, then translate so that (cx, cy) stays where it is.
void ScaleAbout(FixedMatrix& m, double sx, double sy, host::ASFixed cx, host::ASFixed cy);
// A counter-clockwise rotation (y up) applied before the existing mapping. The
// angle is brought into 0..360; below 0.0001 degrees nothing changes and the
// result is false.
bool Rotate(FixedMatrix& m, double degrees);
// out := the mapping that applies m2 first and then m1.
void Concat(const FixedMatrix& m1, const FixedMatrix& m2, FixedMatrix& out);
void TransformPoint(const host::ASFixedPoint& in, host::ASFixedPoint& out, const FixedMatrix& m);
void TransformRect(const host::ASFixedRect& in, host::ASFixedRect& out, const FixedMatrix& m);
// out := the mapping that undoes m; false (out unchanged) when m cannot be undone.
bool Invert(const FixedMatrix& m, FixedMatrix& out);

// Moves are composed in double precision and handed to the host as such; a
// FixedMatrix given at the interface is converted once.
DoubleMatrix ToDoubleMatrix(const FixedMatrix& m);
FixedMatrix ToFixedMatrix(const DoubleMatrix& m);
// The mapping that applies m2 first and then m1.
DoubleMatrix Concat(const DoubleMatrix& m1, const DoubleMatrix& m2);
DoubleMatrix TranslationMatrix(double tx, double ty);
// Scaling about (cx, cy), which stays where it is.
DoubleMatrix ScalingAbout(double sx, double sy, double cx, double cy);
// A counter-clockwise turn (y up) about (cx, cy), with the angle rule of Rotate:
// below 0.0001 degrees (after bringing it into 0..360) the identity.
DoubleMatrix RotationAbout(double degrees, double cx, double cy);

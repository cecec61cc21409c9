/*
 * Builds, combines, inverts and applies affine transforms, in the host's fixed-point form and in
 * doubles. A point maps to x' = a*x + c*y + h and y' = b*x + d*y + v. Scale and Translate change a
 * fixed matrix in place and act after its existing mapping, while Rotate acts before it, so the
 * order of calls matters. The double functions return new matrices, and ToFixedMatrix brings a
 * result back to the host's form.
 */
#include "docmodel/FixedMatrixOps.h"

#include "host/FixedMath.h"

#include <cmath>
#include <optional>

namespace {

double F(host::ASFixed value) {
  return static_cast<double>(host::FixedToFloat(value));
}

host::ASFixed X(double value) {
  return host::FloatToFixed(value);
}

}  // namespace

void SetIdentity(FixedMatrix& m) {
  m = FixedMatrix{};
}

void Translate(FixedMatrix& m, double tx, double ty) {
  m.h = X(F(m.h) + tx);
  m.v = X(F(m.v) + ty);
}

void Scale(FixedMatrix& m, double sx, double sy) {
  m.a = X(F(m.a) * sx);
  m.c = X(F(m.c) * sx);
  m.h = X(F(m.h) * sx);
  m.b = X(F(m.b) * sy);
  m.d = X(F(m.d) * sy);
  m.v = X(F(m.v) * sy);
}

// The added offset keeps the centre in place: with a factor of 2 and a centre at 10 it is -10, so
// a point at 10 goes to 20 and back to 10.
void ScaleAbout(FixedMatrix& m, double sx, double sy, host::ASFixed cx, host::ASFixed cy) {
  Scale(m, sx, sy);
  Translate(m, F(cx) * (1.0 - sx), F(cy) * (1.0 - sy));
}

namespace {

// The angle brought into 0..360 degrees (a positive whole turn stays 360);
// nothing when it is too small to turn or not a number.
std::optional<double> TurnAngle(double degrees) {
  // Infinity would turn into NaN in fmod and then pass the comparisons below, so it is stopped
  // here.
  if (!std::isfinite(degrees)) {
    return std::nullopt;
  }
  const bool positive = degrees > 0;
  // fmod keeps the sign: 400 gives 40, and -90 stays -90 until the next step makes it 270. A
  // positive 720 ends as 360, while 0 and -360 give nothing.
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) {
    degrees += 360;
  }
  if (degrees == 0 && positive) {
    degrees = 360;
  }
  if (degrees < 0.0001) {
    return std::nullopt;
  }
  return degrees;
}

}  // namespace

// False means that the matrix is unchanged. The offsets h and v are left alone, because the turn
// happens before the existing mapping.
bool Rotate(FixedMatrix& m, double degrees) {
  const std::optional<double> angle = TurnAngle(degrees);
  if (!angle) {
    return false;
  }
  const double theta = *angle * 0.017453292519943295;
  const double s = std::sin(theta);
  const double k = std::cos(theta);
  // The old values are copied first, since m.a and m.b are overwritten before m.c and m.d need
  // them. Turning the identity by 90 gives a 0, b 1, c -1, d 0, which takes (1,0) to (0,1).
  const double a = F(m.a), b = F(m.b), c = F(m.c), d = F(m.d);
  m.a = X(k * a + s * c);
  m.b = X(k * b + s * d);
  m.c = X(k * c - s * a);
  m.d = X(k * d - s * b);
  return true;
}

void Concat(const FixedMatrix& m1, const FixedMatrix& m2, FixedMatrix& out) {
  out = host::FixedMatrixConcat(m1, m2);
}

void TransformPoint(const host::ASFixedPoint& in, host::ASFixedPoint& out, const FixedMatrix& m) {
  out = host::FixedMatrixTransformPoint(m, in);
}

void TransformRect(const host::ASFixedRect& in, host::ASFixedRect& out, const FixedMatrix& m) {
  out = host::FixedMatrixTransformRect(m, in);
}

bool Invert(const FixedMatrix& m, FixedMatrix& out) {
  const DoubleMatrix d = ToDoubleMatrix(m);
  const double determinant = d.a * d.d - d.b * d.c;
  // A zero determinant means that the matrix flattens the plane and has no inverse; the output is
  // then left untouched.
  if (determinant == 0 || !std::isfinite(determinant)) {
    return false;
  }
  const double a = d.d / determinant;
  const double b = -d.b / determinant;
  const double c = -d.c / determinant;
  const double e = d.a / determinant;
  // The offsets undo the original shift after it has passed through the inverted linear part.
  out = ToFixedMatrix({a, b, c, e, -(a * d.h + c * d.v), -(b * d.h + e * d.v)});
  return true;
}

DoubleMatrix ToDoubleMatrix(const FixedMatrix& m) {
  return {host::FixedToDouble(m.a), host::FixedToDouble(m.b), host::FixedToDouble(m.c),
          host::FixedToDouble(m.d), host::FixedToDouble(m.h), host::FixedToDouble(m.v)};
}

FixedMatrix ToFixedMatrix(const DoubleMatrix& m) {
  return {X(m.a), X(m.b), X(m.c), X(m.d), X(m.h), X(m.v)};
}

// The second matrix acts on the point first. With a shift by 10 as m1 and a scaling by 2 as m2, x
// = 3 goes to 16; swapped, it goes to 26.
DoubleMatrix Concat(const DoubleMatrix& m1, const DoubleMatrix& m2) {
  return {m1.a * m2.a + m1.c * m2.b, m1.b * m2.a + m1.d * m2.b,        m1.a * m2.c + m1.c * m2.d,
          m1.b * m2.c + m1.d * m2.d, m1.a * m2.h + m1.c * m2.v + m1.h, m1.b * m2.h + m1.d * m2.v + m1.v};
}

DoubleMatrix TranslationMatrix(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

DoubleMatrix ScalingAbout(double sx, double sy, double cx, double cy) {
  return {sx, 0, 0, sy, cx * (1.0 - sx), cy * (1.0 - sy)};
}

DoubleMatrix RotationAbout(double degrees, double cx, double cy) {
  const std::optional<double> angle = TurnAngle(degrees);
  // A whole turn is exactly no turn (its sine would be 2e-16 rather than 0).
  if (!angle || *angle == 360) {
    return {};
  }
  const double theta = *angle * 0.017453292519943295;
  const double s = std::sin(theta);
  const double k = std::cos(theta);
  // Read from the right: the centre moves to the origin, the turn is made, and the centre moves
  // back. By 90 degrees about (10,0), the point (11,0) goes to (10,1).
  return Concat(TranslationMatrix(cx, cy), Concat(DoubleMatrix{k, s, -s, k, 0, 0}, TranslationMatrix(-cx, -cy)));
}

#include "docmodel/FixedMatrixOps.h"

#include "host/FixedMath.h"

#include <cmath>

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

void ScaleAbout(FixedMatrix& m, double sx, double sy, host::ASFixed cx, host::ASFixed cy) {
  Scale(m, sx, sy);
  Translate(m, F(cx) * (1.0 - sx), F(cy) * (1.0 - sy));
}

bool Rotate(FixedMatrix& m, double degrees) {
  while (degrees < 0) {
    degrees += 360;
  }
  while (degrees > 360) {
    degrees -= 360;
  }
  if (degrees < 0.0001) {
    return false;
  }
  const double theta = degrees * 0.017453292519943295;
  const double s = std::sin(theta);
  const double k = std::cos(theta);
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

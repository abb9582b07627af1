/*
 * Builds, blends, measures and takes apart rotations held as four floats. Input axes and
 * directions are normalised first, and a zero one yields the identity instead of a division by
 * zero. Euler composes three AngleAxis turns, and eulerAngles undoes that same order through
 * matrix terms. SlerpUnclamped and LerpUnclamped carry the blending for their clamped forms and
 * for RotateTowards, and both finish in Normalize, which passes lengths other than 1 to Rescaled.
 */
#include "engine/math/Quaternion.h"

#include <ostream>

#include "engine/core/Log.h"
#include "engine/math/GlmBridge.h"

namespace Engine {

using MathDetail::FromGlm;
using MathDetail::ToGlm;

namespace {
// Rotations closer than this (as a dot product) are treated as the same.
constexpr float kSameRotationDot = 1.0f - 1e-6f;

// fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270. A
// tiny negative such as -1e-15 rounds to exactly 360 after that addition, which is why the upper
// bound is tested again.
double WrapDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  if (r >= 360.0 || r == 0.0) r = 0.0;  // also turns -0 into 0
  return r;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  // A quaternion stores the half angle: 90 degrees about up gives roughly (0, 0.7071, 0, 0.7071).
  float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  Quaternion qx = AngleAxis(xDeg, Vector3::right());
  Quaternion qy = AngleAxis(yDeg, Vector3::up());
  Quaternion qz = AngleAxis(zDeg, Vector3::forward());
  // The rightmost factor acts on a vector first. eulerAngles assumes this exact order, so change
  // both together.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Decompose R = Ry * Rx * Rz in double; the quaternion may be slightly off unit length.
  double n = double(x) * x + double(y) * y + double(z) * z + double(w) * w;
  if (n <= 0.0) return Vector3::zero();
  // Dividing by the squared length makes the matrix terms below independent of the quaternion's
  // scale.
  double s = 2.0 / n;
  double qx = x, qy = y, qz = z, qw = w;
  double r00 = 1.0 - s * (qy * qy + qz * qz);
  double r02 = s * (qx * qz + qw * qy);
  double r10 = s * (qx * qy + qw * qz);
  double r11 = 1.0 - s * (qx * qx + qz * qz);
  double r12 = s * (qy * qz - qw * qx);
  double r20 = s * (qx * qz - qw * qy);
  double r22 = 1.0 - s * (qx * qx + qy * qy);

  // r10 and r11 are cos(x)sin(z) and cos(x)cos(z), so this is the absolute cosine of x. It is
  // never negative, which holds ex between -90 and 90 degrees before wrapping.
  double cosX = std::sqrt(r10 * r10 + r11 * r11);
  double ex, ey, ez;
  ex = std::atan2(-r12, cosX);
  if (cosX > 1e-6) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Looking straight up or down: z and y turn about the same axis; put it all in y.
    ey = std::atan2(-r20, r00);
    ez = 0.0;
  }
  constexpr double kToDeg = 57.29577951308232;
  return {float(WrapDegrees(ex * kToDeg)), float(WrapDegrees(ey * kToDeg)),
          float(WrapDegrees(ez * kToDeg))};
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection) {
  Vector3 a = fromDirection.normalized();
  Vector3 b = toDirection.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  if (d >= kSameRotationDot) return identity();
  // Near -1 the general formula below would divide by almost zero, and the cross product no longer
  // gives a usable axis.
  if (d <= -kSameRotationDot) {
    // Opposite: half a turn about any axis perpendicular to 'from'.
    Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up());
    // AngleAxis normalises the axis, so the length of the cross product does not matter. The 0.9
    // test picks a helper that cannot be nearly parallel to a.
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // s is twice the cosine of the half angle, so c / s has the sine of the half angle as its
  // length. At 90 degrees d is 0, s is 1.414 and w becomes 0.7071.
  float s = std::sqrt((1.0f + d) * 2.0f);
  return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) {
    Log::DiagInfo("Look rotation viewing vector is zero");
    return identity();
  }
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Up is parallel to forward: the shortest turn of +Z onto forward.
    return FromToRotation(Vector3::forward(), f);
  }
  r.Normalize();
  // f and r are perpendicular unit vectors, so u is already unit length.
  Vector3 u = Vector3::Cross(f, r);
  glm::mat3 basis(ToGlm(r), ToGlm(u), ToGlm(f));  // columns
  return Normalize(FromGlm(glm::quat_cast(basis)));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  return Normalize(FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t)));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
  return Normalize(r);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos out
  // of its domain. Rotations less than about 0.16 degrees apart report exactly 0.
  float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  return dot > kSameRotationDot ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  // Angle returns a literal 0 for near-equal rotations, so the exact comparison works and also
  // guards the division. With 90 degrees to go and a limit of 30, t is 1/3.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Rescaled(Quaternion q, float squared) {
  float mag = std::sqrt(squared);
  if (!(mag >= 1e-6f)) return identity();  // also catches NaN
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  Quaternion q = normalized();
  float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angleDeg = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
  float s = std::sqrt(Mathf::Max(0.0f, 1.0f - cw * cw));
  // Near w = 1 or w = -1 the vector part is too small to give an axis, so the result is no turn
  // about an arbitrary one.
  if (s < 1e-6f) {
    axis = Vector3::right();
    angleDeg = 0.0f;
  } else {
    axis = Vector3(q.x / s, q.y / s, q.z / s);
  }
}

std::string Quaternion::ToString(std::string_view format) const {
  float v[4] = {x, y, z, w};
  return MathDetail::FormatComponents(v, 4, format.empty() ? std::string_view("F5") : format);
}

Vector3 operator*(Quaternion q, Vector3 v) { return FromGlm(ToGlm(q) * ToGlm(v)); }

std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << q.ToString(); }

}  // namespace Engine

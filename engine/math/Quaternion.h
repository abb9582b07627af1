#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace Engine {

// Rotation as a unit quaternion. Angles in degrees; Euler(x, y, z) turns about z first,
// then x, then y. A default-constructed quaternion is the identity (not all zeros).
struct Quaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  float& operator[](int i) {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : i == 3 ? w : MathDetail::BadIndex("Quaternion", i);
  }
  float operator[](int i) const {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : i == 3 ? w : MathDetail::BadIndex("Quaternion", i);
  }
  void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  // Axis need not be unit length; a zero axis gives the identity.
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  // Rotation whose forward (+Z) points along forward and whose up is as close to up as it can
  // be. A zero forward gives the identity; a forward parallel to up turns straight up/down.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
  static Quaternion Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
  }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);  // t clamped to 0..1
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);  // normalised, shortest way
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Spherical step from 'from' towards 'to' of at most maxDegreesDelta; stops at 'to'.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Angle in degrees between two rotations, 0..180.
  static float Angle(Quaternion a, Quaternion b);
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Unit-length copy; a near-zero quaternion gives the identity.
  static Quaternion Normalize(Quaternion q) {
    const float squared = Dot(q, q);
    // Already of unit length (identity and most rotations kept normalised): dividing by a
    // magnitude of exactly 1 would give back the same numbers.
    if (squared == 1.0f) return q;
    return Rescaled(q, squared);
  }

  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 eulerDeg) { *this = Euler(eulerDeg); }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;
  void SetLookRotation(Vector3 view, Vector3 up = Vector3::up()) { *this = LookRotation(view, up); }
  void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }
  std::string ToString(std::string_view format = {}) const;  // "(x, y, z, w)", 5 decimals

 private:
  // Normalize for a squared length other than 1.
  static Quaternion Rescaled(Quaternion q, float squared);
};

// Composition: (a * b) * v == a * (b * v).
inline Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Turns the vector by the rotation.
Vector3 operator*(Quaternion q, Vector3 v);
inline Quaternion& operator*=(Quaternion& a, Quaternion b) { return a = a * b; }
// Same rotation within a dot product of 0.999999 (q and -q count as different, as in the engine).
inline bool operator==(Quaternion a, Quaternion b) { return Quaternion::Dot(a, b) > 0.999999f; }
inline bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Quaternion& q);

}  // namespace Engine

/*
 * Supplies the float and integer vector value types of the engine, with their arithmetic,
 * interpolation, comparison, conversion and hashing. The types are plain structs passed by value:
 * static functions and binary operators return new vectors, while Set, Normalize, Clamp and the
 * compound operators change one in place. Float vectors compare within a small tolerance and turn
 * into zero when too short to normalize; integer vectors compare exactly, which is what lets them
 * be hashed. Integer vectors convert to their float counterparts implicitly, whereas going back
 * means choosing floor, ceil or round. Bad indices and text output go through the shared helpers
 * in MathDetail.
 */
#pragma once
#include <cmath>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/math/Mathf.h"

// Vectors of the battle space: Y up, +Z forward, +X right.
namespace Engine {

// Declared ahead because Vector2 has a constructor from Vector3, and Vector3 one from Vector4.
// Those two constructors are defined further down, once the larger type is complete.
struct Vector3;
struct Vector4;

namespace MathDetail {
// Squared distance below which two float vectors compare equal.
inline constexpr float kEqualSqr = 9.99999944e-11f;
// Compared with a plain length, not a squared one, and the length must be strictly greater for the
// vector to be normalized.
inline constexpr float kNormalizeEpsilon = 1e-5f;
inline constexpr float kEpsilonNormalSqrt = 1e-15f;
// Logs a bad component index and returns a scratch slot, so a bad index never crashes.
float& BadIndex(const char* type, int index);
// "(1.00, 2.00)" style text; format "F<n>" picks n decimals (default 2).
std::string FormatComponents(const float* values, int count, std::string_view format);
std::string FormatComponents(const float* values, int count, int decimals);
std::string FormatComponents(const int* values, int count);
}  // namespace MathDetail

// ---------------------------------------------------------------------------
struct Vector2 {
  float x = 0.0f, y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  // Drops z.
  explicit Vector2(const Vector3& v);

  // Returns a reference so that v[i] can be assigned. With a bad index the write lands in the
  // scratch slot and leaves the vector as it was.
  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : MathDetail::BadIndex("Vector2", i); }
  // Returns a copy, so with a bad index the caller reads whatever the scratch slot holds at that
  // moment.
  float operator[](int i) const {
    return i == 0 ? x : i == 1 ? y : MathDetail::BadIndex("Vector2", i);
  }
  void Set(float nx, float ny) { x = nx; y = ny; }

  // Saves the square root when lengths are only compared; the limit must then be squared too, so
  // "shorter than 5" is sqrMagnitude() < 25.
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Divides by the length: (3, 4) has length 5 and gives (0.6, 0.8). The result has length 1 or is
  // exactly zero, so callers that need a direction must handle zero. A NaN length fails the
  // comparison and gives zero as well.
  Vector2 normalized() const {
    float m = magnitude();
    return m > MathDetail::kNormalizeEpsilon ? Vector2(x / m, y / m) : Vector2();
  }
  void Normalize() { *this = normalized(); }
  std::string ToString(std::string_view format = {}) const;

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }
  // Useful as the start of a running Min, since any finite component replaces it; negativeInfinity
  // does the same for a running Max.
  static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector2 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) {
    return Vector2(a.x - b.x, a.y - b.y).magnitude();
  }
  // Lets t run outside 0..1 and extrapolates: from 0 to 10 with t = 1.5 a component becomes 15. At
  // t = 1 the result is a + (b - a), which rounding can leave slightly off b.
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal);
  // A quarter turn counter-clockwise with x to the right and y up: (1, 0) becomes (0, 1). The
  // length is unchanged.
  static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static float Angle(Vector2 from, Vector2 to);  // unsigned, degrees
  static float SignedAngle(Vector2 from, Vector2 to);  // positive counter-clockwise
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Works on each axis by itself, so the result may equal neither input: Min of (1, 5) and (3, 2)
  // is (1, 2). This suits growing the corners of a bounding box.
  static Vector2 Min(Vector2 a, Vector2 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static Vector2 Max(Vector2 a, Vector2 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  // currentVelocity is a non-const reference, so it must name a variable of the caller. Keep a
  // separate one for each value being smoothed, and keep it from one call to the next.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
// Component-wise, as the engine defines it for 2D vectors only.
inline Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
// No check for zero: float division gives infinity, or NaN for 0 / 0, and the same holds for
// division by a scalar below. Only the integer vectors treat a zero divisor specially.
inline Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
inline Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
inline Vector2 operator*(float d, Vector2 a) { return {a.x * d, a.y * d}; }
inline Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
// The right-hand side arrives as a copy, so a += a works. Returning the left-hand side allows
// chaining, as with the built-in operators.
inline Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
inline Vector2& operator-=(Vector2& a, Vector2 b) { return a = a - b; }
inline Vector2& operator*=(Vector2& a, float d) { return a = a * d; }
inline Vector2& operator/=(Vector2& a, float d) { return a = a / d; }
// Equal means less than about 1e-5 apart, and this is not transitive: on one axis 0 equals 0.8e-5
// and that equals 1.6e-5, yet 0 and 1.6e-5 differ. Do not use it for hashing or as a key
// comparison. A NaN component, or the same infinity on both sides, makes the difference NaN, so
// the vectors compare unequal.
inline bool operator==(Vector2 a, Vector2 b) {
  return (a - b).sqrMagnitude() < MathDetail::kEqualSqr;
}
inline bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

// ---------------------------------------------------------------------------
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a two-element brace list also makes a Vector3 with z = 0. A forgotten third
  // component therefore compiles.
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // z = 0.
  explicit constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
  // Drops w.
  explicit Vector3(const Vector4& v);

  float& operator[](int i) {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : MathDetail::BadIndex("Vector3", i);
  }
  float operator[](int i) const {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : MathDetail::BadIndex("Vector3", i);
  }
  void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Zero for vectors shorter than 1e-5.
  Vector3 normalized() const {
    // The length is taken once and tested before the division, so no component is ever divided by
    // zero.
    float m = magnitude();
    return m > MathDetail::kNormalizeEpsilon ? Vector3(x / m, y / m, z / m) : Vector3();
  }
  void Normalize() { *this = normalized(); }
  std::string ToString(std::string_view format = {}) const;

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 positiveInfinity() {
    return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  }
  static constexpr Vector3 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross(up(), forward()) == right().
  static Vector3 Cross(Vector3 a, Vector3 b) {
    // Swapping a and b flips the sign, so the order of the arguments matters. Parallel vectors, or
    // a zero vector, give zero, which normalized() then keeps at zero; check for that before using
    // the result as an axis.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
  }
  // Compare the result with the square of the wanted distance: a limit of 1e-8 here stands for
  // 1e-4 in world units.
  static float SqrDistance(Vector3 a, Vector3 b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).sqrMagnitude();
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // Spherical interpolation of direction, linear of length.
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
  // Limits t and leaves the work to SlerpUnclamped, just as Lerp does with LerpUnclamped, so a
  // change to the curve belongs in the unclamped function.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  // Turns current towards target by at most maxRadiansDelta (radians, as the engine's own
  // function takes) and changes its length by at most maxMagnitudeDelta.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // The component-wise product has a name here because there is no operator* for two Vector3;
  // writing a * b does not compile, so it can't be mistaken for Dot or Cross.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Project(Vector3 vector, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
  // Returns a normalized copy and leaves the argument alone, unlike the member Normalize() without
  // parameters, which overwrites its own vector.
  static Vector3 Normalize(Vector3 v) { return v.normalized(); }
  // Unsigned angle in degrees, 0..180; 0 when either vector has no length.
  static float Angle(Vector3 from, Vector3 to);
  // Angle signed by which side of the plane through axis the turn goes.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime);
  // Makes normal unit length and tangent a unit vector orthogonal to it.
  static void OrthoNormalize(Vector3& normal, Vector3& tangent);
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
inline Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
inline Vector3& operator*=(Vector3& a, float d) { return a = a * d; }
inline Vector3& operator/=(Vector3& a, float d) { return a = a / d; }
// Uses the same tolerance as Vector2, applied to the whole distance and not to each axis, so small
// differences on several axes add up.
inline bool operator==(Vector3 a, Vector3 b) {
  return (a - b).sqrMagnitude() < MathDetail::kEqualSqr;
}
inline bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

// Placed after Vector3 because it reads its members; inline keeps the definition legal when
// several source files include the header.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// ---------------------------------------------------------------------------
struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Leaves w at 0, like the conversion from Vector3, so translation in a 4x4 matrix has no effect
  // on the result.
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  // w = 0 (a direction); pass w explicitly for a point.
  explicit constexpr Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  explicit constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

  float& operator[](int i) {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : i == 3 ? w : MathDetail::BadIndex("Vector4", i);
  }
  float operator[](int i) const {
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : i == 3 ? w : MathDetail::BadIndex("Vector4", i);
  }
  void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

  // w counts like any other axis: (3, 4, 0, 1) gives 26, not 25. For the spatial length of a
  // point, convert to Vector3 first.
  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    // All four components are divided, so a point with w = 1 generally does not keep that w after
    // normalizing.
    float m = magnitude();
    return m > MathDetail::kNormalizeEpsilon ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
  }
  void Normalize() { *this = normalized(); }
  std::string ToString(std::string_view format = {}) const;

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
  }
  static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
  static Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static Vector4 Project(Vector4 a, Vector4 b);
  static Vector4 Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z),
            Mathf::Min(a.w, b.w)};
  }
  static Vector4 Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z),
            Mathf::Max(a.w, b.w)};
  }
};

inline Vector4 operator+(Vector4 a, Vector4 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector4 operator-(Vector4 a, Vector4 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
inline Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
inline Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
inline Vector4& operator+=(Vector4& a, Vector4 b) { return a = a + b; }
inline Vector4& operator-=(Vector4& a, Vector4 b) { return a = a - b; }
inline Vector4& operator*=(Vector4& a, float d) { return a = a * d; }
inline Vector4& operator/=(Vector4& a, float d) { return a = a / d; }
// Includes w, so a point and a direction with the same x, y and z are different.
inline bool operator==(Vector4 a, Vector4 b) {
  return (a - b).sqrMagnitude() < MathDetail::kEqualSqr;
}
inline bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }

// Copies x, y and z without dividing by w: (2, 4, 6, 2) becomes (2, 4, 6). After a perspective
// transform the caller has to divide first.
inline Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

// ---------------------------------------------------------------------------
// Integer vectors compare exactly. Division by zero logs an error and gives zero.
struct Vector2Int {
  int x = 0, y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

  int& operator[](int i);
  int operator[](int i) const;
  void Set(int nx, int ny) { x = nx; y = ny; }
  // Implicit, so an integer vector can be passed wherever a Vector2 is expected, and adding one to
  // a Vector2 gives a float result. Floats hold integers exactly only up to 2^24, so 16777217
  // becomes 16777216.
  operator Vector2() const { return {float(x), float(y)}; }

  // Computed in int, so the result is exact but the sum has to fit: (32767, 32767) does, while
  // (32768, 32768) would need 2^31. magnitude() converts to float before multiplying and so takes
  // larger components.
  int sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(float(x) * float(x) + float(y) * float(y)); }
  std::string ToString() const;

  static constexpr Vector2Int zero() { return {0, 0}; }
  static constexpr Vector2Int one() { return {1, 1}; }
  static constexpr Vector2Int up() { return {0, 1}; }
  static constexpr Vector2Int down() { return {0, -1}; }
  static constexpr Vector2Int left() { return {-1, 0}; }
  static constexpr Vector2Int right() { return {1, 0}; }

  // Subtracts as integers and converts afterwards, so two cells far from the origin but close
  // together keep their exact difference. The difference itself must fit in an int.
  static float Distance(Vector2Int a, Vector2Int b) {
    float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
  }
  static Vector2Int Min(Vector2Int a, Vector2Int b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
  }
  static Vector2Int Max(Vector2Int a, Vector2Int b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
  }
  static Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
  // Changes this vector in place, each axis on its own. Pass a min that is no greater than max on
  // either axis.
  void Clamp(Vector2Int min, Vector2Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
  }
  // Rounds downwards, also below zero: -1.5 becomes -2, where a cast would give -1. That keeps
  // grid cells the same width on both sides of the origin.
  static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
  static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
};

inline Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
inline Vector2Int operator*(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
inline Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
inline Vector2Int operator*(int d, Vector2Int a) { return {a.x * d, a.y * d}; }
Vector2Int operator/(Vector2Int a, int d);
inline Vector2Int& operator+=(Vector2Int& a, Vector2Int b) { return a = a + b; }
inline Vector2Int& operator-=(Vector2Int& a, Vector2Int b) { return a = a - b; }
inline Vector2Int& operator*=(Vector2Int& a, int d) { return a = a * d; }
// Exact, as std::hash at the end of the header requires: equal vectors must have equal hashes,
// which a tolerance could not promise.
inline bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Vector2Int a, Vector2Int b) { return !(a == b); }

struct Vector3Int {
  int x = 0, y = 0, z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3Int(int x_, int y_) : x(x_), y(y_), z(0) {}

  int& operator[](int i);
  int operator[](int i) const;
  void Set(int nx, int ny, int nz) { x = nx; y = ny; z = nz; }
  operator Vector3() const { return {float(x), float(y), float(z)}; }

  // Three squares have to fit in an int here: with equal components 26754 is the largest that
  // does. Use magnitude() for longer vectors.
  int sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const {
    return std::sqrt(float(x) * float(x) + float(y) * float(y) + float(z) * float(z));
  }
  std::string ToString() const;

  static constexpr Vector3Int zero() { return {0, 0, 0}; }
  static constexpr Vector3Int one() { return {1, 1, 1}; }
  static constexpr Vector3Int up() { return {0, 1, 0}; }
  static constexpr Vector3Int down() { return {0, -1, 0}; }
  static constexpr Vector3Int left() { return {-1, 0, 0}; }
  static constexpr Vector3Int right() { return {1, 0, 0}; }
  static constexpr Vector3Int forward() { return {0, 0, 1}; }
  static constexpr Vector3Int back() { return {0, 0, -1}; }

  // Takes the difference in int and only then the float length, so the difference on each axis
  // must fit in an int.
  static float Distance(Vector3Int a, Vector3Int b) {
    return Vector3Int(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
  }
  static Vector3Int Min(Vector3Int a, Vector3Int b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static Vector3Int Max(Vector3Int a, Vector3Int b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Each axis is limited separately, which keeps the vector inside the box from min to max, both
  // corners included.
  void Clamp(Vector3Int min, Vector3Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
    z = Mathf::Clamp(z, min.z, max.z);
  }
  static Vector3Int FloorToInt(Vector3 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int CeilToInt(Vector3 v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
  }
  static Vector3Int RoundToInt(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }
};

inline Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
inline Vector3Int operator*(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
Vector3Int operator/(Vector3Int a, int d);
inline Vector3Int& operator+=(Vector3Int& a, Vector3Int b) { return a = a + b; }
inline Vector3Int& operator-=(Vector3Int& a, Vector3Int b) { return a = a - b; }
inline Vector3Int& operator*=(Vector3Int& a, int d) { return a = a * d; }
inline bool operator==(Vector3Int a, Vector3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(Vector3Int a, Vector3Int b) { return !(a == b); }

// Conversions spelled out where the direction loses data.
inline Vector2 ToVector2(Vector3 v) { return {v.x, v.y}; }  // drops z
// Keeps y as height and sets z to 0. For a point on the ground plane use FromXZ, which puts the
// second component into z.
inline Vector3 ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }
// Ground-plane helpers: (x, z) of a battle-space vector and back at height y.
inline Vector2 ToXZ(Vector3 v) { return {v.x, v.z}; }
// The second component of v becomes z: FromXZ({3, 7}, 2) gives (3, 2, 7). ToXZ loses the height,
// so FromXZ(ToXZ(p), p.y) is needed to get p back.
inline Vector3 FromXZ(Vector2 v, float y = 0.0f) { return {v.x, y, v.y}; }

// The header includes only iosfwd, which declares the stream types; code that actually writes to a
// stream has to include ostream or a header that brings it in.
std::ostream& operator<<(std::ostream& os, const Vector2& v);
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector4& v);
std::ostream& operator<<(std::ostream& os, const Vector2Int& v);
std::ostream& operator<<(std::ostream& os, const Vector3Int& v);

}  // namespace Engine

// Lets Vector2Int be the key of unordered containers. The specialization stands outside namespace
// Engine because it belongs to std.
template <>
struct std::hash<Engine::Vector2Int> {
  std::size_t operator()(const Engine::Vector2Int& v) const noexcept {
    // Packs x into the upper 32 bits and y into the lower 32, so different vectors give different
    // keys before hashing. The cast to unsigned stops a negative y from spreading its sign into
    // the half of x: (1, -1) packs to 0x00000001FFFFFFFF.
    return std::hash<long long>()((static_cast<long long>(v.x) << 32) ^
                                  static_cast<unsigned int>(v.y));
  }
};
template <>
struct std::hash<Engine::Vector3Int> {
  std::size_t operator()(const Engine::Vector3Int& v) const noexcept {
    // Multiplying by 31 between steps makes the order of the components count. Different vectors
    // may still collide: where std::hash<int> returns its argument, (0, 1, 0) and (0, 0, 31) both
    // give 31, and operator== tells them apart. Overflow of size_t wraps by definition.
    std::size_t h = std::hash<int>()(v.x);
    h = h * 31 + std::hash<int>()(v.y);
    return h * 31 + std::hash<int>()(v.z);
  }
};

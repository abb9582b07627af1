/*
 * Implements the larger operations on float and integer vectors: text output, stepping, angles,
 * projection, smoothing and checked access. Text goes through the FormatComponents overloads,
 * which share one bracketed, comma-separated layout. Some operations lean on others:
 * Vector2::SmoothDamp runs the Vector3 version, and Vector3::RotateTowards combines SlerpUnclamped
 * with MoveTowards. Lengths too small to divide by take a fallback result, while bad indexes and
 * zero integer divisors are logged and execution continues. The only state kept between calls is a
 * per-thread scratch value for bad indexes.
 */
#include "engine/math/Vector.h"

#include <cstdio>
#include <ostream>

#include "engine/core/Log.h"

namespace Engine {

namespace MathDetail {

// The caller needs a reference to something even for a bad index. The scratch value is per thread,
// so threads do not race on it, and it is zeroed on each call so an earlier stray write is not
// read back.
float& BadIndex(const char* type, int index) {
  Log::Error(std::string("Invalid ") + type + " index " + std::to_string(index));
  thread_local float scratch = 0.0f;
  scratch = 0.0f;
  return scratch;
}

namespace {
// "F5" gives 5 and "n0" gives 0, while "F", "G3" and "F2x" give the fallback.
int DecimalsOf(std::string_view format, int fallback) {
  // Accepts the engine's "F<n>"/"N<n>" fixed-point formats; anything else uses the default.
  if (format.size() < 2 || (format[0] != 'F' && format[0] != 'f' && format[0] != 'N' && format[0] != 'n'))
    return fallback;
  int n = 0;
  for (char c : format.substr(1)) {
    if (c < '0' || c > '9') return fallback;
    n = n * 10 + (c - '0');
    // Testing inside the loop stops a long run of digits before n can overflow.
    if (n > 30) return fallback;
  }
  return n;
}
}  // namespace

std::string FormatComponents(const float* values, int count, std::string_view format) {
  // A format that cannot be read prints two decimals.
  return FormatComponents(values, count, DecimalsOf(format, 2));
}

std::string FormatComponents(const float* values, int count, int decimals) {
  std::string out = "(";
  char buf[64];
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(values[i]));
    out += buf;
  }
  out += ")";
  return out;
}

std::string FormatComponents(const int* values, int count) {
  std::string out = "(";
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += std::to_string(values[i]);
  }
  out += ")";
  return out;
}

}  // namespace MathDetail

// --- Vector2 ----------------------------------------------------------------

std::string Vector2::ToString(std::string_view format) const {
  float v[2] = {x, y};
  return MathDetail::FormatComponents(v, 2, format);
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  Vector2 to = target - current;
  float sqDist = to.sqrMagnitude();
  // Squared lengths are compared so the root is taken only for a partial step. The sign test
  // matters because squaring hides it: a delta of -10 would otherwise snap to a target 5 away,
  // whereas it should move away from it. From (0, 0) to (3, 4), a delta of 2 gives (1.2, 1.6).
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector2 Vector2::Reflect(Vector2 inDirection, Vector2 inNormal) {
  // The formula needs a unit normal. Direction (1, -1) on normal (0, 1) has f = 2 and becomes (1,
  // 1).
  float f = -2.0f * Dot(inNormal, inDirection);
  return inNormal * f + inDirection;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < MathDetail::kEpsilonNormalSqrt) return 0.0f;
  // Rounding can take the cosine of parallel vectors just past 1, where acos would return NaN.
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign comes from the 2D cross product: turning from (1, 0) to (0, 1) is +90, and the
  // reverse is -90.
  float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  // Runs the 3D version with a zero z velocity, then copies the updated x and y velocity back for
  // the caller's next call.
  Vector3 velocity(currentVelocity.x, currentVelocity.y, 0.0f);
  Vector3 r = Vector3::SmoothDamp(Vector3(current), Vector3(target), velocity, smoothTime,
                                  maxSpeed, deltaTime);
  currentVelocity = Vector2(velocity.x, velocity.y);
  return Vector2(r.x, r.y);
}

// --- Vector3 ----------------------------------------------------------------

std::string Vector3::ToString(std::string_view format) const {
  float v[3] = {x, y, z};
  return MathDetail::FormatComponents(v, 3, format);
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  float lenA = a.magnitude();
  float lenB = b.magnitude();
  // A vector with almost no length has no direction to turn, so it is blended in a straight line.
  if (lenA < MathDetail::kNormalizeEpsilon || lenB < MathDetail::kNormalizeEpsilon)
    return LerpUnclamped(a, b, t);
  Vector3 dirA = a / lenA;
  Vector3 dirB = b / lenB;
  // Length and direction are blended separately. From (2, 0, 0) to (0, 4, 0) at t = 0.5 the length
  // is 3 and the turn 45 degrees, giving about (2.12, 2.12, 0).
  float length = lenA + (lenB - lenA) * t;
  float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  // Removing the part of dirB along dirA leaves the perpendicular direction in which to turn. It
  // vanishes when the two are parallel or opposite, and the sign of dot tells these cases apart.
  Vector3 relative = dirB - dirA * dot;
  if (relative.sqrMagnitude() < 1e-12f) {
    if (dot > 0.0f) return dirA * length;
    // Opposite directions: turn about any axis perpendicular to a.
    relative = Cross(dirA, std::fabs(dirA.x) < 0.9f ? Vector3::right() : Vector3::up());
  }
  relative.Normalize();
  return (dirA * std::cos(theta) + relative * std::sin(theta)) * length;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 to = target - current;
  float sqDist = to.sqrMagnitude();
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float lenA = current.magnitude();
  float lenB = target.magnitude();
  if (lenA < MathDetail::kNormalizeEpsilon || lenB < MathDetail::kNormalizeEpsilon)
    return MoveTowards(current, target, maxMagnitudeDelta);
  float angle = std::acos(Mathf::Clamp(Dot(current / lenA, target / lenB), -1.0f, 1.0f));
  // Converts the angle limit to a fraction of the whole turn, capped so it cannot pass the target.
  // The small-angle test avoids dividing by zero.
  float t = angle > 1e-6f ? Mathf::Min(1.0f, maxRadiansDelta / angle) : 1.0f;
  // A negative limit is held at 0 here, so it leaves the direction unchanged instead of turning
  // away.
  Vector3 dir = SlerpUnclamped(current / lenA, target / lenB, Mathf::Max(t, 0.0f)).normalized();
  float length = Mathf::MoveTowards(lenA, lenB, maxMagnitudeDelta);
  return dir * length;
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) {
  float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be unit length.
  return onNormal * (Dot(vector, onNormal) / sqrMag);
}

Vector3 Vector3::ProjectOnPlane(Vector3 vector, Vector3 planeNormal) {
  float sqrMag = Dot(planeNormal, planeNormal);
  // With no usable normal there is nothing to remove, so the vector comes back unchanged, whereas
  // Project returns zero.
  if (sqrMag < Mathf::Epsilon) return vector;
  return vector - planeNormal * (Dot(vector, planeNormal) / sqrMag);
}

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
  float f = -2.0f * Dot(inNormal, inDirection);
  return inNormal * f + inDirection;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < MathDetail::kEpsilonNormalSqrt) return 0.0f;
  float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float unsignedAngle = Angle(from, to);
  // The axis decides which way is positive: right to up has its cross product along +Z, so it is
  // +90 about forward and -90 about the opposite axis.
  float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
  return unsignedAngle * sign;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e to the power -x for a critically damped spring without calling the exponential.
  // At x = 1 the divisor is 2.715, against 2.718 for e.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  // The real target is kept because target is moved closer below when the gap is clamped; the
  // overshoot test needs the real one.
  Vector3 originalTo = target;
  // Limit the step to maxSpeed over smoothTime.
  float maxChange = maxSpeed * smoothTime;
  change = ClampMagnitude(change, maxChange);
  target = current - change;
  Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  // temp must be computed from the old velocity before this line replaces it. The caller has to
  // keep currentVelocity between calls for the motion to stay smooth.
  currentVelocity = (currentVelocity - temp * omega) * exp;
  Vector3 output = target + (change + temp) * exp;
  // Never overshoot the target.
  if (Dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    // Clearing the velocity stops the next call from carrying on past the target.
    currentVelocity = zero();
  }
  return output;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  // The normal is settled first because the tangent is projected against it. A zero normal becomes
  // right.
  normal.Normalize();
  if (normal == zero()) normal = right();
  tangent = ProjectOnPlane(tangent, normal).normalized();
  if (tangent == zero()) {
    // The tangent was zero or parallel to the normal, so any perpendicular will do. The 0.9 test
    // picks a helper axis far enough from the normal for a usable cross product.
    Vector3 other = std::fabs(normal.x) < 0.9f ? right() : up();
    tangent = Cross(normal, other).normalized();
  }
}

// --- Vector4 ----------------------------------------------------------------

std::string Vector4::ToString(std::string_view format) const {
  float v[4] = {x, y, z, w};
  return MathDetail::FormatComponents(v, 4, format);
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  Vector4 to = target - current;
  float sqDist = to.sqrMagnitude();
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
    return target;
  return current + to / std::sqrt(sqDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(Vector4 a, Vector4 b) {
  float sqr = Dot(b, b);
  if (sqr < Mathf::Epsilon) return zero();
  // Projecting (3, 4, 0, 0) onto (2, 0, 0, 0) scales b by 6 / 4 and gives (3, 0, 0, 0).
  return b * (Dot(a, b) / sqr);
}

// --- integer vectors ----------------------------------------------------------

int& Vector2Int::operator[](int i) {
  if (i == 0) return x;
  if (i == 1) return y;
  Log::Error("Invalid Vector2Int index " + std::to_string(i));
  thread_local int scratch = 0;
  // The assignment yields a reference to scratch itself, reset to 0 for each bad index.
  return scratch = 0;
}
// Reuses the checked access above; the result is returned by value, so the const object is not
// modified.
int Vector2Int::operator[](int i) const { return const_cast<Vector2Int&>(*this)[i]; }

int& Vector3Int::operator[](int i) {
  if (i == 0) return x;
  if (i == 1) return y;
  if (i == 2) return z;
  Log::Error("Invalid Vector3Int index " + std::to_string(i));
  thread_local int scratch = 0;
  return scratch = 0;
}
int Vector3Int::operator[](int i) const { return const_cast<Vector3Int&>(*this)[i]; }

Vector2Int operator/(Vector2Int a, int d) {
  if (d == 0) {
    Log::Error("Vector2Int divided by zero");
    return {};
  }
  // Integer division truncates toward zero: (-7, 7) / 2 gives (-3, 3).
  return {a.x / d, a.y / d};
}

Vector3Int operator/(Vector3Int a, int d) {
  if (d == 0) {
    Log::Error("Vector3Int divided by zero");
    return {};
  }
  return {a.x / d, a.y / d, a.z / d};
}

std::string Vector2Int::ToString() const {
  int v[2] = {x, y};
  return MathDetail::FormatComponents(v, 2);
}
std::string Vector3Int::ToString() const {
  int v[3] = {x, y, z};
  return MathDetail::FormatComponents(v, 3);
}

// Streaming float vectors asks for five decimals explicitly, while the integer vectors print whole
// numbers.
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString("F5"); }
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << v.ToString("F5"); }
std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << v.ToString("F5"); }
std::ostream& operator<<(std::ostream& os, const Vector2Int& v) { return os << v.ToString(); }
std::ostream& operator<<(std::ostream& os, const Vector3Int& v) { return os << v.ToString(); }

}  // namespace Engine

/*
 * Builds, combines, inspects and applies 4x4 transforms, using GLM for inverses, determinants,
 * projections and quaternion conversion. Both sides store columns one after another, so the
 * sixteen floats cross over without a transpose. TRS leaves the scaled rotation axes in the first
 * three columns and the position in the fourth, and lossyScale() and rotation() read the parts
 * back from there.
 */
#include "engine/math/Matrix4x4.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/math/GlmBridge.h"

namespace Engine {

using MathDetail::FromGlm;
using MathDetail::ToGlm;

namespace {
glm::mat4 ToGlm(const Matrix4x4& a) { return glm::make_mat4(a.m); }
Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 r;
  std::memcpy(r.m, glm::value_ptr(g), sizeof r.m);
  return r;
}
// Logs a bad index and leaves the outcome to the caller: getters return a default vector and
// setters leave the matrix unchanged.
bool ValidIndex(int index, const char* what) {
  if (index >= 0 && index < 4) return true;
  Log::Error(std::string("Invalid Matrix4x4 ") + what + " index " + std::to_string(index));
  return false;
}
}  // namespace

Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
  SetColumn(0, c0);
  SetColumn(1, c1);
  SetColumn(2, c2);
  SetColumn(3, c3);
}

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  // Diagonal elements have equal row and column, so they sit 5 apart; the rest are already zero.
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
  Matrix4x4 r = identity();
  r.m[12] = offset.x;
  r.m[13] = offset.y;
  r.m[14] = offset.z;
  return r;
}

// The cast expects a unit quaternion; any other length would distort the axes, so q is normalized
// first.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  return FromGlm(glm::mat4_cast(MathDetail::ToGlm(q.normalized())));
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  // The matrix starts as zeros, so this element must be set for points to keep w = 1.
  r.m[15] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4x4 r = Rotate(rotation);
  // Scaling the rotation's columns gives the same result as multiplying by a scale matrix on the
  // right, without the full product. A scale of (2, 1, 1) just doubles the first column.
  for (int row = 0; row < 3; ++row) {
    r.m[0 + row] *= scale.x;
    r.m[4 + row] *= scale.y;
    r.m[8 + row] *= scale.z;
  }
  r.m[12] = position.x;
  r.m[13] = position.y;
  r.m[14] = position.z;
  return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
  // GLM takes the vertical field of view in radians; the horizontal one follows from aspect.
  return FromGlm(glm::perspectiveRH_NO(fovDeg * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  return FromGlm(glm::orthoRH_NO(left, right, bottom, top, zNear, zFar));
}

float Matrix4x4::determinant() const { return glm::determinant(ToGlm(*this)); }

Matrix4x4 Matrix4x4::inverse() const {
  float det = determinant();
  // Only an exact zero counts as singular. A uniform scale of 0.001 already has a determinant near
  // 1e-9, so a tolerance could reject usable matrices.
  if (det == 0.0f || !std::isfinite(det)) return zero();
  return FromGlm(glm::inverse(ToGlm(*this)));
}

Matrix4x4 Matrix4x4::transpose() const { return FromGlm(glm::transpose(ToGlm(*this))); }

bool Matrix4x4::isIdentity() const { return *this == identity(); }

bool Matrix4x4::ValidTRS() const {
  if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
  Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
  float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
  // The lengths are divisors below, so a matrix with a collapsed axis is rejected here.
  if (l0 < 1e-6f || l1 < 1e-6f || l2 < 1e-6f) return false;
  constexpr float kTol = 1e-4f;
  // Dividing by the lengths leaves the cosine between two axes, which makes the tolerance
  // independent of scale. Mirrored matrices pass, as handedness is not tested.
  return std::fabs(Vector3::Dot(c0, c1)) / (l0 * l1) < kTol &&
         std::fabs(Vector3::Dot(c0, c2)) / (l0 * l2) < kTol &&
         std::fabs(Vector3::Dot(c1, c2)) / (l1 * l2) < kTol;
}

Vector4 Matrix4x4::GetColumn(int index) const {
  if (!ValidIndex(index, "column")) return {};
  return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2], m[index * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int index) const {
  if (!ValidIndex(index, "row")) return {};
  // Neighbours in a row are 4 apart in column-major storage.
  return {m[index], m[index + 4], m[index + 8], m[index + 12]};
}

void Matrix4x4::SetColumn(int index, Vector4 c) {
  if (!ValidIndex(index, "column")) return;
  m[index * 4] = c.x;
  m[index * 4 + 1] = c.y;
  m[index * 4 + 2] = c.z;
  m[index * 4 + 3] = c.w;
}

void Matrix4x4::SetRow(int index, Vector4 r) {
  if (!ValidIndex(index, "row")) return;
  m[index] = r.x;
  m[index + 4] = r.y;
  m[index + 8] = r.z;
  m[index + 12] = r.w;
}

Vector3 Matrix4x4::lossyScale() const {
  Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
  float sx = c0.magnitude();
  // A negative triple product means the axes are mirrored, but not which one was negated, so x
  // takes the sign: a scale of (1, -2, 1) reads back as (-1, 2, 1).
  if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f) sx = -sx;
  return {sx, c1.magnitude(), c2.magnitude()};
}

Quaternion Matrix4x4::rotation() const {
  Vector3 s = lossyScale();
  Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
  // A flattened axis has no direction to recover and would divide by zero, so identity is
  // returned.
  if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity();
  // Dividing by a negative s.x also flips the first axis back, leaving the proper rotation that
  // quat_cast needs.
  glm::mat3 basis(MathDetail::ToGlm(c0 / s.x), MathDetail::ToGlm(c1 / s.y), MathDetail::ToGlm(c2 / s.z));
  return Quaternion::Normalize(MathDetail::FromGlm(glm::quat_cast(basis)));
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // With a bottom row of (0, 0, 0, 1), w is 1 and the divide changes nothing; MultiplyPoint3x4
  // gives the same result with less work.
  float inv = 1.0f / w;
  return {x * inv, y * inv, z * inv};
}

std::string Matrix4x4::ToString() const {
  std::string out;
  char buf[128];
  for (int row = 0; row < 4; ++row) {
    std::snprintf(buf, sizeof buf, "%.5f\t%.5f\t%.5f\t%.5f\n", double((*this)(row, 0)),
                  double((*this)(row, 1)), double((*this)(row, 2)), double((*this)(row, 3)));
    out += buf;
  }
  return out;
}

// The right-hand matrix acts first: (a * b) * v equals a * (b * v), apart from rounding. The
// result is built in a local, so assigning it back to a or b is fine.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      // Takes the dot product of row `row` of a with column `col` of b.
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = s;
    }
  return r;
}

// Does no perspective divide. A w of 1 applies the translation column and a w of 0 leaves it out.
Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  const float* m = a.m;
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
          m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
          m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// Follows float comparison: 0 equals -0, and a matrix holding NaN is unequal even to itself.
// isIdentity() relies on this, so slight rounding error makes it false.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << m.ToString(); }

}  // namespace Engine

#pragma once
#include <iosfwd>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace Engine {

// 4x4 float matrix, column-major storage: m[col * 4 + row]. Acts on column vectors
// (M * v), so TRS(t, r, s) scales first, then rotates, then translates.
// A default-constructed matrix is all zeros; use identity().
struct Matrix4x4 {
  float m[16] = {};

  constexpr Matrix4x4() = default;
  // From four columns.
  Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

  float& operator()(int row, int col) { return (*this)[row + col * 4]; }
  float operator()(int row, int col) const { return (*this)[row + col * 4]; }
  // Column-major index 0..15.
  float& operator[](int index) {
    return index >= 0 && index < 16 ? m[index] : MathDetail::BadIndex("Matrix4x4", index);
  }
  float operator[](int index) const {
    return index >= 0 && index < 16 ? m[index] : MathDetail::BadIndex("Matrix4x4", index);
  }

  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 identity();
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Translate(Vector3 offset);
  static Matrix4x4 Rotate(Quaternion rotation);
  static Matrix4x4 Scale(Vector3 scale);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  // Object-to-world matrix at 'from' looking at 'to' (not a view matrix).
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
  // Clip-space projections with depth in -1..1, camera looking down -Z.
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // All zeros when the matrix is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  // True when the matrix is a translation, rotation and scale without shear or projection.
  bool ValidTRS() const;
  void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);

  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation part with scale removed; a mirrored matrix puts the mirror in lossyScale().x.
  Quaternion rotation() const;
  // Lengths of the basis columns (x negated when the matrix mirrors).
  Vector3 lossyScale() const;

  // Full transform with perspective divide.
  Vector3 MultiplyPoint(Vector3 point) const;
  // Affine transform: ignores the bottom row.
  Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction: ignores translation.
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  std::string ToString() const;  // four rows, tab separated, 5 decimals
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
// Exact comparison of all elements.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

}  // namespace Engine

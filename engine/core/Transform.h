#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

// Position, rotation and scale in a parent hierarchy. Every scene object has exactly one;
// RectTransform (canvas UI) extends it.
class Transform : public Component {
 public:
  Transform() = default;

  Transform* parent() const { return parent_; }
  Transform* root() const;
  // Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* FindChild(std::string_view name) const;  // direct child by name
  // Path of child names separated by "/", e.g. "Body/Head"; null when any step is missing.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  void DetachChildren();

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& v) {
    localPosition_ = v;
    MarkWorldDirty();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    MarkWorldDirty();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& v) {
    localScale_ = v;
    MarkWorldDirty();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const {
    return parent_ ? parent_->WorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
  }
  void SetPosition(const Vector3& world);
  Quaternion rotation() const {
    if (rotationDirty_) {
      worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
      rotationDirty_ = false;
    }
    return worldRotation_;
  }
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const { return WorldMatrix(); }
  Matrix4x4 worldToLocalMatrix() const { return WorldInverse(); }

  Vector3 TransformPoint(const Vector3& p) const { return WorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(const Vector3& p) const { return WorldInverse().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const { return WorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(const Vector3& v) const { return WorldInverse().MultiplyVector(v); }

  void Translate(const Vector3& delta, bool relativeToSelf = true);
  void Rotate(const Vector3& eulers, bool relativeToSelf = true);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up()) {
    if (target) LookAt(target->position(), worldUp);
  }

  virtual bool IsRectTransform() const { return false; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  friend class GameObject;
  friend class World;
  void RemoveChild(Transform* child);
  // The kept world matrix, worked out again (after the parent's) when out of date.
  const Matrix4x4& WorldMatrix() const {
    if (worldDirty_) UpdateWorldMatrix();
    return worldMatrix_;
  }
  void UpdateWorldMatrix() const;
  const Matrix4x4& WorldInverse() const {
    if (inverseDirty_) {
      worldInverse_ = WorldMatrix().inverse();
      inverseDirty_ = false;
    }
    return worldInverse_;
  }
  // The local pose or an ancestor changed: what this transform and its descendants keep of
  // their world pose is out of date. When all of it is dirty here, it is in every descendant
  // too (a matrix or rotation is only worked out after its parent's, an inverse after its
  // matrix), so the walk stops at such a transform.
  void MarkWorldDirty() {
    if (worldDirty_ && rotationDirty_ && inverseDirty_) return;
    worldDirty_ = rotationDirty_ = inverseDirty_ = true;
    for (Transform* c : children_) c->MarkWorldDirty();
  }

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_{1, 1, 1};
  // localToWorldMatrix, its inverse and the world rotation as last worked out,
  // each while its flag is clear.
  mutable Matrix4x4 worldMatrix_;
  mutable Matrix4x4 worldInverse_;
  mutable Quaternion worldRotation_;
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;
  mutable bool rotationDirty_ = true;
};

}  // namespace Engine

/*
 * Keeps the parent and child links of scene objects and turns world poses into local ones. The
 * local position, rotation and scale are the stored truth: the world setters convert through the
 * parent and then mark the kept world values dirty, to be worked out again on the next read.
 * SetParent is the central step, moving an object between a parent's child list and its scene's
 * root list, so that it stands in one of the two.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf is true for the transform itself too, so this also refuses self-parenting. A cycle
  // would make the walk in root() endless.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Warning("Cannot parent '" + name() + "' under its own descendant.");
    return;
  }
  GameObject* go = gameObject();
  World& world = go->world();
  // The world pose has to be read before the links change, since afterwards these getters would
  // answer for the new parent.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  Scene* oldScene = go->scene();

  if (parent_) {
    parent_->RemoveChild(this);
  } else {
    world.ClearRoot(go);
  }
  parent_ = newParent;
  world.HierarchyChanged();
  MarkWorldDirty();
  if (newParent) {
    newParent->children_.push_back(this);
  } else {
    // An object freed from a parent stays in its old scene, unless that scene is unloading or
    // absent; then the active scene takes it.
    Scene* target = oldScene && !oldScene->unloading_ ? oldScene : world.activeScene();
    world.SetRoot(go, target);
  }

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    if (newParent) {
      Vector3 ps = newParent->lossyScale();
      // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent is near
      // zero keeps the world value instead of dividing.
      auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
      localScale_ = Vector3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
    } else {
      localScale_ = worldScale;
    }
    MarkWorldDirty();
  }
  // Active state depends on the ancestors, so it is worked out again here; a root counts as having
  // an active parent.
  go->RefreshActiveInHierarchy(newParent ? newParent->gameObject()->activeInHierarchy() : true);
}

void Transform::RemoveChild(Transform* child) { std::erase(children_, child); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::FindChild(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->name() == childName) return c;
  return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "Body//Head" equals "Body/Head", and an empty path returns this
    // transform.
    if (!part.empty()) t = t->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
  // A copy, because each SetParent call removes an entry from children_.
  std::vector<Transform*> children = children_;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  Scene* s = gameObject()->scene();
  if (!s) return 0;
  auto it = std::find(s->roots_.begin(), s->roots_.end(), gameObject());
  return static_cast<int>(it - s->roots_.begin());
}

namespace {
template <class T>
void MoveTo(std::vector<T>& list, T item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts places after the removal: with three entries, index 5 is clamped to 2, the
  // end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  gameObject()->world().HierarchyChanged();
  if (parent_) {
    MoveTo(parent_->children_, this, index);
  } else if (Scene* s = gameObject()->scene()) {
    MoveTo(s->roots_, gameObject(), index);
  }
}

// MoveTo clamps the large index to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::UpdateWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  worldMatrix_ = parent_ ? parent_->WorldMatrix() * local : local;
  worldDirty_ = false;
}

void Transform::SetPosition(const Vector3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  MarkWorldDirty();
}


void Transform::SetRotation(const Quaternion& world) {
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world;
  MarkWorldDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  // A product per axis along the ancestors; skew from rotated, unevenly scaled parents does not
  // show in it.
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}


void Transform::Translate(const Vector3& delta, bool relativeToSelf) {
  SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, bool relativeToSelf) {
  Quaternion q = Quaternion::Euler(eulers);
  if (relativeToSelf) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left, for world axes.
    localRotation_ = localRotation_ * q;
    MarkWorldDirty();
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // With the target at this position there is no direction to face, so the rotation stays.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace Engine

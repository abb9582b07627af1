/*
 * Moves transforms toward poses blended from weighted sources, in one pass per frame for each
 * world. Enabling a constraint lists it in its world's ConstraintSystem and disabling empties its
 * entry; LateFrame calls Solve on the entries that are switched on. Each Solve works out a target
 * from the usable sources, then goes from the current pose toward it by BlendWeight. Entries are
 * solved in list order, so a constraint that follows a transform moved by an earlier entry reads
 * the pose already solved this frame.
 */
#include "engine/constraints/Constraints.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"

namespace Engine {

int ConstraintBase::AddSource(const ConstraintSource& source) {
  sources.push_back(source);
  return sourceCount() - 1;
}

void ConstraintBase::SetSource(int index, const ConstraintSource& source) {
  if (index >= 0 && index < sourceCount()) sources[static_cast<size_t>(index)] = source;
}

void ConstraintBase::RemoveSource(int index) {
  if (index >= 0 && index < sourceCount()) sources.erase(sources.begin() + index);
}

void ConstraintBase::OnEnable() { ConstraintSystem::Of(gameObject()->world()).Add(this); }

// Looks the system up with GetSystem, not Of, so that disabling a constraint never creates a
// system.
void ConstraintBase::OnDisable() {
  World& w = gameObject()->world();
  if (w.isTearingDown()) return;
  if (auto* s = w.GetSystem<ConstraintSystem>()) s->Remove(this);
}

float ConstraintBase::TotalWeight() const {
  float total = 0;
  for (const ConstraintSource& s : sources)
    if (Usable(s)) total += s.weight;
  return total;
}

// The finite test comes first because clamp would pass NaN through; an infinite weight therefore
// gives 0, not 1.
float ConstraintBase::BlendWeight() const { return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f; }

namespace {
// The weighted mean of the usable sources' positions; false when there is none.
bool MeanPosition(const std::vector<ConstraintSource>& sources, float total, Vector3& out) {
  // Written as a negation so that a NaN total is refused as well as zero.
  if (!(total > 0)) return false;
  Vector3 sum;
  for (const ConstraintSource& s : sources)
    if (s.sourceTransform && s.weight > 0 && std::isfinite(s.weight)) sum += s.sourceTransform->position() * s.weight;
  out = sum / total;
  return true;
}
}  // namespace

void PositionConstraint::Solve() {
  Vector3 mean;
  if (!MeanPosition(sources, TotalWeight(), mean)) return;
  Transform* t = transform();
  // The blend starts from the current position, so if nothing else moves the transform, a weight
  // of 0.5 halves the remaining distance at each solve: 8, 4, 2.
  t->SetPosition(Vector3::Lerp(t->position(), mean + translationOffset, BlendWeight()));
}

void RotationConstraint::Solve() {
  Quaternion blended = Quaternion::identity();
  float accumulated = 0;
  for (const ConstraintSource& s : sources) {
    if (!Usable(s)) continue;
    const Quaternion q = s.sourceTransform->rotation();
    accumulated += s.weight;
    // Running weighted mean: the first usable source is taken whole, later ones by their share of
    // the weight so far. Weights 1, 1, 2 give steps of 1/2 and 2/4, so the last source counts for
    // half.
    blended = accumulated == s.weight ? q : Quaternion::Slerp(blended, q, s.weight / accumulated);
  }
  if (!(accumulated > 0)) return;
  Transform* t = transform();
  t->SetRotation(Quaternion::Slerp(t->rotation(), blended * rotationOffset, BlendWeight()));
}

void AimConstraint::Solve() {
  Vector3 mean;
  if (!MeanPosition(sources, TotalWeight(), mean)) return;
  Transform* t = transform();
  const Vector3 dir = mean - t->position();
  // With the target within about 1e-6 units, or no aim axis, there is no direction to build a
  // rotation from.
  if (dir.sqrMagnitude() < 1e-12f || aimVector.sqrMagnitude() < 1e-12f) return;
  // The rotation taking the local aim/up axes onto the world direction and world up. The local
  // part changes only with the fields: kept until they do.
  auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (!keptValid_ || !same(aimVector, keptAim_) || !same(upVector, keptUp_)) {
    keptAim_ = aimVector;
    keptUp_ = upVector;
    keptLocal_ = Quaternion::Inverse(Quaternion::LookRotation(aimVector, upVector));
    keptValid_ = true;
  }
  const Quaternion world = Quaternion::LookRotation(dir, worldUpVector);
  // Applied right to left: the offset, then the local aim axis onto the look axis, then the look
  // axis onto the target direction.
  const Quaternion aimed = world * keptLocal_ * rotationOffset;
  const Quaternion now = t->rotation();
  const Quaternion next = Quaternion::Slerp(now, aimed, BlendWeight());
  // A bar that already faces its camera is left alone (its subtree stays clean).
  if (next.x != now.x || next.y != now.y || next.z != now.z || next.w != now.w) t->SetRotation(next);
}

ConstraintSystem& ConstraintSystem::Of(World& world) {
  if (auto* s = world.GetSystem<ConstraintSystem>()) return *s;
  return *world.AddSystem<ConstraintSystem>();
}

void ConstraintSystem::Add(ConstraintBase* c) {
  for (const auto& r : constraints_)
    if (r.get() == c) return;
  constraints_.emplace_back(c);
}

void ConstraintSystem::Remove(ConstraintBase* c) {
  // The entry is emptied, not erased: a Solve may disable constraints while LateFrame walks by
  // index, and erasing would shift the rest and skip one. LateFrame sweeps the empty entries at
  // its end.
  for (auto& r : constraints_)
    if (r.get() == c) r.reset();
}

void ConstraintSystem::LateFrame() {
  // By index over what is there now: a solve may enable others (they wait for the next frame).
  const size_t n = constraints_.size();
  for (size_t i = 0; i < n; ++i) {
    ConstraintBase* c = constraints_[i].get();
    if (c && c->constraintActive && c->isActiveAndEnabled()) c->Solve();
  }
  std::erase_if(constraints_, [](const Ref<ConstraintBase>& r) { return !r; });
}

void RegisterConstraintClasses() {
  ClassRegistry::Register<PositionConstraint>("Engine.PositionConstraint");
  ClassRegistry::Register<RotationConstraint>("Engine.RotationConstraint");
  ClassRegistry::Register<AimConstraint>("Engine.AimConstraint");
}

}  // namespace Engine

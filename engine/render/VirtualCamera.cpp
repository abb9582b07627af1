/*
 * Moves virtual camera rigs and copies the winning one onto real cameras. Rigs and brains add
 * themselves, when enabled, to a system their world creates on first use. Its LateFrame ages the
 * impulses, updates the enabled rigs, picks the live one and writes its pose, plus shake, to the
 * output camera of each enabled brain. A rig works out its position first and its aim second,
 * since the aim depends on where it stands. Its stateValid_ flag decides whether an update is
 * damped or jumps straight to the goal.
 */
#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace Engine {

namespace {

// The share of the remaining distance covered in dt with a damping time: 99% after dampTime.
float DampShare(float dampTime, float dt) {
  // No usable damping time means the whole distance at once, while a step without time covers
  // none.
  if (dampTime <= 0.0f || !std::isfinite(dampTime)) return 1.0f;
  if (dt <= 0.0f) return 0.0f;
  constexpr float kLogNegligibleResidual = 4.6051702f;  // ln(100)
  // With a damping time of 1, a step of 0.5 covers 90%; two of them leave 0.1 x 0.1 = 1%, the same
  // as one step of 1, so the result does not hang on the frame rate.
  return 1.0f - std::exp(-kLogNegligibleResidual * dt / dampTime);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class T>
void Prune(std::vector<Ref<T>>& list) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

// ------------------------------------------------------------------ CameraTargetGroup

void CameraTargetGroup::AddMember(Transform* t, float weight, float radius) {
  if (!t) return;
  // A transform already in the group gets its new weight and radius in place, so it is not counted
  // twice.
  for (Target& m : targets) {
    if (m.target.get() == t) {
      m.weight = weight;
      m.radius = radius;
      return;
    }
  }
  targets.push_back({Ref<Transform>(t), weight, radius});
}

void CameraTargetGroup::RemoveMember(Transform* t) {
  // Members whose transform is gone are swept out at the same time.
  std::erase_if(targets, [t](const Target& m) { return !m.target || m.target.get() == t; });
}

Vector3 CameraTargetGroup::Center() const {
  Vector3 sum(0, 0, 0);
  float weights = 0;
  for (const Target& m : targets) {
    // Written as !(weight > 0) so that NaN is skipped along with zero and negative weights.
    if (!m.target || !(m.weight > 0) || !std::isfinite(m.weight)) continue;
    sum = sum + m.target->position() * m.weight;
    weights += m.weight;
  }
  // With no usable member the group's own position stands in, which also avoids dividing by zero.
  // Otherwise, weights 1 at x = 0 and 3 at x = 4 give x = 3.
  if (weights <= 0) return transform()->position();
  return sum * (1.0f / weights);
}

// ------------------------------------------------------------------ VirtualCamera

Vector3 VirtualCamera::PointOf(const Transform* t) {
  if (!t) return Vector3(0, 0, 0);
  // Following or looking at a group means its weighted centre, not the position of the object that
  // carries it.
  if (auto* group = t->gameObject()->GetComponent<CameraTargetGroup>()) return group->Center();
  return t->position();
}

bool VirtualCamera::IsLiveCandidate() const { return isActiveAndEnabled(); }

void VirtualCamera::OnEnable() {
  VirtualCameraSystem& system = VirtualCameraSystem::Of(gameObject()->world());
  system.Register(this);
  // A fresh number on each enable lets LiveCamera settle equal priorities by activation order.
  activation_ = system.NextActivation();
  // The next update then starts from the transform and jumps to its target instead of gliding from
  // an old pose.
  stateValid_ = false;
}

void VirtualCamera::OnDisable() { stateValid_ = false; }

void VirtualCamera::ForceCameraPosition(Vector3 position, Quaternion rotation) {
  // A position with NaN or infinity is ignored whole, leaving the state and transform alone.
  if (!Finite(position)) return;
  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  if (follow) {
    trackedPoint_ = PointOf(follow.get());
    if (body == BodyType::OrbitalTransposer) {
      // The heading that puts the offset where the rig now stands.
      const Vector3 now = position - trackedPoint_;
      const float offsetYaw = std::atan2(followOffset.x, followOffset.z) * Mathf::Rad2Deg;
      const bool flat = std::abs(now.x) < 1e-5f && std::abs(now.z) < 1e-5f;
      // With offset (0, 0, -10) the offset's yaw is 180; a rig standing at (-10, 0, 0) from the
      // target has yaw -90, so the heading is -270, wrapped to 90. Straight above or below the
      // target there is no direction to read, so the old heading stays.
      if (!flat) heading = Mathf::Repeat(std::atan2(now.x, now.z) * Mathf::Rad2Deg - offsetYaw, 360.0f);
    }
  }
  // Marks the forced pose as the starting point, so the next update damps away from it.
  stateValid_ = true;
  transform()->SetPositionAndRotation(position, rotation);
}

void VirtualCamera::UpdateCameraState(float dt) {
  // Read before stateValid_ is set below: the first update after enabling is undamped.
  const bool damped = stateValid_;
  if (!damped) state_.rotation = transform()->rotation();

  // Body.
  Vector3 position = damped ? state_.position : transform()->position();
  if (body != BodyType::None && follow) {
    const Vector3 target = PointOf(follow.get());
    if (!damped) {
      trackedPoint_ = target;
    } else {
      const Vector3 d = target - trackedPoint_;
      // What is damped is the followed point, not the camera, with a separate damping time for
      // each world axis.
      trackedPoint_ = trackedPoint_ + Vector3(d.x * DampShare(followDamping.x, dt), d.y * DampShare(followDamping.y, dt),
                                              d.z * DampShare(followDamping.z, dt));
    }
    float yaw = 0;
    if (body == BodyType::Framing) {
      // Uses the rotation from before this step's aim: the camera backs away from the point along
      // its current view direction.
      position = trackedPoint_ - state_.rotation * Vector3(0, 0, framing.cameraDistance);
    } else if (body == BodyType::OrbitalTransposer) {
      // The axis value is an amount to turn in this step: heading 350 plus 20 wraps to 10.
      if (std::isfinite(headingAxisValue)) heading = Mathf::Repeat(heading + headingAxisValue, 360.0f);
      // Used up here, so the same input does not turn the rig again next step.
      headingAxisValue = 0;
      yaw = heading;
    } else {
      // Only the yaw is taken, so a target that pitches or rolls does not swing the offset.
      yaw = follow->rotation().eulerAngles().y;
    }
    if (body != BodyType::Framing) position = trackedPoint_ + Quaternion::Euler(0, yaw, 0) * followOffset;
  } else if (body == BodyType::None) {
    position = transform()->position();
  }

  // Aim.
  Quaternion rotation = state_.rotation;
  if (aim == AimType::Composer && lookAt) {
    const Vector3 dir = PointOf(lookAt.get()) - position;
    // Almost on top of the target there is no reliable direction, so the rotation is kept.
    if (dir.sqrMagnitude() > 1e-10f) {
      const Vector3 goal = Quaternion::LookRotation(dir).eulerAngles();
      const Vector3 now = rotation.eulerAngles();
      // DeltaAngle takes the short way round: from 350 to 10 it is +20, not -340. Yaw and pitch
      // are damped apart, and roll is set to 0.
      const float yaw = damped ? now.y + Mathf::DeltaAngle(now.y, goal.y) * DampShare(horizontalDamping, dt) : goal.y;
      const float pitch = damped ? now.x + Mathf::DeltaAngle(now.x, goal.x) * DampShare(verticalDamping, dt) : goal.x;
      rotation = Quaternion::Euler(pitch, yaw, 0);
    }
  } else if (aim == AimType::None) {
    rotation = transform()->rotation();
  }

  // A non-finite result is dropped and the last position kept, so it cannot spoil the following
  // damped steps.
  if (Finite(position)) state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  stateValid_ = true;
  transform()->SetPositionAndRotation(state_.position, state_.rotation);
}

// ------------------------------------------------------------------ VirtualCameraBrain

Camera* VirtualCameraBrain::OutputCamera() const {
  // An explicitly assigned camera comes before one on the brain's own object.
  if (outputCamera) return outputCamera.get();
  return GetComponent<Camera>();
}

VirtualCamera* VirtualCameraBrain::LiveCamera() const {
  return VirtualCameraSystem::Of(gameObject()->world()).LiveCamera();
}

void VirtualCameraBrain::OnEnable() { VirtualCameraSystem::Of(gameObject()->world()).Register(this); }

// ------------------------------------------------------------------ VirtualCameraSystem

VirtualCameraSystem& VirtualCameraSystem::Of(World& world) {
  if (auto* s = world.GetSystem<VirtualCameraSystem>()) return *s;
  return *world.AddSystem<VirtualCameraSystem>();
}

void VirtualCameraSystem::Register(VirtualCamera* camera) {
  // Enabling again must not add a second entry, or the rig would be stepped twice a frame.
  for (const auto& c : cameras_)
    if (c.get() == camera) return;
  Prune(cameras_);
  cameras_.emplace_back(camera);
}

void VirtualCameraSystem::Register(VirtualCameraBrain* brain) {
  for (const auto& b : brains_)
    if (b.get() == brain) return;
  Prune(brains_);
  brains_.emplace_back(brain);
}

void VirtualCameraSystem::GenerateImpulse(Vector3 velocity, float duration) {
  // A positive, finite duration is required because ImpulseOffset divides by it.
  if (!Finite(velocity) || !(duration > 0) || !std::isfinite(duration)) return;
  impulses_.push_back({velocity, duration, 0});
}

Vector3 VirtualCameraSystem::ImpulseOffset() const {
  Vector3 sum(0, 0, 0);
  for (const Impulse& i : impulses_) {
    // Fades in a straight line: 0.1 s into a 0.4 s impulse, 0.75 of the strength is left. The sine
    // is 0 at the start, so the shake begins without a jump.
    const float fade = 1.0f - i.elapsed / i.duration;
    const float swing = std::sin(2.0f * Mathf::PI * kImpulseFrequency * i.elapsed);
    sum = sum + i.velocity * (fade * swing);
  }
  return sum;
}

VirtualCamera* VirtualCameraSystem::LiveCamera() const {
  VirtualCamera* live = nullptr;
  for (const auto& c : cameras_) {
    if (!c || !c->IsLiveCandidate()) continue;
    // Higher priority wins; between equals, the one enabled last.
    if (!live || c->priority > live->priority ||
        (c->priority == live->priority && c->activationOrder() > live->activationOrder()))
      live = c.get();
  }
  return live;
}

void VirtualCameraSystem::Step(float dt) {
  // A negative step counts as zero, so an impulse cannot grow younger. Ended impulses are removed
  // before the offset is computed, which keeps the fade above 0.
  for (Impulse& i : impulses_) i.elapsed += std::max(dt, 0.0f);
  std::erase_if(impulses_, [](const Impulse& i) { return i.elapsed >= i.duration; });

  // Rigs that are not live step too, so a cut to one lands where it has been tracking.
  for (const auto& c : cameras_)
    if (c && c->IsLiveCandidate()) c->UpdateCameraState(dt);
  VirtualCamera* live = LiveCamera();
  if (!live) return;
  const VirtualCamera::State& state = live->state();
  // Shake is added only to the output camera and not to the rig's state, so damping does not pick
  // it up.
  const Vector3 shake = ImpulseOffset();
  for (const auto& b : brains_) {
    if (!b || !b->isActiveAndEnabled()) continue;
    Camera* out = b->OutputCamera();
    if (!out) continue;
    out->transform()->SetPositionAndRotation(state.position + shake, state.rotation);
    out->fieldOfView = state.lens.fieldOfView;
    out->nearClipPlane = state.lens.nearClipPlane;
  }
}

void VirtualCameraSystem::LateFrame() { Step(Time::deltaTime()); }

// ------------------------------------------------------------------ CameraImpulseSource

void CameraImpulseSource::GenerateImpulse(Vector3 velocity) {
  VirtualCameraSystem::Of(gameObject()->world()).GenerateImpulse(velocity, duration);
}

void CameraImpulseSource::ClearAllImpulses(World& world) {
  // Looks the system up without Of, so clearing does not create one in a world that has none.
  if (auto* s = world.GetSystem<VirtualCameraSystem>()) s->ClearImpulses();
}

// Ties each component type to its name in the ClassRegistry; it has to be called before these
// names are looked up there.
void RegisterVirtualCameraClasses() {
  ClassRegistry::Register<CameraTargetGroup>("Engine.CameraTargetGroup");
  ClassRegistry::Register<VirtualCamera>("Engine.VirtualCamera");
  ClassRegistry::Register<VirtualCameraBrain>("Engine.VirtualCameraBrain");
  ClassRegistry::Register<CameraImpulseSource>("Engine.CameraImpulseSource");
}

}  // namespace Engine

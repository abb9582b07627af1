#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace Engine {

class Camera;
class Transform;

// Weighted members whose centre a virtual camera can follow or look at in place of one transform.
class CameraTargetGroup : public Component {
 public:
  using Extends = Engine::Extends<CameraTargetGroup, Component>;
  struct Target {
    Ref<Transform> target;
    float weight = 1.0f;
    float radius = 0.0f;

    template <class V>
    void VisitFields(V& v) {
      v("target", target);
      v("weight", weight);
      v("radius", radius);
    }
  };

  std::vector<Target> targets;

  // A member already in the group gets the new weight and radius.
  void AddMember(Transform* t, float weight, float radius);
  void RemoveMember(Transform* t);
  // The weighted mean of the members with a positive weight; the group's own position when none.
  Vector3 Center() const;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("targets", targets);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A camera rig that a brain copies to its output camera while it is the live one: a body that
// places it from its follow target, an aim that turns it toward its look-at target, and a lens.
//
// Bodies: None keeps the rig's own position; Transposer keeps followOffset from the follow
// target, turned with the target's heading; OrbitalTransposer keeps followOffset turned by its own
// heading, which grows each update by headingAxisValue (an increment, cleared once read). The
// followed position is damped per axis (seconds; 0 follows at once), the heading never is.
// Framing keeps framing.cameraDistance behind the follow target along the rig's forward axis.
// The aim (Composer) turns toward the look-at point with horizontal and vertical damping.
class VirtualCamera : public Component {
 public:
  using Extends = Engine::Extends<VirtualCamera, Component>;
  enum class BodyType { None = 0, Transposer = 1, OrbitalTransposer = 2, Framing = 3 };
  enum class AimType { None = 0, Composer = 1 };

  struct Lens {
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;

    template <class V>
    void VisitFields(V& v) {
      v("fieldOfView", fieldOfView);
      v("nearClipPlane", nearClipPlane);
    }
  };

  struct FramingBody {
    float cameraDistance = 10.0f;

    template <class V>
    void VisitFields(V& v) {
      v("cameraDistance", cameraDistance);
    }
  };

  struct State {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Lens lens;
  };

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Lens lens;
  BodyType body = BodyType::Transposer;
  Vector3 followOffset{0.0f, 5.0f, -10.0f};
  Vector3 followDamping{1.0f, 1.0f, 1.0f};
  float headingAxisValue = 0.0f;
  float heading = 0.0f;
  AimType aim = AimType::Composer;
  float horizontalDamping = 0.5f;
  float verticalDamping = 0.5f;
  FramingBody framing;

  // The framing body, or null when the body is another kind.
  FramingBody* framingBody() { return body == BodyType::Framing ? &framing : nullptr; }
  const State& state() const { return state_; }
  // Places the rig now; the next update goes on from here (and the orbital heading with it).
  void ForceCameraPosition(Vector3 position, Quaternion rotation);
  // One step of dt seconds: body, then aim. A rig that has just become live steps undamped.
  void UpdateCameraState(float dt);
  // The follow or look-at point: a target group's centre, else the transform's position.
  static Vector3 PointOf(const Transform* t);
  // Activation order; the latest wins a tie of priorities.
  long long activationOrder() const { return activation_; }
  bool IsLiveCandidate() const;

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("priority", priority);
    v("follow", follow);
    v("lookAt", lookAt);
    v("lens", lens);
    v("body", body);
    v("followOffset", followOffset);
    v("followDamping", followDamping);
    v("heading", heading);
    v("aim", aim);
    v("horizontalDamping", horizontalDamping);
    v("verticalDamping", verticalDamping);
    v("framing", framing);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  State state_;
  Vector3 trackedPoint_;
  bool stateValid_ = false;
  long long activation_ = 0;
};

// Sits on the output camera's object: the virtual camera system moves that camera to the live
// rig (the active one of highest priority, the latest activated on a tie) after LateUpdate, plus
// the sum of running impulses. Every active rig steps each frame; a change of rig is a cut.
class VirtualCameraBrain : public Component {
 public:
  using Extends = Engine::Extends<VirtualCameraBrain, Component>;
  Ref<Camera> outputCamera;  // none: the camera on this object

  Camera* OutputCamera() const;
  VirtualCamera* LiveCamera() const;

  void OnEnable() override;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("outputCamera", outputCamera);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The world's rigs, brains and impulses. Steps late in the frame on scaled time; the steady step
// allocates nothing.
class VirtualCameraSystem : public WorldSystem {
 public:
  struct Impulse {
    Vector3 velocity;
    float duration = 0;
    float elapsed = 0;
  };
  static constexpr float kImpulseFrequency = 12.0f;  // swings per second

  static VirtualCameraSystem& Of(World& world);

  void Register(VirtualCamera* camera);
  void Register(VirtualCameraBrain* brain);
  long long NextActivation() { return ++activations_; }

  // A shake of the output cameras along velocity, fading out over duration seconds.
  void GenerateImpulse(Vector3 velocity, float duration);
  void ClearImpulses() { impulses_.clear(); }
  int ImpulseCount() const { return static_cast<int>(impulses_.size()); }
  const std::vector<Impulse>& Impulses() const { return impulses_; }
  Vector3 ImpulseOffset() const;

  VirtualCamera* LiveCamera() const;
  // Steps the live rig and moves each brain's camera; LateFrame runs it with the frame's delta.
  void Step(float dt);
  void LateFrame() override;

 private:
  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<VirtualCameraBrain>> brains_;
  std::vector<Impulse> impulses_;
  long long activations_ = 0;
};

// Raises impulses on the world's virtual camera system.
class CameraImpulseSource : public Component {
 public:
  using Extends = Engine::Extends<CameraImpulseSource, Component>;
  Vector3 defaultVelocity{0.0f, -0.25f, 0.0f};
  float duration = 0.2f;

  void GenerateImpulse() { GenerateImpulse(defaultVelocity); }
  void GenerateImpulse(Vector3 velocity);
  void GenerateImpulseWithForce(float force) { GenerateImpulse(defaultVelocity * force); }
  // Stops every running shake.
  static void ClearAllImpulses(World& world);

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("defaultVelocity", defaultVelocity);
    v("duration", duration);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterVirtualCameraClasses();

template <>
struct EnumNames<VirtualCamera::BodyType> {
  static constexpr std::pair<VirtualCamera::BodyType, std::string_view> entries[] = {
      {VirtualCamera::BodyType::None, "None"},
      {VirtualCamera::BodyType::Transposer, "Transposer"},
      {VirtualCamera::BodyType::OrbitalTransposer, "OrbitalTransposer"},
      {VirtualCamera::BodyType::Framing, "Framing"}};
};
template <>
struct EnumNames<VirtualCamera::AimType> {
  static constexpr std::pair<VirtualCamera::AimType, std::string_view> entries[] = {
      {VirtualCamera::AimType::None, "None"}, {VirtualCamera::AimType::Composer, "Composer"}};
};

}  // namespace Engine

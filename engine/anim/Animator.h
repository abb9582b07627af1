#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Avatar.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace Engine {

class Animator;
namespace detail {
class AnimatorPass;
}

// Which clock steps an animator: scaled frame time, the fixed step, or unscaled frame time.
enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

// A component on the animator's object that takes the root motion itself. When the object has
// one (enabled), the animator calls it after every step and moves nothing on its own.
class AnimatorMoveHandler {
 public:
  virtual ~AnimatorMoveHandler() = default;
  virtual void OnAnimatorMove(Animator& animator) = 0;
};

// Plays an AnimatorController headless: time advances each layer's state machine, fires clip
// events, calls state behaviours and extracts root motion. Nothing is skinned.
//
// The world's animation pass steps every started, enabled animator once per frame, in creation
// order, after Update and the frame's routines and before LateUpdate, so parameters set in
// Update take effect in the same frame; AnimatePhysics animators step in the fixed step instead
// (after FixedUpdate). State behaviours, clip events and root-motion handlers run inside it.
//
// One step (the animation pass, or Update(dt)), per layer in order:
//  1. a pending Play/CrossFade is applied; a state not yet entered is entered (OnStateEnter);
//  2. the playing states (the current one, and the next one during a cross-fade) advance by
//     dt * speed * state speed * speed parameter / clip length;
//  3. clip events whose normalized time was crossed fire (from below to at-or-above the event's
//     time; on the first step of a state also at exactly its start time), once per loop;
//  4. OnStateUpdate for the playing states;
//  5. a running cross-fade advances by dt * speed; at its end the source state is left;
//  6. otherwise transitions are tried (any-state ones first, then the current state's, the first
//     that holds wins; triggers in its conditions are consumed). A transition of zero duration
//     leaves the state (OnStateExit) and enters the next at once (OnStateEnter); a longer one
//     enters the next and cross-fades. Exit times are crossings of the raw normalized time.
// Then root motion: the base layer's clip curves between the previous and the new clip time
// (cross-fades blend by their progress), as deltaPosition (world axes) and deltaRotation (turn
// in the object's own frame); move handlers get them, or else, with applyRootMotion, the object
// moves. Layers above the base fire their events only while their weight is above 0.
//
// Play and CrossFade take effect at the next step (Update(0) applies them at once). Disabling the
// animator (or its object) rebinds it: parameters and states back to their defaults, and the next
// step enters the default states again.
class Animator : public Component {
 public:
  using Extends = Engine::Extends<Animator, Component>;
  static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  // The animator's name hash (see AnimatorNameHash).
  static constexpr std::int32_t StringToHash(std::string_view name) { return AnimatorNameHash(name); }

  // Authored.
  float speed = 1.0f;  // playback speed of every layer
  bool applyRootMotion = false;
  bool fireEvents = true;  // clip events (messages and onAnimationEvent); behaviours are not affected
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  std::string controller;  // address resolved (AnimatorController::Resolve) when no controller is set

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("controller", controller);
    v("applyRootMotion", applyRootMotion);
    v("speed", speed);
  }

  // Clip events of every layer, after the by-name call on the object's components
  // (SendMessage(functionName, the event's argument)).
  Event<Animator&, const AnimationEvent&, const AnimatorStateInfo&> onAnimationEvent;

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Makes this animator's state behaviours and rebinds. Null stops it.
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  // The own avatar, else the controller's.
  const Avatar* avatar() const;
  void SetAvatar(std::shared_ptr<const Avatar> avatar) { avatar_ = std::move(avatar); }
  bool isHuman() const;
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  // Parameters. Unknown names, and a kind that does not match, log a warning once per name and
  // change nothing (reads give 0 / false). GetBool also reads triggers.
  int parameterCount() const;
  const std::vector<AnimatorControllerParameter>& parameters() const;
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);

  // Jumps to a state (short name or "Layer.State"; hash of either) on `layer` (-1: the first
  // layer that has it) at `normalizedTime`. kNoTime: from the start, or on where it is when the
  // state already plays. Replaying the current state only moves its time (no exit and entry).
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
  }
  void Play(int stateNameHash, int layer = -1, float normalizedTime = kNoTime);
  // Cross-fades to a state over a duration in lengths of the current state (CrossFade) or in
  // seconds (CrossFadeInFixedTime), the destination starting at the offset (kNoTime: 0).
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kNoTime) {
    CrossFade(StringToHash(stateName), normalizedTransitionDuration, layer, normalizedTimeOffset);
  }
  void CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kNoTime);
  void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0.0f) {
    CrossFadeInFixedTime(StringToHash(stateName), fixedTransitionDuration, layer, fixedTimeOffset);
  }
  void CrossFadeInFixedTime(int stateNameHash, float fixedTransitionDuration, int layer = -1,
                            float fixedTimeOffset = 0.0f);

  // Parameters, layer weights and states back to the controller's defaults; the next step
  // enters the default states (no exit calls for the states left).
  void Rebind();
  // One step of `deltaTime` seconds (before `speed`); 0 evaluates without moving time.
  void Update(float deltaTime);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The destination of a running cross-fade; all zero when there is none.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Whether the layer has a state of this short-name or full-path hash.
  bool HasState(int layer, int stateID) const;

  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view layerName) const;  // -1 when unknown
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // Root motion of the last step.
  Vector3 deltaPosition() const { return deltaPosition_; }
  Quaternion deltaRotation() const { return deltaRotation_; }
  // Moves the own object by the last step's root motion.
  void ApplyBuiltinRootMotion();

  // This animator's behaviour instances.
  template <class T>
  T* GetBehaviour() const {
    for (auto& layer : layers_)
      for (auto& list : layer.behaviours)
        for (auto& b : list)
          if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (auto& layer : layers_)
      for (auto& list : layer.behaviours)
        for (auto& b : list)
          if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }

  void Awake() override;
  void OnDisable() override;

 private:
  friend class detail::AnimatorPass;
  using Component::Update;  // the animation pass steps animators, not Update

  struct Playing {
    int state = -1;
    float time = 0.0f;      // raw normalized time
    float prevTime = 0.0f;  // before the last advance
    bool fresh = true;      // not advanced since entry: events at exactly the start time fire
  };
  struct Jump {
    int state = -1;
    float time = 0.0f;
    bool keepTime = false;
    bool crossFade = false;
    float duration = 0.0f;  // seconds, or lengths of the current state
    bool durationNormalized = false;
    bool offsetInSeconds = false;
  };
  struct LayerRun {
    Playing current, next;
    bool entered = false;  // the current state got OnStateEnter
    bool inTransition = false;
    float transitionElapsed = 0.0f, transitionDuration = 0.0f;
    float weight = 1.0f;
    std::optional<Jump> pending;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };
  struct ParamValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };

  void ResolveAuthoredController();
  void PassStep(bool fixedStep);
  void Step(float deltaTime);
  void StepLayer(int index, float dt, Vector3& rootPos, float& rootYaw);
  void ApplyJump(int index);
  void Enter(int index, const Playing& p);
  void Exit(int index, const Playing& p);
  void Advance(int index, Playing& p, float dt);
  void FireEvents(int index, const Playing& p);
  void CallUpdate(int index, const Playing& p);
  bool TryTransitions(int index, bool fresh);
  bool TransitionHolds(const AnimatorStateTransition& t, const Playing& p, bool fresh) const;
  void StartTransition(int index, const AnimatorStateTransition& t);
  void RootDelta(const Playing& p, Vector3& pos, float& yaw) const;
  void QueueJump(int stateHash, int layer, Jump jump, const char* what);

  AnimatorStateInfo Info(int index, const Playing& p) const;
  const AnimatorState* StateOf(int index, const Playing& p) const;
  float StateLength(int index, const Playing& p) const;
  float StateSpeedMultiplier(const AnimatorState& st) const;
  ParamValue* Param(int id, AnimatorControllerParameterType type, const char* op);
  const ParamValue* Param(int id, AnimatorControllerParameterType type, const char* op, bool orTrigger) const;
  bool ValidLayer(int layer, const char* op) const;
  void Warn(const std::string& text) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const Avatar> avatar_;
  std::vector<LayerRun> layers_;
  std::vector<ParamValue> params_;
  Vector3 deltaPosition_ = Vector3::zero();
  Quaternion deltaRotation_ = Quaternion::identity();
  std::string resolvedAddress_;
  bool evaluating_ = false;
  bool rebindPending_ = false;
  std::optional<std::shared_ptr<const AnimatorController>> pendingController_;
  // The object's components that take the root motion, in order, as of handlersVersion_ (the
  // object's components version, never 0).
  std::vector<std::pair<Component*, AnimatorMoveHandler*>> handlerComponents_;
  unsigned handlersVersion_ = 0;
  std::vector<std::pair<Ref<Component>, AnimatorMoveHandler*>> moveHandlers_;  // reused by every step
  mutable std::unordered_set<std::int64_t> warned_;
};

// Registers the animation components with the class registry (idempotent).
void RegisterAnimClasses();

}  // namespace Engine

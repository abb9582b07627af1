#pragma once
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Extends.h"

namespace Engine {

class Animator;

// What a layer plays: one state, at a raw normalized time (1.0 per completed play; it keeps
// growing past 1, also on clips that do not loop).
struct AnimatorStateInfo {
  std::int32_t shortNameHash = 0;
  std::int32_t fullPathHash = 0;
  std::int32_t tagHash = 0;
  float normalizedTime = 0.0f;
  float length = 0.0f;           // seconds of one play of the clip
  float speed = 0.0f;            // the state's own speed
  float speedMultiplier = 1.0f;  // its speed parameter's value (1 without one)
  bool loop = false;

  bool IsName(std::string_view name) const {
    std::int32_t h = AnimatorNameHash(name);
    return h == shortNameHash || h == fullPathHash;
  }
  bool IsTag(std::string_view tag) const { return AnimatorNameHash(tag) == tagHash; }
};

// Behaviour attached to a state of a controller. Every animator makes its own instances (by class
// name through the class registry) and calls them when the state is entered, on every step
// while it plays, and when it is left.
class StateMachineBehaviour {
 public:
  using Extends = Engine::Root<StateMachineBehaviour>;
  virtual ~StateMachineBehaviour() = default;

  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}

  // Authored fields, declared like a component's; the controller entry's "fields" are read
  // through the class's registered list once the instance is made:
  //   template <class V> void VisitFields(V& v) { Base::VisitFields(v); v("label", label); }
  template <class V>
  void VisitFields(V&) {}
};

}  // namespace Engine

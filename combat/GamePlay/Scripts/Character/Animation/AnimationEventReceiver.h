#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

class CharacterBase;

// One named animation event, given to the character.
struct AnimationTriggerEvent {
  float normalizeTime = 0.4f;
  bool useTimeRange = false;
  Engine::Vector2 normalizeTimeRange{0.4f, 0.6f};
  std::string animationEventKey;
  bool forceUseNonLoopNormalizeTime = false;
  float triggerNormalizeTime = 0;

  template <class V>
  void VisitFields(V& v) {
    v("normalizeTime", normalizeTime);
    v("useTimeRange", useTimeRange);
    v("normalizeTimeRange", normalizeTimeRange);
    v("animationEventKey", animationEventKey);
    v("forceUseNonLoopNormalizeTime", forceUseNonLoopNormalizeTime);
  }
};

// On the animated object: hands animation events to its character.
class AnimationEventReceiver : public Engine::Component {
 public:
  Engine::Ref<CharacterBase> character;

  void Setup(CharacterBase* owner);
  // To the character's routing, with no skill id (-1) or the given one; nothing without a character.
  void Receive(const AnimationTriggerEvent& ev) { Receive(ev, -1); }
  void Receive(const AnimationTriggerEvent& ev, int skillID);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Next to the animator: takes the root motion the animator extracts.
class RootMotionTransferBase : public Engine::Component {
 public:
  bool applyRootMotion = true;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("applyRootMotion", applyRootMotion);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Hands the root motion to a character.
class RootMotionTransfer_Character : public RootMotionTransferBase {
 public:
  Engine::Ref<CharacterBase> transferTarget;
};

}  // namespace Ravik::GamePlay

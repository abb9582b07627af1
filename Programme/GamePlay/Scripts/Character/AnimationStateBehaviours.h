#pragma once
#include <optional>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class CharacterBase;

// State behaviours of the character controllers that feed the animator with game values when
// their state is entered. The receiver is the animator object's AnimationEventReceiver, found on
// the first entry and kept.
class AnimationBehaviourBase : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviourBase, Engine::StateMachineBehaviour>;
 protected:
  AnimationEventReceiver* Receiver(Engine::Animator& animator);
  // The receiver's character, or null.
  CharacterBase* Character(Engine::Animator& animator);
  Engine::Ref<AnimationEventReceiver> receiver_;
};

// Sets the bool `boolName` to the A/B switch of that name in the remote configuration (read once
// per name and kept).
class AnimationBehaviour_GAABTest : public AnimationBehaviourBase {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_GAABTest, AnimationBehaviourBase>;
  std::string boolName;
  std::optional<bool> cachedABTestResult;
  std::string cachedABTestName;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  // "true" or "false" in any letter case; anything else is false with a warning.
  virtual bool GetABTestAnimationBool();

  template <class V>
  void VisitFields(V& v) {
    v("boolName", boolName);
  }
};

// The switch, or true once the tutorial has reached `aftertutorialStep` (always for 0).
class AnimationBehaviour_GAABTest_OrAfterTutoriial : public AnimationBehaviour_GAABTest {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_GAABTest_OrAfterTutoriial, AnimationBehaviour_GAABTest>;
  int aftertutorialStep = 0;

  bool GetABTestAnimationBool() override;

  template <class V>
  void VisitFields(V& v) {
    AnimationBehaviour_GAABTest::VisitFields(v);
    v("aftertutorialStep", aftertutorialStep);
  }
};

// The switch, or the device key `PlayerPrefsKey`, or `AlwaysTrue`; otherwise true outside the
// tutorial.
class AnimationBehaviour_GAABTest_OrPlayerPrefs : public AnimationBehaviour_GAABTest {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_GAABTest_OrPlayerPrefs, AnimationBehaviour_GAABTest>;
  std::string PlayerPrefsKey;
  bool AlwaysTrue = false;

  bool isPlayerPrefs() const;
  bool GetABTestAnimationBool() override;

  template <class V>
  void VisitFields(V& v) {
    AnimationBehaviour_GAABTest::VisitFields(v);
    v("PlayerPrefsKey", PlayerPrefsKey);
    v("AlwaysTrue", AlwaysTrue);
  }
};

// The bool "LockAnyState" on (lock) or off (unlock) on entry.
class AnimationBehaviour_LockAnyState : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_LockAnyState, Engine::StateMachineBehaviour>;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;
};
class AnimationBehaviour_UnLockAnyState : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_UnLockAnyState, Engine::StateMachineBehaviour>;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;
};

// Reports a duplicate skill lock; locks nothing.
class AnimationBehaviour_LockSkill : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_LockSkill, Engine::StateMachineBehaviour>;
  int skillID = -1;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;

  template <class V>
  void VisitFields(V& v) {
    v("skillID", skillID);
  }
};

// Steps through `loops` on each entry (the second entry first) and sets the float `targetString`.
class AnimationBehaviour_LoopPickSetFloat : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_LoopPickSetFloat, Engine::StateMachineBehaviour>;
  std::vector<float> loops;
  int lastCount = 0;
  std::string targetString;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;

  template <class V>
  void VisitFields(V& v) {
    v("loops", loops);
    v("targetString", targetString);
  }
};

// Sets the int `targetString` to an entry of `loops` drawn on the shared random.
class AnimationBehaviour_RandomPickSetInt : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_RandomPickSetInt, Engine::StateMachineBehaviour>;
  std::vector<int> loops;
  std::string targetString;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;

  template <class V>
  void VisitFields(V& v) {
    v("loops", loops);
    v("targetString", targetString);
  }
};

// Sets the int `animatorParam` to the character's stack count of `targetbuffName` (0 without).
class AnimationBehaviour_AnimatorParameterStackbyBuff : public AnimationBehaviourBase {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_AnimatorParameterStackbyBuff, AnimationBehaviourBase>;
  std::string animatorParam;
  std::string targetbuffName;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;

  template <class V>
  void VisitFields(V& v) {
    v("animatorParam", animatorParam);
    v("targetbuffName", targetbuffName);
  }
};

// With an aim target: the float "CurrentHealth" = the character's HP fraction.
class AnimationBehaviour_UpdateCurrentHealth : public AnimationBehaviourBase {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_UpdateCurrentHealth, AnimationBehaviourBase>;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;
};

// With an aim target: the float "TargetDistance" = the distance from the animator's object to it.
class AnimationBehaviour_UpdateTargetDistance : public AnimationBehaviourBase {
 public:
  using Extends = Engine::Extends<AnimationBehaviour_UpdateTargetDistance, AnimationBehaviourBase>;
  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) override;
};

// Fires `inRangeCallback` when a character's aim target comes within `distanceRange` (inclusive)
// and `outOfRangeCallback` when it leaves; content wires `characterUpdate` to the character's
// per-frame update. Without a target nothing changes.
class RangeCallbackController : public Engine::Component {
 public:
  using Extends = Engine::Extends<RangeCallbackController, Engine::Component>;
  float distanceRange = 0;
  bool inRange = false;
  float currentDistance = 0;
  Engine::EventList inRangeCallback;
  Engine::EventList outOfRangeCallback;

  void characterUpdate(CharacterBase* characterBase);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("distanceRange", distanceRange);
    v("inRangeCallback", inRangeCallback);
    v("outOfRangeCallback", outOfRangeCallback);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Registers the game's bone map, the enemies' world-space widgets, the animation state
// behaviours and the range callback.
void RegisterProjectCharacterClasses();

}  // namespace Ravik::GamePlay

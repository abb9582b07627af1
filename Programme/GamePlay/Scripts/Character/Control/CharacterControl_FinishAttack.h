#pragma once
#include <functional>
#include <optional>
#include <string>

#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Project.h"
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

class CharacterMappingProject;

// The finisher variant of the player control. A posture-broken enemy carries "Finishable";
// while it does, a tap (or the first attack input) steps the player to the enemy's finisher
// point, plays one of the enemy's finisher pairs ("Finished"n on the victim, "FinishAttack"n
// on the player), holds the victim 4 s and casts skill 22. A safety timer on real time gives
// control back after 3.5 s if the skill never does. Also: a shield pose while the finger is
// down, the deflect direction for the animator, MP for every death, the preparation when a
// broken enemy is deflected, and the run to the stage end for the kill cam.
class CharacterControl_FinishAttack : public CharacterControl_Project, public IFinishTargetPreparer {
 public:
  using Extends = Engine::Extends<CharacterControl_FinishAttack, CharacterControl_Project>;
  static constexpr float FinishSafetyTimeout = 3.5f;
  static constexpr std::string_view FinishAttackAnimKey = "FinishAttack";
  static constexpr int FinishSkillID = 22;
  static constexpr float FinishMoveTime = 0.2f;
  static constexpr float FinishTurnTime = 0.9f;
  static constexpr float FinishHoldTime = 4.0f;
  static constexpr float FinishMPGain = 10.0f;
  static constexpr int InputFunction_Attack1 = 4;
  static constexpr std::string_view RedEyeSpeedEffectTimeModifierKey = "RedEyeSpeedEffectTimeModifier";

  Engine::Tween _finishSafetyTween;
  std::optional<std::string> _activeFinisherKey;
  bool lerpFinishingTarget = false;

  static int FinishAttackAnimKeyHash();

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void ResolveDamageInfoEffect(DamageInfo* damageInfo) override;
  void DisableControl() override;
  void EnableControl() override;
  // Every death reported to this character gives a 25th of the MP maximum.
  void OnDieReport(EntityBase* victim, DamageInfo* damageInfo) override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2 joyDir, bool isHeld) override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent, const ObjectParams& paramArray) override;
  void HoldRelease(float heldTime) override;
  void MouseDown() override;
  void MouseUp(Engine::Vector2 pos) override;
  void Tap() override;

  // Starts the finisher on the target; false when it cannot (no animation control, no number).
  bool FinishTarget(CharacterBase* target, CharacterMappingProject* mapping);
  // A posture-broken blocking enemy was deflected: the player turns to its finisher facing, aims
  // at it and plays "FinishPrepare".
  void FinishTargetPrepare(EntityBase* target) override;
  // The run to the stage end: 2 s of victory pose, a turn toward the target, the run; the run
  // flow hears the portal reached 2.6 s in, and control comes back at 3.3 s.
  void MoveToTargetPosition(Engine::Transform* target, float time, std::function<void()> onEnd);

 protected:
  void OnDestroy() override;

 private:
  enum class FinisherTap { None, Started };
  // Steps 5a and 5b of the finisher entry: the re-target, then the finisher on a finishable
  // aim target. Started when 5b finished the original aim target.
  FinisherTap TryFinishAimTarget();
  void FinishSafetyCleanup(Engine::Ref<CharacterBase> target);
  void SetShielding(bool on);
  void DropShieldBuff();

  Engine::Tweener finishMoveTween_;
  Engine::Tweener finishTurnTween_;
  Engine::Sequence stageEndRun_;
  float finishTurnTimer_ = 0;
};

// The swipe-driven finisher variant: no movement by drag, a swipe direction for the animator,
// and a finisher through the character's own skill bound to the animator key "FinishAttack".
class CharacterControl_FinishAttackSwipe : public CharacterControl_Project {
 public:
  using Extends = Engine::Extends<CharacterControl_FinishAttackSwipe, CharacterControl_Project>;
  static constexpr std::string_view FinishAttackAnimKey = "FinishAttack";
  static int FinishAttackAnimKeyHash();

  void DisableControl() override;
  void Drag(const DragEventData&, bool) override {}
  void JoyDrag(Engine::Vector2, bool) override {}
  void Tap() override;
  void Swipe(float angle) override;
};

void RegisterProjectCharacterControlClasses();

}  // namespace Ravik::GamePlay

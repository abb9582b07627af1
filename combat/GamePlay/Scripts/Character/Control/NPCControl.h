#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "combat/GamePlay/Scripts/AI/BattleSituation.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

class TraceTargetMovement;

// The enemy control. Its decisions come from the behaviour tree on its object, which reaches it
// through the tree's variable "npc"; the tree's tasks steer it with the operations below:
// tracing the aiming target over the navigation mesh, walking around the target while facing
// it, picking and firing skills and announcing attack phases. Its battle situation models the
// crowd around the same target, refreshed every 0.3 s, and decides the NPC's zone.
class NPCControl : public CharacterBase, public ITargetable {
 public:
  using Extends = Engine::Extends<NPCControl, CharacterBase>;
  static constexpr float MoveAnimTransitionTime = 0.5f;
  static constexpr float TraceTargetMovementUpdateTimeGap = 0.5f;
  static constexpr float BattleSituationRefreshTime = 0.3f;

  struct NPCRuntimeState : RuntimeStateBase {
    bool isAttackPhase = false;
  };

  // A 0.5 s transition of one animator float, stepped by the NPC each frame.
  struct AnimatorTransition {
    std::int32_t hash = 0;
    float from = 0, to = 0, elapsed = 0;
    bool running = false;
  };

  Engine::Ref<Engine::BehaviorTree> behaviorTree;
  std::shared_ptr<BattleSituation> battleSituation;
  AnimatorTransition moveAnimTransitionTweener;
  AnimatorTransition aimMoveAnimTransitionTweener;
  float traceTargetMovementUpdateCD = 0;
  Engine::Ref<TraceTargetMovement> traceTargetMovement;
  int currentActiveSkillID = 0;
  float updateBattleSituationCD = 0;
  Engine::Vector3 delayDirection;

  template <class V>
  void VisitFields(V& v) {
    CharacterBase::VisitFields(v);
    v("behaviorTree", behaviorTree);
  }

  // Null before set-up installs it.
  NPCRuntimeState* MyRuntimeState() const { return dynamic_cast<NPCRuntimeState*>(runtimeState.get()); }

  // ---- life cycle
  void Awake() override;
  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void SetupRuntimeState() override;
  void GamePlayUpdate() override;
  void SetupHitHurtBox() override;
  // Running skills force-stopped, no attack or move flag, attack phase left, "MovementSpeed" 0.
  void ForceResetState() override;
  // Records the skill as the AI's pick and starts it: NONE plays at once, Tap taps; any other
  // trigger type is warned about and starts nothing.
  void ForceSkillAttack(int skillID) override;
  using CharacterBase::ForceSkillAttack;
  void OnDie(DamageInfo* damageInfo) override;
  void OnCorpseCollect() override;
  void OnDestroy() override;
  void DisableControl() override { DisableBehaviourTree(); }
  void EnableControl() override { EnableBehaviourTree(); }

  // ---- hit-box owner
  void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) override;
  void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) override;
  void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) override;
  // The skill of that id (the last used one for 0 or below) ends when it is a plain skill
  // control or a running SkillControl; then the NPC stops attacking and leaves its phase.
  void OnAttackEnd(int skillID) override;

  // ---- targeting
  int TargetPriority() const override { return targetPriority_; }
  void SetTargetPriority(int value) override { targetPriority_ = value; }
  // Being aimed at puts the NPC into the hot zone at once.
  void OnTargeted_On(EntityParty targetFrom) override;
  void OnTargeted_Off() override {}

  // ---- operations of the AI tasks
  void StartTrace(Engine::Vector3 destination, bool resetAnimation);
  void StopTrace();
  void StartTrace_MovementModule(float angularSpeed, bool resetAnimation);
  void StopTrace_MovementModule();
  void StartMoveAroundTarget();
  // One frame of the walk: localDir in the NPC's frame, speed in units per second.
  void UpdateMoveAroundTarget(Engine::Vector3 localDir, float speedPerSecond, float lerpAnglePerSecond);
  void StopMoveAroundTarget();
  // The skill registered for Tap, or -1.
  int SimplePickNextSkillID() const;
  void SetNextSkillID(int skillID) { currentActiveSkillID = skillID; }
  void EnterAttackPhase();
  void ExitAttackPhase();
  void AIEndAttackPhase() { ExitAttackPhase(); }
  bool IsInAttackPhase() const { return MyRuntimeState() && MyRuntimeState()->isAttackPhase; }
  void ChangeBattleZone(BattleSituation::BattleZoneType zoneType);
  BattleSituation::BattleZoneType BattleZone() const;
  bool ChanceToEnterHotZone() const;
  void SetupBattleSituation(std::string_view classOverride);
  // The zone decision after each refresh.
  void ReadBattleSituation(BattleSituation* bs);
  // Enables the tree after `pendingTime` seconds of game time.
  void EnableBehaviourTree(float pendingTime);
  void EnableBehaviourTree();
  void DisableBehaviourTree();
  // Stops `transition` where it is and starts a new one from the float's current value to `to`.
  void TweeningAnimator(std::string_view key, float to, AnimatorTransition& transition);

 private:
  void StepTransition(AnimatorTransition& t, float dt);
  void StepJumpRootTurn(float dt);
  void TurnJumpRoot(float angle);
  void SetAnimatorFloat(std::string_view key, float value);

  int targetPriority_ = 0;
  // The side-walk turn of the rig's jump root (0.5 s, like the animator transitions).
  Engine::Quaternion jumpRootFrom_, jumpRootTo_;
  float jumpRootElapsed_ = 0;
  bool jumpRootTurning_ = false;
  bool warnedTriggerType_ = false;
};

// Registers the NPC control, the battle situation, the AI tasks and the probability selector.
void RegisterNPCClasses();

}  // namespace Ravik::GamePlay

#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/IBuffEventListener.h"
#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "combat/GamePlay/Scripts/Character/ControlCondition.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/InputActionConfiguration.h"
#include "combat/GamePlay/Scripts/Core/TriggerType.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Easing.h"

namespace Data {
class CharacterDataBase;
class SkillData;
}  // namespace Data

namespace Engine {
class Canvas;
class Collider;
class NavMeshAgent;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Ravik::GamePlay {

namespace BuffSystem {
class BuffControlBase;
class BuffEntry;
}  // namespace BuffSystem
class AimLookAtPointBase;
class AnimationEventReceiver;
struct AnimationTriggerEvent;
class BattleField;
class CharacterAnimationCallback;
class CharacterAnimationControl;
class CharacterBase;
class CharacterSetup;
class DamageInfo;
class GamePlaySystem;
class ProjectileBase;
class RootMotionTransferBase;
class SkillControlBase;

class ICharacterEventListener {
 public:
  virtual ~ICharacterEventListener() = default;
  virtual void OnCharacterHpUpdate(CharacterBase* character, float newHP, float delta) {}
  virtual void OnCharacterMaxHpUpdate(CharacterBase* character, float maxHP) {}
  virtual void OnCharacterBuffUpdate(CharacterBase* character) {}
  virtual void OnCharacterDie(CharacterBase* character) {}
  virtual void OnCharacterRevive(CharacterBase* character) {}
};

class IInterruptControlEventListener {
 public:
  virtual ~IInterruptControlEventListener() = default;
  virtual void OnCharacterInterruptControlTrigger(CharacterBase* character, InterruptControlBase* interruptControl) = 0;
  virtual void OnCharacterInterruptControlReset(CharacterBase* character, InterruptControlBase* interruptControl) = 0;
};

// The component of every fighting character (player characters, enemies, supporters): set-up
// from its rig and record, the per-frame and late-frame steps, movement and forces, stats from
// buffs, control conditions, interrupts, gauges and the skill registry.
//
// It is the attacker of its hit boxes and the damageable of its hurt boxes; hits and hit
// boxes count it by its battle instance id.
class CharacterBase : public EntityBase,
                      public BuffSystem::IBuffEventListener,
                      public HitBox::IAttacker,
                      public HurtBox::IDamageable {
 public:
  using Extends = Engine::Extends<CharacterBase, EntityBase>;
  using TriggerType = InputSystem::TriggerType;
  using Action = std::function<void()>;

  static constexpr std::string_view MP = "MP";
  static constexpr std::string_view InterruptControlNamespace = "Ravik.GamePlay.Character.Interrupt";
  static constexpr std::string_view AccumlateStatusNamespace = "Ravik.GamePlay.Character.AccumulateStatus";
  static constexpr float FindTargetTimeGap = 0.3f;

  // Runtime flags; subclasses of the character use subclasses of it.
  struct RuntimeStateBase {
    virtual ~RuntimeStateBase() = default;
    bool isMoving = false, isIdle = false, isAttacking = false, isFallDown = false, isInAir = false,
         isDied = false, isInBattle = false, isOffStage = false;
  };

  // A timed constant push.
  struct ExternalForce {
    int handlerID = -1;
    Engine::Vector3 extraForce;  // displacement per second
    float extraForceTime = 0;    // seconds left
  };

  // The named-state machine of the player control's states.
  class StateMachine {
   public:
    class State {
     public:
      virtual ~State() = default;
      const std::string& StateName() const { return _stateName; }
      virtual void OnEnter(const std::string& lastStateName, const ObjectParams& param) {}
      virtual void OnExit(const std::string& nextStateName) {}
      virtual void OnUpdate() {}
      StateMachine* stateMachine = nullptr;

     protected:
      std::string _stateName;
    };

    explicit StateMachine(CharacterBase* owner) : character(owner) {}
    // The first registration of a name wins.
    void AddState(std::unique_ptr<State> state);
    bool IsStateExist(std::string_view name) const { return stateDict.contains(std::string(name)); }
    // An unknown name logs "State <name> is not found!" and changes nothing.
    void ChangeState(std::string_view nextStateName, const ObjectParams& param = {});
    void ChangeState(const State& state, const ObjectParams& param = {}) { ChangeState(state.StateName(), param); }

    CharacterBase* character;
    State* currentState = nullptr;
    std::map<std::string, std::unique_ptr<State>> stateDict;
  };

  CharacterBase();
  ~CharacterBase() override;

  // ---- fields
  int instanceID = 0;
  Engine::Ref<CharacterSetup> rig;
  Engine::Vector3 extraForce, lastExtraForcePos, extraForceEndPoint;
  float extraForceTime = 0, extraForceMaxTime = 0;
  Engine::EaseFunction extraForceEasing = nullptr;
  std::vector<ExternalForce> externalForceList;
  float currentMovementSpeed = 0;
  float moveSpeedMod = 1;
  float currentAttackSpeed = 1;
  float attackSpeedMod = 1;
  float dieTimeCount = 0;
  std::optional<float> temporaryDisableHurtBoxTimeCount;
  float UpdateEventCD = 0;
  bool isMovedInFrame = false;
  bool ForceSkipGravity = false;
  Engine::Event<CharacterBase*> ExtraUpdateEvent;
  bool isAimingLockOn = false;
  Engine::Ref<EntityBase> aimingTarget;
  int lastAimingTargetObjectID = -1;
  float aimCD = 0;
  std::vector<Engine::Ref<EntityBase>> aimableTargetListCache;
  std::map<int, Engine::Ref<SkillControlBase>> skillControlDict;  // by skill id
  std::vector<int> skillControlOrder;                             // registration order
  ControlCondition currentControlCondition;
  int lastSkillID = -1;
  std::map<TriggerType, int> activeTypeSkillIdDict;
  std::vector<Engine::Ref<ProjectileBase>> projectileList;
  std::unique_ptr<RuntimeStateBase> runtimeState;
  ControlCondition defaultControlCondition;
  std::map<std::string, std::unique_ptr<InterruptControlBase>, std::less<>> interruptDict;
  std::map<std::string, std::vector<IInterruptControlEventListener*>, std::less<>> interruptEventListenerDict;
  std::map<std::string, std::unique_ptr<AccumulateStatusBase>, std::less<>> accumulateStatusDict;
  AccumulateStatusBase* mpBar = nullptr;
  std::vector<Action> disposableUpdateActionList;
  std::vector<Action> disposableLateUpdateActionList;
  std::vector<ICharacterEventListener*> eventListenerList;
  std::shared_ptr<Data::CharacterDataBase> characterData;
  Engine::Ref<GamePlaySystem> gpSystem;
  Engine::Ref<Engine::Transform> uiRoot;
  Engine::Ref<Engine::Canvas> canvas;

  // ---- rig and record accessors (the rig must be set for the first five)
  Engine::Rigidbody* RigidBody() const;
  Engine::NavMeshAgent* NavMeshAgent() const;
  Engine::Transform* GroundRoot() const;
  Engine::Transform* JumpRoot() const;
  BuffSystem::BuffControlBase* BuffControl() const;
  AimLookAtPointBase* AimLookAtPoint() const;
  AnimationEventReceiver* GetAnimationEventReceiver() const;
  CharacterAnimationControl* AnimControl() const;
  CharacterAnimationCallback* AnimCallback() const;
  RootMotionTransferBase* RootMotionTransfer() const;
  Engine::Transform* SkillLoadingRoot() const;
  const ControlCondition& DefaultControlCondition() const { return defaultControlCondition; }
  float CurrentMovementSpeed() const { return currentMovementSpeed; }
  float CurrentAttackSpeed() const { return currentAttackSpeed; }
  Engine::Vector3 ExtraForce() const { return extraForce; }
  float CurrentMPValue() const { return mpBar ? mpBar->currentAccumulatedValue : 0.0f; }
  float MaxMPValue() const { return mpBar ? mpBar->MaxValue() : 0.0f; }
  Engine::Collider* Collider();
  float BlowAffectRate() const;
  float KnockBackResist() const;
  bool IsMe() const;
  // The rig mapping's centre for a general mapping, else the own transform.
  virtual Engine::Transform* CenterRoot() const;

  // ---- set-up and frames
  virtual void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
                     GamePlaySystem* system);
  virtual void SetupRuntimeState();
  virtual void SetIgnoreCollision(Engine::Collider* col, bool ignore);
  virtual void SetupRigEvent();
  virtual void GamePlayUpdate();
  virtual void SetupHitHurtBox() {}
  virtual void SetupAnimationControl();
  // Dead by its runtime state.
  bool IsDead() const { return runtimeState && runtimeState->isDied; }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // ---- hit and hurt boxes
  void DisableAllHitBox();
  void EnableAllHitBox();
  // Off; with enableAfter > 0 back on after that many seconds, otherwise until enabled.
  void DisableAllHurtBox(float enableAfter);
  void EnableAllHurtBox();

  // ---- character events
  void RegisterEventListener(ICharacterEventListener* listener);
  void UnRegisterEventListener(ICharacterEventListener* listener);
  void ClearAllEventListener() { eventListenerList.clear(); }
  void EventDispatch_OnCharacterHpUpdate(int newHP, int delta);
  void EventDispatch_OnCharacterMaxHpUpdate(float newMaxHP);
  void EventDispatch_OnCharacterBuffUpdate();
  void EventDispatch_OnCharacterDie();
  void EventDispatch_OnCharacterRevive();

  // ---- hits taken and dealt
  int GetOwnerID() override { return instanceID; }
  // The hit's gate for immunity, buff triggers, reaction, HP change and death.
  void OnDamaged(DamageInfo* damageInfo) override;
  // The hit reaction only: blow-off, knock-back, stagger.
  virtual void ResolveDamageInfoEffect(DamageInfo* damageInfo);
  virtual void OnDie(DamageInfo* damageInfo);
  // Whether a character of `party` is among this one's targets; the lists are built once per
  // party and friendly-fire flag, so the hit rule allocates nothing.
  bool IsTargetParty(EntityParty party, bool withFriendlyFire);

  // ---- battle reports about other entities
  virtual void OnBornReport(EntityBase* newComer) {}
  virtual void OnDieReport(EntityBase* victim, DamageInfo* damageInfo);
  virtual void OnEnterAttackPhaseReport(CharacterBase* npc) {}
  virtual void OnExitAttackPhaseReport(CharacterBase* npc) {}
  virtual void OnEntityOffStageReport(EntityBase* entity);
  virtual void OnBattleFieldReady(BattleField* bf) {}
  virtual void OnBattleFieldReset() {}

  // ---- player-control operations the battle system's switch uses
  virtual bool IsOffStagePending() const { return false; }
  virtual void OnPlayerOffStage() {}
  virtual void OnPlayerOnStage() {}

  // ---- aiming
  virtual bool ShouldFindAimTarget();
  virtual void OnAimTargetTick();
  virtual EntityBase* FindAimTarget(const std::vector<EntityParty>& targetIFF);
  virtual EntityBase* FindAimTargetWithBuff(const std::vector<EntityParty>& targetIFF, std::string_view buffName);
  virtual bool IsEntityAimable(EntityBase* entity);
  virtual void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {}
  virtual void UpdateIsInBattleState();
  void AimClosestTarget();
  void AimSpecifyTarget(EntityBase* entity);
  void AimNextTarget();
  EntityBase* FindNextAimTarget(const std::vector<EntityParty>& targetIFF);
  // The nearest candidate within aimingInSightAngle degrees of `forward`; the candidates go to
  // `aimableList` (when given) and the cache.
  EntityBase* FindTargetInSight(Engine::Vector3 forward, const std::vector<EntityParty>& targetIFF,
                                std::vector<Engine::Ref<EntityBase>>* aimableList);
  void UpdateAimableTargetListCache();
  void RecordAimableTargetListCache(const std::vector<Engine::Ref<EntityBase>>& origin);
  void LerpToLookAtTarget();
  void ForceLookAtTarget();
  void UpdateAimLookAtRoot();
  virtual std::vector<EntityParty> GetTargetIFF(bool withFriendlyFire);
  virtual std::vector<EntityParty> GetAllyIFF();

  // ---- movement and forces
  void Move(Engine::Vector3 dir, float scaler, bool applyRotation, float lookAtLerpAnglePerSecond);
  void Move_LocalDir(Engine::Vector3 localDir, float scaler, bool applyRotation, float lookAtLerpAnglePerSecond);
  void Move_ForwardWorldPos(Engine::Vector3 worldPos, float scaler, bool applyRotation,
                            float lookAtLerpAnglePerSecond);
  // The one displacement primitive: the agent, else the rigid body, else the transform; the
  // vertical part lifts the jump root.
  void _Move(Engine::Vector3 dir);
  virtual void WarpTo(const Engine::Vector3& worldPos);
  void LookAtLerp(Engine::Vector3 worldDir, float angleDelta);
  // Turns toward the aiming target by at most lerpAngle degrees, unless disableLookAtTarget.
  void LerpToLookAtTarget(float lerpAngle);
  void Dash(Engine::Vector3 dir, float magnitude, float lastingTime);
  void ForwardDash();
  void ApplyExtraForce(Engine::Vector3 dir, float magnitude, float lastingTime, Engine::Ease ease);
  void ClearExtraForce();
  void ApplyExternalForce(Engine::Vector3 dir, float magnitude, float lastingTime, int handlerID);
  void ClearExternalForce(int handlerID);
  void ClearAllExternalForce() { externalForceList.clear(); }
  virtual bool ShouldStickToGround();
  void StickJumpRootToGround();
  float MoveMaxAnglePerSecond() const;
  float MoveMaxAngleDelta() const;

  // ---- stats from buffs
  virtual void UpdateBuffEffect(BuffSystem::BuffEntry* buffEntry);
  void OnBuffAdded(BuffSystem::BuffEntry* buffEntry) override { UpdateBuffEffect(buffEntry); }
  void OnBuffRemoved(BuffSystem::BuffEntry* buffEntry) override { UpdateBuffEffect(buffEntry); }
  void OnBuffStacked(BuffSystem::BuffEntry* buffEntry) override { UpdateBuffEffect(buffEntry); }
  void OnBuffUnStacked(BuffSystem::BuffEntry* buffEntry) override { UpdateBuffEffect(buffEntry); }
  void OnMovementSpeedUpdateTick();
  virtual void OnMovementSpeedChanged(float newSpeed, float scaler);
  void OnAttackSpeedUpdateTick();
  virtual void OnAttackSpeedChanged(float newSpeed, float scaler);
  float StaggerThreshold();
  float BlowThreshold();
  int ExtraHP();
  // A raise adds the difference to the current HP; a cut clamps it to the new maximum.
  virtual void OnExtraHPUpdated(int newExtraHP);
  virtual void OnHpUpdated(int newHP, int delta) { EventDispatch_OnCharacterHpUpdate(newHP, delta); }
  virtual void Heal(int hp);

  // ---- death and revival hooks
  virtual void OnCorpseCollect();
  // Back to life with full HP; the hurt boxes return 3 s of game time later.
  virtual void Revive();

  // ---- control conditions, interrupts, gauges
  void SetupControlCondition(CharacterSetup* rig);
  void AddInterrupt(std::string_view key, const ObjectParams& parameters = {});
  void RemoveInterrupt(std::string_view key);
  // One lasting copy of an interrupt key, for callers that keep a key past the interrupt.
  static const std::string* InternInterruptKey(std::string_view key);
  void RemoveAllInterrupt();
  void ApplyAllInterruptControlCondition();
  virtual void HandleExtraControlCondition(const ControlCondition& cc);
  virtual void DisableControl() {}
  virtual void EnableControl() {}
  // A blow-off started (true) or ended (false); the player control switches its states.
  virtual void OnBlowOffStateSwitch(bool blowing) {}
  InterruptControlBase* GetInterrupt(std::string_view key) const;
  void RegisterInterruptControlEvent(std::string_view key, IInterruptControlEventListener* callback);
  void UnregisterInterruptControlEvent(std::string_view key, IInterruptControlEventListener* callback);
  void ClearAllInterruptControlEvent(std::string_view key);
  void EventDispatch_OnCharacterInterruptControlTrigger(InterruptControlBase* interrupt);
  void EventDispatch_OnCharacterInterruptControlReset(InterruptControlBase* interrupt);

  virtual void SetupAllAccumulateStatus();
  void InitAccumulateStatus(std::string_view key, std::shared_ptr<const Data::AccumulateStatusData> data);
  void IncreaseAccumulateStatus(std::string_view key, float value, const ObjectParams& extraParam = {});
  void DecreaseAccumulateStatus(std::string_view key, float value, const ObjectParams& extraParam = {});
  void AccumulateStatusUpdate();
  void RegisterAccumulateStatusEvent(std::string_view key, IAccumulateStatusEventListener* callback);
  void UnregisterAccumulateStatusEvent(std::string_view key, IAccumulateStatusEventListener* callback);
  void ClearAllAccumulateStatusEvent(std::string_view key);
  static std::vector<std::string> GetAllAccumulateStatusAssembly();

  // ---- skills
  void SetupSkillControls();
  void AutoPrepareAvailableSkills();
  std::shared_ptr<Data::SkillData> GetSkillData(int skillID) const;
  virtual SkillControlBase* PrepareSkill(int skillID, bool isInstantSkill);
  virtual void UnPrepareSkill(int skillID);
  int GetActiveTypeSkillID(TriggerType triggerType) const;
  void ForceSkillAttack(int skillID, bool forceEndCurrentSkill);
  virtual void ForceSkillAttack(int skillID);
  void ForceEndCurrentSkill();
  virtual void ForceResetState();
  void RefreshAllSkillCD();
  SkillControlBase* GetSkillControl(const Data::SkillData* skillData) const;
  SkillControlBase* GetSkillControl(int skillID) const;
  SkillControlBase* GetSkillControl(const InputSystem::InputActionConfiguration& inputEventSet) const;
  SkillControlBase* GetLastSkillControl() const;
  std::vector<SkillControlBase*> GetAllSkillControl() const;
  int GetSkillIDByAnimatorKey(std::string_view animKey) const;
  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev, int passSkillID);
  void RefreshProjectileList();
  void ClearAllProjectile();
  void ClearAllProjectileWhen(const std::function<bool(ProjectileBase*)>& predicate);

  template <class V>
  void VisitFields(V& v) {
    EntityBase::VisitFields(v);
    v("uiRoot", uiRoot);
  }

 protected:
  // Runs the one-shot actions queued on `list`; actions queued meanwhile wait for the next run.
  static void RunDisposable(std::vector<Action>& list, std::vector<Action>& running);

 private:
  void ExtraForceStep(float dt);
  void ExternalForceStep(float dt);
  void SetupWorldSpaceUI();
  bool Finite(const Engine::Vector3& v, const char* what) const;
  // Only a SkillControl has a cooldown and can be forced; others are skipped, warned once.
  void WarnNotPlayable(int skillID);
  bool warnedNotPlayable_ = false;

  // Candidates of the aim searches, kept to avoid allocating on each tick.
  void CollectAimCandidates(const std::vector<EntityParty>& targetIFF, bool ordered, bool testCanAim);
  EntityBase* NearestCandidate(const std::vector<Engine::Ref<EntityBase>>& candidates) const;

 protected:
  // The aim target change with its targeted notices; the hostile parties, built once.
  void _OnAimTargetChanged(EntityBase* newTarget);
  const std::vector<EntityParty>& TargetIFFCached(bool withFriendlyFire);

 private:

  Engine::Ref<Engine::Collider> _collider;
  std::vector<Engine::Ref<EntityBase>> aimCandidates_;
  std::vector<EntityParty> targetIFFCache_[2];
  int targetIFFCacheParty_[2] = {-1, -1};
  std::vector<Action> runningUpdateActions_;  // reused: the frame allocates nothing in steady state
  std::vector<Action> runningLateActions_;
  std::string interruptKeyScratch_;
  // The map node of the last removed interrupt, reused by the next one added.
  decltype(interruptDict)::node_type spareInterruptNode_;
  ObjectParams staggerParamsScratch_;
};

}  // namespace Ravik::GamePlay

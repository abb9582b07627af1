/*
 * Runs a character steered by a behaviour tree instead of gestures. Setup prepares the tree and
 * the battle situation, then starts the tree after a delay. GamePlayUpdate steps the animator
 * fades and the jump-root turn, refreshes the battle situation on a countdown and then runs the
 * base update. Movement goes through the NavMeshAgent, either straight to a point or led by a
 * TraceTargetMovement module, or around the target by direct steps. Skills begin in
 * ForceSkillAttack and finish in OnAttackEnd, and the attack phase is reported to the
 * GamePlaySystem when its flag changes.
 */
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"

#include <cmath>
#include <set>
#include <string>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/AI/NPCTaskBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "engine/assets/AssetTypes.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
using Key = CharacterAnimatorKey;

// Needs the rig, and skips empty entries in its two lists.
void SetupBoxes(CharacterBase* c) {
  if (!c->rig) return;
  for (const auto& hb : c->rig->hitBoxList)
    if (hb) hb->Setup(c);
  for (const auto& hb : c->rig->hurtBoxList)
    if (hb) hb->Setup(c);
}

// The owner of a hit is the skill the hit box is serving at that moment. Null without a hit box or
// a matching control, and the hit callbacks then drop the event.
SkillControlBase* SkillOf(const CharacterBase* c, HitBox* hitBox) {
  return hitBox ? c->GetSkillControl(hitBox->currentSkillID()) : nullptr;
}

// Maps progress from 0 to 1 onto the tween library's default curve, so the fades stepped by hand
// here follow the same easing as its tweens.
float Ease(float t) { return Engine::GetEasingFunction(Engine::Tween::DefaultEase())(0, 1, t); }
}  // namespace

// ------------------------------------------------------------------ life cycle

void NPCControl::Awake() {
  CharacterBase::Awake();
  // A tree that is already assigned is left as it is.
  if (behaviorTree) return;
  // No tree may run before set-up.
  if (auto* tree = GetComponent<Engine::BehaviorTree>()) {
    behaviorTree = tree;
    tree->startWhenEnabled = false;
    tree->DisableBehavior();
  }
}

void NPCControl::SetupRuntimeState() { runtimeState = std::make_unique<NPCRuntimeState>(); }

void NPCControl::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                       GamePlaySystem* system) {
  // The data pointer is moved away here, so the lines below must read the characterData member and
  // not the parameter.
  CharacterBase::Setup(id, std::move(data), characterRig, system);
  if (Engine::NavMeshAgent* agent = NavMeshAgent(); agent && characterData)
    agent->speed = characterData->moveSpeedPerSecond;
  // The AI fires Tap skills; Auto ones become Tap.
  for (int skill : skillControlOrder)
    if (SkillControlBase* control = GetSkillControl(skill); control && control->triggerType == TriggerType::Auto)
      control->triggerType = TriggerType::Tap;

  Engine::BehaviorTree* tree = behaviorTree.get();
  if (!tree) tree = GetComponent<Engine::BehaviorTree>();
  // Noted before a component is added, so the fallback below can tell a tree that came with the
  // object from one created here.
  const bool hadComponent = tree != nullptr;
  if (!tree) {
    tree = gameObject()->AddComponent<Engine::BehaviorTree>();
    tree->startWhenEnabled = false;
    tree->DisableBehavior();
  }
  behaviorTree = tree;
  tree->restartWhenComplete = true;
  // Ticks of the tree depend on GamePlaySystem::ShouldUpdate, not on the component's enabled state
  // alone.
  tree->SetTickGate(&GamePlaySystem::ShouldUpdate);
  std::shared_ptr<const Engine::Bt::TreeDefinition> definition;
  const std::string path = characterData ? characterData->aiResourcePath : std::string();
  if (!path.empty())
    if (auto asset = RavikCommon::ResourcesController::CreateAsset<Engine::BehaviorTreeAsset>(path, true))
      definition = asset->tree;
  // A tree loaded from the data's path replaces the component's own. Without one, a component that
  // was already there keeps its external tree, and no warning is given.
  if (definition) {
    tree->SetExternalTree(definition);
  } else if (!hadComponent || !tree->externalTreeDefinition()) {
    // Shared by all NPCs, so each path is reported once: a second NPC with the same missing tree
    // stays silent.
    static std::set<std::string, std::less<>> warned;
    if (warned.emplace(path).second)
      EditorDebug::LogWarning(name() + ": no behaviour tree" + (path.empty() ? std::string() : " at \"" + path + "\"") +
                              "; it stands idle");
  }
  // Set after the definition is chosen and before the delayed start, so the variable is in place
  // when the tree first runs.
  tree->SetVariableValue<Engine::Ref<NPCControl>>("npc", Engine::Ref<NPCControl>(this));

  SetupBattleSituation(characterRig ? std::string_view(characterRig->npcBattleSituationClassName) : std::string_view());
  // The start is delayed by at least 0.1 s: a birth delay of 0 gives 0.1, one of 1.5 stays 1.5.
  EnableBehaviourTree(std::max(0.1f, characterRig ? characterRig->bornPendingTime : 0.0f));
}

void NPCControl::SetupHitHurtBox() { SetupBoxes(this); }

void NPCControl::GamePlayUpdate() {
  const float dt = Engine::Time::deltaTime();
  StepTransition(moveAnimTransitionTweener, dt);
  StepTransition(aimMoveAnimTransitionTweener, dt);
  StepJumpRootTurn(dt);
  if (battleSituation) {
    // Counts down to the next refresh, with at most one refresh per update. The countdown restarts
    // from the full interval and drops any overshoot: with 0.02 s left and a frame of 0.05 s, the
    // extra 0.03 s is lost.
    updateBattleSituationCD -= dt;
    if (updateBattleSituationCD <= 0) {
      battleSituation->Refresh();
      ReadBattleSituation(battleSituation.get());
      updateBattleSituationCD = BattleSituationRefreshTime;
    }
  }
  CharacterBase::GamePlayUpdate();
}

void NPCControl::ForceResetState() {
  CharacterBase::ForceResetState();
  runtimeState->isAttacking = false;
  runtimeState->isMoving = false;
  ExitAttackPhase();
  // The fade must be stopped before the 0 is written, or the next update would overwrite it with
  // an in-between speed.
  moveAnimTransitionTweener.running = false;
  SetAnimatorFloat(Key::Animator_MovementSpeed, 0);
}

// Starts the skill and marks the NPC as attacking until OnAttackEnd. The id is stored first
// because the attack phase methods use it to find the skill whose report setting applies.
void NPCControl::ForceSkillAttack(int skillID) {
  currentActiveSkillID = skillID;
  SkillControlBase* control = PrepareSkill(skillID, false);
  if (!control) return;
  auto* playable = dynamic_cast<SkillControl*>(control);
  const bool startable =
      playable && (control->triggerType == TriggerType::NONE || control->triggerType == TriggerType::Tap);
  if (!startable) {
    // Nothing would end the attack: the NPC is not marked attacking.
    if (!warnedTriggerType_) {
      warnedTriggerType_ = true;
      EditorDebug::LogWarning(name() + ": skill " + std::to_string(skillID) +
                              " is not a NONE or Tap SkillControl; the AI cannot start it");
    }
    return;
  }
  // Set before the skill starts: if the skill ended within the call below, OnAttackEnd would clear
  // the flag, and setting it afterwards would leave the NPC attacking.
  runtimeState->isAttacking = true;
  if (control->triggerType == TriggerType::NONE)
    playable->DirectPlaySkill();
  else
    playable->Tap();
}

void NPCControl::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {
  if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHit(hitBox, hurtBox);
}

void NPCControl::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {
  if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHitNonCharacter(hitBox, hurtBox);
}

void NPCControl::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
}

void NPCControl::OnAttackEnd(int skillID) {
  const Engine::Ref<NPCControl> self(this);
  // An id of 0 or less means the last skill, so -1 ends whichever skill was played last.
  SkillControlBase* control = GetSkillControl(skillID > 0 ? skillID : lastSkillID);
  // A SkillControl is told only while its skillOn flag is set, so one that is already off gets no
  // second end. Other kinds of control are told regardless.
  if (control && (!dynamic_cast<SkillControl*>(control) || control->skillOn)) control->OnSkillEnd();
  // Ending a skill may take the NPC with it, so members are touched only after this check.
  if (!self) return;
  runtimeState->isAttacking = false;
  ExitAttackPhase();
}

// Stops movement, attack phase and hit boxes before the death is reported, so the system hears of
// an NPC that no longer acts.
void NPCControl::OnDie(DamageInfo* damageInfo) {
  const Engine::Ref<NPCControl> self(this);
  CharacterBase::OnDie(damageInfo);
  if (!self) return;
  StopTrace();
  ExitAttackPhase();
  DisableAllHitBox();
  // Asked again after the base handling and the clean-up: a character that no longer counts as
  // dead is not reported.
  if (!IsDead()) return;
  if (GamePlaySystem* system = gpSystem.get()) system->DieReport(this, damageInfo);
}

// The report goes out at once, while the object stays for the rig's delay. It may be gone before
// the delay runs out, so the callback checks its reference.
void NPCControl::OnCorpseCollect() {
  CharacterBase::OnCorpseCollect();
  if (GamePlaySystem* system = gpSystem.get()) system->CorpseCollectReport(this);
  const float delay = rig ? rig->corpseHandleDelayTime : 0.0f;
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<NPCControl>(this)] {
        if (self) Engine::Destroy(self->gameObject());
      },
      delay, false);
}

void NPCControl::OnDestroy() {
  CharacterBase::OnDestroy();
  moveAnimTransitionTweener.running = false;
  aimMoveAnimTransitionTweener.running = false;
}

// Being targeted makes the NPC Hot at once, whatever the tolerance. ReadBattleSituation can still
// send it back to Cold at a later refresh.
void NPCControl::OnTargeted_On(EntityParty) { ChangeBattleZone(BattleSituation::BattleZoneType::Hot); }

// ------------------------------------------------------------------ battle situation

void NPCControl::SetupBattleSituation(std::string_view classOverride) {
  // Set up once; later calls keep the existing situation and ignore their class name.
  if (battleSituation) return;
  std::unique_ptr<BattleSituation> made;
  if (classOverride.empty()) {
    made = std::make_unique<BattleSituation>();
  } else {
    made = Engine::ClassRegistry::Create<BattleSituation>(classOverride);
    if (!made) {
      EditorDebug::LogWarning(name() + ": battle situation \"" + std::string(classOverride) +
                              "\" names no registered class; the plain one is used");
      // The empty name takes the plain branch, so this recursion ends after one level.
      SetupBattleSituation({});
      return;
    }
  }
  battleSituation = std::move(made);
  battleSituation->Setup(this);
  auto* inspector = gameObject()->AddComponent<BattleSituationInspector>();
  inspector->target = battleSituation;
}

// Without a battle situation the NPC counts as Cold.
BattleSituation::BattleZoneType NPCControl::BattleZone() const {
  return battleSituation ? battleSituation->battleZoneType : BattleSituation::BattleZoneType::Cold;
}

void NPCControl::ChangeBattleZone(BattleSituation::BattleZoneType zoneType) {
  if (battleSituation) battleSituation->battleZoneType = zoneType;
}

// For an even draw between 0 and 1 this is a chance of one in five: 0.85 enters, 0.5 does not.
bool NPCControl::ChanceToEnterHotZone() const { return Engine::Random::value() >= 0.8f; }

// Moves the NPC between Hot and Cold, at most once per call. Leaving needs a count above the
// tolerance and entering needs one below it, so the NPC does not flicker at the limit. With a
// tolerance of 2, a count of 3 sends a Hot NPC out, 2 changes nothing, and 1 gives a Cold NPC its
// draw. While it has an aiming target, the player's aim on it keeps or makes it Hot at any count.
void NPCControl::ReadBattleSituation(BattleSituation* bs) {
  if (!bs) return;
  const int tolerance = characterData ? characterData->hotZoneTolerance : 0;
  if (bs->battleZoneType == BattleSituation::BattleZoneType::Hot) {
    if (!aimingTarget) {
      bs->battleZoneType = BattleSituation::BattleZoneType::Cold;
    } else if (!(bs->currentHotZoneCount <= tolerance || bs->IsPlayerAimingMe())) {
      bs->battleZoneType = BattleSituation::BattleZoneType::Cold;
      if (Engine::Log::DiagnosticsEnabled()) EditorDebug::LogWarning(name() + " goes into CZ!");
    }
    return;
  }
  if (!aimingTarget) return;
  // The chance is drawn only when the count leaves room, as the condition reads.
  if ((bs->currentHotZoneCount < tolerance && Engine::Random::value() >= 0.8f) || bs->IsPlayerAimingMe()) {
    bs->battleZoneType = BattleSituation::BattleZoneType::Hot;
    if (Engine::Log::DiagnosticsEnabled()) EditorDebug::Log(name() + " goes into HZ!");
  }
}

// ------------------------------------------------------------------ behaviour tree

void NPCControl::EnableBehaviourTree(float pendingTime) {
  // Without a tree nothing is scheduled. The callback checks its reference, since the NPC may be
  // gone when the delay ends.
  if (!behaviorTree) return;
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<NPCControl>(this)] {
        if (self) self->EnableBehaviourTree();
      },
      pendingTime, false);
}

void NPCControl::EnableBehaviourTree() {
  if (Engine::BehaviorTree* tree = behaviorTree.get()) tree->EnableBehavior();
}

void NPCControl::DisableBehaviourTree() {
  if (Engine::BehaviorTree* tree = behaviorTree.get()) tree->DisableBehavior();
}

// ------------------------------------------------------------------ animator transitions

void NPCControl::SetAnimatorFloat(std::string_view key, float value) {
  if (CharacterAnimationControl* anim = AnimControl()) anim->Play(anim->GetKeyToHash(key), AnimatorValue(value));
}

// Starts a fade from the value the animator shows now, so replacing a fade midway causes no jump:
// one caught at 0.4 on its way to 1 goes back to 0 from 0.4.
void NPCControl::TweeningAnimator(std::string_view key, float to, AnimatorTransition& transition) {
  // Cleared before the early return, so that an old fade does not go on toward its former goal
  // when the animator is missing.
  transition.running = false;
  CharacterAnimationControl* anim = AnimControl();
  if (!anim || !anim->animator) return;
  // The hash is kept, so the steps need no further key lookup.
  transition.hash = anim->GetKeyToHash(key);
  transition.from = anim->animator->GetFloat(transition.hash);
  transition.to = to;
  transition.elapsed = 0;
  transition.running = true;
}

void NPCControl::StepTransition(AnimatorTransition& t, float dt) {
  if (!t.running) return;
  CharacterAnimationControl* anim = AnimControl();
  if (!anim || !anim->animator) {
    t.running = false;
    return;
  }
  t.elapsed += dt;
  // Clamped so that a long frame cannot overshoot. Halfway through the time p is 0.5; past the end
  // it is 1, and that last value is still played before the fade stops.
  const float p = std::clamp(t.elapsed / MoveAnimTransitionTime, 0.0f, 1.0f);
  anim->Play(t.hash, AnimatorValue(t.from + (t.to - t.from) * Ease(p)));
  if (p >= 1) t.running = false;
}

// Turns the jump root about the vertical axis to an angle in degrees, starting from its present
// rotation. Each call restarts the timer, so repeated calls follow the newest angle from wherever
// the root has got to.
void NPCControl::TurnJumpRoot(float angle) {
  Engine::Transform* jump = JumpRoot();
  if (!jump) return;
  jumpRootFrom_ = jump->localRotation();
  jumpRootTo_ = Engine::Quaternion::Euler(0, angle, 0);
  jumpRootElapsed_ = 0;
  jumpRootTurning_ = true;
}

void NPCControl::StepJumpRootTurn(float dt) {
  if (!jumpRootTurning_) return;
  Engine::Transform* jump = JumpRoot();
  // If the jump root has gone away, the turn is dropped rather than kept waiting for a new one.
  if (!jump) {
    jumpRootTurning_ = false;
    return;
  }
  jumpRootElapsed_ += dt;
  const float p = std::clamp(jumpRootElapsed_ / MoveAnimTransitionTime, 0.0f, 1.0f);
  jump->SetLocalRotation(Engine::Quaternion::SlerpUnclamped(jumpRootFrom_, jumpRootTo_, Ease(p)));
  if (p >= 1) jumpRootTurning_ = false;
}

// ------------------------------------------------------------------ movement

namespace {
// Whether the agent can still take a destination: not switched off, and not going away with
// its object (its tree ends after the agent when both are torn down).
bool Steerable(const Engine::NavMeshAgent& agent) {
  return agent.isActiveAndEnabled() && !agent.gameObject()->IsDestroyPending();
}
}  // namespace

// Sends the agent to a point. With resetAnimation false the speed fade is left alone, which suits
// a new destination during a walk.
void NPCControl::StartTrace(Engine::Vector3 destination, bool resetAnimation) {
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) {
    agent->SetDestination(destination);
    agent->isStopped = false;
  }
  if (resetAnimation) TweeningAnimator(Key::Animator_MovementSpeed, 1, moveAnimTransitionTweener);
  runtimeState->isMoving = true;
}

void NPCControl::StopTrace() {
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) {
    // The goal becomes the NPC's own position, so that clearing isStopped later does not resume
    // the old path. An agent that is disabled or being torn down gets no destination, only the
    // stop flag.
    if (Steerable(*agent)) agent->SetDestination(transform()->position());
    agent->isStopped = true;
  }
  TweeningAnimator(Key::Animator_MovementSpeed, 0, moveAnimTransitionTweener);
  runtimeState->isMoving = false;
}

// Follows the aiming target: the module computes the positions and the agent walks to them. The
// module is added on first use and then reused; without a target nothing is started.
void NPCControl::StartTrace_MovementModule(float angularSpeed, bool resetAnimation) {
  if (!traceTargetMovement) traceTargetMovement = gameObject()->AddComponent<TraceTargetMovement>();
  if (!aimingTarget) return;
  TraceTargetMovement* module = traceTargetMovement.get();
  module->endType = TraceTargetMovement::EndType::LifeTime;
  module->lifeTime = -1;
  module->moveSpeed = currentMovementSpeed;
  module->angularSpeed = angularSpeed;
  module->lockY = true;
  module->SetReferenceTransform(transform());
  module->SetTarget(aimingTarget->transform());
  // The module outlives a single chase, so the old listener must go first or each start would add
  // another.
  module->ClearListener_Replace();
  // Takes the place of the module's own movement: each position becomes the agent's destination.
  // The reference is checked because the callback may outlive the NPC.
  module->AddListener_Replace([self = Engine::Ref<NPCControl>(this)](Engine::Vector3 position, Engine::Quaternion) {
    if (!self) return;
    if (Engine::NavMeshAgent* agent = self->NavMeshAgent()) agent->SetDestination(position);
  });
  module->Activate();
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) agent->isStopped = false;
  if (resetAnimation) TweeningAnimator(Key::Animator_MovementSpeed, 1, moveAnimTransitionTweener);
  runtimeState->isMoving = true;
}

void NPCControl::StopTrace_MovementModule() {
  // The module goes off first; otherwise it could still hand the agent a new destination after the
  // stop.
  if (TraceTargetMovement* module = traceTargetMovement.get()) module->Deactivate();
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) {
    if (Steerable(*agent)) agent->SetDestination(transform()->position());
    agent->isStopped = true;
  }
  TweeningAnimator(Key::Animator_MovementSpeed, 0, moveAnimTransitionTweener);
  runtimeState->isMoving = false;
}

// Begins circling with the look-at-target flag forced on. Speed and aim-move have separate
// transition records, so the two fades can run side by side.
void NPCControl::StartMoveAroundTarget() {
  currentControlCondition.forceMoveLookAtTarget = true;
  TweeningAnimator(Key::Animator_MovementSpeed, 1, moveAnimTransitionTweener);
  TweeningAnimator(Key::Animator_AimMove, 1, aimMoveAnimTransitionTweener);
  runtimeState->isMoving = true;
}

void NPCControl::UpdateMoveAroundTarget(Engine::Vector3 localDir, float speedPerSecond, float lerpAnglePerSecond) {
  // Halves the gap to the wanted direction on each call, so the animation blends while the body
  // moves by the exact localDir. From 0 toward 1 it gives 0.5, 0.75, 0.875. The blend is per call,
  // not per second.
  delayDirection = delayDirection + (localDir - delayDirection) * 0.5f;
  SetAnimatorFloat(Key::Animator_MoveDirectionX, delayDirection.x);
  // The animator's second axis takes z, because the NPC moves on the ground plane.
  SetAnimatorFloat(Key::Animator_MoveDirectionY, delayDirection.z);
  // The speed is turned into this frame's distance: 3 per second over 0.02 s moves 0.06.
  Move_LocalDir(localDir, speedPerSecond * Engine::Time::deltaTime(), true, lerpAnglePerSecond);
  if (rig && rig->NPCLookForwardWhenSideWalk) {
    // Height is left out, so a sloping direction does not change the angle.
    const Engine::Vector3 flat(localDir.x, 0, localDir.z);
    const double len = std::sqrt(double(flat.x) * flat.x + double(flat.z) * flat.z);
    float angle = 0;
    // A near-zero direction keeps the angle at 0 and avoids a division by zero. The clamp keeps
    // rounding from pushing the cosine past 1, where acos gives no number.
    if (len >= 1e-15) angle = static_cast<float>(std::acos(std::clamp(flat.z / len, -1.0, 1.0)) * 180.0 / 3.14159265358979323846);
    // The arc cosine covers only 0 to 180, so the sign comes from x: (1, 0, 0) gives 90, (-1, 0,
    // 0) gives -90 and (0, 0, 1) gives 0.
    if (localDir.x < 0) angle = -angle;
    TurnJumpRoot(angle);
  }
}

// Restores the flag from the default condition rather than clearing it, so an NPC that looks at
// its target by default goes on doing so.
void NPCControl::StopMoveAroundTarget() {
  currentControlCondition.forceMoveLookAtTarget = defaultControlCondition.forceMoveLookAtTarget;
  TweeningAnimator(Key::Animator_MovementSpeed, 0, moveAnimTransitionTweener);
  TweeningAnimator(Key::Animator_AimMove, 0, aimMoveAnimTransitionTweener);
  runtimeState->isMoving = false;
  // Brings the jump root back to straight ahead, since the side walk may have left it at an angle.
  if (rig && rig->NPCLookForwardWhenSideWalk) TurnJumpRoot(0);
}

// ------------------------------------------------------------------ skills and attack phase

int NPCControl::SimplePickNextSkillID() const { return GetActiveTypeSkillID(TriggerType::Tap); }

// Repeated calls within one phase are ignored, so the system gets no second report. The report
// goes out before the flag is set, so its handlers still see the NPC outside the phase.
void NPCControl::EnterAttackPhase() {
  NPCRuntimeState* state = MyRuntimeState();
  if (!state || state->isAttackPhase) return;
  SkillControlBase* control = GetSkillControl(currentActiveSkillID);
  if (control && control->fireAttackReport)
    if (GamePlaySystem* system = gpSystem.get()) system->EnterAttackPhaseReport(this, aimingTarget.get());
  state->isAttackPhase = true;
}

// Shared by the attack's end, death and the forced reset; the flag lets the first call act and
// turns later ones into nothing.
void NPCControl::ExitAttackPhase() {
  NPCRuntimeState* state = MyRuntimeState();
  if (!state || !state->isAttackPhase) return;
  // Whether to report is read from currentActiveSkillID here as on entry, so changing the id in
  // between lets another skill decide about the exit report.
  SkillControlBase* control = GetSkillControl(currentActiveSkillID);
  if (control && control->fireAttackReport)
    if (GamePlaySystem* system = gpSystem.get()) system->ExitAttackPhaseReport(this, aimingTarget.get());
  state->isAttackPhase = false;
}

}  // namespace Ravik::GamePlay

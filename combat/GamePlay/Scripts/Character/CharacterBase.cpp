/*
 * Prepares a character from a data record and a rig, then steps it frame by frame. Setup stores
 * the record, rig and system first, because the later steps reach them through members and
 * accessors, and reports the character to the system last. While gameplay runs, Update advances
 * forces, aim, skills, timers, interrupts and events, and LateUpdate follows with aim and ground
 * adjustments. Each of the two also drains its own queue of one-shot actions. Outward calls may
 * destroy the character, so the frame step holds a reference to itself and tests it after several
 * of them.
 */
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/FriendOrFoe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/ListSnapshot.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"

// Set-up, the per-frame and late-frame steps, hit and hurt boxes, character events, reports and
// the state machine. Movement, stats, conditions and skills are in the files next to this one.

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
// The layer of the characters' world-space UI; named on first use when no one named it.
int GamePlayUILayer() {
  constexpr int kDefaultLayer = 8;
  int layer = Engine::LayerMask::NameToLayer("GamePlayUI");
  if (layer >= 0) return layer;
  // Layer 8 is named only if it has no name yet. If it already carries another one, the second
  // lookup stays negative and the UI falls back to layer 0.
  if (Engine::LayerMask::LayerToName(kDefaultLayer).empty()) Engine::LayerMask::SetLayerName(kDefaultLayer, "GamePlayUI");
  layer = Engine::LayerMask::NameToLayer("GamePlayUI");
  return layer >= 0 ? layer : 0;
}
}  // namespace

// The runtime state exists from construction on, so it can be read before Setup replaces it. The
// reserved buffers let the first few queued actions and ordinary interrupt keys go without an
// allocation during a frame.
CharacterBase::CharacterBase() : runtimeState(std::make_unique<RuntimeStateBase>()) {
  disposableUpdateActionList.reserve(8);
  disposableLateUpdateActionList.reserve(8);
  runningUpdateActions_.reserve(8);
  runningLateActions_.reserve(8);
  interruptKeyScratch_.reserve(64);
}

CharacterBase::~CharacterBase() = default;

// ------------------------------------------------------------------ accessors

Engine::Rigidbody* CharacterBase::RigidBody() const { return rig ? rig->rigidBody.get() : nullptr; }
// Like the accessors around it, this gives null when there is no rig, or when the rig lacks the
// part, so callers test the result.
Engine::NavMeshAgent* CharacterBase::NavMeshAgent() const { return rig ? rig->navMeshAgent.get() : nullptr; }
Engine::Transform* CharacterBase::GroundRoot() const { return rig ? rig->groundRoot.get() : nullptr; }
Engine::Transform* CharacterBase::JumpRoot() const { return rig ? rig->jumpRoot.get() : nullptr; }
BuffSystem::BuffControlBase* CharacterBase::BuffControl() const { return rig ? rig->buffControl.get() : nullptr; }
AimLookAtPointBase* CharacterBase::AimLookAtPoint() const { return rig ? rig->aimLookAtPoint.get() : nullptr; }
AnimationEventReceiver* CharacterBase::GetAnimationEventReceiver() const {
  return rig ? rig->animationEventReceiver.get() : nullptr;
}
CharacterAnimationControl* CharacterBase::AnimControl() const { return rig ? rig->animControl.get() : nullptr; }
CharacterAnimationCallback* CharacterBase::AnimCallback() const {
  return rig ? rig->animCallbackReceiver.get() : nullptr;
}
RootMotionTransferBase* CharacterBase::RootMotionTransfer() const {
  return rig ? rig->rootMotionTransfer.get() : nullptr;
}
Engine::Transform* CharacterBase::SkillLoadingRoot() const { return rig ? rig->skillLoadingRoot.get() : nullptr; }

Engine::Collider* CharacterBase::Collider() {
  // A found collider is remembered; while none is found, each call searches again.
  if (!_collider) _collider = GetComponent<Engine::Collider>();
  return _collider.get();
}

float CharacterBase::BlowAffectRate() const { return characterData ? characterData->blowAffectRate : 0.0f; }
float CharacterBase::KnockBackResist() const { return characterData ? characterData->knockBackResist : 0.0f; }

bool CharacterBase::IsMe() const {
  GamePlaySystem* system = gpSystem.get();
  // Compares IDs rather than pointers, and is false when there is no system or it has no current
  // character.
  return system && system->character && system->character->instanceID == instanceID;
}

// Uses the rig's mapping when there is one and otherwise the character's own transform.
Engine::Transform* CharacterBase::CenterRoot() const {
  GeneralCharacterMapping* mapping = nullptr;
  if (rig && rig->TryGetMapping(mapping)) return mapping->CenterOrFallback();
  return transform();
}

std::vector<EntityParty> CharacterBase::GetTargetIFF(bool withFriendlyFire) {
  return FriendOrFoe::TargetParties(entityParty, withFriendlyFire);
}

std::vector<EntityParty> CharacterBase::GetAllyIFF() { return FriendOrFoe::AllyParties(entityParty); }

// ------------------------------------------------------------------ set-up

void CharacterBase::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                          GamePlaySystem* system) {
  instanceID = id;
  rig = characterRig;
  if (!data) {
    Engine::Log::Error("[CharacterBase] " + name() + " set up without a character record; using an empty one");
    // An empty record stands in for a missing one, so the set-up steps below can read
    // characterData without a test.
    data = std::make_shared<Data::CharacterDataBase>();
  }
  characterData = std::move(data);
  gpSystem = system;
  currentMovementSpeed = characterData->moveSpeedPerSecond;
  if (!characterRig) {
    Engine::Log::Error("[CharacterBase] " + name() + " set up without a rig");
    // Stops before any step that needs the rig. The record, ID and speed are already stored, but
    // no born callback is queued and the system gets no birth report.
    return;
  }

  SetupRigEvent();
  // Comes before the animation, buff, status and skill steps, because replacing the state later
  // would throw away whatever they had written to it.
  SetupRuntimeState();
  if (AimLookAtPointBase* aim = AimLookAtPoint()) aim->Setup(this);
  SetupAnimationControl();
  SetupHitHurtBox();
  if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->Setup(this);
  SetupControlCondition(characterRig);
  SetupAllAccumulateStatus();
  SetupSkillControls();
  AutoPrepareAvailableSkills();
  SetupWorldSpaceUI();
  // After every other set-up of this frame.
  disposableLateUpdateActionList.push_back([self = Engine::Ref<CharacterBase>(this)] {
    // Runs in a later call, by which time the character or its rig may be gone, so both are
    // tested.
    if (self && self->rig) self->rig->OnBornCallback.Invoke();
  });
  // Reported last, so that the system learns of the character once its set-up steps have run.
  if (system) system->BornReport(this);
}

// Replaces the whole object, so a repeated Setup starts from fresh state and pointers into the old
// one become invalid.
void CharacterBase::SetupRuntimeState() { runtimeState = std::make_unique<RuntimeStateBase>(); }

void CharacterBase::SetupRigEvent() {
  CharacterSetup* r = rig.get();
  if (!r) return;
  // The countdown starts at a full gap, so the first update callback comes one gap after set-up. A
  // gap of zero or less keeps the callback off, because the frame step requires a positive
  // countdown.
  UpdateEventCD = r->onUpdateCallbackTimeGap;
  for (Engine::EventList* ev : {&r->OnUpdateCallback, &r->OnBornCallback, &r->OnDieCallback,
                                &r->OnCorpseCollectCallback, &r->OnDamageCallback, &r->OnOnStageCallback,
                                &r->OnOffStageCallback, &r->OnLeaveGroundCallback, &r->OnReachGroundCallback,
                                &r->OnReviveCallback})
    ActionEventUtil::InitActionEvent(*ev, this, -1);
}

void CharacterBase::SetupAnimationControl() {
  if (CharacterAnimationControl* anim = AnimControl()) {
    anim->Setup(this);
    // Animation events reach the character through the receiver only.
    if (anim->animator) anim->animator->fireEvents = false;
  }
  if (CharacterAnimationCallback* callback = AnimCallback()) callback->Setup(this);
  if (AnimationEventReceiver* receiver = GetAnimationEventReceiver()) receiver->Setup(this);
  // The cast picks out the character variant of the transfer; another kind, or none, is left as it
  // is.
  if (auto* transfer = dynamic_cast<RootMotionTransfer_Character*>(RootMotionTransfer()))
    transfer->transferTarget = this;
}

void CharacterBase::SetupWorldSpaceUI() {
  // One UI root is made per character; a repeated Setup keeps the existing canvas.
  if (uiRoot) return;
  Engine::GameObject* go = gameObject()->world().CreateGameObject("UIRoot", transform());
  go->transform()->SetLocalPosition(Engine::Vector3::zero());
  go->SetLayer(GamePlayUILayer());
  auto* c = go->AddComponent<Engine::Canvas>();
  c->renderMode = Engine::RenderMode::WorldSpace;
  if (GamePlaySystem* system = gpSystem.get()) c->worldCamera = system->GamePlayUICam();
  canvas = c;
  uiRoot = go->transform();
}

// Covers the attack boxes and the damage boxes alike, so the collider is ignored by both or by
// neither.
void CharacterBase::SetIgnoreCollision(Engine::Collider* col, bool ignore) {
  if (!rig) return;
  for (const auto& hb : rig->hitBoxList)
    if (hb) hb->SetIgnoreCollision(col, ignore);
  for (const auto& hb : rig->hurtBoxList)
    if (hb) hb->SetIgnoreCollision(col, ignore);
}

// ------------------------------------------------------------------ frames

void CharacterBase::Update() {
  GamePlaySystem* system = gpSystem.get();
  // With a system, its own state decides whether to step; without one, the static check does.
  if (system ? !system->IsUpdating() : !GamePlaySystem::ShouldUpdate()) return;
  GamePlayUpdate();
}

void CharacterBase::GamePlayUpdate() {
  const float dt = Engine::Time::deltaTime();
  const Engine::Ref<CharacterBase> self(this);

  ExtraForceStep(dt);
  ExternalForceStep(dt);

  // The time past zero is not carried over: at 0.01 left and a frame of 0.02, the countdown
  // restarts at the full gap. The battle state is worked out after the tick, so it sees the target
  // chosen in it.
  aimCD -= dt;
  if (aimCD <= 0) {
    OnAimTargetTick();
    aimCD = FindTargetTimeGap;
    UpdateIsInBattleState();
  }

  RefreshAllSkillCD();

  if (temporaryDisableHurtBoxTimeCount) {
    *temporaryDisableHurtBoxTimeCount -= dt;
    // With 0.05 left and frames of 0.02, the countdown goes 0.03, 0.01, -0.01, so the boxes return
    // on the third step.
    if (*temporaryDisableHurtBoxTimeCount <= 0) {
      temporaryDisableHurtBoxTimeCount.reset();
      EnableAllHurtBox();
    }
  }

  // An interrupt must not remove itself here (it queues its removal); one that is gone anyway
  // is skipped.
  for (auto it = interruptDict.begin(); it != interruptDict.end();) {
    // The key is copied because OnUpdate may change the dictionary and invalidate the iterator.
    // Searching for the next greater key then resumes correctly: with "a", "b" and "c", removing
    // "b" during the update of "a" leads straight on to "c". An interrupt added under a greater
    // key still runs in this pass; one under a smaller key waits for the next frame.
    interruptKeyScratch_.assign(it->first);
    it->second->OnUpdate();
    if (!self) return;
    it = interruptDict.upper_bound(interruptKeyScratch_);
  }

  AccumulateStatusUpdate();

  if (rig && UpdateEventCD > 0) {
    UpdateEventCD -= dt;
    if (UpdateEventCD <= 0) {
      // Restarted before the callbacks run, since they may destroy the character.
      UpdateEventCD = rig->onUpdateCallbackTimeGap;
      if (!rig->OnUpdateCallback.empty())
        rig->OnUpdateCallback.Invoke(Engine::MessageArg(Engine::Ref<Engine::Object>(this)));
      if (!self) return;
    }
  }

  if (runtimeState->isDied && enabled() && characterData && characterData->corpseCollectTime > 0) {
    dieTimeCount += dt;
    if (dieTimeCount >= characterData->corpseCollectTime) {
      // Disabling the character makes the enabled() test above fail, so collection does not repeat
      // while it stays disabled. A collect time of zero or less means it is not collected here at
      // all.
      SetEnabled(false);
      OnCorpseCollect();
      if (!self) return;
    }
  }

  if (!ExtraUpdateEvent.Empty()) {
    ExtraUpdateEvent.Invoke(this);
    if (!self) return;
  }

  // Runs last, so an action queued by any earlier step of this update still runs in the same
  // frame.
  RunDisposable(disposableUpdateActionList, runningUpdateActions_);
}

void CharacterBase::LateUpdate() {
  GamePlaySystem* system = gpSystem.get();
  if (system ? system->IsUpdating() : GamePlaySystem::ShouldUpdate()) {
    UpdateAimLookAtRoot();
    if (ShouldStickToGround()) StickJumpRootToGround();
    // Cleared after the ground step, so the flag covers the whole frame and the next one starts
    // without it.
    isMovedInFrame = false;
  }
  // Outside the gameplay test, so late actions such as the born callback run even while gameplay
  // is not updating. The actions queued for Update have to wait until it is.
  RunDisposable(disposableLateUpdateActionList, runningLateActions_);
}

// Runs each queued action once. The running buffer must be empty on entry, because the swap makes
// it the new queue; the clear at the end restores that for the next call.
void CharacterBase::RunDisposable(std::vector<Action>& list, std::vector<Action>& running) {
  if (list.empty()) return;
  // The two buffers trade places: actions queued meanwhile wait for the next run, and neither
  // buffer gives its capacity back.
  running.swap(list);
  for (Action& action : running)
    if (action) action();
  running.clear();
}

void CharacterBase::OnDestroy() {
  // Characters are stepped by the engine's own update, so there is nothing to unsubscribe.
}

// ------------------------------------------------------------------ hit and hurt boxes

void CharacterBase::DisableAllHitBox() {
  if (!rig) return;
  for (const auto& hb : rig->hitBoxList)
    if (hb) hb->SetAttackColliderEnabled(false);
}

void CharacterBase::EnableAllHitBox() {
  if (!rig) return;
  for (const auto& hb : rig->hitBoxList)
    if (hb) hb->SetAttackColliderEnabled(true);
}

// Turns the damage boxes off and, for a positive finite time, starts the countdown that
// GamePlayUpdate runs to turn them on again.
void CharacterBase::DisableAllHurtBox(float enableAfter) {
  if (rig)
    for (const auto& hb : rig->hurtBoxList)
      if (hb) hb->SetDamageColliderEnabled(false);
  // Zero, a negative number, NaN or infinity means no countdown, so the boxes stay off until
  // EnableAllHurtBox is called. The latest call wins: 0.5 followed at once by 0.2 brings them back
  // after 0.2.
  if (enableAfter > 0 && std::isfinite(enableAfter))
    temporaryDisableHurtBoxTimeCount = enableAfter;
  else
    temporaryDisableHurtBoxTimeCount.reset();
}

// Leaves a running countdown alone; when that ends, it just enables the boxes again.
void CharacterBase::EnableAllHurtBox() {
  if (!rig) return;
  for (const auto& hb : rig->hurtBoxList)
    if (hb) hb->SetDamageColliderEnabled(true);
}

// ------------------------------------------------------------------ character events

void CharacterBase::RegisterEventListener(ICharacterEventListener* listener) {
  // Refusing duplicates means that a listener hears each event once. The list holds plain pointers
  // and does not own them, so a listener must unregister before it is destroyed.
  if (listener && std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end())
    eventListenerList.push_back(listener);
}

void CharacterBase::UnRegisterEventListener(ICharacterEventListener* listener) { std::erase(eventListenerList, listener); }

// Goes through a snapshot, because a listener may register or unregister during its call, which
// would upset a loop over the list itself. The do-while wrapper makes the macro a single statement
// that takes a semicolon.
#define KORVANE_DISPATCH(call)                                                    \
  do {                                                                            \
    const Engine::ListSnapshot<ICharacterEventListener*> listeners(eventListenerList); \
    for (ICharacterEventListener* l : listeners)                                  \
      if (l) l->call;                                                             \
  } while (false)

void CharacterBase::EventDispatch_OnCharacterHpUpdate(int newHP, int delta) {
  KORVANE_DISPATCH(OnCharacterHpUpdate(this, float(newHP), float(delta)));
}
void CharacterBase::EventDispatch_OnCharacterMaxHpUpdate(float newMaxHP) {
  KORVANE_DISPATCH(OnCharacterMaxHpUpdate(this, newMaxHP));
}
void CharacterBase::EventDispatch_OnCharacterBuffUpdate() { KORVANE_DISPATCH(OnCharacterBuffUpdate(this)); }
void CharacterBase::EventDispatch_OnCharacterDie() { KORVANE_DISPATCH(OnCharacterDie(this)); }
void CharacterBase::EventDispatch_OnCharacterRevive() { KORVANE_DISPATCH(OnCharacterRevive(this)); }

#undef KORVANE_DISPATCH

// ------------------------------------------------------------------ reports

void CharacterBase::OnCorpseCollect() {
  if (rig) rig->OnCorpseCollectCallback.Invoke();
}

// ------------------------------------------------------------------ state machine

void CharacterBase::StateMachine::AddState(std::unique_ptr<State> state) {
  // The machine takes ownership of the state. A null state is ignored, and so is one whose name is
  // taken: the first stays and the newcomer is destroyed on return.
  if (!state) return;
  const std::string name = state->StateName();
  if (stateDict.contains(name)) return;
  // Set before the state is stored, so it can reach its machine by the time it is first entered.
  state->stateMachine = this;
  stateDict.emplace(name, std::move(state));
}

// An unknown name logs a warning and leaves the current state running, because the lookup comes
// before any exit. Naming the current state exits and re-enters it.
void CharacterBase::StateMachine::ChangeState(std::string_view nextStateName, const ObjectParams& param) {
  auto it = stateDict.find(std::string(nextStateName));
  if (it == stateDict.end()) {
    Engine::Log::Warning("State " + std::string(nextStateName) + " is not found!");
    return;
  }
  std::string lastStateName;
  if (currentState) {
    lastStateName = currentState->StateName();
    // The leaving state is told which state follows, and the entering one which came before; on
    // the first change that name is empty.
    currentState->OnExit(std::string(nextStateName));
  }
  // Set before OnEnter, so code called from there already sees the new state as current. The
  // pointer does not own the state; stateDict does.
  currentState = it->second.get();
  currentState->OnEnter(lastStateName, param);
}

}  // namespace Ravik::GamePlay

/*
 * Extends the framework's player control with the game's own rules; most overrides run the base
 * method first and then add their part. Setup creates a positioning system centred on the player,
 * and birth and death reports use it to attach and release a tracked pie for each enemy. HP
 * changes meet in OnHpUpdated, where damage turns partly into injury that limits what Heal can
 * restore. Calls that may end this object are followed by a test of a Ref taken beforehand, so
 * members are not touched after destruction.
 */
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Project.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/EngineExtension.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "Programme/Data/WeaponResourceData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

CharacterControl_Project::CharacterControl_Project() {
  targetPieDict.reserve(16);
  mapNavigatePieDict.reserve(4);
}

Data::CharacterData* CharacterControl_Project::CharacterData() const {
  return dynamic_cast<Data::CharacterData*>(characterData.get());
}

// ------------------------------------------------------------------ set-up

void CharacterControl_Project::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                                     GamePlaySystem* system) {
  // A player's corpse is never collected.
  if (data) data->corpseCollectTime = -1;
  // The Ref serves twice: it is tested after the base call, and the callbacks below capture it
  // instead of a bare pointer because they can be invoked later. The next call moves data away, so
  // the rest of the method reads the row through CharacterData().
  const Engine::Ref<CharacterControl_Project> self(this);
  CharacterControl::Setup(id, std::move(data), characterRig, system);
  if (!self) return;
  // Pie creation hands this system on, and AddPositionTrack registers nothing without it, so it is
  // created before the buffs below can set anything in motion.
  positioningSystem = PositioningSystem::CreateInstance();
  if (positioningSystem) positioningSystem->SetCenter(transform());

  if (BuffSystem::BuffControlBase* buffs = BuffControl()) {
    if (Data::CharacterData* row = CharacterData()) {
      // Copies: a buff's action may change the lists.
      const std::vector<std::string> baseBuffs = row->baseBuffList;
      const auto subAttributes = row->subAttributeBuffList;
      for (const std::string& key : baseBuffs) buffs->AddBuff(key, nullptr, 1);
      // Null entries are skipped. The third argument is never below 1: a rolledValue of 0 or -2
      // passes 1, a rolledValue of 3 passes 3.
      for (const auto& sub : subAttributes)
        if (sub) buffs->AddBuff(sub->buffKey, nullptr, sub->rolledValue > 1 ? sub->rolledValue : 1);
    }
    // Parrying a projectile switches the hurt boxes off for ParryProjectileUnhittableTime, so what
    // arrives directly after the parry does not hit. Other trigger codes are ignored.
    buffs->OnTriggerEvent += [self](int code) {
      if (self && code == BuffSystem::TriggerEventKey::OnParryProjectile)
        self->DisableAllHurtBox(ParryProjectileUnhittableTime);
    };
  }
  // The attack state is looked up after the base Setup; if it is absent or of another type, the
  // hook is left out. Entering an attack in battle picks the closest target only when there is
  // none, so an aim already held is kept.
  if (stateMachine)
    if (auto it = stateMachine->stateDict.find(std::string(CharacterState::StateName_Attack)); it != stateMachine->stateDict.end())
      if (auto* attack = dynamic_cast<CharacterBaseState*>(it->second.get()))
        attack->OnStateEnterAction = [self] {
          if (self && !self->aimingTarget && self->runtimeState && self->runtimeState->isInBattle) self->AimClosestTarget();
        };
}

void CharacterControl_Project::SetupStateMachine() {
  // The extended move state takes the name "move" before the framework's states are added.
  if (!stateMachine) stateMachine = std::make_unique<StateMachine>(this);
  stateMachine->AddState(std::make_unique<MoveStateEx>(stateMachine.get()));
  CharacterControl::SetupStateMachine();
}

void CharacterControl_Project::SetupAllAccumulateStatus() {
  CharacterControl::SetupAllAccumulateStatus();
  Data::CharacterData* row = CharacterData();
  // A row of another type keeps just the gauges that the base call set up.
  if (!row) return;
  InitAccumulateStatus("Posture", row->PostureData());
  InitAccumulateStatus("Burn", row->BurnData());
  InitAccumulateStatus("Erode", row->ErodeData());
  InitAccumulateStatus("Wet", row->WetData());
}

void CharacterControl_Project::SetupRigEvent() {
  CharacterControl::SetupRigEvent();
  auto* ex = rig ? dynamic_cast<CharacterSetupEx_Project*>(rig->setupEX.get()) : nullptr;
  if (ex) ActionEventUtil::InitActionEvent(ex->OnFirstBattleReadyCallback, this, -1);
}

void CharacterControl_Project::OnDestroy() {
  CharacterControl::OnDestroy();
  // Setup created this system for the control, so it ends together with it.
  if (positioningSystem) positioningSystem->Kill();
}

// ------------------------------------------------------------------ input

void CharacterControl_Project::Tap() {
  const Engine::Ref<CharacterControl_Project> self(this);
  CharacterControl::Tap();
  if (!self) return;
  if (!TutorialStateSource::Get().IsInTutorial()) return;
  BattleFlowHost& host = BattleFlowHost::Get();
  // The equality test makes the step advance once: the first tap moves the sub-step from 3 to 4,
  // and further taps find 4 and change nothing.
  if (host.TutorialBattleSubStep() == TutorialSubStep_StartTap) host.SetTutorialBattleSubStep(TutorialSubStep_StartTap + 1);
}

void CharacterControl_Project::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent,
                                                 const ObjectParams& paramArray) {
  const Engine::Ref<CharacterControl_Project> self(this);
  CharacterControl::TriggerInputEvent(inputEvent, paramArray);
  if (!self) return;
  const TutorialStateSource& tutorial = TutorialStateSource::Get();
  // The base has already handled the input here. The skill tutorial ends only when all conditions
  // meet: the tutorial is at its skill step, the input is a tap of the first skill, and the battle
  // view is current.
  if (!tutorial.IsInTutorial() || tutorial.CurrentStep() != TutorialStep_SkillTutorial) return;
  if (inputEvent.inputFunction != InputFunction_Skill1 || inputEvent.triggerType != TriggerType::Tap) return;
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.EndSkillTutorial();
}

void CharacterControl_Project::MouseUp(Engine::Vector2 pos) {
  CharacterControl::MouseUp(pos);
  // Lifting the pointer ends the reversed steering, so the next drag is read relative to the
  // camera as it then stands.
  isOppositeMoveFlipped = false;
  oppositeMoveLasting = 0;
}

void CharacterControl_Project::ControlMove(const DragEventData& dragEvent) {
  DragEventData event = dragEvent;
  // After the camera has turned by 180, an unchanged drag would send the character back the way it
  // came. Adding 180 cancels the turn: a drag held at 180 becomes 360, straight ahead in the new
  // view, and the walk goes on in the same world direction.
  if (isOppositeMoveFlipped) event.angle += 180;
  const Engine::Ref<CharacterControl_Project> self(this);
  CharacterControl::ControlMove(event);
  if (!self) return;
  // While flipped, the method stops here, so the flip lasts until MouseUp or
  // ResetOppositeMoveFlipCamera and cannot trigger a second turn during one drag. In battle the
  // timer stands still.
  if ((runtimeState && runtimeState->isInBattle) || isOppositeMoveFlipped) return;
  // With a half angle of 15 the drag must lie strictly between 165 and 195. Time inside this band
  // adds up frame by frame, and any drag outside it sets the timer back to zero, so a brief
  // backward step does not turn the camera.
  if (event.angle > 180 - OppositeMoveDetectHalfAngle && event.angle < 180 + OppositeMoveDetectHalfAngle) {
    oppositeMoveLasting += Engine::Time::deltaTime();
    if (oppositeMoveLasting >= OppositeMoveCameraFlipThreshold) OppositeMoveFlipCamera();
  } else {
    isOppositeMoveFlipped = false;
    oppositeMoveLasting = 0;
  }
}

void CharacterControl_Project::OppositeMoveFlipCamera() {
  CameraSystem* cameras = gpSystem ? gpSystem->cameraSystem() : nullptr;
  // The turn of 180 must equal the offset that ControlMove adds while isOppositeMoveFlipped is
  // set; changing one without the other would bend the walking direction.
  if (auto* orbit = cameras ? dynamic_cast<OrbitCameraController*>(cameras->cameraController.get()) : nullptr)
    orbit->EnableFreeCamLastingOrbit_TotalAngleInTime(180, 1);
  isOppositeMoveFlipped = true;
  oppositeMoveLasting = 0;
}

void CharacterControl_Project::ResetOppositeMoveFlipCamera() {
  isOppositeMoveFlipped = false;
  oppositeMoveLasting = 0;
}

// ------------------------------------------------------------------ combat

float CharacterControl_Project::MPGainMultiplier() const {
  BuffSystem::BuffControlBase* buffs = BuffControl();
  std::shared_ptr<BuffSystem::FormulaEntry> entry;
  // A missing buff control, a missing entry and a null entry all give the neutral factor 1. A
  // non-finite formula result does too, as it would otherwise spoil the MP gauge for good. Finite
  // values pass unchanged, so 0 stops the gain.
  if (!buffs || !buffs->TryGetFormulaEntry("MPGainMultiplier", entry) || !entry) return 1;
  const float value = entry->GetValue();
  return std::isfinite(value) ? value : 1.0f;
}

void CharacterControl_Project::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  const Engine::Ref<CharacterControl_Project> self(this);
  CharacterControl::OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
  if (!self) return;
  const Data::AttackData* attack = damageInfo ? damageInfo->AttackData() : nullptr;
  // The gain belongs to the attack, not to the size of the damage: an mpGain of 4 with a
  // multiplier of 1.5 adds 6 MP. Damage without attack data adds nothing.
  if (attack) IncreaseAccumulateStatus(MP, MPGainMultiplier() * attack->mpGain);
}

void CharacterControl_Project::OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {
  CharacterControl::OnAimTargetChanged(newTarget, oldTarget);
  if (TargetPieBase* pie = GetTargetPie(newTarget)) pie->SwitchLocked(true);
  // When the target is reported again unchanged, unlocking the old one would undo the lock just
  // set on the same pie.
  if (oldTarget != newTarget)
    if (TargetPieBase* pie = GetTargetPie(oldTarget)) pie->SwitchLocked(false);
  auto* ex = rig ? dynamic_cast<CharacterSetupEx_Project*>(rig->setupEX.get()) : nullptr;
  if (!ex || !ex->headLookAt) return;
  // No new target leaves the look where it was.
  if (!newTarget) return;
  // The entity's own transform is the fallback; a character whose rig has a mapping is looked at
  // by its mapped centre instead.
  Engine::Transform* follow = newTarget->transform();
  if (auto* character = dynamic_cast<CharacterBase*>(newTarget); character && character->rig) {
    GeneralCharacterMapping* mapping = nullptr;
    if (character->rig->TryGetMapping(mapping)) follow = mapping->CenterOrFallback();
  }
  ex->headLookAt->SetTarget(follow);
}

void CharacterControl_Project::OnBornReport(EntityBase* newComer) {
  CharacterControl::OnBornReport(newComer);
  if (newComer && newComer->entityParty == EntityParty::Enemy) CreateTargetPie(newComer);
}

void CharacterControl_Project::OnDieReport(EntityBase* victim, DamageInfo* damageInfo) {
  // The aim on the corpse goes, and so do its pie and track: a pooled pie must not be turned by
  // the dead one's track when it serves the next enemy.
  CharacterControl::OnDieReport(victim, damageInfo);
  for (size_t i = 0; i < targetPieDict.size(); ++i)
    if (targetPieDict[i].entity.get() == victim) {
      // ReleasePie erases from the vector being walked, so the loop must stop right after it. One
      // match is enough, because CreateTargetPie refuses a second pie for the same entity.
      ReleasePie(i);
      break;
    }
}

void CharacterControl_Project::OnEnterAttackPhaseReport(CharacterBase* npc) {
  if (TargetPieBase* pie = GetTargetPie(npc)) pie->SwitchAttackPhase(true);
}

void CharacterControl_Project::OnExitAttackPhaseReport(CharacterBase* npc) {
  if (TargetPieBase* pie = GetTargetPie(npc)) {
    pie->SwitchAttackPhase(false);
    // Leaving the attack phase sets the colour anew, depending on whether this enemy is the
    // current aim.
    pie->UpdateColor(npc && aimingTarget.get() == npc);
  }
}

// ------------------------------------------------------------------ pies

TargetPieBase* CharacterControl_Project::GetTargetPie(const EntityBase* entity) const {
  return FindTargetPie(targetPieDict, entity);
}

void CharacterControl_Project::AddPositionTrack(Engine::Transform* tracked,
                                                std::function<void(const PositioningSystem::TrackInfo&)> callback,
                                                PositioningSystem::Token& token) {
  // Without a system or a transform the caller's token keeps its initial value.
  if (positioningSystem && tracked) token = positioningSystem->AddTrackAction(tracked, std::move(callback));
}

void CharacterControl_Project::CreateTargetPie(EntityBase* newComer) {
  // A repeated birth report for the same entity keeps the existing pie, which preserves the rule
  // of one entry per enemy.
  if (!newComer || GetTargetPie(newComer)) return;
  std::shared_ptr<const Engine::ObjectTemplate> prefab;
  auto* option = gpSystem ? dynamic_cast<GamePlayOption_Project*>(gpSystem->option()) : nullptr;
  // The pie set in the game options comes first; the built-in prefab is used when the option is
  // empty or its asset does not load.
  if (option && !option->targetPie.empty())
    if (auto asset = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>(option->targetPie))
      prefab = asset->objectTemplate;
  if (!prefab) prefab = TargetPie::GetPrefab();
  PieEntry entry;
  if (!TakeTargetPie(prefab, GroundRoot(), positioningSystem.get(), newComer, "CharacterControl_Project", entry)) return;
  // The pointer is taken before the entry is moved into the vector. The move shifts only the
  // entry, not the pie object, so the pointer stays valid.
  TargetPieBase* pie = entry.pie.get();
  targetPieDict.push_back(std::move(entry));
  pie->SwitchAttackPhase(false);
  pie->UpdateColor(aimingTarget.get() == newComer);
}

void CharacterControl_Project::ReleasePie(size_t index) {
  // The entry leaves the table before anything else happens, so lookups no longer find it. The
  // track ends before the pie enters the pool. The index must be valid; it is not checked here.
  PieEntry entry = std::move(targetPieDict[index]);
  targetPieDict.erase(targetPieDict.begin() + static_cast<std::ptrdiff_t>(index));
  if (positioningSystem && entry.tracked) {
    positioningSystem->RemoveTrackAction(entry.tracked.get(), entry.token);
    positioningSystem->RemoveTrackTarget(entry.tracked.get());
  }
  if (entry.pie)
    if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance())
      pool->AddItemToPool(entry.pie->gameObject());
}

void CharacterControl_Project::CreateMapNavigatePie(Engine::Transform* targetT) {
  if (!targetT) return;
  for (const NavigatePieEntry& e : mapNavigatePieDict)
    if (e.target.get() == targetT) return;
  MapNavigatePie* pie = MapNavigatePie::CreateInstance(GroundRoot());
  if (!pie) return;
  NavigatePieEntry entry;
  entry.target = targetT;
  entry.pie = pie;
  // The callback holds a Ref because RemoveMapNavigatePie destroys the pie before it removes the
  // track; an update in between must find the Ref empty rather than a dead pointer.
  AddPositionTrack(
      targetT,
      [ref = Engine::Ref<MapNavigatePie>(pie)](const PositioningSystem::TrackInfo& info) {
        if (ref) ref->OnPositionUpdate(info);
      },
      entry.token);
  mapNavigatePieDict.push_back(std::move(entry));
}

void CharacterControl_Project::RemoveMapNavigatePie(Engine::Transform* targetT) {
  for (size_t i = 0; i < mapNavigatePieDict.size(); ++i) {
    if (mapNavigatePieDict[i].target.get() != targetT) continue;
    NavigatePieEntry entry = std::move(mapNavigatePieDict[i]);
    mapNavigatePieDict.erase(mapNavigatePieDict.begin() + static_cast<std::ptrdiff_t>(i));
    // Navigation pies are created one by one and destroyed after use, unlike the enemy pies, which
    // return to a pool.
    if (entry.pie) Engine::Destroy(entry.pie->gameObject());
    if (positioningSystem) {
      positioningSystem->RemoveTrackAction(targetT, entry.token);
      positioningSystem->RemoveTrackTarget(targetT);
    }
    return;
  }
}

// ------------------------------------------------------------------ health

void CharacterControl_Project::OnHpUpdated(int newHP, int delta) {
  if (Data::CharacterData* row = CharacterData(); row && delta < 0) {
    // Negating in 64 bits keeps a delta of INT_MIN from overflowing.
    const long long lost = -static_cast<long long>(delta);
    const long long added = static_cast<long long>(std::floor(double(GamePlaySetting::DamageInjuryRatio) * double(lost)));
    // Injury stays between 0 and one below the maximum. For example, at a ratio of 0.5 a loss of 7
    // adds floor(3.5) = 3; with MaxHP 100 and 98 already injured, the sum 101 is cut to 99. The
    // base call comes last, so whatever it notifies sees the new injury.
    const long long cap = std::max<long long>(0, static_cast<long long>(row->MaxHP()) - 1);
    row->injuredHP = static_cast<int>(std::clamp<long long>(static_cast<long long>(row->injuredHP) + added, 0, cap));
  }
  CharacterControl::OnHpUpdated(newHP, delta);
}

void CharacterControl_Project::Heal(int hp) {
  Data::CharacterData* row = CharacterData();
  if (!row) {
    CharacterControl::Heal(hp);
    return;
  }
  const int old = row->currentHP;
  const long long ceiling = std::max(0, row->InjuredMaxHP());
  // With 40 HP, a heal of 30 and an injured maximum of 60, the sum 70 is cut to 60 and the gain is
  // 20. The sum is formed in 64 bits, so a huge heal cannot wrap around.
  const long long healed = std::clamp<long long>(static_cast<long long>(old) + hp, 0, ceiling);
  // A heal never lowers HP, also above the injured maximum.
  if (healed <= old) return;
  row->currentHP = static_cast<int>(healed);
  const int gain = static_cast<int>(healed - old);
  const Engine::Ref<CharacterControl_Project> self(this);
  // The gain is positive, so OnHpUpdated leaves the injury alone.
  OnHpUpdated(row->currentHP, gain);
  if (!self) return;
  GamePlaySystem* system = gpSystem.get();
  if (GamePlayEventHandlerBase* handler = system ? system->eventHandler() : nullptr) {
    HealInfo info;
    info.victimBase = this;
    // The report carries the HP really gained, not the amount asked for. finalHP is read again
    // from the row, so it includes changes made during OnHpUpdated.
    info.fromHP = old;
    info.healedHP = gain;
    info.finalHP = row->currentHP;
    handler->ResolveHealInfo(&info);
  }
}

void CharacterControl_Project::HealInjure(int value) {
  Data::CharacterData* row = CharacterData();
  if (!row || value <= 0) {
    // Nothing is healed, but a delta of 0 still passes the current HP on without counting as
    // damage.
    if (row) OnHpUpdated(row->currentHP, 0);
    return;
  }
  // The smaller of the two is taken off, so injury never drops below zero: 20 injured and a value
  // of 50 leave 0. Current HP is not raised; only the room for later heals grows.
  row->injuredHP -= std::min(row->injuredHP, value);
  OnHpUpdated(row->currentHP, 0);
}

void CharacterControl_Project::Revive() {
  // The injury is cleared before the base revives, so the base call already starts with an
  // uninjured row.
  if (Data::CharacterData* row = CharacterData()) HealInjure(row->injuredHP);
  CharacterControl::Revive();
}

void CharacterControl_Project::OnExtraHPUpdated(int newExtraHP) {
  Data::CharacterData* row = CharacterData();
  if (!row) {
    CharacterControl::OnExtraHPUpdated(newExtraHP);
    return;
  }
  // The maximum (base plus extra) stays inside the int range.
  const long long cap = static_cast<long long>(INT_MAX) - std::max(0, row->baseHP);
  // A positive baseHP narrows only the upper limit and a negative one only the lower: with a base
  // of 100, extra HP may reach INT_MAX - 100, while the lower limit stays INT_MIN.
  const long long floor = static_cast<long long>(INT_MIN) - std::min(0, row->baseHP);
  newExtraHP = static_cast<int>(std::clamp<long long>(newExtraHP, floor, cap));
  const int previous = row->extraHP;
  if (newExtraHP == previous) return;
  row->extraHP = newExtraHP;
  const Engine::Ref<CharacterControl_Project> self(this);
  if (newExtraHP < previous) {
    // The injury stays below the new maximum, as after a hit.
    if (row->injuredHP >= row->MaxHP()) row->injuredHP = std::max(0, row->MaxHP() - 1);
    if (row->currentHP > row->InjuredMaxHP()) row->currentHP = std::max(0, row->InjuredMaxHP());
    // The new maximum is announced before the HP that was fitted to it. The cut in HP goes out
    // with delta 0, so OnHpUpdated does not treat it as a hit and add injury.
    EventDispatch_OnCharacterMaxHpUpdate(float(row->MaxHP()));
    if (!self) return;
    OnHpUpdated(row->currentHP, 0);
  } else {
    EventDispatch_OnCharacterMaxHpUpdate(float(row->MaxHP()));
    if (!self) return;
    const long long raise = static_cast<long long>(newExtraHP) - previous;
    // A raised maximum also heals by the difference: extra HP going from 20 to 50 heals up to 30,
    // still limited by the injured maximum. From a very negative to a very large value the
    // difference can exceed the int range, hence the cut to INT_MAX.
    Heal(raise > INT_MAX ? INT_MAX : static_cast<int>(raise));
  }
}

// ------------------------------------------------------------------ the run's aim lock

void CharacterControl_Project::ForceApplyTargetLock() {
  // ToggleAimingLock only flips the state, so this test is what makes the call repeatable: a
  // second call would otherwise release the lock. ForceReleaseTargetLock mirrors it.
  if (isAimingLockOn) return;
  ToggleAimingLock();
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.RefreshLockIcon();
}

void CharacterControl_Project::ForceReleaseTargetLock() {
  if (!isAimingLockOn) return;
  ToggleAimingLock();
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.RefreshLockIcon();
}

void CharacterControl_Project::OnBattleFieldReady(BattleField* bf) {
  CharacterControl::OnBattleFieldReady(bf);
  ForceReleaseTargetLock();
}

void CharacterControl_Project::OnBattleFieldReset() {
  CharacterControl::OnBattleFieldReset();
  while (!targetPieDict.empty()) ReleasePie(targetPieDict.size() - 1);
  // The list is moved to a local first, so the member is already empty while pies are destroyed
  // and tracks removed, and anything reacting to that finds no half-cleared entries.
  std::vector<NavigatePieEntry> navigation = std::move(mapNavigatePieDict);
  mapNavigatePieDict.clear();
  for (NavigatePieEntry& e : navigation) {
    if (e.pie) Engine::Destroy(e.pie->gameObject());
    // A target that is already gone has no transform left to look its track up by, so only its pie
    // is destroyed.
    if (positioningSystem && e.target) {
      positioningSystem->RemoveTrackAction(e.target.get(), e.token);
      positioningSystem->RemoveTrackTarget(e.target.get());
    }
  }
  ForceResetState();
}

// ------------------------------------------------------------------ weapon appearance

void CharacterControl_Project::ApplyAppearence(const std::string& appearenceKey) {
  GeneralCharacterMapping* mapping = nullptr;
  if (!rig || !rig->TryGetMapping(mapping)) return;
  const std::shared_ptr<Data::WeaponResourceData> record = FindWeaponResourceData(appearenceKey);
  if (!record) {
    Engine::Log::Warning("[CharacterControl_Project] Weapon appearance key '" + appearenceKey +
                         "' not found in WeaponResourceDataDB.");
    return;
  }
  // The weapon gets two copies: one carried at the record's part and one in the right hand. Both
  // places are resolved before anything loads, so an unknown part leaves the rig untouched.
  Engine::Transform* partT = ResolveWeaponPartTransform(mapping, record->part);
  Engine::Transform* handT = ResolveWeaponPartTransform(mapping, "Hand_R");
  if (!partT || !handT) {
    Engine::Log::Warning("[CharacterControl_Project] Unable to resolve part '" + record->part + "' for weapon key '" +
                         appearenceKey + "'.");
    return;
  }
  // A key already attached is not attached again.
  for (Engine::Transform* parent : {partT, handT})
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->GetChild(i)->gameObject()->name() == appearenceKey) return;
  Engine::Transform* carried = LoadAndAttachWeaponModel(record->modelPath, partT);
  if (!carried) return;
  // The key becomes the object's name, which the duplicate check above relies on.
  carried->gameObject()->SetName(appearenceKey);
  Engine::Transform* drawn = LoadAndAttachWeaponModel(record->modelPath, handT);
  if (!drawn) return;
  drawn->gameObject()->SetName(appearenceKey);
  // Both copies have unit local scale under different parents, so their world sizes can differ.
  // The hand copy takes on the size of the carried one and then stays hidden.
  MatchWorldScale(carried, drawn);
  drawn->gameObject()->SetActive(false);
}

std::shared_ptr<Data::WeaponResourceData> CharacterControl_Project::FindWeaponResourceData(const std::string& key) {
  if (key.empty()) return nullptr;
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  if (!db) return nullptr;
  // Rows are stored by id, so the key is found by walking through them, and the first match wins.
  for (const auto& [id, row] : db->WeaponResourceDataDict())
    if (row && row->key == key) return row;
  return nullptr;
}

Engine::Transform* CharacterControl_Project::ResolveWeaponPartTransform(const GeneralCharacterMapping* mapping,
                                                                          const std::string& part) {
  if (!mapping) return nullptr;
  // An empty part means the right hand, while an unknown name ends at the body in the last line.
  if (part.empty()) return mapping->Hand_ROrFallback();
  if (part == "RightHand" || part == "Hand_R" || part == "R_Hand") return mapping->Hand_ROrFallback();
  if (part == "LeftHand" || part == "Hand_L" || part == "L_Hand") return mapping->Hand_LOrFallback();
  if (part == "Body" || part == "Center") return mapping->BodyOrFallback();
  if (part == "Head") return mapping->HeadOrFallback();
  if (part == "Back") return mapping->Back_OrFallback();
  if (part == "Foot_L") return mapping->Foot_LOrFallback();
  if (part == "Foot_R") return mapping->Foot_ROrFallback();
  // A field of the map by its exact name, as stored.
  const std::pair<const char*, const Engine::Ref<Engine::Transform>*> fields[] = {
      {"center", &mapping->center}, {"body", &mapping->body},     {"head", &mapping->head},
      {"hand_L", &mapping->hand_L}, {"hand_R", &mapping->hand_R}, {"foot_L", &mapping->foot_L},
      {"foot_R", &mapping->foot_R}, {"back", &mapping->back}};
  // Unlike the aliases above, these names return the field without a fallback, so the result can
  // be null; ApplyAppearence then logs a warning and attaches nothing.
  for (const auto& [name, field] : fields)
    if (part == name) return field->get();
  return mapping->BodyOrFallback();
}

Engine::Transform* CharacterControl_Project::LoadAndAttachWeaponModel(const std::string& modelPath, Engine::Transform* parentT) {
  if (modelPath.empty()) {
    Engine::Log::Warning("[CharacterControl_Project] modelPath is empty.");
    return nullptr;
  }
  std::shared_ptr<const Engine::ObjectTemplate> prefab;
  // The exception is caught here so that a failed load by address still reaches the second attempt
  // from the resources.
  try {
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(
        modelPath, GamePlaySystem::AddressableProfileName);
    if (asset) prefab = asset->objectTemplate;
  } catch (const std::exception& e) {
    Engine::Log::Warning("[CharacterControl_Project] loading '" + modelPath + "' by address failed: " + e.what());
  }
  if (!prefab) {
    try {
      auto asset = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>(modelPath);
      if (asset) prefab = asset->objectTemplate;
    } catch (const std::exception& e) {
      Engine::Log::Warning("[CharacterControl_Project] loading '" + modelPath + "' from the resources failed: " + e.what());
    }
  }
  if (!prefab) return nullptr;
  Engine::GameObject* go = RavikCommon::ResourcesController::Create(prefab, parentT);
  if (!go) return nullptr;
  Engine::Transform* t = go->transform();
  // The parent is set before the local values, since position, rotation and scale are relative to
  // it.
  if (t->parent() != parentT) t->SetParent(parentT, false);
  t->SetLocalPosition(Engine::Vector3::zero());
  t->SetLocalRotation(Engine::Quaternion::identity());
  t->SetLocalScale(Engine::Vector3::one());
  return t;
}

void CharacterControl_Project::MatchWorldScale(const Engine::Transform* source, Engine::Transform* target) {
  if (!source || !target) return;
  const Engine::Vector3 s = source->lossyScale();
  const Engine::Transform* parent = target->parent();
  if (!parent) {
    target->SetLocalScale(s);
    return;
  }
  const Engine::Vector3 p = parent->lossyScale();
  // World scale is the parent's scale times the local one, so the local scale is source divided by
  // parent: a source of 2 under a parent of 0.5 needs 4. A parent axis at or very near zero yields
  // 0 instead of an infinite or undefined scale.
  auto divide = [](float a, float b) {
    const float tiny = std::max(0.000001f * std::fabs(b), 8 * std::numeric_limits<float>::min());
    return std::fabs(b) < tiny || b == 0 ? 0.0f : a / b;
  };
  target->SetLocalScale(Engine::Vector3(divide(s.x, p.x), divide(s.y, p.y), divide(s.z, p.z)));
}

}  // namespace Ravik::GamePlay

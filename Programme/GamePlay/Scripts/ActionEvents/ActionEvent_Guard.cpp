/*
 * Plays out a guard against the hit recorded on the character's data row. Binding gathers the
 * nested events and maps each push level to its list index; RunActionCore then reads the hit,
 * sends its direction to the animator, runs the guard lists and picks one reaction by level. That
 * reaction may let part of the damage through and normally ends the run with its own callbacks.
 * Each list can run code that ends the event or its character, so both are retested before the
 * next stage.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Guard.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/IProjectAttackData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

namespace {

// Tutorial steps that slow time down while they wait for the player's guard.
constexpr int FirstBattleStep = 1;
constexpr int PurpleAttackStep = 11;

// A null child list is accepted: the nested events are still bound by the caller, just not
// gathered.
void AppendTo(const SharedActionEventList& childList, const ActionEventList& nested) {
  if (childList) childList->insert(childList->end(), nested.begin(), nested.end());
}

}  // namespace

std::vector<ActionEventBase*> PushLevelEvent::Init(CharacterBase* character, int skillID) {
  return ActionEventUtil::InitActionEvent(callbackList, character, skillID);
}

void ActionEvent_Guard::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  AppendTo(childList, *ActionEventUtil::BindList(justGuardEvent, owner, skillID));
  AppendTo(childList, *ActionEventUtil::BindList(allGuardEvent, owner, skillID));
  // Cleared first, because emplace would otherwise keep indexes from an earlier binding.
  pushLevelEventDict.clear();
  for (size_t i = 0; i < pushLevelEventList.size(); ++i) {
    const PushLevelEvent& entry = pushLevelEventList[i];
    AppendTo(childList, *ActionEventUtil::BindList(entry.callbackList, owner, skillID));
    // emplace leaves an existing key alone and reports false, which is how the first entry wins.
    if (!pushLevelEventDict.emplace(entry.targetPushLevel, i).second)
      RavikCommon::EditorDebug::LogWarning("[ActionEvent_Guard] " + name() + ": push level " +
                                           std::to_string(entry.targetPushLevel) + " is listed twice; the first is kept");
  }
}

// An adjustment of 0 gives level 0, not the unchanged level. Any other value is added in long
// long, so the sum cannot overflow, and is clamped to 0 through 3: level 2 with -1 gives 1, level
// 2 with 5 gives 3.
int ActionEvent_Guard::AdjustedPushLevel(int level, int adjust) {
  if (adjust == 0) return 0;
  const long long sum = (long long)level + adjust;
  return int(std::clamp<long long>(sum, 0, MaxPushLevel));
}

// Flattens the camera's forward, derives its right from it, and measures the blow along both. With
// forward (0, -1, 1) the flat forward is (0, 0, 1) and the right is (1, 0, 0), so a blow of (3, 5,
// 4) gives (3, 4), normalised to (0.6, 0.8). The height is dropped.
Engine::Vector2 ActionEvent_Guard::BlowDirection(const Engine::Vector3& cameraForward, const Engine::Vector3& blow) {
  Engine::Vector3 f(cameraForward.x, 0, cameraForward.z);
  const float fLength = f.magnitude();
  f = fLength > 1e-5f ? f / fLength : Engine::Vector3::zero();
  const Engine::Vector3 r = Engine::Vector3::Cross(Engine::Vector3::up(), f);
  Engine::Vector2 d(Engine::Vector3::Dot(blow, r), Engine::Vector3::Dot(blow, f));
  const float dLength = d.magnitude();
  // Written as a negated comparison so that NaN is caught along with lengths too small to divide
  // by.
  if (!(dLength > 1e-5f) || !std::isfinite(dLength)) return Engine::Vector2(0, 0);
  return d / dLength;
}

void ActionEvent_Guard::RunActionCore() {
  CharacterBase* self = character.get();
  auto* row = self ? dynamic_cast<::Data::CharacterData*>(self->characterData.get()) : nullptr;
  if (!row || !row->guardedDamageInfo) return;
  // This shared copy keeps the hit record alive even if a callback below replaces the one on the
  // row.
  const std::shared_ptr<DamageInfo> hit = row->guardedDamageInfo;
  const Data::AttackData* attackRow = hit->AttackData();
  const auto* attack = dynamic_cast<const ::Data::IProjectAttackData*>(attackRow);
  if (!attack) return;
  const Engine::Ref<ActionEvent_Guard> alive(this);
  const Engine::Ref<CharacterBase> heldSelf(self);
  int level = attack->GuardPushLevel();

  // The blow's side, in the battle camera's flat frame.
  Engine::Vector3 cameraForward;
  // If any link is null, cameraForward keeps its default value and the rest of the guard still
  // runs.
  if (GamePlaySystem* system = self->gpSystem.get())
    if (CameraSystem* cameras = system->cameraSystem())
      if (Engine::Camera* camera = cameras->gamePlayBaseCamera.get()) cameraForward = camera->transform()->forward();
  const Engine::Vector3 blow = hit->hitBox ? hit->hitBox->CurrentIndicatorDirection() : Engine::Vector3::zero();
  const Engine::Vector2 side = BlowDirection(cameraForward, blow);
  if (CharacterAnimationControl* anim = self->AnimControl()) {
    // The animator gets the opposite of the blow's direction: a side of (0.6, 0.8) is sent as -0.6
    // and -0.8.
    anim->Play("DeflectDirectionX", -side.x);
    anim->Play("DeflectDirectionY", -side.y);
  }

  const int step = TutorialStateSource::Get().CurrentStep();
  if (step == FirstBattleStep || step == PurpleAttackStep) TimeScaleController::ResumeGame();

  allGuardEvent.Invoke();
  if (!alive || !heldSelf) return;

  // Presence of the value marks a just guard, not its size, so a stored 0 still counts as one.
  const std::optional<int> adjust = row->JustGuardPushLevelAdjust;
  const bool isJustGuard = adjust.has_value();
  if (isJustGuard) {
    level = AdjustedPushLevel(level, *adjust);
    justGuardEvent.Invoke();
    if (!alive || !heldSelf) return;
  }

  static const PushLevelEvent none;
  // allUseLevelZero overrides the level even after the adjustment. A level without an entry falls
  // back to the empty reaction: no damage and no callbacks. The index is checked again because the
  // list may have changed since binding.
  const auto found = pushLevelEventDict.find(allUseLevelZero ? 0 : level);
  const PushLevelEvent& reaction = found != pushLevelEventDict.end() && found->second < pushLevelEventList.size()
                                       ? pushLevelEventList[found->second]
                                       : none;

  if (reaction.damageScaler > 0) {
    // Part of the hit gets through, without staggering or blowing the character off.
    hit->immunityLevel = 0;
    // The strengths are zeroed on a clone so that the attack row itself keeps its values.
    std::shared_ptr<Data::AttackData> softened = attackRow->Clone();
    softened->staggerStrength = 0;
    softened->blowStrength = 0;
    // The record's own attack info: the hit box's open attack keeps its row.
    hit->attackInfo = hit->attackInfo ? std::make_shared<HitBoxAttackInfo>(*hit->attackInfo) : nullptr;
    hit->SetAttackData(std::move(softened));
    // Rounds up, so a scaler of 0.25 on a predicted 10 gives 2.5 and then 3. The clamp happens in
    // double because casting an out-of-range value to int is undefined. A just guard takes 0 but
    // still goes through OnDamaged.
    const double through = std::ceil(double(reaction.damageScaler) * double(hit->predictDamage));
    hit->damage = isJustGuard || !std::isfinite(through) ? 0 : int(std::clamp(through, 0.0, double(INT_MAX)));
    self->OnDamaged(hit.get());
    if (!alive || !heldSelf) return;
  }

  const auto& tags = attackRow->tagList;
  CharacterBase* striker = hit->attacker.get();
  // The tags come from the original row, not the softened clone, and are looked at whether or not
  // damage got through.
  if (striker && std::find(tags.begin(), tags.end(), ExtraPostureDamageTag) != tags.end())
    BattleSystem_Project::CalculatePostureDamage(attack->PostureDamage(), self, striker, 1);
  if (!alive || !heldSelf) return;

  if (targetAttackTarget && striker) self->AimSpecifyTarget(striker);
  if (!alive) return;

  // The reaction can refer to an entry inside this event's own list, hence the test of alive just
  // above. The bypass needs both a just guard and the flag; an ordinary guard runs the callbacks
  // regardless.
  if (!(isJustGuard && justGuardBypassPushLevelCallback)) reaction.callbackList.Invoke();
}

void RegisterGuardActionEventClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ActionEvent_Guard>("Ravik.GamePlay.ActionEvent.ActionEvent_Guard");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_Guard",
                                   ActionEventInfoAttribute(Path::SkillSystem, "Guard"));
}

}  // namespace Ravik::GamePlay

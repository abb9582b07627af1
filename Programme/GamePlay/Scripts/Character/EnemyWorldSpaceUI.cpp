/*
 * Draws the small bars over enemies by scaling a foreground transform along x. The base class
 * turns a value and a range into that scale; the health bar is fed by HP events and the posture
 * bar by the character's "Posture" gauge. Both keep a reference to their character so that they
 * can unsubscribe when destroyed.
 */
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"

#include <algorithm>
#include <cmath>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

void EnemyBarBase::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  // A new range also empties the bar, so a caller wanting another value sets it afterwards, as the
  // health bar does with its maximum.
  SetValue(min);
}

void EnemyBarBase::SetValue(float v) {
  // NaN or infinity falls back to the minimum, which keeps it out of the transform's scale.
  value = std::isfinite(v) ? v : minValue;
  if (Engine::Transform* fg = foreground.get()) {
    Engine::Vector3 s = fg->localScale();
    s.x = Fill();
    fg->SetLocalScale(s);
  }
}

float EnemyBarBase::Fill() const {
  const float span = maxValue - minValue;
  // Written as a negated test so that a NaN span counts as empty, like a zero or reversed one. For
  // a range of 0 to 200, 50 gives 0.25 and 250 is clamped to 1.
  if (!(span > 0) || !std::isfinite(span)) return 0;
  return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

Engine::GameObject* EnemyBarBase::ForegroundParent() const {
  Engine::Transform* fg = foreground.get();
  Engine::Transform* parent = fg ? fg->parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

// ------------------------------------------------------------------ health bar

void MiniHPBar_GamePlay::Setup(CharacterBase* character) {
  character_ = character;
  // The levelled maximum, not the row's base HP.
  const float max = character && character->characterData ? float(character->characterData->MaxHP()) : 1.0f;
  SetRange(0, max);
  SetValue(max);
  if (GamePlaySystem* system = GamePlaySystem::GetInstance())
    if (Engine::Camera* cam = system->GamePlayUICam()) GamePlayCommon::AddBillboard(transform(), cam->transform(), {0, 0, -1});
  // Starts hidden; the blocking enemy shows this parent while the player aims at it.
  if (Engine::GameObject* parent = ForegroundParent()) parent->SetActive(false);
}

void MiniHPBar_GamePlay::OnCharacterHpUpdate(CharacterBase*, float newHP, float) { SetValue(newHP); }

void MiniHPBar_GamePlay::OnCharacterMaxHpUpdate(CharacterBase*, float maxHP) {
  if (!std::isfinite(maxHP)) return;
  maxValue = maxHP;
  // Keeps the current HP and only recomputes the fill: 50 of 100 fills half, and after the maximum
  // rises to 200 a quarter.
  SetValue(value);
}

void MiniHPBar_GamePlay::OnDestroy() {
  // Undoes the registration made in NPCControl_ProjectBase::Setup, so the character is not left
  // calling a destroyed bar.
  if (CharacterBase* c = character_.get()) c->UnRegisterEventListener(this);
  EnemyBarBase::OnDestroy();
}

// ------------------------------------------------------------------ posture bar

void PostureBarMini::Setup(CharacterBase* character) {
  // Leaves the previous character first, so a repeated Setup neither registers twice nor listens
  // to two gauges.
  if (CharacterBase* old = character_.get()) old->UnregisterAccumulateStatusEvent("Posture", this);
  character_ = character;
  if (character) character->RegisterAccumulateStatusEvent("Posture", this);
}

void PostureBarMini::OnValueUpdate(float v, float) { SetValue(v); }

void PostureBarMini::OnDestroy() {
  if (CharacterBase* c = character_.get()) c->UnregisterAccumulateStatusEvent("Posture", this);
  EnemyBarBase::OnDestroy();
}

void RegisterEnemyWorldSpaceUIClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<EnemyBarBase>("Ravik.GamePlay.EnemyBarBase");
  ClassRegistry::Register<MiniHPBar_GamePlay>("Ravik.GamePlay.MiniHPBar_GamePlay");
  ClassRegistry::Register<PostureBarMini>("Ravik.GamePlay.PostureBarMini");
  ClassRegistry::Register<TargetIndicator>("Ravik.GamePlay.TargetIndicator");
}

}  // namespace Ravik::GamePlay

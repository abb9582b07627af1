/*
 * Shows damage and heal numbers as pooled text objects. In the world-space classes, Setup reads
 * the payload, places the object, fills in the text, aims it at the camera and starts
 * PlayAnimation, which replays one kept tween from the values in play_. The screen-space class
 * builds a new sequence for each play instead and lets an installed callback place it. Both kinds
 * return to the pool when the animation completes, and ResetItem stops, hides and reparents them.
 */
#include "combat/GamePlay/Scripts/Presentation/PopText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GeneralModule/Scripts/EngineExtension.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "combat/GamePlay/Scripts/Presentation/PresentationRandom.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Easing.h"
#include "engine/ui/Text.h"

namespace Ravik::GamePlay {

namespace {

// With no pool instance the transform keeps its current parent.
void ToPoolRoot(Engine::Transform* t) {
  if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::instance.get())
    t->SetParent(pool->CollectionRoot(), false);
}

// Where a victim's number starts: its centre for a character, else its own position.
Engine::Vector3 VictimPoint(EntityBase* victimBase) {
  // A record without a victim yields a default vector; a character without a centre falls through
  // to its own position.
  if (!victimBase) return {};
  if (auto* character = dynamic_cast<CharacterBase*>(victimBase))
    if (Engine::Transform* centre = character->CenterRoot()) return centre->position();
  return victimBase->transform()->position();
}

bool IsFinishingBoss(const CharacterBase* victim) {
  // Both conditions must hold: character data marked as boss and a "Finishing" buff entry. The
  // caller must pass a non-null victim.
  if (!victim->characterData || !victim->characterData->isBoss) return false;
  BuffSystem::BuffControlBase* buffs = victim->BuffControl();
  return buffs && buffs->GetBuffEntry("Finishing");
}

}  // namespace

// ---- GamePlayPopText

void GamePlayPopText::Place(Engine::Vector3 position) {
  gameObject()->SetActive(true);
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  Engine::Transform* t = transform();
  t->SetParent(system ? system->spaceRoot() : nullptr, true);
  t->SetLocalScale({1, 1, 1});
  t->SetPosition(position);
  // The last play left the child text moved, shrunk and faded. Position and scale must be reset
  // before PlayAnimation, which takes the text's local position as its starting point.
  if (textMesh) {
    textMesh->transform()->SetLocalPosition({0, 0, 0});
    textMesh->transform()->SetLocalScale({1, 1, 1});
  }
}

void GamePlayPopText::AimAtCamera() {
  if (!aimConstraint) return;
  // The source stays on the instance between plays, so it is added only while there is none. With
  // no camera yet, a later play tries again.
  if (aimConstraint->sourceCount() == 0 && GamePlaySystem::GetInstance()) {
    Engine::Camera* cam = Engine::Camera::main();
    if (!cam) cam = GamePlaySystem::GetInstance()->MainCam();
    if (cam) aimConstraint->AddSource({cam->transform(), 1});
  }
  aimConstraint->constraintActive = true;
}

Engine::Vector3 GamePlayPopText::LeftOrRight() {
  // A unit vector with y at 0: the number drifts the full endX to one side and gains no extra
  // height.
  return PresentationRandom().Range(0, 2) == 0 ? Engine::Vector3(-1, 0, 0) : Engine::Vector3(1, 0, 0);
}

void GamePlayPopText::PlayAnimation(Engine::Vector3 direction, float maxAlpha, float maxScale) {
  // Nothing can be animated without a text, so the object goes straight back to the pool instead
  // of waiting for a tween that would not start.
  if (!textMesh) {
    tween.Pause();
    BackToObjectPool();
    return;
  }
  Engine::TextMesh* text = textMesh.get();
  text->color.a = maxAlpha;
  Engine::Transform* tt = text->transform();
  tt->SetLocalScale({maxScale, maxScale, maxScale});
  // A near-zero direction has no usable heading, so the number rises without a sideways aim.
  // Otherwise only the normalized x counts: (3, 0, 4) gives 0.6, and with endX at 3 the drift ends
  // at 1.8.
  const float x = direction.magnitude() <= 0.00001f ? 0.0f : direction.normalized().x;

  const Engine::Vector3 from = tt->localPosition();
  play_.start = {from.x, from.y};
  // The direction's raw y is added to the height. With y at 0, endY at 3 and randomY at 0.5, the
  // peak lies between 2.5 and 3.5, and the fall ends at -3, below the start.
  play_.riseTo = direction.y + endY + PresentationRandom().Range(-randomY, randomY);
  play_.fallTo = -endY;
  play_.driftTo = x * endX;
  play_.alpha = maxAlpha;
  play_.scale = maxScale;
  play_.fade = Engine::GetEasingFunction(Engine::Tween::DefaultEase());
  // The kept tween calls Animate, which reads play_, so play_ must be filled before this point.
  // SetAutoKill(false) below is what leaves a finished tween available to renew.
  if (tween.IsActive()) {
    tween.Renew();
    return;
  }
  // The tween dies with this component (its target), so the calls may hold it plainly.
  tween = Engine::Tween::Value(0.0f, RiseTime + FallTime, RiseTime + FallTime, [this](float t) { Animate(t); })
              .SetEase(Engine::Ease::Linear)
              .SetAutoKill(false)
              .SetTarget(this)
              .OnComplete([this] {
                // A component already marked for destruction must not be handed out again by the
                // pool.
                if (!IsDestroyPending()) BackToObjectPool();
              });
}

// The tween runs linearly from 0 to 1.25 over 1.25 s, so its value is the elapsed time in seconds.
// The easing is applied here per channel, which lets one tween drive them all.
void GamePlayPopText::Animate(float time) {
  Engine::TextMesh* text = textMesh.get();
  if (!text) return;
  auto part = [](float t, float length) { return std::clamp(t / length, 0.0f, 1.0f); };
  Engine::Transform* tt = text->transform();
  Engine::Vector3 p = tt->localPosition();
  // The drift is complete at 1.0 s; the clamp in part holds it there for the last 0.25 s.
  p.x = Engine::Easing::EaseInOutSine(play_.start.x, play_.driftTo, part(time, DriftTime));
  // While rising, alpha and scale stay as PlayAnimation set them.
  if (time < RiseTime) {
    p.y = Engine::Easing::EaseOutCirc(play_.start.y, play_.riseTo, part(time, RiseTime));
    tt->SetLocalPosition(p);
    return;
  }
  // Progress of the fall alone: at 0.875 s it is 0.375 / 0.75 = 0.5.
  const float fall = part(time - RiseTime, FallTime);
  p.y = Engine::Easing::EaseInCirc(play_.riseTo, play_.fallTo, fall);
  tt->SetLocalPosition(p);
  // Alpha and scale share one ease and both reach 0 at the end, together with the fall.
  text->color.a = play_.fade(play_.alpha, 0.0f, fall);
  const float scale = play_.fade(play_.scale, 0.0f, fall);
  tt->SetLocalScale({scale, scale, scale});
}

void GamePlayPopText::ResetItem() {
  tween.Pause();  // a play cut short; the next play renews it
  gameObject()->SetActive(false);
  // Stops the aiming while the object is pooled; AimAtCamera switches it on again.
  if (aimConstraint) aimConstraint->constraintActive = false;
  ToPoolRoot(transform());
}

// ---- DamageText

void DamageText::Setup(const Engine::MessageArg& obj) {
  const DamageInfo* info = Engine::ArgAs<DamageInfo>(obj);
  if (!info) {
    Engine::Log::Warning("DamageText: the payload is not a damage record");
    BackToObjectPool();
    return;
  }
  CharacterBase* attacker = info->attacker.get();
  CharacterBase* victim = info->victim();
  HitBox* hitBox = info->hitBox.get();

  Engine::Vector3 position;
  // With both boxes known, the number starts halfway between the hit point and the hit box: x of 2
  // and 4 gives 3.
  if (hitBox && info->hurtBox)
    position = (GamePlayCommon::GetHitWorldPosition(hitBox, info->hurtBox.get()) + hitBox->transform()->position()) *
               0.5f;
  else
    position = VictimPoint(info->victimBase.get());
  Place(position);

  // The size ratio: damage per attacker's attack (x 30), else per victim's base HP. A ratio
  // that is not a number (0 / 0) takes the minimum; an infinite one the maximum.
  double ratio = std::nan("");
  // 200 damage from a base attack of 1000 gives 0.2 x 30 = 6. The cast to double keeps the
  // fraction.
  if (attacker && attacker->characterData)
    ratio = static_cast<double>(info->damage) / attacker->characterData->baseAttack * 30.0;
  else if (victim && victim->characterData)
    ratio = static_cast<double>(info->damage) / victim->characterData->baseHP;
  // NaN is tested first because clamp would let it through, and converting it to an int font size
  // is undefined.
  const double clamped = std::isnan(ratio) ? 3.0 : std::clamp(ratio, 3.0, 10.0);

  float alpha = 1, scale = 1, riseY = 1, variation = 0.5f;
  std::string shown = std::to_string(info->damage);
  Engine::Color color = normalColor;
  // Hits on the player's own character take this branch whole: the mark is added critical or not,
  // and the finishing style does not apply.
  if (victim && victim->IsMe()) {
    shown += "!";
    color = playerColor;
  } else {
    // Numbers on a finishing boss are fainter and smaller, and without variation they rise to the
    // same height. A critical hit can still change their colour and text below.
    if (victim && IsFinishingBoss(victim)) {
      alpha = finishingTextAlpha;
      scale = finishingTextScale;
      riseY = finishingTextY;
      variation = 0;
    }
    if (victim && info->isCriticalHit) {
      shown += "!";
      color = criticalColor;
    }
  }
  // PlayAnimation reads these two fields, so they are overwritten before it runs; a normal number
  // peaks between 0.5 and 1.5 plus the direction's y.
  endY = riseY;
  randomY = variation;

  if (textMesh) {
    textMesh->fontSize = static_cast<int>(clamped * size);
    textMesh->color = color;
    // Damage of 9 or less shows an empty text, yet the animation still runs and brings the object
    // back to the pool. Alpha in the colour set above is replaced by PlayAnimation.
    textMesh->text = info->damage <= 9 ? std::string() : shown;
  }
  AimAtCamera();

  Engine::Vector3 direction = LeftOrRight();
  // Turned into the attacker's local space, so x means the attacker's left or right, not the
  // world's.
  if (attacker && hitBox) direction = attacker->transform()->InverseTransformDirection(hitBox->CurrentIndicatorDirection());
  PlayAnimation(direction, alpha, scale);
}

// ---- HealText

void HealText::Setup(const Engine::MessageArg& obj) {
  const HealInfo* info = Engine::ArgAs<HealInfo>(obj);
  if (!info) {
    Engine::Log::Warning("HealText: the payload is not a heal record");
    BackToObjectPool();
    return;
  }
  Place(VictimPoint(info->victimBase.get()));
  if (textMesh) textMesh->text = std::to_string(info->healedHP);
  AimAtCamera();
  // Full alpha and scale; the rise uses the instance's own endY and randomY, unlike DamageText.
  PlayAnimation(LeftOrRight(), 1, 1);
}

// ---- DamageText_UI

std::function<void(DamageText_UI*, float, float)> DamageText_UI::placeOnBattleView;

void DamageText_UI::Setup(const Engine::MessageArg& obj) {
  const DamageInfo* info = Engine::ArgAs<DamageInfo>(obj);
  if (!info) {
    Engine::Log::Warning("DamageText_UI: the payload is not a damage record");
    BackToObjectPool();
    return;
  }
  Engine::Vector3 world;
  // Prefers the centre from the victim's rig mapping, with the victim's own position as the
  // fallback.
  if (EntityBase* victimBase = info->victimBase.get()) {
    world = victimBase->transform()->position();
    GeneralCharacterMapping* mapping = nullptr;
    CharacterBase* victim = info->victim();
    if (victim && victim->rig && victim->rig->TryGetMapping(mapping) && mapping->center)
      world = mapping->center->position();
  }
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  Engine::Camera* uiCam = system ? system->GamePlayUICam() : nullptr;
  // Without a UI camera or an installed callback the text keeps its present parent and still
  // plays.
  if (uiCam && placeOnBattleView) {
    const Engine::Vector3 viewport = uiCam->WorldToViewportPoint(world);
    placeOnBattleView(this, viewport.x, viewport.y);
  }
  gameObject()->SetActive(true);
  if (textMesh) {
    textMesh->transform()->SetLocalPosition({0, 0, 0});
    textMesh->transform()->SetLocalScale({1, 1, 1});
    textMesh->SetText(std::to_string(info->damage));
  }
  PlayAnimation();
}

void DamageText_UI::PlayAnimation() {
  // Each play builds a new sequence, so the old one is killed first; otherwise both would move the
  // same text.
  tween.Kill();
  if (!textMesh) {
    BackToObjectPool();
    return;
  }
  Engine::Transform* tt = textMesh->transform();
  Engine::Ref<DamageText_UI> self(this);
  tween = Engine::Sequence::Create().SetTarget(this);
  // The rise and the joined sideways move start together, then come the hold and the shrink: 0.5 +
  // 0.3 + 0.3 = 1.1 s.
  tween.Append(Engine::Tween::LocalMoveY(tt, PresentationRandom().Range(yRange.x, yRange.y), 0.5f)
                   .SetEase(Engine::Ease::EaseOutBack))
      .Join(Engine::Tween::LocalMoveX(tt, PresentationRandom().Range(xRange.x, xRange.y), 0.3f)
                .SetEase(Engine::Ease::EaseOutCubic))
      .AppendInterval(0.3f)
      .Append(Engine::Tween::Scale(tt, 0.0f, 0.3f))
      .OnComplete([self] {
        // The reference is tested first, since the component may be gone by the time the sequence
        // ends.
        if (self && !self->IsDestroyPending()) self->BackToObjectPool();
      });
}

void DamageText_UI::ResetItem() {
  tween.Kill();
  gameObject()->SetActive(false);
  ToPoolRoot(transform());
}

}  // namespace Ravik::GamePlay

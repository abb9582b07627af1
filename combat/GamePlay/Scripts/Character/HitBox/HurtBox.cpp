/*
 * Receives hits for a hurt box and plays the shake they cause on model parts. A notice from a hit
 * box goes to the battle system together with both owners. The resolved result comes back through
 * ResolveDamageInfo, which may start shakes and then calls the bound damageable. Binding must come
 * first, because the owner id, the character check and the final callback all depend on it. Each
 * shaken part carries one HurtShake component that keeps its tweens between hits.
 */
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

// ------------------------------------------------------------------ hurt box

void HurtBox::SetCallbackDamageable(IDamageableBase* value) {
  damageable_ = value;
  auto* object = dynamic_cast<Engine::Object*>(value);
  damageableIsObject_ = object != nullptr;
  // The raw interface pointer can't tell when its object is gone, so an engine object is also held
  // through a Ref, which damageable() tests before handing the pointer out.
  damageableObject_ = object;
  // What the hit checks ask of the damageable, worked out once while it is bound.
  ownerSource_ = dynamic_cast<IDamageable*>(value);
  damageableCharacter_ = dynamic_cast<CharacterBase*>(value);
}

HurtBox::IDamageableBase* HurtBox::damageable() const {
  if (damageableIsObject_ && !damageableObject_) return nullptr;
  return damageable_;
}

void HurtBox::Setup(IDamageableBase* value) {
  SetCallbackDamageable(value);
  // A damageable that isn't a character leaves the earlier owner in place, whereas the
  // two-argument form overwrites it, even with null.
  if (auto* c = dynamic_cast<CharacterBase*>(value)) ownerCharacter_ = c;
}

void HurtBox::Setup(IDamageableBase* value, CharacterBase* character) {
  SetCallbackDamageable(value);
  ownerCharacter_ = character;
}

void HurtBox::SetOwner(CharacterBase* owner) { ownerCharacter_ = owner; }

int HurtBox::GetOwnerID() const {
  // The damageable() test must precede the call, since ownerSource_ is a raw pointer into the same
  // object and isn't cleared when that object dies.
  return ownerSource_ && damageable() ? ownerSource_->GetOwnerID() : -1;
}

Engine::Collider* HurtBox::DamageCollider() {
  if (!damageCollider) damageCollider = GetComponent<Engine::Collider>();
  return damageCollider.get();
}

bool HurtBox::IsCharacter() const { return damageableCharacter_ && damageable(); }

void HurtBox::SetIgnoreCollision(Engine::Collider* col, bool ignore) {
  Engine::Collider* own = DamageCollider();
  if (own && col) Engine::Physics::IgnoreCollision(own, col, ignore);
}

void HurtBox::OnTriggerEnter(Engine::Collider* other) {
  // Hurt boxes keep contacts with hit boxes only.
  if (other && !other->GetComponent<HitBox>()) SetIgnoreCollision(other, true);
}

void HurtBox::OnDamageNotice(const AttackInfoPtr& attackInfo, HitBox* sController) {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  if (!system || !sController) return;
  system->ResolveBattle(sController->OwnerCharacter(), OwnerCharacter(), attackInfo, sController, this);
}

void HurtBox::ResolveDamageInfo(DamageInfo* damageInfo) {
  if (!damageInfo) return;
  // Starting shakes adds components and completes tweens, so this hurt box is checked again before
  // its members are read.
  const Engine::Ref<HurtBox> self(this);
  // Zero damage with immunityLevel 1 skips the shake, while zero damage with level 0 still shakes.
  // OnDamaged is called either way.
  if (damageInfo->damage != 0 || damageInfo->immunityLevel <= 0) RunHurtShake();
  if (!self) return;
  if (IDamageableBase* d = damageable()) d->OnDamaged(damageInfo);
}

void HurtBox::RunHurtShake() {
  for (const HurtShakeInfo& info : hurtShakeInfoList) {
    Engine::GameObject* target = info.shakeTarget.get();
    if (!target) continue;
    HurtShake* shake = target->GetComponent<HurtShake>();
    if (!shake) shake = target->AddComponent<HurtShake>();
    // If two entries name the same target, the later Setup completes the earlier shake at once, so
    // only the last one plays.
    shake->Setup(info);
  }
}

// ------------------------------------------------------------------ hurt shake

void HurtShake::Setup(const HurtShakeInfo& info) {
  Engine::Transform* t = transform();
  // The earlier shake of this part ends on its start value first, and any other tween on it.
  rotation_.Complete();
  scale_.Complete();
  Engine::Tween::Complete(t, true);
  // This must run before a new shake starts, or the shake would take a half-displaced pose as its
  // rest pose and the part would drift with repeated hits.
  Engine::Tween::Kill(t);
  // The kept tweens target this component: they stay out of the part's tween controls above
  // and die with it.
  switch (info.shakeType) {
    case HurtShakeInfo::ShakeType::Rotation:
      if (rotation_.IsActive()) {
        rotation_.Renew();
        rotation_.ChangeShake(info.duration, info.strength, info.vibrato, 90.0f, false,
                              Engine::ShakeRandomnessMode::Full);
      } else {
        rotation_ = Engine::Tween::ShakeRotation(t, info.duration, info.strength, info.vibrato, 90.0f, false,
                                                 Engine::ShakeRandomnessMode::Full);
        // With auto-kill off, the tween stays active after completing, which is what lets the next
        // hit take the Renew branch.
        rotation_.SetUpdate(Engine::UpdateType::Late).SetAutoKill(false).SetTarget(this);
      }
      tween = rotation_;
      break;
    case HurtShakeInfo::ShakeType::Scale:
      if (scale_.IsActive()) {
        scale_.Renew();
        scale_.ChangePunch(info.strength, info.duration, info.vibrato, 1.0f);
      } else {
        scale_ = Engine::Tween::PunchScale(t, info.strength, info.duration, info.vibrato, 1.0f);
        scale_.SetUpdate(Engine::UpdateType::Late).SetAutoKill(false).SetTarget(this);
      }
      tween = scale_;
      break;
    default:
      return;
  }
}

void HurtShake::OnDestroy() {
  // Kept tweens are not stepped once complete; they go with the component.
  rotation_.Kill();
  scale_.Kill();
}

}  // namespace Ravik::GamePlay

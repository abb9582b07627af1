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
  damageableObject_ = object;
}

HurtBox::IDamageableBase* HurtBox::damageable() const {
  if (damageableIsObject_ && !damageableObject_) return nullptr;
  return damageable_;
}

void HurtBox::Setup(IDamageableBase* value) {
  SetCallbackDamageable(value);
  if (auto* c = dynamic_cast<CharacterBase*>(value)) ownerCharacter_ = c;
}

void HurtBox::Setup(IDamageableBase* value, CharacterBase* character) {
  SetCallbackDamageable(value);
  ownerCharacter_ = character;
}

void HurtBox::SetOwner(CharacterBase* owner) { ownerCharacter_ = owner; }

int HurtBox::GetOwnerID() const {
  auto* owned = dynamic_cast<IDamageable*>(damageable());
  return owned ? owned->GetOwnerID() : -1;
}

Engine::Collider* HurtBox::DamageCollider() {
  if (!damageCollider) damageCollider = GetComponent<Engine::Collider>();
  return damageCollider.get();
}

bool HurtBox::IsCharacter() const { return dynamic_cast<CharacterBase*>(damageable()) != nullptr; }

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
  const Engine::Ref<HurtBox> self(this);
  if (damageInfo->damage != 0 || damageInfo->immunityLevel <= 0) RunHurtShake();
  if (!self) return;
  if (IDamageableBase* d = damageable()) d->OnDamaged(damageInfo);
}

void HurtBox::RunHurtShake() {
  for (const HurtShakeInfo& info : hurtShakeInfoList) {
    Engine::GameObject* target = info.shakeTarget.get();
    if (!target) continue;
    target->AddComponent<HurtShake>()->Setup(info);
  }
}

// ------------------------------------------------------------------ hurt shake

void HurtShake::Setup(const HurtShakeInfo& info) {
  Engine::Transform* t = transform();
  // An earlier shake of this part completes (and removes itself) first.
  Engine::Tween::Complete(t, true);
  Engine::Tween::Kill(t);
  Engine::Tweener played;
  switch (info.shakeType) {
    case HurtShakeInfo::ShakeType::Rotation:
      played = Engine::Tween::ShakeRotation(t, info.duration, info.strength, info.vibrato, 90.0f, false,
                                            Engine::ShakeRandomnessMode::Full);
      break;
    case HurtShakeInfo::ShakeType::Scale:
      played = Engine::Tween::PunchScale(t, info.strength, info.duration, info.vibrato, 1.0f);
      break;
    default:
      return;
  }
  const Engine::Ref<HurtShake> self(this);
  played.SetUpdate(Engine::UpdateType::Late).OnComplete([self] {
    if (!self) return;
    Engine::Destroy(self.get());
  });
  tween = played;
}

}  // namespace Ravik::GamePlay

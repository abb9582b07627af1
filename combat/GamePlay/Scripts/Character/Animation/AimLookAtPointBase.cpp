#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

void AimLookAtPointBase::Setup(CharacterBase* owner) { character = owner; }

void AimLookAtPointBase::OnUpdate(EntityBase* aimingTarget) {
  if (!isActivated || !aimingTarget) return;
  transform()->LookAt(aimingTarget->transform()->position());
}

}  // namespace Ravik::GamePlay

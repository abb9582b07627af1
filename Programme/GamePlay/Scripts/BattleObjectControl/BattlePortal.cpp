/*
 * Runs a portal from set-up to the player's entry. Setup stores the callback and opens the
 * collider, at once or after a delay, and PlayerEnter passes the first entry on to that callback.
 * Calling Setup again rearms the portal.
 */
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/physics/Collider.h"

namespace Ravik::GamePlay {

BattlePortal* BattlePortal::CreateInstace(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::CreateResourceInfoWithType<BattlePortal, BattlePortal>(
      RavikCommon::ResourceIdentifier::BattlePortal, parent);
}

void BattlePortal::Setup(GamePlaySystem* system, EnterCallback onPlayerEnter) {
  gpSystem = system;
  OnPlayerEnter = std::move(onPlayerEnter);
  isTriggered = false;
  if (portalDelay > 0) {
    if (portalCollider) portalCollider->SetEnabled(false);
    // The delayed call may come after the portal is gone, so it holds a reference it can test
    // instead of a raw this.
    const Engine::Ref<BattlePortal> self(this);
    RavikCommon::CoroutineReceiver::Register(
        [self] {
          if (self) self->EnableCollider();
        },
        portalDelay, false);
  } else {
    EnableCollider();
  }
}

void BattlePortal::PlayerEnter(CharacterBase* player) {
  // Entered once per set-up: a second entry while the next battlefield loads would load it twice.
  if (isTriggered) return;
  // Set before the callback, so an entry made from inside it is refused too.
  isTriggered = true;
  if (OnPlayerEnter) OnPlayerEnter(this, player);
}

void BattlePortal::EnableCollider() {
  if (portalCollider) portalCollider->SetEnabled(true);
}

bool BattlePortal::IsColliderEnabled() const { return portalCollider && portalCollider->enabled(); }

}  // namespace Ravik::GamePlay

/*
 * Keeps the scene's footstep settings and plays the effect and sound of a step from the zone in
 * force. Awake publishes the controller as the shared instance and Start indexes the extra zones
 * by id; CallEvent then turns a left or right step into PlayStepFX, which asks GetZoneInfo for the
 * zone. Until the index is built, an extra zone's id resolves to the default zone.
 */
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"

#include <any>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

namespace {
Engine::Ref<SceneEventController> g_instance;
// Runs once during static initialisation to hand Engine::Singletons a callback that empties
// g_instance; the bool exists only to trigger it.
const bool g_registered = [] {
  Engine::Singletons::Register([] { g_instance.reset(); });
  return true;
}();
}  // namespace

SceneEventController* SceneEventController::Instance() { return g_instance.get(); }

void SceneEventController::Awake() { g_instance = Engine::Ref<SceneEventController>(this); }

void SceneEventController::OnDestroy() {
  // A controller that woke later may already have replaced this one; clearing without the test
  // would drop the newer instance.
  if (g_instance.get() == this) g_instance.reset();
}

void SceneEventController::RebuildExtraZoneDict() {
  extraZoneDict.clear();
  for (const ZoneInfo& zone : extraZoneList) {
    if (extraZoneDict.contains(zone.id)) {
      RavikCommon::EditorDebug::LogWarning("Extra ID: " + std::to_string(zone.id) + " is duplicated");
      continue;
    }
    // Stores a copy, so later edits to extraZoneList take effect only after another rebuild.
    extraZoneDict.emplace(zone.id, zone);
  }
}

const SceneEventController::ZoneInfo& SceneEventController::GetZoneInfo(int zoneIDOverride) const {
  const int id = zoneIDOverride < 0 ? OverrideZoneID : zoneIDOverride;
  // With OverrideZoneID at 3, an argument of -1 looks up zone 3 while an argument of 0 stops here.
  // An extra zone listed with an id of 0 or below can therefore not be reached.
  if (id <= 0) return defaultZone;
  auto it = extraZoneDict.find(id);
  return it == extraZoneDict.end() ? defaultZone : it->second;
}

void SceneEventController::CallEvent(SceneEventCall ev, std::span<const Engine::MessageArg> obj) {
  switch (ev) {
    case SceneEventCall::StepFX_L:
      PlayStepFX(RavikCommon::Direction::Left, obj);
      break;
    case SceneEventCall::StepFX_R:
      PlayStepFX(RavikCommon::Direction::Right, obj);
      break;
    default:
      break;  // jump, landing and custom calls play nothing
  }
}

void SceneEventController::PlayStepFX(RavikCommon::Direction dir, std::span<const Engine::MessageArg> obj) {
  const ZoneInfo& zone = GetZoneInfo(-1);

  CharacterBase* character = obj.empty() ? nullptr : Engine::ArgAs<CharacterBase>(obj[0]);
  GeneralCharacterMapping* mapping = nullptr;
  if (character && character->rig && character->rig->TryGetMapping(mapping)) {
    GamePlaySystem* system = GamePlaySystem::GetInstance();
    GamePlayVFXCenter* center = system && system->rig ? system->rig->vfxCenter.get() : nullptr;
    VFXEntity* vfx = center ? center->GetVFX(zone.stepVFX) : nullptr;
    if (vfx) {
      vfx->Setup({});
      Engine::Transform* t = vfx->transform();
      t->SetParent(system->spaceRoot(), true);
      Engine::Transform* foot =
          dir == RavikCommon::Direction::Left ? mapping->Foot_LOrFallback() : mapping->Foot_ROrFallback();
      t->SetPositionAndRotation(foot->position(), character->transform()->rotation());
      t->SetLocalScale(Engine::Vector3(1, 1, 1));
      // The offset runs along the effect's own up axis, so this has to follow the rotation set
      // above.
      t->SetPosition(t->position() + t->up() * zone.stepOffsetY);
    }
  }

  // Outside the character checks, so the sound does not depend on a character or an effect being
  // found.
  if (zone.stepSFX.empty()) return;
  if (auto* audio = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>())
    audio->PlaySFX_Simple(std::any(zone.stepSFX.c_str()));
}

}  // namespace Ravik::GamePlay

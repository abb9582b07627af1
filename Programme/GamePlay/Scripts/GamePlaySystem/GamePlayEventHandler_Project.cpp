/*
 * Steers the camera, the player's aim, the target lock and the number effects in answer to battle
 * events. Both wave-start handlers go through TurnTo, and the boss one adds a lock once an enemy
 * has been found. The handlers also call their base class, so its own reactions still take place.
 * The battle system is reached through gpSystem, which is tested before each use.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayEventHandler_Project.h"

#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"

namespace Ravik::GamePlay {

// Returns null when there is no battle system or no live enemy under that id, which tells
// OnBossWaveStart not to lock. The camera part is optional: with another controller the player
// still aims at the enemy.
CharacterBase* GamePlayEventHandler_Project::TurnTo(int instanceID) {
  GamePlaySystem* gp = gpSystem.get();
  if (!gp) return nullptr;
  const auto found = gp->enemyDict.find(instanceID);
  CharacterBase* enemy = found == gp->enemyDict.end() ? nullptr : found->second.get();
  if (!enemy) return nullptr;
  if (CameraSystem* cs = gp->cameraSystem())
    if (auto* orbit = dynamic_cast<OrbitCameraController*>(cs->cameraController.get()))
      orbit->OrbitFreeCamToCatchTargetAtCenter(enemy->transform(), WaveOrbitTime, Engine::Ease::EaseInOutQuart);
  if (CharacterBase* player = gp->character.get()) player->AimSpecifyTarget(enemy);
  return enemy;
}

void GamePlayEventHandler_Project::OnWaveStart(const Data::WaveData* waveData, const std::vector<int>& ids) {
  // The engine-event handler fires nothing here; the handler root raises its callback.
  GamePlayEventHandlerBase::OnWaveStart(waveData, ids);
  if (!ids.empty()) TurnTo(ids.front());
}

void GamePlayEventHandler_Project::OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& ids) {
  GamePlayEventHandler_EngineEvent::OnBossWaveStart(waveData, ids);
  // TurnTo must come first, because the lock is placed on the target the player is already aiming
  // at.
  if (ids.empty() || !TurnTo(ids.front())) return;
  if (gpSystem) GamePlaySystem_Project::ForceApplyTargetLock(gpSystem->character.get());
}

void GamePlayEventHandler_Project::OnBossKill(CharacterBase* boss) {
  GamePlayEventHandler_EngineEvent::OnBossKill(boss);
  if (gpSystem) GamePlaySystem_Project::ForceReleaseTargetLock(gpSystem->character.get());
}

void GamePlayEventHandler_Project::OnSpotLastKill(CharacterBase* character) {
  // Control is switched off before the base call, so whatever that call triggers finds the player
  // already stopped.
  if (gpSystem && gpSystem->character) gpSystem->character->currentControlCondition.disableControl = true;
  GamePlayEventHandler_EngineEvent::OnSpotLastKill(character);
}

// The record type is a template parameter so that damage and heal records share one path to the
// effect centre.
template <class Record>
void GamePlayEventHandler_Project::PlayNumber(const char* key, Record* record) {
  GamePlaySystem* gp = gpSystem.get();
  GamePlayVFXCenter* center = gp && gp->rig ? gp->rig->vfxCenter.get() : nullptr;
  if (center) center->PlayVFX(key, Engine::ToMessageArg(record));
}

void GamePlayEventHandler_Project::OnDamageInfoOnPlayer(DamageInfo* damageInfo) {
  if (!damageInfo) return;
  if (!damageInfo->isWeakEvent) GamePlayEventHandler_EngineEvent::OnDamageInfoOnPlayer(damageInfo);
  PlayNumber("DamageText", damageInfo);
}

void GamePlayEventHandler_Project::OnDamageInfoOnOther(DamageInfo* damageInfo) {
  if (!damageInfo) return;
  if (!damageInfo->isWeakEvent) GamePlayEventHandler_EngineEvent::OnDamageInfoOnOther(damageInfo);
  PlayNumber("DamageText", damageInfo);
}

void GamePlayEventHandler_Project::ResolveHealInfo(HealInfo* healInfo) {
  GamePlayEventHandler_EngineEvent::ResolveHealInfo(healInfo);
  // The base call receives the record even when it is null; the number is shown after it has
  // resolved the heal.
  if (healInfo) PlayNumber("HealText", healInfo);
}

}  // namespace Ravik::GamePlay

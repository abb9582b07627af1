#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Data {
class CharacterDataBase;
}

namespace Ravik::GamePlay {

class BattleField;
class CharacterSetup;
class DamageInfo;
class GamePlaySystem;

// The component of every fighting character (player characters, enemies, supporters).
class CharacterBase : public EntityBase {
 public:
  // The battle system's id of this character (registry key); 0 before set-up.
  int instanceID = 0;
  // The character's own copy of its design record.
  std::shared_ptr<Data::CharacterDataBase> characterData;
  Engine::Ref<CharacterSetup> rig;
  Engine::Ref<GamePlaySystem> gpSystem;
  // The player's aim lock; handed to the next character on a switch.
  bool isAimingLockOn = false;
  // One-shot actions run and emptied at the end of the character's next late-frame step.
  std::vector<std::function<void()>> disposableLateUpdateActionList;

  // Parties this character attacks and aims at; a new list on every call.
  virtual std::vector<EntityParty> GetTargetIFF(bool withFriendlyFire);
  // Parties this character counts as its own side; a new list on every call.
  virtual std::vector<EntityParty> GetAllyIFF();

  // Called by the battle system once the control was added to the rig's object.
  virtual void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
                     GamePlaySystem* system);
  // Dead by its runtime state (a character without a record counts as alive).
  virtual bool IsDead() const;

  // Reports of the battle system about other entities.
  virtual void OnBornReport(EntityBase* entity) {}
  virtual void OnDieReport(EntityBase* entity, DamageInfo* damageInfo) {}
  virtual void OnEntityOffStageReport(EntityBase* entity) {}
  virtual void OnEnterAttackPhaseReport(CharacterBase* npc) {}
  virtual void OnExitAttackPhaseReport(CharacterBase* npc) {}
  // Battlefield life cycle.
  virtual void OnBattleFieldReady(BattleField* battleField) {}
  virtual void OnBattleFieldReset() {}

  // Player-control operations the battle system's switch uses; the player control overrides them.
  virtual bool IsOffStagePending() const { return false; }
  virtual void OnPlayerOffStage() {}
  virtual void OnPlayerOnStage() {}
  virtual void WarpTo(const Engine::Vector3& position);
  virtual void RefreshAllSkillCD() {}

  // End of battle and revival.
  virtual void DisableAllHitBox() {}
  virtual void DisableAllHurtBox(float enableTime) {}
  virtual void DisableControl() {}
  virtual void Revive() {}

  void LateUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    EntityBase::VisitFields(v);
  }
};

}  // namespace Ravik::GamePlay

#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "Programme/GamePlay/Scripts/Character/Control/TargetPieTable.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"

namespace Data {
class CharacterData;
}

namespace Ravik::GamePlay {

class TargetPieBase;

// A simpler player control whose special move strikes first: a tap while idle, aimed at an
// enemy that carries "Forestallable" (it winds up), casts the skill bound to the animator key
// "Forestall". It feeds the squared distance to the aim target into the animator every frame
// ("TargetDistance", -1 without a target), keeps only the posture gauge and shows a target pie
// for every enemy.
class CharacterControl_Forestall : public CharacterControl {
 public:
  using Extends = Engine::Extends<CharacterControl_Forestall, CharacterControl>;
  static constexpr std::string_view Animator_TargetDistance = "TargetDistance";
  static constexpr std::string_view ForestallAttackAnimKey = "Forestall";

  using PieEntry = TargetPieEntry;

  float targerDistanceSqr = -1;
  Engine::Ref<PositioningSystem> positioningSystem;
  std::vector<PieEntry> targetPieDict;

  static int ForestallAttackAnimKeyHash();

  CharacterControl_Forestall();
  Data::CharacterData* CharacterData() const;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void GamePlayUpdate() override;
  void DisableControl() override;
  void SetupAllAccumulateStatus() override;
  void OnBornReport(EntityBase* newComer) override;
  void OnDieReport(EntityBase* victim, DamageInfo* damageInfo) override;
  void OnEnterAttackPhaseReport(CharacterBase* npc) override;
  void OnExitAttackPhaseReport(CharacterBase* npc) override;
  void Tap() override;
  void OnDestroy() override;

  void CreateTargetPie(EntityBase* newComer);
  TargetPieBase* GetTargetPie(const EntityBase* entity) const;
};

}  // namespace Ravik::GamePlay

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Programme/GamePlay/Scripts/Character/Control/TargetPieTable.h"
#include "Programme/GamePlay/Scripts/Character/ProjectPlayerControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"

namespace Data {
class CharacterData;
class WeaponResourceData;
}  // namespace Data

namespace Ravik::GamePlay {

class GeneralCharacterMapping;
class MapNavigatePie;
class TargetPieBase;

// The game's player control: base and sub-attribute buffs at set-up, the extended move state,
// the four status gauges, MP from damage dealt, injuries (lost HP that only special healing or
// a revive restores), a target pie under the feet for every enemy, the camera flip when walking
// toward the camera outside battle, the aim-lock operations of the run, tutorial hooks and the
// weapon appearance models.
class CharacterControl_Project : public CharacterControl, public IProjectPlayerControl {
 public:
  using Extends = Engine::Extends<CharacterControl_Project, CharacterControl>;
  static constexpr float OppositeMoveDetectHalfAngle = 15.0f;
  static constexpr float OppositeMoveCameraFlipThreshold = 2.0f;
  static constexpr float ParryProjectileUnhittableTime = 0.5f;
  // The tutorial's battle sub-step that a tap advances, and its skill step.
  static constexpr int TutorialSubStep_StartTap = 3;
  static constexpr int TutorialStep_SkillTutorial = 10;
  static constexpr int InputFunction_Skill1 = 8;

  using PieEntry = TargetPieEntry;
  struct NavigatePieEntry {
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<MapNavigatePie> pie;
    PositioningSystem::Token token{};
  };

  Engine::Ref<PositioningSystem> positioningSystem;
  std::vector<PieEntry> targetPieDict;
  std::vector<NavigatePieEntry> mapNavigatePieDict;
  float oppositeMoveLasting = 0;
  bool isOppositeMoveFlipped = false;

  CharacterControl_Project();

  // The character's row as the game's record; null for another kind of row.
  Data::CharacterData* CharacterData() const;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void SetupRigEvent() override;
  void SetupStateMachine() override;
  void SetupAllAccumulateStatus() override;
  void OnDestroy() override;

  // ---- input
  void Tap() override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent, const ObjectParams& paramArray) override;
  void MouseUp(Engine::Vector2 pos) override;
  void ControlMove(const DragEventData& dragEvent) override;
  using CharacterControl::ControlMove;

  // ---- combat
  void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) override;
  void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) override;
  void OnBornReport(EntityBase* newComer) override;
  // The victim's pie goes back to the pool and its track ends; an aim on it is dropped.
  void OnDieReport(EntityBase* victim, DamageInfo* damageInfo) override;
  void OnEnterAttackPhaseReport(CharacterBase* npc) override;
  void OnExitAttackPhaseReport(CharacterBase* npc) override;

  // ---- pies
  void CreateTargetPie(EntityBase* newComer);
  TargetPieBase* GetTargetPie(const EntityBase* entity) const;
  void CreateMapNavigatePie(Engine::Transform* targetT);
  void RemoveMapNavigatePie(Engine::Transform* targetT);

  // ---- health: injuries cap what a normal heal restores
  void OnHpUpdated(int newHP, int delta) override;
  // Never lowers HP; a heal restores at most up to the injured maximum.
  void Heal(int hp) override;
  void HealInjure(int value) override;
  void Revive() override;
  void OnExtraHPUpdated(int newExtraHP) override;

  // ---- the run's aim lock
  void ForceApplyTargetLock();
  void ForceReleaseTargetLock();
  void OnBattleFieldReady(BattleField* bf) override;
  void OnBattleFieldReset() override;

  // ---- camera flip
  void OppositeMoveFlipCamera();
  void ResetOppositeMoveFlipCamera();

  // ---- weapon appearance
  void ApplyAppearence(const std::string& appearenceKey) override;
  static std::shared_ptr<Data::WeaponResourceData> FindWeaponResourceData(const std::string& key);
  static Engine::Transform* ResolveWeaponPartTransform(const GeneralCharacterMapping* mapping, const std::string& part);
  // An instance of the model at the address (then the built-in path) under parentT, at its
  // origin with unit scale; null when neither load finds it.
  static Engine::Transform* LoadAndAttachWeaponModel(const std::string& modelPath, Engine::Transform* parentT);
  // Gives target the world scale of source.
  static void MatchWorldScale(const Engine::Transform* source, Engine::Transform* target);

 protected:
  // The value of the formula entry "MPGainMultiplier", 1 without one.
  float MPGainMultiplier() const;
  // Returns the pie of the entry at `index` to the pool, ends its track and removes it.
  void ReleasePie(size_t index);
  void AddPositionTrack(Engine::Transform* tracked, std::function<void(const PositioningSystem::TrackInfo&)> callback,
                        PositioningSystem::Token& token);
};

}  // namespace Ravik::GamePlay

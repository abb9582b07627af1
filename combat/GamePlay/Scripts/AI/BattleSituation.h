#pragma once
#include <vector>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"
#include "engine/core/Extends.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

class CharacterBase;
class GamePlaySystem;
class NPCControl;

// Angles in the ground plane, in degrees. Bounds are compared to a thousandth of a degree, so
// a point placed exactly on a bound counts as on it whatever the float rounding.
struct GroundAngle {
  static constexpr float kBoundTolerance = 1e-3f;
  // Signed angle from `forward` to `direction` (positive to the right, (-180, 180]); 0 when
  // either is (nearly) vertical or zero.
  static float Signed(Engine::Vector3 forward, Engine::Vector3 direction);
};

// One NPC's view of the crowd around its target, refreshed by its control every 0.3 s: the
// allies left and right of it, how many are engaged (hot) and how eager it is to attack.
// Made by class name ("Ravik.GamePlay.BattleSituation" or a subclass).
class BattleSituation {
 public:
  using Extends = Engine::Root<BattleSituation>;
  enum class BattleZoneType { Hot = 0, Cold = 1 };

  static constexpr float LeftRightCheckAngle_Min = 60.0f;
  static constexpr float LeftRightCheckAngle_Max = 120.0f;

  virtual ~BattleSituation() = default;

  Engine::Ref<CharacterBase> character;
  std::vector<Engine::Ref<CharacterBase>> allyList;
  std::vector<bool> allyIsTracingList_DebugUse;
  float attackIntention = 0;
  int currentHotZoneCount = 0;
  BattleZoneType battleZoneType = BattleZoneType::Cold;
  int allyAtLeft = 0;
  int allyAtRight = 0;

  void Setup(CharacterBase* owner);
  virtual void Refresh();
  virtual void UpdateAttackIntention();
  // NPC allies in their attack phase plus other allies that are attacking.
  int GetAllyAttackPhaseCount() const;
  bool IsPlayerAimingMe() const;
  bool IsInCameraView() const;
  RavikCommon::Direction WalkAroundDirectionToFaceCamera(float acceptanceAngle) const;
  GamePlaySystem* System() const;

  void AddAlly(CharacterBase* ch);
  void RemoveAlly(CharacterBase* ch);
  void UpdateHotZone() {}

  template <class V>
  void VisitFields(V&) {}

 private:
  std::vector<EntityParty> allyParties_;  // the owner's allied parties, taken at set-up
  // The allies' kinds in the order Refresh walks them, kept from refresh to refresh.
  struct Kind {
    const CharacterBase* character = nullptr;
    int id = 0;
    bool targetable = false;
    NPCControl* npc = nullptr;
  };
  std::vector<Kind> kinds_;
};

// Shows an NPC's battle situation to editing tools; no behaviour of its own.
class BattleSituationInspector : public Engine::Component {
 public:
  using Extends = Engine::Extends<BattleSituationInspector, Engine::Component>;
  std::shared_ptr<BattleSituation> target;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay

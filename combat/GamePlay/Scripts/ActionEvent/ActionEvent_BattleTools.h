#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/templates/EventList.h"
#include "engine/tween/Tween.h"

namespace Engine {
class CanvasGroup;
class Image;
}  // namespace Engine

namespace Ravik::GamePlay {

class CharacterControl;

// Summons `count` enemies at the first battle spot's fixed spawn points (point i modulo their
// number) and reports when the last of them (of every firing) has died. Without a battle, a
// spot or a spawn point it warns and spawns nothing.
class ActionEvent_SpwanEnemy : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SpwanEnemy, ActionEventBase>;
  int spawnCharacterID = 1;
  int count = 1;
  Engine::EventList OnStartSpawn;
  Engine::EventListOf<CharacterBase*> OnSpawned;
  Engine::EventListOf<CharacterBase*> OnSpwanedDead;
  Engine::EventList OnAllSpwanedDead;
  std::vector<Engine::Ref<CharacterBase>> sons;

  void RunActionCore() override;
  void RemoveSonList(CharacterBase* character);
  void TogglerAimingLock();
  void UnaimingLock();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("spawnCharacterID", spawnCharacterID);
    v("count", count);
    v("OnStartSpawn", OnStartSpawn);
    v("OnSpawned", OnSpawned);
    v("OnSpwanedDead", OnSpwanedDead);
    v("OnAllSpwanedDead", OnAllSpwanedDead);
  }

 private:
  void OnSonDied(CharacterBase* son);
  struct DieListener {
    Engine::Ref<CharacterBase> son;
    Engine::EventList::Token token = 0;
  };
  std::vector<DieListener> listeners_;
};

// A boss bar and a player bar for scenes without the battle view: each firing tweens the fills to
// the HP ratios (0.1 s), the trailing fills 0.3 s later (0.3 s).
class ActionEvent_TempUpdateHPBar : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TempUpdateHPBar, ActionEventBase>;
  Engine::Ref<Engine::CanvasGroup> bossCanvas;
  Engine::Ref<Engine::Image> bossHpfill, bossHpfillShadow, playerHpfill, playerHpfillShadow;
  Engine::Ref<CharacterBase> nPC;
  Engine::Ref<CharacterControl> characterControl;
  Engine::Tween tween_bosshp, tween_bossHpfillShadow, tween_playerHpfill, tween_playerHpfillShadow;

  void Start() override;
  void RunActionCore() override;
  void EnableBossCanvas(CharacterBase* boss);
  // currentHP / baseHP; 0 for a base HP of 0 or less.
  static float Ratio(const CharacterBase* c);

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("bossCanvas", bossCanvas);
    v("bossHpfill", bossHpfill);
    v("bossHpfillShadow", bossHpfillShadow);
    v("playerHpfill", playerHpfill);
    v("playerHpfillShadow", playerHpfillShadow);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }  // for Start
};

// Shows the boss bar for the character above it on the scene's first stand-alone HP bar.
class ActionEvent_TempEnableBossHPBar : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TempEnableBossHPBar, ActionEventBase>;
  void RunActionCore() override;
};

void RegisterBattleToolActionEventClasses();

}  // namespace Ravik::GamePlay

/*
 * Spawns enemies for a battle and follows them until they die, and drives simple HP bars for a
 * boss and the player. A firing of the spawner creates the enemies, hooks each rig's death
 * callback and keeps the enemies in `sons`; a death then runs through OnSonDied to RemoveSonList,
 * which reports when the list has emptied. The HP bar event must be given its boss through
 * EnableBossCanvas before a firing moves the boss fills. It finds the player by itself.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_BattleTools.h"

#include <algorithm>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace Ravik::GamePlay {

// ------------------------------------------------------------------ spawner

void ActionEvent_SpwanEnemy::RunActionCore() {
  // Goes out before any check, so listeners hear it even when count is 0 or there is no battle.
  OnStartSpawn.Invoke();
  if (count <= 0) return;
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  BattleField* field = system ? system->battleField() : nullptr;
  BattleSpot* spot = field && !field->battleSpotList.empty() ? field->battleSpotList.front().get() : nullptr;
  const auto* points = spot ? &spot->staticSpawnPointList : nullptr;
  if (!points || points->empty()) {
    Engine::Log::Warning("[ActionEvent_SpwanEnemy] " + name() + ": no battle spot with a spawn point, nothing spawned");
    return;
  }
  // Creating an enemy can run code that destroys this event. The reference goes empty then, and
  // the check after CreateEnemyInstance ends the loop before a member is touched.
  const Engine::Ref<ActionEvent_SpwanEnemy> self(this);
  for (int i = 0; i < count; ++i) {
    // With 3 points and a count of 5, the enemies land on points 0, 1, 2, 0, 1.
    Engine::Transform* point = (*points)[static_cast<size_t>(i) % points->size()].get();
    CharacterBase* enemy = field->CreateEnemyInstance(spawnCharacterID, point, false);
    if (!self) return;
    if (!enemy) continue;
    if (enemy->rig) {
      const Engine::Ref<CharacterBase> son(enemy);
      // The callback captures references instead of raw pointers, so it does nothing once the
      // spawner or the enemy is gone.
      const auto token = enemy->rig->OnDieCallback.AddListener([self, son] {
        if (self && son) self->OnSonDied(son.get());
      });
      listeners_.push_back({son, token});
    }
    // Handlers run before the enemy joins `sons`, so they don't find it in the list yet.
    OnSpawned.Invoke(enemy);
    sons.emplace_back(enemy);
  }
}

// Handlers of OnSpwanedDead still find the dead enemy in `sons`, because RemoveSonList runs after
// them. That also makes OnAllSpwanedDead the last event of a death.
void ActionEvent_SpwanEnemy::OnSonDied(CharacterBase* son) {
  // The listener comes off once it has fired.
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->son.get() == son) {
      if (son->rig) son->rig->OnDieCallback.RemoveListener(it->token);
      // The erase invalidates the iterator, so the loop has to end right here.
      listeners_.erase(it);
      break;
    }
  OnSpwanedDead.Invoke(son);
  RemoveSonList(son);
}

// Also drops references that have gone empty, so an enemy destroyed without a death report can't
// hold the list open. OnAllSpwanedDead fires only if this very call emptied the list: a second
// call for the same character changes nothing and stays silent. With two sons, one already
// destroyed, removing the other takes the size from 2 to 0 and fires once.
void ActionEvent_SpwanEnemy::RemoveSonList(CharacterBase* character) {
  const auto before = sons.size();
  std::erase_if(sons, [character](const Engine::Ref<CharacterBase>& c) { return c.get() == character || !c; });
  if (sons.size() != before && sons.empty()) OnAllSpwanedDead.Invoke();
}

void ActionEvent_SpwanEnemy::TogglerAimingLock() {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  if (auto* player = system ? dynamic_cast<CharacterControl*>(system->character.get()) : nullptr) player->ToggleAimingLock();
}

void ActionEvent_SpwanEnemy::UnaimingLock() {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  // Goes through the player's own change handler, with no target and the current one as arguments,
  // and leaves aimingTarget unwritten here.
  if (CharacterBase* player = system ? system->character.get() : nullptr)
    player->OnAimTargetChanged(nullptr, player->aimingTarget.get());
}

// ------------------------------------------------------------------ stand-alone HP bars

float ActionEvent_TempUpdateHPBar::Ratio(const CharacterBase* c) {
  if (!c || !c->characterData || c->characterData->baseHP <= 0) return 0;
  // The casts keep the fraction: 30 of 120 gives 0.25. Nothing is clamped here, so HP above the
  // base gives more than 1.
  return static_cast<float>(c->characterData->currentHP) / static_cast<float>(c->characterData->baseHP);
}

// Hides the boss bar until EnableBossCanvas fades it in, and fills every bar so that the first
// firing tweens down from full.
void ActionEvent_TempUpdateHPBar::Start() {
  if (bossCanvas) bossCanvas->alpha = 0;
  for (const auto& fill : {bossHpfill, bossHpfillShadow, playerHpfill, playerHpfillShadow})
    if (fill) fill->SetFillAmount(1);
}

void ActionEvent_TempUpdateHPBar::EnableBossCanvas(CharacterBase* boss) {
  // Set before the canvas check, so the boss fills follow this character even without a canvas
  // group.
  nPC = boss;
  if (!bossCanvas) return;
  // The tween runs on after this call, so its lambdas hold their own reference and test it at each
  // step.
  const Engine::Ref<Engine::CanvasGroup> group = bossCanvas;
  Engine::Tween::To([group] { return group ? group->alpha : 0.0f; },
                    [group](float a) {
                      if (group) group->alpha = a;
                    },
                    1.0f, 0.5f)
      .SetTarget(group.get());
}

namespace {
// A missing image yields a default Tween, which RunActionCore stores and later kills like any
// other.
Engine::Tween FillTo(const Engine::Ref<Engine::Image>& image, float to, float time, float delay, Engine::Ease ease) {
  if (!image) return {};
  const Engine::Ref<Engine::Image> fill = image;
  return Engine::Tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
                           [fill](float v) {
                             if (fill) fill->SetFillAmount(v);
                           },
                           to, time)
      .SetDelay(delay)
      .SetEase(ease)
      .SetTarget(fill.get());
}
}  // namespace

void ActionEvent_TempUpdateHPBar::RunActionCore() {
  // Searched for only while the reference is empty, so the scene isn't scanned at every firing.
  if (!characterControl) {
    auto players = gameObject()->world().FindObjectsOfType<CharacterControl>();
    if (!players.empty()) characterControl = players.front();
  }
  // Old tweens must stop first, or two would write the same fill. A trailing fill still in its
  // delay is stopped too, so under quick hits it waits 0.3 s again after the last one.
  for (Engine::Tween* t : {&tween_bosshp, &tween_bossHpfillShadow, &tween_playerHpfill, &tween_playerHpfillShadow}) t->Kill();
  const Engine::Ease linear = Engine::Tween::DefaultEase();
  if (nPC) {
    const float r = Ratio(nPC.get());
    // After a drop to 60 of 100 HP the main fill reaches 0.6 at 0.1 s; the trailing one sets off
    // at 0.3 s and arrives at 0.6 s.
    tween_bosshp = FillTo(bossHpfill, r, 0.1f, 0, Engine::Ease::EaseInCirc);
    tween_bossHpfillShadow = FillTo(bossHpfillShadow, r, 0.3f, 0.3f, linear);
  }
  if (characterControl) {
    const float r = Ratio(characterControl.get());
    tween_playerHpfill = FillTo(playerHpfill, r, 0.1f, 0, Engine::Ease::EaseInCirc);
    tween_playerHpfillShadow = FillTo(playerHpfillShadow, r, 0.3f, 0.3f, linear);
  }
}

void ActionEvent_TempEnableBossHPBar::RunActionCore() {
  CharacterBase* boss = GetComponentInParent<CharacterBase>(true);
  auto bars = gameObject()->world().FindObjectsOfType<ActionEvent_TempUpdateHPBar>();
  if (!bars.empty()) bars.front()->EnableBossCanvas(boss);
}

void RegisterBattleToolActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_SpwanEnemy>(ns + "ActionEvent_SpwanEnemy");
  ClassRegistry::RegisterMethod<ActionEvent_SpwanEnemy>(
      "RemoveSonList", [](ActionEvent_SpwanEnemy& e, std::span<const MessageArg> args) {
        // A call without a character is ignored here, while EnableBossCanvas below passes null on
        // and so clears its boss.
        if (auto* c = args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0])) e.RemoveSonList(c);
      });
  ClassRegistry::RegisterMethod<ActionEvent_SpwanEnemy>(
      "TogglerAimingLock", [](ActionEvent_SpwanEnemy& e, std::span<const MessageArg>) { e.TogglerAimingLock(); });
  ClassRegistry::RegisterMethod<ActionEvent_SpwanEnemy>(
      "UnaimingLock", [](ActionEvent_SpwanEnemy& e, std::span<const MessageArg>) { e.UnaimingLock(); });
  ClassRegistry::Register<ActionEvent_TempUpdateHPBar>(ns + "ActionEvent_TempUpdateHPBar");
  ClassRegistry::RegisterMethod<ActionEvent_TempUpdateHPBar>(
      "EnableBossCanvas", [](ActionEvent_TempUpdateHPBar& e, std::span<const MessageArg> args) {
        e.EnableBossCanvas(args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
      });
  ClassRegistry::Register<ActionEvent_TempEnableBossHPBar>(ns + "ActionEvent_TempEnableBossHPBar");
}

}  // namespace Ravik::GamePlay

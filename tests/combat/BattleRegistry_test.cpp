/*
 * Checks how a battle system tracks its listeners, characters and corpses, and which player is
 * under control. A test builds a battle through the fixture, drives it with direct report calls,
 * kills or simulated frames, then reads the registries. Call order is read from a shared trace,
 * which the tests clear just before the step they measure. Characters are addressed by instance
 * id, which counts up from 1 in creation order.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "tests/combat/GamePlaySystemFixture.h"

using namespace BattleTesting;

namespace {

class Listener : public IGamePlayEventListener {
 public:
  Listener(std::string name, std::function<void()> onSpot = {}) : name_(std::move(name)), onSpot_(std::move(onSpot)) {}
  void OnSpotStart(BattleSpot*) override {
    Trace().push_back(name_);
    if (onSpot_) onSpot_();
  }

 private:
  std::string name_;
  std::function<void()> onSpot_;
};

class RegistryTest : public BattleTest {
 protected:
  GamePlaySystem* Battle(std::vector<int> party) {
    GamePlaySystem* s = CreateSystem();
    if (s) s->Setup(Party(std::move(party)), {Stage(102)}, nullptr);  // no scene: ready at once
    return s;
  }
};

TEST_F(RegistryTest, ReportsReachTheHandlerFirstThenListenersInOrderAndNotOnesAddedMeanwhile) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  s->eventHandler()->OnSpotStartEvent += [](BattleSpot*) { Trace().push_back("handler"); };
  Listener late("late");
  // The hook runs in the middle of a report and adds late while listeners are still being told. It
  // holds late by reference, so late has to be declared before it.
  Listener first("first", [&] { s->RegisterEventListener(&late); });
  Listener second("second");
  s->RegisterEventListener(&first);
  s->RegisterEventListener(&second);
  s->RegisterEventListener(&first);  // kept once

  Trace().clear();
  // This report must not reach late, although it was registered before second was told. The null
  // spot is fine here because neither the handler callback nor Listener reads it.
  s->SpotStartReport(nullptr);
  EXPECT_EQ(Trace(), std::vector<std::string>({"handler", "first", "second"}));
  Trace().clear();
  s->SpotStartReport(nullptr);
  EXPECT_EQ(Trace(), std::vector<std::string>({"handler", "first", "second", "late"}));

  s->UnRegisterEventListener(&second);
  s->ClearAllEventListener();
  Trace().clear();
  s->SpotStartReport(nullptr);
  EXPECT_EQ(Trace(), std::vector<std::string>({"handler"}));
}

TEST_F(RegistryTest, CharacterReportsReachEveryOtherCharacterAndEnemiesLeaveAsCorpses) {
  GamePlaySystem* s = Battle({1001, 1002});
  ASSERT_TRUE(s);
  auto* enemy = dynamic_cast<TracingCharacter*>(s->CreateEnemy(1011, false));
  ASSERT_TRUE(enemy);
  EXPECT_EQ(enemy->instanceID, 3) << "one id counter for players and enemies";
  EXPECT_EQ(enemy->entityParty, EntityParty::Enemy);
  EXPECT_EQ(enemy->gameObject()->name(), "Character 3");
  TracingCharacter* a = Player(s, 1);
  TracingCharacter* b = Player(s, 2);
  // Each set-up told the characters made before it.
  EXPECT_EQ(std::make_tuple(a->born, b->born, enemy->born), std::make_tuple(2, 1, 0));
  a->born = b->born = 0;

  s->BornReport(enemy);
  // The subject of a report isn't told about itself: the enemy's birth adds one to a and b, and
  // a's leaving adds one to b and the enemy.
  s->OffStageReport(a);
  EXPECT_EQ(std::make_tuple(a->born, b->born, enemy->born), std::make_tuple(1, 1, 0));
  EXPECT_EQ(std::make_tuple(a->offStage, b->offStage, enemy->offStage), std::make_tuple(0, 1, 1));

  EXPECT_EQ(s->GetEntityList(EntityPartyMask::Player | EntityPartyMask::Enemy).size(), 3u);
  EXPECT_TRUE(s->GetEntityList(EntityParty::Ally)->empty());
  // A party without a list answers null, whereas Ally above has a list that is merely empty.
  EXPECT_FALSE(s->GetEntityList(static_cast<EntityParty>(5)));
  EXPECT_EQ(s->GetEntityList(EntityParty::SceneObject), s->sceneObjectList) << "the registry's own list";

  Trace().clear();
  // The kill moves the enemy from enemyDict to corpseList at once, with no frame in between. It
  // stays there until CorpseCollectReport takes it out.
  enemy->Kill();
  EXPECT_EQ(std::make_tuple(a->died, b->died, enemy->died), std::make_tuple(1, 1, 0));
  EXPECT_TRUE(s->enemyDict.empty());
  ASSERT_EQ(s->corpseList.size(), 1u);
  EXPECT_EQ(s->GetOrderedEntityList({EntityParty::Enemy}, false).size(), 0u);
  EXPECT_EQ(Trace(), std::vector<std::string>({"bf.OnDieReport"}));
  s->CorpseCollectReport(enemy);
  EXPECT_TRUE(s->corpseList.empty());
}

TEST_F(RegistryTest, PlayerDeathSwitchesAfterOneAndAHalfSecondsOfGameTimeAndTheLastDeathDefeats) {
  GamePlaySystem* s = Battle({1001, 1002, 1001});
  ASSERT_TRUE(s);
  int defeats = 0, changes = 0;
  s->eventHandler()->OnBattleDefeatedEvent += [&] { ++defeats; };
  s->eventHandler()->OnControlCharacterChangedEvent += [&](CharacterBase*) { ++changes; };
  TracingCharacter* first = Player(s, 1);
  Frames(1);

  first->Kill();
  EXPECT_TRUE(s->isAutoChangeCharacterPending);
  s->ChangePlayerCharacter(3);  // ignored during the wait
  EXPECT_EQ(s->character.get(), first);
  TimeScaleController::PauseGame();
  // 180 frames are 3 s at 60 frames a second, twice the wait, so a timer on real time would have
  // switched by now.
  Frames(180);
  EXPECT_EQ(s->character.get(), first) << "the wait runs on game time";
  TimeScaleController::ResumeGame();
  Frames(85);  // 1.42 s
  EXPECT_EQ(s->character.get(), first);
  // Brings the running total to 95 frames, about 1.58 s, so the switch is pinned between 1.42 s
  // and 1.58 s.
  Frames(10);
  EXPECT_EQ(s->character.get(), Player(s, 2)) << "the first living member in creation order";
  EXPECT_FALSE(s->isAutoChangeCharacterPending);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(defeats, 0);

  // Refused: the controlled character, a dead one, an unknown id.
  for (int id : {2, 1, 99}) s->ChangePlayerCharacter(id);
  EXPECT_EQ(s->character.get(), Player(s, 2));
  EXPECT_EQ(changes, 1);

  Player(s, 3)->Kill();  // a reserve dies: the controlled one still lives
  Frames(100);
  EXPECT_EQ(defeats, 0);
  Player(s, 2)->Kill();
  EXPECT_EQ(defeats, 1) << "no living member: defeat at once";
  EXPECT_FALSE(s->isAutoChangeCharacterPending);
  EXPECT_EQ(s->playerDict.size(), 3u) << "players stay registered";
}

TEST_F(RegistryTest, DeadIsTheRuntimeStateNotTheHitPoints) {
  GamePlaySystem* s = Battle({1001, 1002});
  ASSERT_TRUE(s);
  TracingCharacter* second = Player(s, 2);
  second->characterData->currentHP = 0;  // no death was resolved
  s->ChangePlayerCharacter(2);
  EXPECT_EQ(s->character.get(), second);
  second->runtimeState->isDied = true;
  // Moves control away first: asking for the character already in control is refused anyway, so
  // the next call would prove nothing about death.
  s->ChangePlayerCharacter(1);
  s->ChangePlayerCharacter(2);
  EXPECT_EQ(s->character.get(), Player(s, 1)) << "a dead member is refused";
}

}  // namespace

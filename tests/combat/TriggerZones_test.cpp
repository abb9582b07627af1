/*
 * Moves colliders in and out of trigger volumes in a simulated world and checks which enter, exit
 * and stay reports come out. The first fixture wires a zone's three event lists to a recording
 * component; the second hangs two trigger boxes under one compound and logs its callbacks. A new
 * position shows up in the reports only through a tick of the world, so the expectations on
 * reports follow a step. The logs are not cleared between checks, which is why later expectations
 * repeat the earlier entries.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Utils/CharacterColliderTriggerEngineEvent.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using namespace Ravik::GamePlay::CompoundCollider;
using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// One tick of this length is taken as one physics step; the stay test relies on it when it expects
// five reports from five ticks.
constexpr float kStep = 0.02f;

// Receiver of the zone's event lists: writes "<method> <argument>".
class ZoneRecorder : public Component {
 public:
  using Extends = Engine::Extends<ZoneRecorder, Component>;
  std::vector<std::string> log;
};

// Each argument adds a blank and its text, so a call of Enter with component A is logged as "Enter
// A", while a call without arguments stays plain "AllExit". A value that is neither an object
// reference nor a string adds nothing.
std::string ArgText(std::span<const MessageArg> args) {
  std::string text;
  for (const MessageArg& a : args) {
    if (auto* ref = std::get_if<Ref<Object>>(&a)) {
      // dynamic_cast gives null both for a null reference and for an object that is not a
      // component; both are logged as "?".
      auto* c = dynamic_cast<Component*>(ref->get());
      text += " " + (c ? c->name() : std::string("?"));
    } else if (auto* s = std::get_if<std::string>(&a)) {
      text += " " + *s;
    }
  }
  return text;
}

// The event lists name their target methods by text, so these names must be registered before an
// event fires. One lambda serves all three; the pointer it captures refers to a string literal and
// therefore outlives the loop.
void RegisterRecorder() {
  ClassRegistry::Register<ZoneRecorder>("Tests.ZoneRecorder");
  for (const char* method : {"Enter", "Exit", "AllExit"})
    ClassRegistry::RegisterMethod<ZoneRecorder>(method, [method](ZoneRecorder& r, std::span<const MessageArg> args) {
      r.log.push_back(method + ArgText(args));
    });
}

class ZoneTest : public WorldTest {
 protected:
  CharacterColliderTriggerEngineEvent* zone = nullptr;
  ZoneRecorder* recorder = nullptr;

  void SetUp() override {
    WorldTest::SetUp();
    RegisterBattleCoreClasses();
    RegisterRecorder();
    GameObject* go = world().CreateGameObject("Zone");
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    // The zone is never moved and characters enter it at the origin. With a size of 2 it reaches 1
    // unit to each side, so a character parked at x = 10 with a 0.5 box is clear of it.
    box->SetSize({2, 2, 2});
    zone = go->AddComponent<CharacterColliderTriggerEngineEvent>();
    zone->affectMask = EntityPartyMask::Player;
    // The recorder has an object of its own, so a test can deactivate the zone's object without
    // switching off the receiver.
    recorder = world().CreateGameObject("Recorder")->AddComponent<ZoneRecorder>();
    zone->OnTriggerEnterEvent.Add(recorder, "Enter");
    zone->OnTriggerExitEvent.Add(recorder, "Exit");
    zone->OnAllCharacterExitEvent.Add(recorder, "AllExit");
  }

  // Characters start outside the zone, so a first tick can pass without an entry. With more than
  // one collider the object carries several equal boxes, and each of them enters and leaves the
  // zone separately.
  CharacterBase* Character(const std::string& name, EntityParty party, int colliders = 1) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition({10, 0, 0});
    auto* c = go->AddComponent<CharacterBase>();
    c->entityParty = party;
    for (int i = 0; i < colliders; ++i) go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    return c;
  }
  void MoveTo(Component* c, Vector3 p) { c->transform()->SetPosition(p); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world().Tick(kStep);
  }
  using Log = std::vector<std::string>;
};

// Enter is sent only when the zone was empty: A is reported, B joins silently, yet both are in the
// stay list. Each departure is reported, and AllExit follows the one that leaves the list empty.
TEST_F(ZoneTest, FirstEntryAndEveryExitAreReportedAndTheLastExitClosesTheZone) {
  CharacterBase* a = Character("A", EntityParty::Player);
  CharacterBase* b = Character("B", EntityParty::Player);
  Step();
  MoveTo(a, {0, 0, 0});
  Step();
  MoveTo(b, {0.2f, 0, 0});
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter A"}));
  ASSERT_EQ(zone->stayList.size(), 2u);
  EXPECT_EQ(zone->stayList[0].get(), a);

  MoveTo(a, {10, 0, 0});
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter A", "Exit A"}));
  MoveTo(b, {10, 0, 0});
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter A", "Exit A", "Exit B", "AllExit"}));
  EXPECT_TRUE(zone->stayList.empty());

  // Empty again: the next entry is a first entry.
  MoveTo(b, {0, 0, 0});
  Step();
  EXPECT_EQ(recorder->log.back(), "Enter B");
}

TEST_F(ZoneTest, PartiesOutsideTheMaskAndObjectsWithoutACharacterAreIgnored) {
  CharacterBase* enemy = Character("Enemy", EntityParty::Enemy);
  GameObject* rock = world().CreateGameObject("Rock");
  // Neither the rock nor the zone is moved from its default position, so they overlap from the
  // first tick; only the lack of a CharacterBase keeps the rock out of the list.
  rock->AddComponent<BoxCollider>();
  Step();
  MoveTo(enemy, {0, 0, 0});
  Step();
  MoveTo(enemy, {10, 0, 0});
  Step(2);
  EXPECT_TRUE(recorder->log.empty());
  EXPECT_TRUE(zone->stayList.empty());

  // A mask of several parties takes each of them.
  zone->affectMask = EntityPartyMask::Player | EntityPartyMask::Enemy;
  // The enemy had left before the mask was widened, so this is a new entry and not an overlap
  // already under way.
  MoveTo(enemy, {0, 0, 0});
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter Enemy"}));
}

// The stay list holds one entry per collider, not per character. Two boxes give a size of 2 but a
// single Enter, because the second box finds the list already filled.
TEST_F(ZoneTest, ACharacterInsideTwiceNeedsBothExits) {
  CharacterBase* big = Character("Big", EntityParty::Player, 2);
  Step();
  MoveTo(big, {0, 0, 0});
  Step();
  EXPECT_EQ(zone->stayList.size(), 2u);
  EXPECT_EQ(recorder->log, (Log{"Enter Big"}));

  // Switching a collider off counts as leaving at the next tick. The other box still holds the
  // character inside, hence an Exit without AllExit.
  big->gameObject()->GetComponents<BoxCollider>()[0]->SetEnabled(false);
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter Big", "Exit Big"}));
  EXPECT_EQ(zone->stayList.size(), 1u);
  MoveTo(big, {10, 0, 0});
  Step();
  EXPECT_EQ(recorder->log, (Log{"Enter Big", "Exit Big", "Exit Big", "AllExit"}));
}

// Only the last log line is pinned, so the test leaves open what is reported between the
// destruction and AllExit.
TEST_F(ZoneTest, ACharacterDestroyedInsideLeavesTheZone) {
  CharacterBase* a = Character("A", EntityParty::Player);
  Step();
  MoveTo(a, {0, 0, 0});
  Step();
  world().Destroy(a->gameObject());
  Step(2);
  EXPECT_TRUE(zone->stayList.empty());
  ASSERT_FALSE(recorder->log.empty());
  EXPECT_EQ(recorder->log.back(), "AllExit");
}

TEST_F(ZoneTest, AuthoredArgumentsAreKeptAndAZoneSwitchedOffStartsEmpty) {
  zone->OnTriggerEnterEvent.Add(recorder, "Enter", {std::string("fixed")});
  CharacterBase* a = Character("A", EntityParty::Player);
  Step();
  MoveTo(a, {0, 0, 0});
  Step();
  // The entry added without arguments receives the entering character, while the one added with
  // "fixed" keeps its own argument. Both run for the same entry, in the order they were added.
  EXPECT_EQ(recorder->log, (Log{"Enter A", "Enter fixed"}));

  // Deactivated with a character inside and back: one entry, not two.
  zone->gameObject()->SetActive(false);
  Step();
  zone->gameObject()->SetActive(true);
  Step();
  // If the entry from before the deactivation had survived, the list would hold two here, and the
  // single exit below would not empty it.
  EXPECT_EQ(zone->stayList.size(), 1u);
  MoveTo(a, {10, 0, 0});
  Step();
  EXPECT_EQ(recorder->log.back(), "AllExit");
  EXPECT_TRUE(zone->stayList.empty());
}

// A compound of two trigger boxes: A around x = 0 and B around x = 1.5, and a small probe.
class CompoundTest : public WorldTest {
 protected:
  CompoundColliderTrigger* compound = nullptr;
  BoxCollider *a = nullptr, *b = nullptr, *probe = nullptr;
  std::vector<std::string> log;
  // Counted apart from the log, so that stay reports do not disturb the exact enter and exit
  // sequences.
  int stays = 0;

  void SetUp() override {
    WorldTest::SetUp();
    GameObject* root = world().CreateGameObject("Compound");
    compound = root->AddComponent<CompoundColliderTrigger>();
    a = Child("A", 0.0f);
    b = Child("B", 1.5f);
    compound->Setup([this](Collider* c) { log.push_back("+" + c->name()); },
                    [this](Collider* c) { log.push_back("-" + c->name()); }, [this](Collider*) { ++stays; });
    probe = world().CreateGameObject("Probe")->AddComponent<BoxCollider>();
    // Half the size is 0.4, so at x = 0.75 the probe spans 0.35 to 1.15 and touches both children;
    // at 0 it touches only A and at 1.5 only B.
    probe->SetSize({0.8f, 0.8f, 0.8f});
    // This includes a tick with the probe far away, so every test starts without an overlap.
    MoveTo(-5);
  }
  // The order of the calls is the order of childColliderList, which decides the order of
  // GetColliderList and which child LastActiveCollider names before any entry.
  BoxCollider* Child(const char* name, float x) {
    GameObject* go = world().CreateGameObject(name, compound->transform());
    go->transform()->SetLocalPosition({x, 0, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    compound->childColliderList.emplace_back(go->AddComponent<CompoundColliderTriggerChild>());
    return box;
  }
  // Ticks as part of the move, unlike MoveTo of the zone fixture, so the callbacks have run by the
  // time it returns.
  void MoveTo(float x) {
    probe->transform()->SetPosition({x, 0, 0});
    world().Tick(kStep);
  }
};

// EnterCount is the number of children the collider touches now. The enter callback belongs to the
// change from 0 to 1 and the exit callback to the return to 0, so the path 0, 1, 2, 1, 0 gives one
// of each.
TEST_F(CompoundTest, SlidingFromOneChildIntoAnotherIsOneEnterAndOneExit) {
  EXPECT_EQ(compound->LastActiveCollider(), a) << "before any entry: the first child";
  MoveTo(0.0f);
  EXPECT_EQ(compound->EnterCount(probe), 1);
  MoveTo(0.75f);  // touches both
  EXPECT_EQ(compound->EnterCount(probe), 2);
  EXPECT_EQ(compound->LastActiveCollider(), b);
  MoveTo(1.5f);
  EXPECT_EQ(compound->EnterCount(probe), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe"}));
  MoveTo(5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe", "-Probe"}));
  EXPECT_EQ(compound->EnterCount(probe), 0);
}

TEST_F(CompoundTest, ResetForgetsCountsWithoutExitsAndLaterExitsAreIgnored) {
  MoveTo(0.75f);
  ASSERT_EQ(compound->EnterCount(probe), 2);
  // The probe still touches both children here. Their later exits find no count and must neither
  // call back nor push it below zero; otherwise the entry at x = 0 would not count as a first one
  // and the second "+Probe" would be missing.
  compound->Reset();
  EXPECT_EQ(compound->EnterCount(probe), 0);
  MoveTo(1.5f);
  MoveTo(5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe"}));
  MoveTo(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe", "+Probe"}));
}

TEST_F(CompoundTest, StayIsReportedEveryPhysicsStepOnlyWhenAskedFor) {
  MoveTo(0.75f);
  for (int i = 0; i < 5; ++i) world().Tick(kStep);
  EXPECT_EQ(stays, 0);
  // The flag is turned on with the probe already inside, so it has to work without a new entry.
  compound->fireOnTriggerStayEvent = true;
  for (int i = 0; i < 5; ++i) world().Tick(kStep);
  EXPECT_EQ(stays, 5) << "once per step for the one outside collider, though it touches two children";
  MoveTo(5.0f);
  // Cleared after the tick in which the probe leaves, so only the three ticks with nothing inside
  // are counted.
  stays = 0;
  for (int i = 0; i < 3; ++i) world().Tick(kStep);
  EXPECT_EQ(stays, 0);
}

// The probe sits in A and the second box in B, so two stay reports would be due in one step. The
// first one destroys the compound, and the reporting has to stop there: one stay, not two.
TEST_F(CompoundTest, AStayCallbackThatDestroysTheCompoundEndsTheReports) {
  auto* second = world().CreateGameObject("Second")->AddComponent<BoxCollider>();
  second->SetSize({0.8f, 0.8f, 0.8f});
  second->transform()->SetPosition({1.5f, 0, 0});
  MoveTo(0.0f);
  ASSERT_EQ(compound->EnterCount(second), 1);
  compound->fireOnTriggerStayEvent = true;
  compound->OnTriggerStayCallback = [this](Collider*) {
    ++stays;
    // Destroyed at once and not later, so the compound is gone while its own reports are still
    // being sent.
    world().DestroyImmediate(compound->gameObject());
  };
  world().Tick(kStep);
  EXPECT_EQ(stays, 1);
}

TEST_F(CompoundTest, CollidersSwitchTogetherAndChildrenWithoutAColliderAreSkipped) {
  GameObject* bare = world().CreateGameObject("Bare", compound->transform());
  compound->childColliderList.emplace_back(bare->AddComponent<CompoundColliderTriggerChild>());
  // A child without a collider appears as a null entry and is not dropped, so users of this list
  // must check each pointer.
  EXPECT_EQ(compound->GetColliderList(), (std::vector<Collider*>{a, b, nullptr}));

  MoveTo(0.0f);
  compound->DisableCollider();
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(b->enabled());
  world().Tick(kStep);
  // The probe has not moved: switching the children off alone produces the exit, and switching
  // them on again produces a new enter.
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe", "-Probe"}));
  compound->EnableCollider();
  EXPECT_TRUE(a->enabled() && b->enabled());
  world().Tick(kStep);
  EXPECT_EQ(log.back(), "+Probe");

  // A compound without children has no last collider; a child without a controller reports nothing.
  auto* empty = world().CreateGameObject("Empty")->AddComponent<CompoundColliderTrigger>();
  EXPECT_EQ(empty->LastActiveCollider(), nullptr);
  EXPECT_TRUE(empty->GetColliderList().empty());
  GameObject* stray = world().CreateGameObject("Stray");
  stray->AddComponent<BoxCollider>()->SetIsTrigger(true);
  stray->AddComponent<CompoundColliderTriggerChild>();
  stray->transform()->SetPosition({5, 0, 0});
  // Here the probe leaves the compound and meets the stray trigger in the same tick. The exit
  // stays the last entry, as the stray child has no compound to report to.
  MoveTo(5.0f);
  EXPECT_EQ(log.back(), "-Probe");
}

// The probe touches two children when it is destroyed, so its count falls from 2 to 0 with one
// exit. The second tick would bring out a repeated report.
TEST_F(CompoundTest, AnOutsideColliderDestroyedInsideIsReportedOnce) {
  MoveTo(0.75f);
  world().Destroy(probe->gameObject());
  world().Tick(kStep);
  world().Tick(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"+Probe", "-Probe"}));
}

}  // namespace

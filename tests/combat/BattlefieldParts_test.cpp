/*
 * Exercises the pieces around a battlefield: the engine-event handler, the battle cameras,
 * breakable scene objects and the random position modules. Handler and scene-object tests turn
 * raised events into short text lines with Listen, collect them in their fixture's events list and
 * compare the whole list, so a missing, extra or misordered event fails. Where a test needs the
 * battle fully started, it steps frames until the log reports the start, which is why the log
 * capture is opened before Start.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandler_EngineEvent.h"
#include "combat/GamePlay/Scripts/Entity/SceneObject.h"
#include "combat/GamePlay/Scripts/Utils/Random3DModule.h"
#include "engine/math/Quaternion.h"
#include "tests/combat/BattlefieldFixture.h"

using namespace BattlefieldTesting;
using Lines = std::vector<std::string>;

namespace {

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Writes each raise of an event list as "<name>" plus its float or int arguments.
void Listen(Engine::EventList& ev, std::string name, Lines& out) {
  // The callback copies name, which dies when Listen returns, but refers to out, which must
  // outlive the event's raises. Arguments other than float and int are passed over, so a line can
  // be the bare name.
  ev.AddListener([name, &out](std::span<const Engine::MessageArg> args) {
    std::string line = name;
    for (const auto& a : args) {
      if (auto* f = std::get_if<float>(&a)) line += " " + Num(*f);
      if (auto* i = std::get_if<int>(&a)) line += " " + std::to_string(*i);
    }
    out.push_back(line);
  });
}

class HandlerTest : public BattlefieldTest {
 protected:
  GamePlayEventHandler_EngineEvent* handler = nullptr;
  Lines events;

  // The bake gets up to 240 frames, 4 s at 60 frames a second. A fatal assertion here keeps the
  // test body from running, so the tests may use handler without checking it.
  void SetUp() override {
    BattlefieldTest::SetUp();
    Engine::LogCapture log;
    ASSERT_TRUE(Start({Stage(101)}));
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    handler = dynamic_cast<GamePlayEventHandler_EngineEvent*>(system_->eventHandler());
    ASSERT_TRUE(handler) << "the shipped battle system carries the engine-event handler";
    Listen(handler->OnDamagedEvent, "damaged", events);
    Listen(handler->OnDamageDealedEvent, "dealt", events);
    Listen(handler->OnProjectileDamageDealedEvent, "projectile", events);
    Listen(handler->OnAttackImmunedEvent, "immune", events);
    ASSERT_EQ(handler->OnHPChangeEventList.size(), 2u);
    for (auto& e : handler->OnHPChangeEventList) {
      // The threshold becomes part of the label, so a fall from 0.50 to 0.49 is recorded as
      // "drop0.50 0.50 0.49": label, ratio before, ratio after.
      Listen(e.dropThroughEvent, "drop" + Num(e.threshold), events);
      Listen(e.riseOverEvent, "rise" + Num(e.threshold), events);
    }
  }

  // Sets the character's hit points and reports the change as its hit-point update does.
  void SetHP(CharacterBase* c, int hp) {
    // Taken before the old value is overwritten; going from 600 to 588 reports -12.
    const int delta = hp - c->characterData->currentHP;
    c->characterData->currentHP = hp;
    c->OnHpUpdated(hp, delta);
  }
};

TEST_F(HandlerTest, DamageRecordsReachTheirEventByVictimImmunityAndProjectile) {
  CharacterBase* enemy = system_->enemyDict.begin()->second.get();
  Engine::GameObject* shot = world().CreateGameObject("Shot");
  // A projectile is its hit box's attacker.
  struct Shot : ProjectileBase, HitBox::IAttackerBase {};
  auto* projectile = shot->AddComponent<Shot>();
  auto* shotBox = shot->AddComponent<HitBox>();
  // Shot has two bases, and the cast hands the box the attacker one. This box is what later tells
  // a projectile's damage from a plain hit.
  shotBox->Setup(static_cast<HitBox::IAttackerBase*>(projectile));
  struct Case {
    const char* name;
    CharacterBase* victim;
    int damage, immunity;
    HitBox* box;
    const char* expected;
  };
  // Damage outweighs immunity: 0 damage at level 3 is immune, but 5 damage at level 2 is dealt,
  // and so is 0 damage at level 0. The player as victim gives damaged instead, and on an enemy the
  // projectile's box turns dealt into projectile.
  const std::vector<Case> cases = {
      {"immune hit", enemy, 0, 3, nullptr, "immune 3"},
      {"zero damage without immunity", enemy, 0, 0, nullptr, "dealt"},
      {"hit on the player", system_->character.get(), 40, 0, nullptr, "damaged"},
      {"projectile on an enemy", enemy, 25, 0, shotBox, "projectile"},
      {"immune but damaged counts as damage", enemy, 5, 2, nullptr, "dealt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    DamageInfo d;
    d.victimBase = c.victim;
    d.damage = c.damage;
    d.immunityLevel = c.immunity;
    d.hitBox = c.box;
    system_->ResolveDamageInfoReport(&d);
    EXPECT_EQ(events, Lines({c.expected}));
  }
}

TEST_F(HandlerTest, ThresholdsFireOnCrossingAndOnASwitchToAWeakerCharacter) {
  CharacterBase* kaede = system_->character.get();  // 1200 HP
  struct Step {
    int hp;
    Lines expected;
  };
  // Being exactly on the threshold counts as the upper side. 720 to 600 ends at 0.5 without a
  // drop, 600 to 588 leaves it and drops, and 588 to 600 rises by merely reaching it.
  const std::vector<Step> steps = {
      {720, {}},              // 1.0 -> 0.6
      {600, {}},              // 0.6 -> 0.5: stays at the threshold
      {588, {"drop0.50 0.50 0.49"}},
      {600, {"rise0.50 0.49 0.50"}},
      {588, {"drop0.50 0.50 0.49"}},
  };
  for (const Step& s : steps) {
    events.clear();
    SetHP(kaede, s.hp);
    EXPECT_EQ(events, s.expected) << s.hp;
  }
  EXPECT_NEAR(handler->cachedCharacterHP, 0.49f, 1e-4f);

  // Rowan at 10%: the switch reads as a drop from 0.49 to 0.1.
  CharacterBase* rowan = system_->playerDict.rbegin()->second.get();
  // Written directly instead of through SetHP, so nothing is reported until the switch. 150 is a
  // tenth of 1500 hit points.
  rowan->characterData->currentHP = 150;
  events.clear();
  system_->ChangePlayerCharacter(rowan->instanceID);
  ASSERT_EQ(system_->character.get(), rowan);
  // The handler compares with the cached ratio of the character controlled before. 0.49 to 0.10
  // passes 0.20, while 0.50 already lay above and isn't crossed again.
  EXPECT_EQ(events, Lines({"drop0.20 0.49 0.10"}));
  EXPECT_NEAR(handler->cachedCharacterHP, 0.1f, 1e-4f);
}

TEST_F(HandlerTest, AnInterruptKindWithAnEntryRaisesItsStartAndEndEvents) {
  ASSERT_EQ(handler->interruptControlEventList.size(), 1u);
  auto& stagger = handler->interruptControlEventList[0];
  EXPECT_EQ(stagger.interruptClass, "Stagger");
  Lines seen;
  stagger.OnInterruptTriggerEvent.AddListener([&](std::span<const Engine::MessageArg> a) {
    seen.push_back(std::string("start ") + (a.empty() ? "" : Engine::ArgAs<CharacterBase>(a[0])->name()));
  });
  stagger.OnInterruptResetEvent.AddListener([&](std::span<const Engine::MessageArg> a) {
    seen.push_back(std::string("end ") + (a.empty() ? "" : Engine::ArgAs<CharacterBase>(a[0])->name()));
  });
  int codeLevel = 0;
  handler->OnInterruptControlTriggerEvent += [&](CharacterBase*, InterruptControlBase*) { ++codeLevel; };

  CharacterBase* kaede = system_->character.get();
  kaede->AddInterrupt("Stagger", {0.2f});
  EXPECT_EQ(seen, Lines({"start Kaede"}));
  Seconds(0.5f);
  EXPECT_EQ(seen, Lines({"start Kaede", "end Kaede"}));
  kaede->AddInterrupt("BlowOff", {1.0f, 0.2f, Engine::Vector3(0, 0, 1)});
  EXPECT_EQ(seen.size(), 2u) << "a kind without an entry raises only the code-level callback";
  EXPECT_EQ(codeLevel, 2);
}

// ------------------------------------------------------------------ cameras

TEST_F(BattlefieldTest, BattleCamerasJoinTheBaseStackAndLeaveItAtKill) {
  Engine::GameObject* root = world().CreateGameObject("SceneRoot");
  auto* base = root->AddComponent<Engine::Camera>();
  base->clearFlags = Engine::CameraClearFlags::Skybox;
  auto* existing = world().CreateGameObject("Existing")->AddComponent<Engine::Camera>();
  existing->depth = 5;
  existing->renderType = Engine::CameraRenderType::Overlay;
  base->cameraStack().Add(existing);
  CameraSystem::InstallSceneRootCamera([base] { return base; });

  system_ = CreateSystem();
  ASSERT_TRUE(system_);
  auto setting = Party({1001});
  // Naming a base camera here is what makes the battle's cameras join its stack; the next test
  // leaves it out and sees no stack change.
  setting->baseCamera = base;
  system_->Setup(setting, {Stage(102)}, nullptr);
  CameraSystem* cs = system_->cameraSystem();
  ASSERT_TRUE(cs);
  Engine::Camera* battle = cs->gamePlayBaseCamera.get();
  Engine::Camera* overlay = cs->gamePlayUICamera.get();
  EXPECT_EQ(system_->MainCam(), battle);
  EXPECT_EQ(system_->GamePlayUICam(), battle);
  // The stack comes out in depth order, 3, 4, 5, although existing was added first.
  EXPECT_EQ(base->cameraStack().ToVector(), (std::vector<Engine::Camera*>{battle, overlay, existing}));
  EXPECT_EQ(battle->depth, 3);
  EXPECT_EQ(overlay->depth, 4);
  EXPECT_EQ(battle->renderType, Engine::CameraRenderType::Overlay);
  EXPECT_EQ(base->clearFlags, battle->clearFlags);
  EXPECT_EQ(cs->System(), system_);
  EXPECT_EQ(cs->cameraController->gpSystem.get(), system_);
  auto* kaede = dynamic_cast<CharacterControl*>(system_->character.get());
  ASSERT_TRUE(kaede);
  EXPECT_EQ(kaede->mainCam.get(), battle);

  battle->fieldOfView = 70;
  Frames(1);
  EXPECT_EQ(overlay->fieldOfView, 70) << "the overlay camera follows the base camera's field of view";

  // Kill takes out the two battle cameras and leaves existing alone. The base ends on SolidColor,
  // not on the Skybox it began with.
  system_->Kill();
  EXPECT_EQ(base->cameraStack().ToVector(), (std::vector<Engine::Camera*>{existing}));
  EXPECT_EQ(base->clearFlags, Engine::CameraClearFlags::SolidColor);
}

TEST_F(BattlefieldTest, WithoutABaseCameraNoStackChanges) {
  auto* other = world().CreateGameObject("Other")->AddComponent<Engine::Camera>();
  system_ = CreateSystem();
  system_->Setup(Party({1001}), {Stage(102)}, nullptr);
  EXPECT_EQ(other->cameraStack().Count(), 0);
  EXPECT_EQ(system_->cameraSystem()->gamePlayBaseCamera->cameraStack().Count(), 0);
  system_->Kill();  // no scene-root camera installed: nothing to reset
}

// ------------------------------------------------------------------ scene objects

class SceneObjectTest : public BattlefieldTest {
 protected:
  // The count and listeners are set before the frame, because the object registers and takes its
  // hit count when the scene starts it. Without authoredKill nothing removes it at death, so a
  // test can go on hitting it.
  SceneObject* Place(int hits, bool authoredKill) {
    Engine::GameObject* go = world().CreateGameObject("Barrel");
    auto* so = go->AddComponent<SceneObject>();
    so->data.hp_HitCount = hits;
    if (authoredKill) so->data.OnDie.Add(so, "Kill");
    Listen(so->data.OnHit, "hit", events);
    Listen(so->data.OnDie, "die", events);
    Frames(1);
    return so;
  }
  void Hit(SceneObject* so, int damage) {
    DamageInfo d;
    d.damage = damage;
    d.victimBase = so;
    so->OnDamaged(&d);
  }
  Lines events;
};

TEST_F(SceneObjectTest, TheSampleCratesRegisterAndBreakOnTheSecondHit) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(101)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  ASSERT_EQ(system_->sceneObjectList->size(), 2u) << "both crates of the scene registered at its start";
  auto* crate = dynamic_cast<SceneObject*>((*system_->sceneObjectList)[0].get());
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->entityParty, EntityParty::SceneObject);
  EXPECT_GT(crate->instanceID(), 0);
  EXPECT_EQ(crate->GetOwnerID(), crate->instanceID());
  Listen(crate->data.OnHit, "hit", events);
  Listen(crate->data.OnDie, "die", events);
  const Engine::Ref<SceneObject> ref(crate);
  Hit(crate, 30);
  Hit(crate, 30);
  EXPECT_EQ(events, Lines({"hit", "die"}));
  EXPECT_EQ(system_->sceneObjectList->size(), 1u);
  // Leaving the list happens inside the fatal hit, but the object itself is only expected to be
  // gone after a frame. It doesn't pass through corpseList as a killed enemy does.
  Frames(1);
  EXPECT_FALSE(ref) << "the crate's authored death removes it";
  EXPECT_TRUE(system_->corpseList.empty());
}

TEST_F(SceneObjectTest, HitsCountWhateverTheirDamage) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(102)}));
  struct Case {
    int hits;
    std::vector<int> damages;
    Lines expected;
  };
  // A count of n takes n - 1 hits and then the death: 3 gives hit, hit, die. The zero-damage row
  // shows that a hit costs one even when it does no damage.
  const std::vector<Case> cases = {
      {1, {10}, {"die"}},
      {3, {10, 10, 10}, {"hit", "hit", "die"}},
      {2, {0, 0}, {"hit", "die"}},
  };
  for (const Case& c : cases) {
    events.clear();
    SceneObject* so = Place(c.hits, false);
    for (int d : c.damages) Hit(so, d);
    EXPECT_EQ(events, c.expected) << c.hits;
  }
}

TEST_F(SceneObjectTest, AHitAfterDestructionRepeatsTheDeath) {
  ASSERT_TRUE(Start({Stage(102)}));
  SceneObject* so = Place(1, false);
  ASSERT_EQ(system_->sceneObjectList->size(), 1u);
  // The first hit uses up the single count and unregisters the object. The second finds none left
  // and raises die again, with the object already off the list.
  Hit(so, 5);
  Hit(so, 5);
  EXPECT_EQ(events, Lines({"die", "die"})) << "left in place, it dies again";
  EXPECT_TRUE(system_->sceneObjectList->empty());
}

TEST_F(SceneObjectTest, WithoutABattleSystemItStaysUnregistered) {
  Engine::LogCapture log;
  // No battle was started, so the 2 asked for here never becomes the remaining count and the first
  // hit already kills.
  SceneObject* so = Place(2, false);
  EXPECT_EQ(so->system(), nullptr);
  EXPECT_TRUE(log.Contains("no battle system at scene start"));
  EXPECT_EQ(so->TargetPriority(), 0);
  Hit(so, 1);
  Hit(so, 1);
  EXPECT_EQ(events, Lines({"die", "die"})) << "never set up, it has no hits left: every hit destroys it";
}

TEST_F(SceneObjectTest, PlayersAimAtSceneObjectsButEnemiesNever) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(102)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  ASSERT_FALSE(system_->enemyDict.empty());
  Place(1, false);
  CharacterBase* kaede = system_->character.get();
  const auto playerTargets = kaede->GetTargetIFF(false);
  // GetTargetIFF answers parties, not objects, so the check looks for SceneObject in the list
  // rather than for the barrel.
  EXPECT_NE(std::find(playerTargets.begin(), playerTargets.end(), EntityParty::SceneObject), playerTargets.end());
  CharacterBase* enemy = system_->enemyDict.begin()->second.get();
  const auto enemyTargets = enemy->GetTargetIFF(false);
  EXPECT_EQ(std::find(enemyTargets.begin(), enemyTargets.end(), EntityParty::SceneObject), enemyTargets.end());
}

// ------------------------------------------------------------------ random position modules

TEST_F(BattlefieldTest, RandomModulesAnswerOffsetsAndPicks) {
  Engine::GameObject* go = world().CreateGameObject("Module");
  go->transform()->SetPosition({5, 1, 5});
  go->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  auto* plane = go->AddComponent<RandomOnCircularPlane>();
  plane->randomDistanceRange = {0, 0};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(plane->GetValue().magnitude(), 0) << "no distance, no offset";
  plane->randomAngleRange = {0, 0};
  plane->randomDistanceRange = {2, 2};
  // Both ranges are pinned, so the draw has one outcome. Forward is +z, the 90 degree yaw turns it
  // to +x, and distance 2 gives (2, 0, 0); with the position added it would be (7, 1, 5).
  const Engine::Vector3 v = plane->GetValue();
  EXPECT_NEAR(v.x, 2, 1e-4f) << "the module's forward, turned by its rotation, without its position";
  EXPECT_NEAR(v.y, 0, 1e-4f);
  EXPECT_NEAR(v.z, 0, 1e-4f);
  plane->randomAngleRange = {0, 360};
  plane->randomDistanceRange = {1, 3};
  for (int i = 0; i < 50; ++i) {
    const Engine::Vector3 p = plane->GetValue();
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_GE(p.magnitude(), 1 - 1e-4f);
    EXPECT_LE(p.magnitude(), 3 + 1e-4f);
  }

  auto* pick = go->AddComponent<RandomPickTransformPosition>();
  EXPECT_EQ(pick->GetValue().magnitude(), 0) << "an empty list answers zero, not a position";
  Engine::GameObject* a = world().CreateGameObject("A");
  a->transform()->SetPosition({1, 2, 3});
  // With one entry the pick is certain. It answers that transform's position as it stands, with
  // nothing taken from the module's own position (5, 1, 5) or rotation.
  pick->randomList.emplace_back(a->transform());
  EXPECT_EQ(pick->GetValue(), Engine::Vector3(1, 2, 3));
  Random3DModuleBase plain;
  EXPECT_EQ(plain.GetValue().magnitude(), 0);
}

}  // namespace

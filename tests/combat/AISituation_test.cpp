/*
 * Tests how a Husk judges the fight around it: when its BattleSituation refreshes, which allies
 * that refresh counts, whether the Husk then goes hot or cold, and how strongly it means to
 * attack. The order is the same in the counting and zone tests: aim and zones are set first,
 * Refresh gathers the counts from them, and ReadBattleSituation decides the zone from those
 * counts. Apart from the timing test, the tests make these calls by hand on quiet Husks, so no
 * behaviour tree chooses for them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/math/Random.h"
#include "tests/combat/AIFixture.h"

using namespace AITesting;
using Zone = BattleSituation::BattleZoneType;

namespace {

// Counts its refreshes.
class CountingSituation : public BattleSituation {
 public:
  using Extends = Engine::Extends<CountingSituation, BattleSituation>;
  int refreshes = 0;
  void Refresh() override {
    ++refreshes;
    BattleSituation::Refresh();
  }
};

// The angle is measured from +z towards +x: 0 degrees is straight ahead, and 90 degrees at
// distance 2 adds (2, 0, 0).
Engine::Vector3 AtAngle(Engine::Vector3 from, float degrees, float distance) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  return from + Engine::Vector3(float(distance * std::sin(r)), 0, float(distance * std::cos(r)));
}

TEST_F(AITest, ASituationIsMadeByClassNameAndRefreshesOnTheFirstUpdateThenEveryThreeTenths) {
  // The name has to be registered before SetupBattleSituation can make the class from it.
  Engine::ClassRegistry::Register<CountingSituation>("Tests.CountingSituation");
  NPCControl* husk = Husk({0, 0, 5});
  ASSERT_TRUE(husk);
  ASSERT_TRUE(husk->battleSituation) << "the rig names the plain class";
  auto* inspector = husk->GetComponent<BattleSituationInspector>();
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->target, husk->battleSituation);
  EXPECT_EQ(husk->battleSituation->character.get(), husk);
  EXPECT_EQ(husk->BattleZone(), Zone::Cold);

  {
    Engine::LogCapture log;
    // The old situation must go first: as the end of this block of checks shows,
    // SetupBattleSituation leaves an existing one in place.
    husk->battleSituation.reset();
    husk->SetupBattleSituation("Tests.NoSuchSituation");
    ASSERT_TRUE(husk->battleSituation);
    // Compares the exact type, because a cast to BattleSituation would also accept a subclass.
    EXPECT_EQ(typeid(*husk->battleSituation), typeid(BattleSituation)) << "an unknown class falls back";
    EXPECT_TRUE(log.Contains("Tests.NoSuchSituation"));
  }
  husk->battleSituation.reset();
  husk->SetupBattleSituation("Tests.CountingSituation");
  auto* counting = dynamic_cast<CountingSituation*>(husk->battleSituation.get());
  ASSERT_TRUE(counting);
  husk->SetupBattleSituation("");
  EXPECT_EQ(husk->battleSituation.get(), counting) << "a situation is made once";

  // A cooldown of 0 makes the next update due. At 60 frames a second the following 16 frames are
  // 0.267 s, short of 0.3, and 3 more make 0.317 s, just past it.
  husk->updateBattleSituationCD = 0;
  Frames(1);
  EXPECT_EQ(counting->refreshes, 1) << "the first update refreshes";
  Frames(16);
  EXPECT_EQ(counting->refreshes, 1);
  Frames(3);
  EXPECT_EQ(counting->refreshes, 2) << "then after 0.3 s of game time";
  Engine::Time::SetTimeScale(0);
  Frames(40);
  EXPECT_EQ(counting->refreshes, 2) << "a paused battle does not refresh";
  // The time scale is global, so it is put back here. The checks above are EXPECTs, which do not
  // return early and skip this line.
  Engine::Time::SetTimeScale(1);
}

TEST_F(AITest, AlliesCountOnASideStrictlyBetweenSixtyAndOneTwentyDegreesAndOnlyOnTheSameTarget) {
  NPCControl* me = Husk({0, 0, -4});
  ASSERT_TRUE(me);
  // Placed exactly, like the allies below, because a small shift would move those at 60 and 120
  // degrees off the limits under test. The player at the origin lies straight along +z from here,
  // so positive angles are on the right.
  me->transform()->SetPosition({0, 0, -4});
  const Engine::Vector3 at = me->transform()->position();
  struct Ally {
    float angle;
    bool sameTarget;
  };
  const Ally allies[] = {{60, true}, {120, true}, {-60, true}, {-120, true}, {90, true},
                         {-89, true}, {-100, true}, {30, true}, {95, false}};
  std::vector<NPCControl*> made;
  for (const Ally& a : allies) {
    NPCControl* h = Husk(AtAngle(at, a.angle, 2));
    ASSERT_TRUE(h);
    h->transform()->SetPosition(AtAngle(at, a.angle, 2));  // exactly, not snapped to the mesh
    if (a.sameTarget) h->AimSpecifyTarget(player_);
    made.push_back(h);
  }
  me->AimSpecifyTarget(player_);
  BattleSituation& bs = *me->battleSituation;
  bs.Refresh();
  EXPECT_EQ(bs.allyList.size(), 9u) << "every ally is listed";
  EXPECT_EQ(bs.allyIsTracingList_DebugUse.size(), 8u) << "the one aiming elsewhere is not counted";
  EXPECT_EQ(bs.allyAtRight, 1) << "90; not 60, 120 or 30, nor 95 on another target";
  EXPECT_EQ(bs.allyAtLeft, 2) << "-89 and -100; not -60 or -120";
  EXPECT_EQ(bs.currentHotZoneCount, 0);

  // Hot allies on the same target count, and so does the NPC itself when hot.
  made[4]->ChangeBattleZone(Zone::Hot);
  // Index 4 is the ally at 90 degrees and index 8 the one at 95 that was never aimed at the
  // player. The expected 2 is therefore index 4 and the NPC itself.
  made[8]->ChangeBattleZone(Zone::Hot);  // another target: not counted
  me->ChangeBattleZone(Zone::Hot);
  bs.Refresh();
  EXPECT_EQ(bs.currentHotZoneCount, 2);

  // In their attack phase: NPC allies by their phase.
  made[0]->currentActiveSkillID = 21001;
  made[0]->EnterAttackPhase();
  // Read without another Refresh, so the count follows the phase at once. Index 0 stands at
  // exactly 60 degrees and counts on neither side, yet its attack phase counts.
  EXPECT_EQ(bs.GetAllyAttackPhaseCount(), 1);
  made[0]->ExitAttackPhase();
  EXPECT_EQ(bs.GetAllyAttackPhaseCount(), 0);
}

TEST_F(AITest, TheZoneDecisionWithATolerance) {
  NPCControl* me = Husk({0, 0, 3});
  NPCControl* ally = Husk({2, 0, 3});
  ASSERT_TRUE(me && ally);
  // The tolerance is compared with a count that includes the NPC itself when it is hot. With 1, a
  // hot NPC and one hot ally make 2, which is too many.
  me->characterData->hotZoneTolerance = 1;
  me->AimSpecifyTarget(player_);
  ally->AimSpecifyTarget(player_);
  BattleSituation& bs = *me->battleSituation;

  // Hot with one hot ally on the same target: a count of 2 sends it cold...
  me->ChangeBattleZone(Zone::Hot);
  ally->ChangeBattleZone(Zone::Hot);
  {
    Engine::LogCapture log;
    bs.Refresh();
    EXPECT_EQ(bs.currentHotZoneCount, 2);
    me->ReadBattleSituation(&bs);
    EXPECT_EQ(me->BattleZone(), Zone::Cold);
    EXPECT_TRUE(log.Contains(" goes into CZ!"));
  }
  // ...unless the player aims at it; being aimed at makes it hot at once.
  player_->AimSpecifyTarget(me);
  EXPECT_EQ(me->BattleZone(), Zone::Hot);
  bs.Refresh();
  me->ReadBattleSituation(&bs);
  EXPECT_EQ(me->BattleZone(), Zone::Hot);

  // Cold: a full zone keeps it cold whatever the draw; without a target it stays cold.
  player_->AimSpecifyTarget(ally);
  me->ChangeBattleZone(Zone::Cold);
  // Fifty rounds tell a firm rule from luck: with a 20 % chance per round, staying cold throughout
  // would happen about once in 70,000 runs.
  for (int i = 0; i < 50; ++i) {
    bs.Refresh();
    me->ReadBattleSituation(&bs);
  }
  EXPECT_EQ(me->BattleZone(), Zone::Cold) << "count 1 is not below the tolerance 1";
  me->characterData->hotZoneTolerance = 4;
  int hot = 0;
  // A fixed seed makes the draws repeatable. The ally is still hot, so the count is 1, now below
  // the tolerance of 4, and the draw decides.
  Engine::Random::InitState(3);
  for (int i = 0; i < 1000; ++i) {
    // Back to cold before each decision, so that the rounds are separate draws and a hot result
    // does not carry over into the next one.
    me->ChangeBattleZone(Zone::Cold);
    bs.Refresh();
    me->ReadBattleSituation(&bs);
    hot += me->BattleZone() == Zone::Hot;
  }
  // 1000 draws at 20 % give 200 on average with a standard deviation of about 12.6, so 45 is
  // roughly three and a half deviations.
  EXPECT_NEAR(hot, 200, 45) << "a 20 % chance per decision";
  me->aimingTarget = nullptr;
  // Made hot first, so that the cold result below must come from the decision and not from the
  // zone it already had.
  me->ChangeBattleZone(Zone::Hot);
  me->ReadBattleSituation(&bs);
  EXPECT_EQ(me->BattleZone(), Zone::Cold) << "no target: cold";
}

TEST_F(AITest, AttackIntentionIsHighWhenThePlayerAimsAtAHotNPCInViewLowForOtherHotOnesElseNone) {
  NPCControl* me = Husk({0, 0, 2});
  NPCControl* other = Husk({1, 0, 2});
  ASSERT_TRUE(me && other);
  me->AimSpecifyTarget(player_);
  BattleSituation& bs = *me->battleSituation;
  // The battle camera where its template puts it, looking down at the origin.
  Engine::Camera* cam = system_->MainCam();
  ASSERT_TRUE(cam);
  // From a height of 9 and a pitch of 32 degrees the centre of the view meets the floor about 14.4
  // ahead, at z 0.4, close to the NPC at z 2.
  cam->transform()->SetPosition({0, 9, -14});
  cam->transform()->SetRotation(Engine::Quaternion::Euler(32, 0, 0));
  ASSERT_TRUE(bs.IsInCameraView());

  player_->AimSpecifyTarget(me);
  ASSERT_EQ(me->BattleZone(), Zone::Hot);
  bs.UpdateAttackIntention();
  EXPECT_FLOAT_EQ(bs.attackIntention, 0.8f);
  // Only the player's aim changes here. The NPC keeps the hot zone it got from being aimed at,
  // which gives the low value and not -1.
  player_->AimSpecifyTarget(other);
  bs.UpdateAttackIntention();
  EXPECT_FLOAT_EQ(bs.attackIntention, 0.1f);
  me->ChangeBattleZone(Zone::Cold);
  bs.UpdateAttackIntention();
  EXPECT_FLOAT_EQ(bs.attackIntention, -1.0f);
  // Out of the camera's view, even aimed at and hot.
  player_->AimSpecifyTarget(me);
  // Being aimed at again has made the NPC hot again, so the view is the one condition that fails:
  // z -30 is behind the camera at z -14.
  me->transform()->SetPosition({0, 0, -30});  // behind the camera
  EXPECT_FALSE(bs.IsInCameraView());
  bs.UpdateAttackIntention();
  EXPECT_FLOAT_EQ(bs.attackIntention, -1.0f);
}

}  // namespace

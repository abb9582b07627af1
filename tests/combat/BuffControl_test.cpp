// The buff control on the shipped characters and buff rows: stacking, game time, stats,
// triggers, verbs, wave starts and callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffCallbackReceiver.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffVFX.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/Log.h"
#include "tests/combat/BuffFixture.h"

namespace BuffTesting {
namespace {

constexpr float kStep = 0.25f;  // exact in binary: lives and ticks land on whole frames

// Starts each test with a fresh battle of two players, Kaede in control, and one Husk created by
// hand. The pointers belong to the battle and are borrowed here. A failed ASSERT in SetUp keeps
// the test body from running, so the tests use them without checking again.
class BuffControlTest : public BuffTest {
 protected:
  void SetUp() override {
    BuffTest::SetUp();
    system_ = Battle({1001, 1002});
    ASSERT_TRUE(system_);
    kaede_ = system_->character.get();
    ASSERT_TRUE(kaede_);
    buffs_ = kaede_->BuffControl();
    ASSERT_TRUE(dynamic_cast<CharacterBuffControl*>(buffs_)) << "characters carry the character control";
    husk_ = system_->CreateEnemy(1011, false);
    ASSERT_TRUE(husk_ && husk_->BuffControl());
  }
  // Turns seconds into whole frames, rounded to the nearest: 4.75 / 0.25 + 0.5 = 19.5 gives 19
  // frames. Times that are not multiples of a quarter second are therefore not met exactly.
  void Seconds(float s) { Frames(int(s / kStep + 0.5f), kStep); }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* kaede_ = nullptr;
  CharacterBase* husk_ = nullptr;
  BuffControlBase* buffs_ = nullptr;
};

// The cases share one control and one listener, so the loop at the end removes the keys they use
// and clears the records before each run.
TEST_F(BuffControlTest, StackRules) {
  RecordingListener heard;
  buffs_->AddEventListener(&heard);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"StackAndRefresh, max 3: 2 after two adds with a full life, capped at 3",
       [&] {
         // Makes a new row on each call, so the adds do not pass the same entry object twice.
         auto max3 = [] { return Row("Frenzy", [](BuffEntry& e) { e.maxStackCount = 3; }); };
         buffs_->AddBuff(max3(), nullptr, 1);
         Seconds(2);
         buffs_->AddBuff(max3(), nullptr, 1);
         BuffEntry* held = buffs_->GetBuffEntry("Frenzy");
         EXPECT_EQ(held->stackCount, 2);
         EXPECT_EQ(held->remainLifeTime, 6);
         // 2 + 4 would be 6 stacks, but the limit holds it at 3. The stacked count still rises
         // from 1 to 5, so listeners cannot use it as the number of stacks.
         for (int i = 0; i < 4; ++i) buffs_->AddBuff(max3(), nullptr, 1);
         EXPECT_EQ(held->stackCount, 3);
         EXPECT_EQ(heard.Count("added:Frenzy"), 1);
         EXPECT_EQ(heard.Count("stacked:Frenzy"), 5) << "every stacking call, also at the cap";
       }},
      {"AddBuff(key, giver, 3) on a new StackOnly key: one add, one stack of 2, runs spent",
       [&] {
         // The first of the three copies is the add and the other two arrive as one stacking step,
         // so listeners hear two events and not three.
         auto rows = buffs_->AddBuff("Focus", husk_, 3);
         ASSERT_EQ(rows.size(), 1u);
         BuffEntry* held = buffs_->GetBuffEntry("Focus");
         EXPECT_EQ(held->stackCount, 3);
         EXPECT_EQ(held->Giver.get(), husk_);
         EXPECT_EQ(heard.heard, (std::vector<std::string>{"added:Focus", "stacked:Focus"}));
         EXPECT_EQ(held->buffActionCount, held->actionMaxCount);
       }},
      {"Ignore keeps stacks and life but is still stacked",
       [&] {
         buffs_->AddBuff("AtkUp", nullptr, 1);
         buffs_->AddBuff(Row("AtkUp", [](BuffEntry& e) { e.stackType = StackType::Ignore; }), nullptr, 1);
         BuffEntry* held = buffs_->GetBuffEntry("AtkUp");
         // The held entry gets the rule as well, so the add by key that follows is ignored too.
         // Its life keeps running, from 10 down to 9 after one second.
         held->stackType = StackType::Ignore;
         Seconds(1);
         buffs_->AddBuff("AtkUp", nullptr, 1);
         EXPECT_EQ(held->stackCount, 1);
         EXPECT_EQ(held->remainLifeTime, 9);
         EXPECT_EQ(heard.Count("stacked:AtkUp"), 2);
       }},
      {"\"-1\" is kept by ModifyBuffLifeTimeByKey; a timed buff moves and stops at 0",
       [&] {
         buffs_->AddBuff("Bloodlust", nullptr, 1);
         buffs_->AddBuff("AtkUp", nullptr, 1);
         // -1 marks an endless life. Adding 5 to it as if it were a number would turn the buff
         // into one that ends after 4 seconds.
         buffs_->ModifyBuffLifeTimeByKey("Bloodlust", 5);
         buffs_->ModifyBuffLifeTimeByKey("Offense", -3);  // a group name reaches its held members
         EXPECT_EQ(buffs_->GetBuffEntry("Bloodlust")->remainLifeTime, -1);
         EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 7);
         // 7 - 100 stops at 0, since a negative result could be confused with the -1 of an endless
         // buff.
         buffs_->ModifyBuffLifeTimeByKey("AtkUp", -100);
         EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 0);
         buffs_->ModifyBuffLifeTimeByKey("AtkUp", 5);
         EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 0) << "a life at exactly 0 is left alone";
       }},
      {"a stack spends the remaining runs of a limited action",
       [&] {
         // An action that may run twice. After one run it should have one left, which makes it
         // visible that stacking takes that run away.
         auto limited = [] {
           return Row("Focus", [](BuffEntry& e) {
             e.triggerEvent = {TriggerEventKey::OnAttackHit};
             e.actionCallbackKey = "Probe()";
             e.actionMaxCount = 2;
           });
         };
         buffs_->AddBuff(limited(), nullptr, 1);
         buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
         EXPECT_EQ(ProbeAction::runs, 1);
         buffs_->AddBuff(limited(), nullptr, 1);
         buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
         EXPECT_EQ(ProbeAction::runs, 1) << "the stack set the counter to the maximum";
         // A maximum of 0 means no limit, so the counter that blocked the action a moment ago no
         // longer matters.
         buffs_->GetBuffEntry("Focus")->actionMaxCount = 0;
         buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
         EXPECT_EQ(ProbeAction::runs, 2) << "no limit: stacking does not stop the action";
       }},
      {"a negative count never takes a held buff below one stack",
       [&] {
         buffs_->AddBuff("Focus", nullptr, 2);
         buffs_->AddBuff("Focus", nullptr, -50);
         EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 1);
         // With 0 there is no stack limit, so nothing caps the sum before the integer range does:
         // 1 + INT_MAX would overflow a plain int addition.
         buffs_->GetBuffEntry("Focus")->maxStackCount = 0;
         buffs_->AddBuff("Focus", nullptr, INT_MAX);
         buffs_->AddBuff("Focus", nullptr, INT_MAX);
         EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, INT_MAX) << "saturates";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removal comes before the listener's record is cleared; otherwise the removal events would
    // end up in the next case's counts.
    for (const char* key : {"Frenzy", "Focus", "AtkUp", "Bloodlust"}) buffs_->RemoveBuff(key);
    heard.heard.clear();
    ProbeAction::runs = 0;
    c.run();
  }
}

// Several buffs age side by side on three characters, so each wait is a step on one common clock:
// 4.75, 5, 5.75, 6, 10 and 15 s. No frame runs until the setup is complete, so the lives all start
// at 0.
TEST_F(BuffControlTest, GameTime) {
  // Focus: three stacks of 5 s go one at a time.
  buffs_->AddBuff("Focus", nullptr, 3);
  // Frenzy alone: Remove All takes every stack at 6 s.
  husk_->BuffControl()->AddBuff("Frenzy", nullptr, 3);
  // The group: AtkUp (10 s) goes with Frenzy (6 s).
  husk_->BuffControl()->RemoveBuff("Frenzy");
  CharacterBase* warden = system_->CreateEnemy(1021, false);
  warden->BuffControl()->AddBuff("Offense", nullptr, 1);
  husk_->BuffControl()->AddBuff("Frenzy", nullptr, 3);
  ASSERT_TRUE(warden->BuffControl()->GetBuffEntry("AtkUp")->IsGroup());

  Seconds(4.75f);
  EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 3);
  Seconds(0.25f);
  EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 2);
  Seconds(0.75f);
  EXPECT_TRUE(husk_->BuffControl()->GetBuffEntry("Frenzy"));
  EXPECT_TRUE(warden->BuffControl()->GetBuffEntry("AtkUp"));
  Seconds(0.25f);  // 6 s
  EXPECT_FALSE(husk_->BuffControl()->GetBuffEntry("Frenzy")) << "all stacks at once";
  EXPECT_FALSE(warden->BuffControl()->GetBuffEntry("Frenzy"));
  EXPECT_FALSE(warden->BuffControl()->GetBuffEntry("AtkUp")) << "the group went with its first member";
  Seconds(4);  // 10 s
  EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 1);
  Seconds(5);  // 15 s
  EXPECT_FALSE(buffs_->GetBuffEntry("Focus"));

  // A 1 s tick: on the first update, then each second, never while paused.
  buffs_->AddBuff("Regeneration", nullptr, 1);
  BuffEntry* regen = buffs_->GetBuffEntry("Regeneration");
  // The first tick falls on this update, at 0.25 s, and the next one is due a second later, at
  // 1.25 s. That is why the count is still 1 after another 0.75 s and reaches 2 with the quarter
  // second after it.
  Frames(1, kStep);
  EXPECT_EQ(regen->buffActionCount, 1);
  Seconds(0.75f);
  EXPECT_EQ(regen->buffActionCount, 1);
  Seconds(0.25f);
  EXPECT_EQ(regen->buffActionCount, 2);
  // The switch is static and outlives this test's objects, so it has to be turned on again below
  // or later updates would stand still.
  GamePlaySystem::SetShouldUpdate(false);
  Seconds(3);
  EXPECT_EQ(regen->buffActionCount, 2);
  EXPECT_EQ(regen->remainLifeTime, 10 - 1.25f) << "lives stand still too";
  GamePlaySystem::SetShouldUpdate(true);
  // A second way to stop game time, through the time scale. After it the third tick still comes
  // one second of game time later, so the pause neither lost nor added any.
  TimeScaleController::PauseGame();
  Seconds(3);
  TimeScaleController::ResumeGame();
  EXPECT_EQ(regen->buffActionCount, 2);
  Seconds(1);
  EXPECT_EQ(regen->buffActionCount, 3);
}

TEST_F(BuffControlTest, ExpiringAndTickingInOneUpdate) {
  // Unstacked first, and its tick still runs.
  buffs_->AddBuff(Row("Regeneration", [](BuffEntry& e) {
                    // The whole life is as long as one frame, so the first update both ends the
                    // buff and owes it its first tick.
                    e.lifeTimeFormula = "0.25";
                    e.actionCallbackKey = "Probe()";
                  }),
                  nullptr, 1);
  Frames(1, kStep);
  EXPECT_FALSE(buffs_->GetBuffEntry("Regeneration"));
  EXPECT_EQ(ProbeAction::runs, 1);
}

TEST_F(BuffControlTest, StatEntries) {
  // Adds a row whose formula feeds one stat. The keys differ between calls, so the entries stand
  // side by side instead of stacking.
  auto add = [&](const char* key, const char* entry, const char* formula) {
    buffs_->AddBuff(Row(key, [&](BuffEntry& e) {
                      e.associateFormulaEntry = entry;
                      e.formula = formula;
                    }),
                    nullptr, 1);
  };
  EXPECT_EQ(buffs_->StatOf("ATK"), 120);
  add("A1", "ATK", "0.2");
  add("A2", "ATK", "0.3");
  // Shares are summed before they are applied: 120 * (1 + 0.2 + 0.3) = 180. Applied one after the
  // other they would give 187.2.
  EXPECT_FLOAT_EQ(buffs_->StatOf("ATK"), 180);
  add("D1", "DEF", "-1.5");
  // The sum is 1 - 1.5 = -0.5, and the stat stops at 0 instead of turning negative.
  EXPECT_EQ(buffs_->StatOf("DEF"), 0);
  add("I1", "ImmunityLevel", "1.9");
  add("I2", "ImmunityLevel", "3.2");
  add("I3", "ImmunityLevel", "-4");
  // The highest entry counts, cut to a whole number: 3.2 becomes 3. A sum would have been 1.9 +
  // 3.2 - 4 = 1.1.
  EXPECT_EQ(buffs_->StatOf("ImmunityLevel"), 3);

  // BuffStack<K>: 0 while K is not held.
  add("Scaled", "CriticalChance", "BuffStack<Focus>*0.1");
  EXPECT_EQ(buffs_->StatOf("CriticalChance"), 0);
  buffs_->AddBuff("Focus", nullptr, 2);  // its own 0.05 per stack
  // Two stacks give 2 * 0.1 from the scaled entry and 2 * 0.05 from Focus itself.
  EXPECT_FLOAT_EQ(buffs_->StatOf("CriticalChance"), 0.2f + 0.1f);

  // A failing condition or a pending entry adds nothing.
  buffs_->AddBuff(Row("Gated", [](BuffEntry& e) {
                    e.associateFormulaEntry = "CriticalDamage";
                    e.formula = "1";
                    e.conditionDataList = {KeyParamInfo("Never"), KeyParamInfo("NoSuchCondition(1)")};
                  }),
                  nullptr, 1);
  EXPECT_EQ(buffs_->StatOf("CriticalDamage"), 1);
  // Shows that the stat stayed at 1 because the condition was asked and refused, and not because
  // the entry was passed over.
  EXPECT_GT(NeverCondition::calls, 0);
  buffs_->AddBuff(Row("Dormant", [](BuffEntry& e) {
                    e.associateFormulaEntry = "SkillCD";
                    e.formula = "-0.5";
                    e.pendingBuffInsteadOfRemove = true;
                  }),
                  nullptr, 1);
  EXPECT_EQ(buffs_->StatOf("SkillCD"), -0.5f);
  buffs_->RemoveBuff("Dormant");
  // With pendingBuffInsteadOfRemove the entry stays in the control after its removal, with 0
  // stacks and no effect on stats.
  ASSERT_TRUE(buffs_->GetBuffEntry("Dormant"));
  EXPECT_TRUE(buffs_->GetBuffEntry("Dormant")->isPending);
  EXPECT_EQ(buffs_->GetBuffEntry("Dormant")->stackCount, 0);
  EXPECT_EQ(buffs_->StatOf("SkillCD"), 0);

  // Shares whose denominator is 0 read 0; a value that is not finite reads 0.
  husk_->characterData->baseHP = 0;
  EXPECT_EQ(husk_->BuffControl()->StatOf("HpRemainPercent"), 0);
  EXPECT_EQ(husk_->BuffControl()->StatOf("CurrentMP"), 0) << "the Husk has no MP";
  EXPECT_EQ(husk_->BuffControl()->StatOf("VictimPosturePercent"), 0);
  EXPECT_FLOAT_EQ(buffs_->StatOf("HpRemainPercent"), 1);
  add("Broken", "FinalDamageMultiplier", "1/0");
  // Division by zero makes this entry worth 0, so the multiplier keeps its base of 1 and the bad
  // value does not spread.
  EXPECT_EQ(buffs_->StatOf("FinalDamageMultiplier"), 1);

  // LifeTimeT: the remaining share; 1 for an endless buff, 0 for a life of 0.
  buffs_->AddBuff("AtkUp", nullptr, 1);
  BuffEntry* atkUp = buffs_->GetBuffEntry("AtkUp");
  // AtkUp lives 10 s. With 2.5 s left, LifeTimeT is 2.5 / 10 = 0.25, while LifeTime is the time
  // already spent, 10 - 2.5 = 7.5.
  atkUp->remainLifeTime = 2.5f;
  EXPECT_EQ(atkUp->formulaEntryDict["LifeTimeT"]->GetValue(), 0.25f);
  EXPECT_EQ(atkUp->formulaEntryDict["LifeTime"]->GetValue(), 7.5f);
  EXPECT_EQ(buffs_->GetBuffEntry("A1")->formulaEntryDict["LifeTimeT"]->GetValue(), 1);
  atkUp->maxLifeTimeCache = 0;
  EXPECT_EQ(atkUp->formulaEntryDict["LifeTimeT"]->GetValue(), 0);

  // A life time read from a stat changes with it; a broken one is 0 with an error and expires.
  auto byAtk = Row("ByAtk", [](BuffEntry& e) { e.lifeTimeFormula = "baseATK/60"; });
  buffs_->AddBuff(byAtk, nullptr, 1);
  // 120 / 60 = 2 s. After the base attack is raised to 240 the same formula gives 4 s, so the
  // maximum is worked out anew and not fixed when the buff is added.
  EXPECT_EQ(byAtk->MaxLifeTime(), 2);
  kaede_->characterData->baseAttack = 240;
  EXPECT_EQ(byAtk->MaxLifeTime(), 4);
  Engine::LogCapture log;
  auto broken = Row("BrokenLife", [](BuffEntry& e) { e.lifeTimeFormula = "NoStat*2"; });
  buffs_->AddBuff(broken, nullptr, 1);
  EXPECT_EQ(broken->remainLifeTime, 0);
  EXPECT_TRUE(log.Contains("Life Time Formula Error in: BrokenLife @Kaede"));
  // A life of 0 does not remove the buff while it is being added; the next update does.
  Frames(1, kStep);
  EXPECT_FALSE(buffs_->GetBuffEntry("BrokenLife"));
  auto selfLife = Row("SelfLife", [](BuffEntry& e) { e.lifeTimeFormula = "LifeTime+1"; });
  buffs_->AddBuff(selfLife, nullptr, 1);
  EXPECT_EQ(selfLife->MaxLifeTime(), 1) << "its own life inside its life formula reads 0: no loop";
}

// No frame runs in this test, so the speed has to change within the add, stack and remove calls
// themselves. Each stack is worth 0.05, so three make 1.15.
TEST_F(BuffControlTest, FrenzyDrivesAttackSpeedThroughTheNotifications) {
  EXPECT_EQ(kaede_->currentAttackSpeed, 1);
  buffs_->AddBuff("Frenzy", nullptr, 1);
  EXPECT_FLOAT_EQ(kaede_->currentAttackSpeed, 1.05f);
  buffs_->AddBuff("Frenzy", nullptr, 2);
  EXPECT_FLOAT_EQ(kaede_->currentAttackSpeed, 1.15f);
  EXPECT_FLOAT_EQ(kaede_->AnimControl()->animator->GetFloat("AttackAnimSpeed"), 1.15f);
  buffs_->RemoveBuff("Frenzy");
  EXPECT_EQ(kaede_->currentAttackSpeed, 1);
}

TEST_F(BuffControlTest, TriggerCodesOfOneHit) {
  std::vector<std::string> seen;
  // Both controls write into one list, with K for Kaede's and H for the Husk's, so the order
  // across the two characters can be compared as well.
  buffs_->OnTriggerEvent.Subscribe([&](int code) { seen.push_back("K" + std::to_string(code)); });
  husk_->BuffControl()->OnTriggerEvent.Subscribe([&](int code) { seen.push_back("H" + std::to_string(code)); });
  buffs_->AddBuff("Bloodlust", nullptr, 1);
  // The hit's damage is readable inside the hit only.
  buffs_->AddBuff(Acting("DamageProbe", TriggerEventKey::OnAttackHit, "Probe(x)"), nullptr, 1);
  // Fetched once and kept, so the same formula entry can be read both outside and inside a hit.
  auto damageRead = buffs_->GetBuffEntry("DamageProbe")->formulaEntryDict["AttackDamage"];

  StandInHit kill{kaede_, husk_, 120, {}, nullptr};
  RaiseHit(kill, 0, true);
  // The whole sequence matters, not just its members: buffs that react to a kill or a hurt depend
  // on what ran before them.
  EXPECT_EQ(seen, (std::vector<std::string>{"K7", "K2", "H11", "K5", "H12", "K3"}));
  EXPECT_EQ(ProbeAction::lastVictim, husk_);
  ASSERT_TRUE(buffs_->GetBuffEntry("Frenzy")) << "Bloodlust adds Frenzy on a kill";
  EXPECT_EQ(damageRead->GetValue(), 0) << "outside the hit";

  seen.clear();
  StandInHit absorbed{kaede_, husk_, 120, {}, nullptr};
  // The same damage as before, but absorbed: the codes of a landed hit and of a kill do not
  // appear, so buffs waiting for them stay quiet.
  RaiseHit(absorbed, 2, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"H32", "K3"}));

  // A trigger raised outside a hit passes no victim.
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  EXPECT_EQ(ProbeAction::lastVictim, nullptr);
  EXPECT_EQ(buffs_->victim(), nullptr);
  EXPECT_EQ(buffs_->battleActiveSkill(), nullptr);

  // The hit's skill is the attacker's skill control; the damage read while the hit lasts.
  StandInHit skillHit{kaede_, husk_, 77, {11002}};
  // Sets the hit by hand instead of raising it, so the control can be looked at in the middle of a
  // hit.
  buffs_->SetBattleRuntimeData(&skillHit);
  EXPECT_EQ(buffs_->battleActiveSkill(), kaede_->GetSkillControl(11002));
  EXPECT_EQ(damageRead->GetValue(), 77);
  // The hit is a local object, so the control must not keep its address beyond this test.
  buffs_->ResetBattleRuntimeData();
}

TEST_F(BuffControlTest, PendingEntriesWakeOnTheirTrigger) {
  buffs_->AddBuff(Row("Sleeper", [](BuffEntry& e) {
                    e.triggerEvent = {TriggerEventKey::OnHurt};
                    e.actionCallbackKey = "Probe()";
                    // No run limit, so the one run counted below depends on the waking alone.
                    e.actionMaxCount = 0;
                    e.pendingBuffInsteadOfRemove = true;
                  }),
                  nullptr, 1);
  BuffEntry* sleeper = buffs_->GetBuffEntry("Sleeper");
  // The pointer stays usable after this call, because the entry is kept as pending and not
  // dropped.
  buffs_->RemoveBuff("Sleeper");
  ASSERT_TRUE(sleeper->isPending);
  Seconds(1);  // no part in updates
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnHurt);
  EXPECT_FALSE(sleeper->isPending);
  // Waking clears the pending mark and runs the action, but gives no stack back.
  EXPECT_EQ(sleeper->stackCount, 0);
  EXPECT_EQ(ProbeAction::runs, 1);
}

// Runs one action text per case through a probe buff that Kaede holds and the Husk gave. The table
// covers correct texts, wrong parameter counts, unreadable numbers and verbs that need a victim.
TEST_F(BuffControlTest, VerbsAndMalformedKeys) {
  CharacterBase* rowan = system_->playerDict.rbegin()->second.get();
  ASSERT_NE(rowan, kaede_);
  BuffControlBase* huskBuffs = husk_->BuffControl();
  // One row of the table: the action text, whether a hit on the Husk is set while it runs, what to
  // prepare, and what to check. The two functions may be null.
  struct Case {
    const char* key;
    bool inHit;
    std::function<void()> before;
    std::function<void()> check;
  };
  auto holds = [](CharacterBase* c, const char* key) { return c->BuffControl()->GetBuffEntry(key) != nullptr; };
  // The probe itself is held too, so a dictionary size of 1 means nothing else is there. Parameter
  // counts are strict, and a text that does not fit changes nothing.
  const Case cases[] = {
      {"addbuff(AtkUp)", false, nullptr, [&] { EXPECT_TRUE(holds(kaede_, "AtkUp")); }},
      {"ADDBUFF(AtkUp)", false, nullptr, [&] { EXPECT_TRUE(holds(kaede_, "AtkUp")) << "verbs ignore case"; }},
      {"addbuff", false, nullptr, [&] { EXPECT_EQ(buffs_->buffEntryDict.size(), 1u) << "no brackets: nothing"; }},
      {"addbuff()", false, nullptr,
       [&] { EXPECT_TRUE(holds(kaede_, "")) << "one empty parameter: a marker with an empty key"; }},
      {"addbuffplural(Focus,3)", false, nullptr, [&] {
         // Kaede is the giver here, not the Husk who gave the probe: a buff added by an action
         // comes from the holder of that action.
         EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 3);
         EXPECT_EQ(buffs_->GetBuffEntry("Focus")->Giver.get(), kaede_);
       }},
      {"addbuffplural(Focus)", false, nullptr, [&] { EXPECT_FALSE(holds(kaede_, "Focus")) << "too few"; }},
      {"addbuffplural(Focus,many)", false, nullptr, [&] { EXPECT_FALSE(holds(kaede_, "Focus")); }},
      {"addbuff_ifbuffcount(AtkUp,Focus,2)", false, [&] { buffs_->AddBuff("Focus", nullptr, 1); },
       [&] { EXPECT_FALSE(holds(kaede_, "AtkUp")) << "1 stack is below 2"; }},
      {"addbuff_ifbuffcount(AtkUp,Focus,2)", false, [&] { buffs_->AddBuff("Focus", nullptr, 2); },
       [&] { EXPECT_TRUE(holds(kaede_, "AtkUp")); }},
      {"addbuff_ifbuffcount(AtkUp,Focus)", false, [&] { buffs_->AddBuff("Focus", nullptr, 2); },
       [&] { EXPECT_FALSE(holds(kaede_, "AtkUp")) << "too few"; }},
      {"addbuff_ally(AtkUp)", false, nullptr, [&] {
         // The ally form includes the holder and leaves enemies out. The next case uses the form
         // without the holder.
         EXPECT_TRUE(holds(kaede_, "AtkUp"));
         EXPECT_TRUE(holds(rowan, "AtkUp"));
         EXPECT_FALSE(holds(husk_, "AtkUp"));
         EXPECT_EQ(rowan->BuffControl()->GetBuffEntry("AtkUp")->Giver.get(), kaede_);
       }},
      {"addbuff_allynoself(AtkUp)", false, nullptr, [&] {
         EXPECT_FALSE(holds(kaede_, "AtkUp"));
         EXPECT_TRUE(holds(rowan, "AtkUp"));
       }},
      {"addbuff_giver(AtkUp)", false, nullptr, [&] { EXPECT_TRUE(holds(husk_, "AtkUp")) << "the probe's giver"; }},
      {"givebuff(Slow)", true, nullptr, [&] {
         EXPECT_TRUE(holds(husk_, "Slow"));
         EXPECT_EQ(huskBuffs->GetBuffEntry("Slow")->Giver.get(), kaede_);
       }},
      {"givebuff(Slow)", false, nullptr, [&] { EXPECT_FALSE(holds(husk_, "Slow")) << "no hit, no victim"; }},
      {"removevictimbuff(Offense)", true, [&] { huskBuffs->AddBuff("Offense", nullptr, 1); },
       [&] { EXPECT_TRUE(huskBuffs->buffEntryDict.empty()); }},
      {"removebuff(Focus)", false, [&] { buffs_->AddBuff("Focus", nullptr, 3); },
       [&] { EXPECT_EQ(buffs_->GetBuffEntry("Focus")->stackCount, 2); }},
      {"removebuff(Offense)", false, [&] { buffs_->AddBuff("Offense", nullptr, 1); },
       [&] { EXPECT_TRUE(holds(kaede_, "AtkUp")) << "group names are not expanded"; }},
      {"removebuffgroup(Offense)", false, [&] { buffs_->AddBuff("Offense", nullptr, 1); },
       [&] { EXPECT_EQ(buffs_->buffEntryDict.size(), 1u); }},
      {"modifybufflifetime(AtkUp,-3)", false, [&] { buffs_->AddBuff("AtkUp", nullptr, 1); },
       [&] { EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 7); }},
      {"modifybufflifetime(AtkUp)", false, [&] { buffs_->AddBuff("AtkUp", nullptr, 1); },
       [&] { EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 10); }},
      {"modifybufflifetime(AtkUp,Infinity)", false, [&] { buffs_->AddBuff("AtkUp", nullptr, 1); },
       [&] { EXPECT_EQ(buffs_->GetBuffEntry("AtkUp")->remainLifeTime, 10) << "not a finite number"; }},
      {"interruptcondition(Stagger)", false, nullptr, [&] { EXPECT_TRUE(kaede_->GetInterrupt("Stagger")); }},
      {"interruptconditionend(Stagger)", false, [&] { kaede_->AddInterrupt("Stagger"); },
       [&] { EXPECT_FALSE(kaede_->GetInterrupt("Stagger")); }},
      {"accumulatestatus(MP,10)", false, [&] { kaede_->mpBar->currentAccumulatedValue = 0; },
       [&] { EXPECT_EQ(kaede_->CurrentMPValue(), 10); }},
      {"giveaccumulatestatus(MP,5)", true, [&] { rowan->mpBar->currentAccumulatedValue = 0; }, nullptr},
      {"playskill(11002)", false, [&] { kaede_->mpBar->currentAccumulatedValue = 100; },
       [&] { EXPECT_EQ(kaede_->lastSkillID, 11002); }},
      {"playskill(11002.5)", false, nullptr, [&] { EXPECT_NE(kaede_->lastSkillID, 11002); }},
      {"probe(1)", false, nullptr, [&] { EXPECT_EQ(ProbeAction::runs, 0) << "action names keep their case"; }},
      {"Probe(1, b)", false, nullptr, [&] {
         EXPECT_EQ(ProbeAction::runs, 1);
         // Parameters are split at the comma and not trimmed, so the second keeps its leading
         // space.
         EXPECT_EQ(ProbeAction::lastParam, (std::vector<std::string>{"1", " b"}));
       }},
      {"nosuchverb(1)", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (CharacterBase* ch : {kaede_, rowan, husk_}) {
      // Empties the dictionary directly instead of removing buffs one by one, so nothing can stay
      // behind as pending and no limit or stack rule has a say.
      ch->BuffControl()->buffEntryDict.clear();
      ch->RemoveAllInterrupt();
    }
    // Set to a value that is no skill, so that a skill played by an earlier case cannot pass for
    // one played by this case.
    kaede_->lastSkillID = -1;
    ProbeAction::runs = 0;
    // Has to run after the clearing above, which would wipe what it prepares, and before the
    // trigger that uses it.
    if (c.before) c.before();
    auto probe = Acting("Probe", TriggerEventKey::OnAttackHit, c.key);
    buffs_->AddBuff(probe, husk_, 1);
    StandInHit hit{kaede_, husk_, 10, {}, nullptr};
    if (c.inHit) buffs_->SetBattleRuntimeData(&hit);
    buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
    // Called without a hit as well. It ends the hit before the checks run and before the local
    // object goes out of scope.
    buffs_->ResetBattleRuntimeData();
    EXPECT_EQ(probe->buffActionCount, 1) << "the run counts whatever the verb did";
    if (c.check) c.check();
  }
  // The giver travels with the gauge change: the victim's MP is its own here.
  buffs_->buffEntryDict.clear();
  husk_->BuffControl()->buffEntryDict.clear();
  // Repeated outside the table with Rowan as the victim, because the Husk has no MP that could
  // show the change.
  buffs_->AddBuff(Acting("Give", TriggerEventKey::OnAttackHit, "giveaccumulatestatus(MP,5)"), nullptr, 1);
  StandInHit onRowan{kaede_, rowan, 10, {}, nullptr};
  rowan->mpBar->currentAccumulatedValue = 0;
  buffs_->SetBattleRuntimeData(&onRowan);
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  buffs_->ResetBattleRuntimeData();
  EXPECT_EQ(rowan->CurrentMPValue(), 5);
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  EXPECT_EQ(rowan->CurrentMPValue(), 5) << "no hit: nothing";

  // "lib" with a preset the library does not have runs nothing.
  Engine::LogCapture log;
  buffs_->AddBuff(Acting("Lib", TriggerEventKey::OnSkillStart, "lib(SlashPreset,1.5)"), nullptr, 1);
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnSkillStart);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(BuffControlTest, ActionCooldownUnderManyHits) {
  buffs_->AddBuff(Row("Momentum", [](BuffEntry& e) {
                    // The shipped row's own conditions are dropped so that the cool-down alone
                    // decides when the action runs.
                    e.conditionDataList.clear();
                    e.actionCD = 2;
                    e.actionCallbackKey = "Probe()";
                  }),
                  nullptr, 1);
  // The trigger comes before the frame, so hits land at 0, 0.25 and so on up to 4.75 s. With a 2 s
  // cool-down the runs fall at 0, 2 and 4, and the next would be at 6.
  for (int frame = 0; frame < 20; ++frame) {  // 5 s, a hit every 0.25 s
    buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
    Frames(1, kStep);
  }
  EXPECT_EQ(ProbeAction::runs, 3) << "at 0, 2 and 4 s";
}

TEST_F(BuffControlTest, WaveStartsReachEachHoldingControlOnce) {
  GamePlayEventHandlerBase* handler = system_->eventHandler();
  ASSERT_TRUE(handler);
  int kaedeWaves = 0, huskWaves = 0;
  // The comparison adds 1 for a wave start and 0 for other codes, so unrelated triggers do not
  // disturb the count.
  buffs_->OnTriggerEvent.Subscribe([&](int code) { kaedeWaves += code == TriggerEventKey::OnWaveStart; });
  husk_->BuffControl()->OnTriggerEvent.Subscribe([&](int code) { huskWaves += code == TriggerEventKey::OnWaveStart; });
  buffs_->AddBuff("WaveRally", nullptr, 1);
  husk_->BuffControl()->AddBuff("WaveRally", nullptr, 1);
  const std::vector<int> ids;
  // Called on the handler directly, so no real wave or spot is needed; the spot is null and the id
  // list is empty.
  handler->OnWaveStart(nullptr, ids);
  EXPECT_EQ(kaedeWaves, 1);
  EXPECT_EQ(huskWaves, 1);
  EXPECT_TRUE(system_->playerDict.rbegin()->second->BuffControl()->GetBuffEntry("AtkUp")) << "the rally reached Rowan";

  buffs_->RemoveBuff("WaveRally");
  buffs_->AddBuff("WaveRally", nullptr, 1);
  handler->OnWaveStart(nullptr, ids);
  // A subscription left over from before the removal would have made this 3.
  EXPECT_EQ(kaedeWaves, 2) << "still one subscription after a remove and re-add";

  // A destroyed control is not called.
  world().Destroy(husk_->BuffControl()->gameObject());
  // The two calls were the two waves so far. Destroying the object does not raise the trigger
  // again.
  EXPECT_EQ(huskWaves, 2);
  Frames(1);
  handler->OnWaveStart(nullptr, ids);
  EXPECT_EQ(huskWaves, 2);
  EXPECT_EQ(kaedeWaves, 3);
}

TEST_F(BuffControlTest, ReceiverHearsBeforeTheCharacter) {
  auto* receiver = dynamic_cast<BuffCallbackReceiver_EngineEvent*>(buffs_->callbackReceiver.get());
  ASSERT_TRUE(receiver) << "Kaede's template wires its receiver";
  // First place in the listener list is what lets the receiver react before the character does.
  ASSERT_EQ(buffs_->eventListenerList.front(), receiver);
  std::vector<std::string> order;
  BuffEntryCallbackEvent* frenzy = receiver->EventDict().at("Frenzy");
  // The speed is written into the text to prove the order: at 1.000000 the character has not yet
  // applied the new buff, which would make it at least 1.05.
  frenzy->onAddEvent.AddListener([&] { order.push_back("add at speed " + std::to_string(kaede_->currentAttackSpeed)); });
  frenzy->onStackEvent.AddListener([&] { order.push_back("stack"); });
  frenzy->onUnstackEvent.AddListener([&] { order.push_back("unstack"); });
  frenzy->onRemoveEvent.AddListener([&] { order.push_back("remove"); });
  buffs_->AddBuff("Frenzy", nullptr, 2);
  // Since the rule removes the buff whole, listeners hear a removal and no unstack. With RemoveOne
  // below it is the reverse: one of two stacks remains.
  buffs_->UnStackBuff("Frenzy");  // Remove All: the whole buff
  buffs_->AddBuff(Row("Frenzy", [](BuffEntry& e) { e.stackDeductType = StackDeductType::RemoveOne; }), nullptr, 2);
  buffs_->UnStackBuff("Frenzy");
  buffs_->AddBuff("AtkUp", nullptr, 1);  // a key the list lacks is ignored
  EXPECT_EQ(order, (std::vector<std::string>{"add at speed 1.000000", "stack", "remove", "add at speed 1.000000",
                                             "stack", "unstack"}));
  // One stack is left after the last unstack, so the character's speed is 1 + 0.05.
  EXPECT_FLOAT_EQ(kaede_->currentAttackSpeed, 1.05f);
}

// A minimal effect that counts its replays. It is a pool item as well, so that the buff can hand
// it back instead of destroying it.
class FakeVFX : public Engine::Component, public IBuffVFXEntity, public ObjectPool::IObjectPoolItem {
 public:
  std::string vfxKey;
  int replays = 0;
  std::optional<int> myRefInstanceID() const override { return 7; }
  void set_myRefInstanceID(std::optional<int>) override {}
  void ResetItem() override {}
  const std::string& VFXKey() const override { return vfxKey; }
  void Replay() override { ++replays; }
};

// Creates a bare object for each request and notes the key. FX_None yields null and is not noted,
// so the list holds just the keys that led to an object.
class FakeCenter : public IBuffVFXCenter {
 public:
  explicit FakeCenter(Engine::World& w) : world(w) {}
  Engine::World& world;
  std::vector<std::string> spawned;
  Engine::GameObject* PlayVFX(std::string_view key, CharacterBase*) override {
    if (key == "FX_None") return nullptr;
    spawned.emplace_back(key);
    Engine::GameObject* go = world.CreateGameObject(std::string(key));
    go->AddComponent<FakeVFX>()->vfxKey = std::string(key);
    return go;
  }
};

TEST_F(BuffControlTest, EffectsSpawnOnceReplayAndGoBackToThePool) {
  // The shared pointer keeps the entry alive after the control has dropped it, so its effect list
  // can still be read at the end.
  BuffEntryPtr shiny = Acting("Shiny", TriggerEventKey::OnAttackHit, "");  // outlives its removal
  buffs_->AddBuff(shiny, nullptr, 1);
  shiny->vfxKey = {"FX_AtkUp", "FX_None"};
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  EXPECT_TRUE(shiny->vfxList.empty()) << "without a center nothing spawns";

  FakeCenter center(world());
  // The static pointer leads to a local object, so it has to be reset before the test ends.
  BuffVFX::center = &center;
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  // The second trigger finds the effect already there and replays it, hence one spawn and one
  // replay. FX_None is asked for again and still leaves nothing behind.
  buffs_->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  EXPECT_EQ(center.spawned, (std::vector<std::string>{"FX_AtkUp"}));
  ASSERT_EQ(shiny->vfxList.size(), 1u);
  // Copied before the removal, which empties the entry's list; without its own reference the test
  // could not look at the object afterwards.
  Engine::Ref<Engine::GameObject> fx = shiny->vfxList[0];
  EXPECT_EQ(fx->GetComponent<FakeVFX>()->replays, 1);
  buffs_->RemoveBuff("Shiny");
  BuffVFX::center = nullptr;
  EXPECT_TRUE(shiny->vfxList.empty());
  Frames(1);
  ASSERT_TRUE(fx);
  // Inactive but still existing: the object can be used again, where a destroyed one would have
  // failed the check above.
  EXPECT_FALSE(fx->activeSelf()) << "handed to the pool";
}

TEST_F(BuffControlTest, DiagnosticListing) {
  buffs_->AddBuff("Focus", nullptr, 2);
  buffs_->AddBuff("Bloodlust", nullptr, 1);
  kaede_->AddInterrupt("Stagger");
  // The comparison is exact, padding and colour tags included. Two Focus stacks of 0.05 show as
  // 0.10 with 5 s left, and the endless Bloodlust shows its life as -1.00. Interrupts follow the
  // buffs, each with its type name.
  EXPECT_EQ(buffs_->GetBuffCheckPrintString(),
            "Focus x 2 v 0.10 | 5.00                \n"
            "<color=grey>Bloodlust x 1 v 0.00 | -1.00               \n</color>"
            "<color=red>Stagger | Ravik.GamePlay.Character.Interrupt.Stagger\n</color>");
}

}  // namespace
}  // namespace BuffTesting

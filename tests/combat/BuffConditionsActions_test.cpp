// The game's buff conditions and actions on the shipped characters and tables.
#include <gtest/gtest.h>

#include <cmath>

#include "Programme/Data/AttackDataEx.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/core/Transform.h"
#include "tests/combat/GameBuffFixture.h"

namespace {

using namespace BuffTesting;

// Adds a one-shot check of a condition text to the shared fixture. The tests below use it or run
// actions directly on the characters.
class GameBuffActionTest : public GameBuffTest {
 protected:
  static bool Passes(CharacterBase* holder, const std::string& condition, StandInHit* hit);
};

// One condition text on an entry of the holder's, read with `hit` set (or not) on its control.
bool GameBuffActionTest::Passes(CharacterBase* holder, const std::string& condition, StandInHit* hit) {
  // The counter gives each call its own key, Cond1, Cond2 and so on, so an added entry cannot
  // stack onto an earlier one. It is static and keeps counting across calls.
  static int n = 0;
  BuffEntryPtr e = Row("Cond" + std::to_string(++n), [&](BuffEntry& b) {
    b.conditionDataList = {KeyParamInfo(condition)};
  });
  BuffControlBase* con = holder->BuffControl();
  con->AddBuff(e, nullptr, 1);
  // Conditions about an attacker, victim or attack row read the hit from the control. Without a
  // hit the same text is judged outside a fight, which several cases expect to fail.
  if (hit) con->SetBattleRuntimeData(hit);
  const bool passes = e->GetIsBuffAvailable();
  // The hit belongs to the caller, so the control must let go of it before this function returns;
  // the result has been read by then.
  con->ResetBattleRuntimeData();
  con->RemoveBuff(e.get());
  return passes;
}

// The cases run in table order and share their state. What one arranges, such as health, the
// Husk's position or a stack count, stays in place for those after it, so reordering them can
// change results.
TEST_F(GameBuffActionTest, ConditionsOverScriptedHits) {
  GamePlaySystem* s = ReadyBattle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = s->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  kaede->transform()->SetPosition({0, 0, 0});
  // With no rotation Kaede faces along +Z, which makes the angles of the attacker cases easy to
  // place.
  kaede->transform()->SetRotation(Engine::Quaternion::identity());
  // Puts the Husk 3 units away at an angle from +Z: 0 degrees gives (0, 0, 3) and 90 gives (3, 0,
  // 0). A cone of 90 reaches 45 to each side, so 45.5 is already outside.
  auto atAngle = [&](float degrees) {
    const float r = degrees * 3.14159265f / 180;
    husk->transform()->SetPosition({3 * std::sin(r), 0, 3 * std::cos(r)});
  };
  Data::AttackData plain;
  Data::AttackDataEx gameRow;
  // The tag is what the two tag conditions look at. IsMelee does not go by it: it fails for this
  // tagged row and passes for the plain one.
  gameRow.tagList = {"Melee"};
  StandInHit hurtByHusk{husk, kaede, 10, {}, &gameRow};
  StandInHit plainHit{husk, kaede, 10, {}, &plain};
  Held(kaede, "Frenzy");
  // Two stacks are one short of the three asked for by IsHasBuff(Frenzy,3), so that case fails
  // first and passes once a later row raises the count to 3.
  kaede->BuffControl()->GetBuffEntry("Frenzy")->stackCount = 2;

  struct Case {
    const char* condition;
    std::function<void()> arrange;
    StandInHit* hit;
    bool passes;
  };
  // Health shares are measured against this value: 49 / 100 of it is below the 0.5 limit, while
  // half of it is expected not to count as below.
  const int base = kaede->characterData->baseHP;
  const Case cases[] = {
      {"HpBelow_Self(0.5)", [&] { kaede->characterData->currentHP = base * 49 / 100; }, nullptr, true},
      {"HpBelow_Self(0.5)", [&] { kaede->characterData->currentHP = base / 2; }, nullptr, false},
      {"HpBelow_Self(low)", [] {}, nullptr, false},
      {"HpOver_Victim(0.1)", [] {}, nullptr, false},
      {"HpOver_Victim(0.1)", [] {}, &hurtByHusk, true},
      {"IsHasBuff(Frenzy)", [] {}, nullptr, true},
      {"IsHasBuff(Frenzy,3)", [] {}, nullptr, false},
      {"IsHasBuff(Frenzy,3)", [&] { kaede->BuffControl()->GetBuffEntry("Frenzy")->stackCount = 3; }, nullptr, true},
      {"IsNotHasBuff(Frenzy)", [] {}, nullptr, false},
      // On the diagonals the angle is exactly 45: the edge of the cone passes.
      {"IsAttackerInAngle(90)", [&] { husk->transform()->SetPosition({3, 0, 3}); }, &hurtByHusk, true},
      {"IsAttackerInAngle(90)", [&] { husk->transform()->SetPosition({-3, 0, 3}); }, &hurtByHusk, true},
      {"IsAttackerInAngle(90)", [&] { atAngle(45.5f); }, &hurtByHusk, false},
      {"IsAttackerInAngle(90)", [&] { atAngle(46); }, &hurtByHusk, false},
      {"IsAttackerInAngle(90)", [&] { atAngle(0); }, nullptr, false},
      {"IsMelee", [] {}, &hurtByHusk, false},
      {"IsMelee", [] {}, &plainHit, true},
      {"IsMelee", [] {}, nullptr, false},
      {"IsAttackDataTag(Melee)", [] {}, &hurtByHusk, true},
      {"IsAttackDataNoTag(Melee)", [] {}, &plainHit, true},
      {"IsAttackDataNoTag(Melee)", [] {}, nullptr, false},
      {"IsAnimatorState(Run,Idle)", [] {}, nullptr, true},
      {"IsAnimatorState(Run)", [] {}, nullptr, false},
      {"IsCharacter(1001.7)", [] {}, nullptr, true},
      {"IsNotBoss", [] {}, nullptr, true},
      {"SameSkill", [] {}, &hurtByHusk, false},
  };
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(Passes(kaede, c.condition, c.hit), c.passes) << c.condition;
  }
}

TEST_F(GameBuffActionTest, HealsDamageMpAndCooldowns) {
  GamePlaySystem* s = ReadyBattle({1001, 1002});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->playerDict.begin()->second.get();
  CharacterBase* rowan = std::next(s->playerDict.begin())->second.get();
  // A reference, so each check reads the present health without fetching it again.
  auto& hp = kaede->characterData->currentHP;
  hp = 500;
  // 500 + 10.2 is 510.2, which becomes 511. Damage goes the other way: 10.9 counts as 10, so 511
  // drops to 501.
  Act(kaede, "Heal", {"10.2"});
  EXPECT_EQ(hp, 511) << "rounded up";
  Act(kaede, "RealDamage", {"10.9"});
  EXPECT_EQ(hp, 501) << "cut toward zero";
  Act(kaede, "Heal", {"1e12"});
  Act(kaede, "RealDamage", {"-1e12"});
  Act(kaede, "Heal", {"NoSuchStat"});
  EXPECT_EQ(hp, 501) << "out of the int range or failing: nothing";
  // An amount of 0 changes nothing, so the 7 of the next call accounts for the whole step from 501
  // to 508.
  Act(kaede, "HealAlly", {"MaxHP*0"});
  Act(kaede, "HealAlly", {"7"});
  EXPECT_EQ(hp, 508) << "the caster is one of its allies";

  // MP of a giver: none once it died.
  BuffEntry* given = Held(kaede, "Given");
  given->SetGiver(rowan);
  const float mp = rowan->CurrentMPValue();
  Act(kaede, "MpRegeneration_Giver", {"5"}, "Given");
  EXPECT_FLOAT_EQ(rowan->CurrentMPValue(), mp + 5);
  // Set directly on the state, without a killing hit, so that nothing but the giver's death flag
  // differs from the call before.
  rowan->runtimeState->isDied = true;
  Act(kaede, "MpRegeneration_Giver", {"5"}, "Given");
  EXPECT_FLOAT_EQ(rowan->CurrentMPValue(), mp + 5);
  // Far more than the gauge holds, to show that regeneration stops at the maximum.
  Act(kaede, "MpRegeneration", {"500"});
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), kaede->MaxMPValue());

  auto* skill = dynamic_cast<SkillControl*>(kaede->GetSkillControl(11002));
  ASSERT_TRUE(skill);
  skill->attackCD = 2;
  skill->maxAttackCD = 8;
  std::vector<std::pair<float, float>> reports;
  skill->OnCDUpdate += [&](float cd, float max) { reports.emplace_back(cd, max); };
  // 2 - 3 would be -1, but the cool-down stops at 0. Listeners get the new value together with the
  // unchanged maximum of 8.
  Act(kaede, "RecastSkillCD", {"-3"});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(0.0f, 8.0f));
  // Kaede's skill goes from 0 to 5, and Rowan's is moved by the same call although the action runs
  // on Kaede.
  Act(kaede, "RecastSkillCD_PlayerParty", {"5"});
  EXPECT_FLOAT_EQ(skill->attackCD, 5);
  auto* rowanSkill = dynamic_cast<SkillControl*>(rowan->GetSkillControl(12001));
  ASSERT_TRUE(rowanSkill);
  EXPECT_FLOAT_EQ(rowanSkill->attackCD, 5) << "the whole team";
}

TEST_F(GameBuffActionTest, SwitchSkillLoadsOnceThenOnlyPrepares) {
  GamePlaySystem* s = ReadyBattle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  Engine::Transform* root = kaede->SkillLoadingRoot();
  ASSERT_TRUE(root);
  // Loading a skill adds a child under this root, so the child count tells a real load from a mere
  // switch.
  const int children = root->childCount();
  ASSERT_FALSE(kaede->GetSkillControl(12002));
  // The action accepts a skill's key as well as its number: this text and the "12002" further down
  // lead to the same control.
  Act(kaede, "SwitchSkill", {"rowan_frostlance"});
  SkillControlBase* lance = kaede->GetSkillControl(12002);
  ASSERT_TRUE(lance);
  EXPECT_EQ(root->childCount(), children + 1);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(lance->triggerType), 12002);
  kaede->PrepareSkill(11002, false);
  Act(kaede, "SwitchSkill", {"12002"});
  EXPECT_EQ(root->childCount(), children + 1) << "loaded once";
  EXPECT_EQ(kaede->GetActiveTypeSkillID(lance->triggerType), 12002);

  // No template at the address, or an unknown skill: an error and no change.
  Engine::LogCapture log;
  // The first names a skill whose control cannot be created, the second no skill at all. Neither
  // may add a child or replace the active skill.
  Act(kaede, "SwitchSkill", {"Husk_Claw"});
  Act(kaede, "SwitchSkill", {"99999"});
  EXPECT_FALSE(kaede->GetSkillControl(21001));
  EXPECT_EQ(root->childCount(), children + 1);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(lance->triggerType), 12002);
}

TEST_F(GameBuffActionTest, TableRowsAndUnknownNames) {
  GamePlaySystem* s = ReadyBattle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  BuffControlBase* buffs = kaede->BuffControl();
  // The two-parameter condition of the shipped row survives the table reader.
  buffs->AddBuff("FrenzyFinisher", nullptr, 1);
  BuffEntry* finisher = buffs->GetBuffEntry("FrenzyFinisher");
  ASSERT_TRUE(finisher);
  ASSERT_EQ(finisher->conditionDataList.size(), 1u);
  EXPECT_EQ(finisher->conditionDataList[0].parameters, (std::vector<std::string>{"Frenzy", "3"}));
  // Read with the finisher held but Frenzy absent, so its condition fails and adds nothing. The
  // third Frenzy stack meets the condition and brings the extra 0.5.
  const float base = buffs->StatOf("FinalDamageMultiplier");
  buffs->AddBuff("Frenzy", nullptr, 3);
  EXPECT_FLOAT_EQ(buffs->StatOf("FinalDamageMultiplier"), base + 0.5f);

  // A kill cuts the running cool-downs by 3 s.
  auto* skill = dynamic_cast<SkillControl*>(kaede->GetSkillControl(11002));
  ASSERT_TRUE(skill);
  // 4 - 3 leaves 1, well above 0, so the result shows the size of the cut and not the lower limit.
  skill->attackCD = 4;
  buffs->AddBuff("CooldownCut", nullptr, 1);
  buffs->InvokeBuffTrigger(TriggerEventKey::OnKill);
  EXPECT_FLOAT_EQ(skill->attackCD, 1);

  Engine::LogCapture log;
  auto unknown = Acting("Odd", TriggerEventKey::OnKill, "NoSuchAction(1)");
  unknown->conditionDataList = {KeyParamInfo("NoSuchCondition(1)")};
  buffs->AddBuff(unknown, nullptr, 1);
  // Three rounds over the same unknown names; the counts of 1 below show that repeats are not
  // logged again.
  for (int i = 0; i < 3; ++i) {
    buffs->InvokeBuffTrigger(TriggerEventKey::OnKill);
    kaede->AddInterrupt("NoSuchInterrupt");
  }
  auto count = [&](const char* fragment) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("NoSuchCondition"), 1);
  EXPECT_EQ(count("NoSuchAction"), 1);
  EXPECT_EQ(count("NoSuchInterrupt"), 1);
  EXPECT_FALSE(kaede->GetInterrupt("NoSuchInterrupt"));
  // This is also why the unknown action gets reported at all: the trigger passes the condition and
  // goes on to look for the action.
  EXPECT_TRUE(unknown->GetIsBuffAvailable()) << "an unknown condition passes";
}

}  // namespace

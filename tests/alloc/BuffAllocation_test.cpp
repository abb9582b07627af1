// The buff control's per-frame update, trigger dispatch and plain stat reads allocate nothing
// once warmed up.
#include <gtest/gtest.h>

#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/BuffFixture.h"

namespace {

using namespace BuffTesting;
using Korvane::Testing::CountAllocations;

class BuffAllocationTest : public BuffTest {};

TEST_F(BuffAllocationTest, FramesDispatchesAndStatReadsReuseTheirLists) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  BuffControlBase* buffs = kaede->BuffControl();
  // Ten held buffs: timed, endless, stacked, ticking (an action name nothing registers), triggered.
  for (const char* key : {"AtkUp", "Focus", "Bloodlust", "Regeneration", "Adrenaline", "Momentum", "LastStand",
                          "Slow", "Quickcast", "Vigor"})
    buffs->AddBuff(key, nullptr, 2);
  buffs->AddBuff(Acting("Hitter", TriggerEventKey::OnAttackHit, "nosuchverb(1)"), nullptr, 1);
  for (int i = 0; i < 3; ++i) {
    buffs->Update();
    buffs->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
  }
  const int ranBefore = buffs->GetBuffEntry("Hitter")->buffActionCount;
  float sum = 0;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int frame = 0; frame < 120; ++frame) {
      buffs->Update();
      buffs->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
      buffs->InvokeBuffTrigger(TriggerEventKey::OnAttackEnd);
      sum += buffs->StatOf("MoveSpeedMultiplier") + buffs->StatOf("SkillCD") + buffs->StatOf("ExtraHP") +
             buffs->StatOf("ImmunityLevel") + buffs->StatOf("baseATK");
    }
    allocations = counter.count();
  }
  EXPECT_EQ(buffs->GetBuffEntry("Hitter")->buffActionCount, ranBefore + 120);
  EXPECT_NE(sum, 0);
  EXPECT_EQ(allocations, 0);
}

// Stats whose buffs carry formulas: a stack count, a parameterised entry with a long name,
// a control entry and a parenthesised group. Reads after the first evaluate without allocating.
TEST_F(BuffAllocationTest, FormulaValuedBuffReadsAllocateNothing) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  BuffControlBase* buffs = s->character->BuffControl();
  buffs->AddBuff("Frenzy", nullptr, 3);  // AttackSpeed: 0.05*Stack
  buffs->AddBuff(Row("Keen", [](BuffEntry& e) {
                   e.associateFormulaEntry = "CriticalChance";
                   e.formula = "0.01 * BuffStack<Frenzy> + FinalDamageMultiplier*(1/4) - -(VictimBuffStack<Frenzy>)";
                   e.lifeTimeFormula = "-1";
                 }),
                 nullptr, 1);
  const float attackSpeed = 1 + 0.05f * 3;
  const float critical = 0.01f * 3 + 1 * 0.25f + 0;
  const float speedRead = buffs->StatOf("AttackSpeed");
  const float criticalRead = buffs->StatOf("CriticalChance");
  EXPECT_FLOAT_EQ(speedRead, attackSpeed);
  EXPECT_FLOAT_EQ(criticalRead, critical);

  int changed = 0;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int frame = 0; frame < 60; ++frame)
      changed += (buffs->StatOf("AttackSpeed") != speedRead) + (buffs->StatOf("CriticalChance") != criticalRead);
    allocations = counter.count();
  }
  EXPECT_EQ(changed, 0) << "every read gives the first value";
  EXPECT_EQ(allocations, 0);
}

}  // namespace

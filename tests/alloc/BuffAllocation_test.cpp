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

}  // namespace

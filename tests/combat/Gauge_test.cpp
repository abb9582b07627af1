// Accumulate-status gauges: resist by trigger count, the MP gauge, posture from the Husk's row
// under "BreakProtect", burn credit, and gauges without a maximum.
#include <gtest/gtest.h>

#include "Programme/Data/CharacterData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "engine/core/Log.h"
#include "tests/combat/CharacterFixture.h"

namespace {

using namespace CharacterTesting;

class GaugeTest : public CharacterTest {
 protected:
  // Builds the settings in memory so that a test picks its own maximum and resist list. A fill is
  // multiplied by the resist entry at the index of the triggers so far, and past the end the last
  // entry holds: with {0.5, 0.25} a fill of 4 adds 2 before the first trigger and 1 after it.
  static std::shared_ptr<Data::AccumulateStatusData> Settings(const char* key, float max, std::vector<float> resist) {
    auto d = std::make_shared<Data::AccumulateStatusData>();
    d->key = key;
    d->maxValue = max;
    d->resistList = std::move(resist);
    return d;
  }
  // The game's row of the Husk, read from the shipped character table.
  std::shared_ptr<::Data::CharacterData> HuskRow() {
    for (const auto& row : Read("tables/CharacterDataDB.json"))
      if (row["key"] == "Husk") return ::Data::CharacterData::DecodeFromJson(row.dump());
    // A table without the row gives null, so the caller has to assert the result before reading
    // from it.
    return nullptr;
  }
};

// Keeps the reported counts in order instead of the newest alone, so that a trigger raised twice
// or with the wrong count shows up in the comparison.
struct Heard : IAccumulateStatusEventListener {
  std::vector<int> triggers;
  float last = -1;
  void OnValueUpdate(float value, float) override { last = value; }
  void OnTrigger(int count) override { triggers.push_back(count); }
};

TEST_F(GaugeTest, ResistByTriggerCountAndUnscaledDecrease) {
  CountingCharacter* c = Bare();
  c->InitAccumulateStatus("Test", Settings("Test", 10, {0.5f, 0.25f}));
  AccumulateStatusBase* g = c->accumulateStatusDict.at("Test").get();
  Heard heard;
  c->RegisterAccumulateStatusEvent("Test", &heard);
  c->IncreaseAccumulateStatus("Test", 4);
  EXPECT_FLOAT_EQ(g->currentAccumulatedValue, 2) << "first fill at half";
  c->DecreaseAccumulateStatus("Test", 1);
  EXPECT_FLOAT_EQ(g->currentAccumulatedValue, 1) << "a decrease is not scaled";
  // 18 at half is 9, and with the 1 already held this lands exactly on the maximum of 10. Reaching
  // the maximum is enough to trigger; the gauge then empties and the second resist entry applies.
  c->IncreaseAccumulateStatus("Test", 18);
  EXPECT_EQ(heard.triggers, std::vector<int>{1});
  EXPECT_FLOAT_EQ(g->currentAccumulatedValue, 0);
  for (float expected : {1.0f, 2.0f}) {
    c->IncreaseAccumulateStatus("Test", 4);
    EXPECT_FLOAT_EQ(g->currentAccumulatedValue, expected) << "later fills at a quarter";
  }
  // 40 at a quarter adds 10 to the 2 held, which triggers a second time. The list has no third
  // entry, so the next 8 still counts a quarter and gives 2.
  c->IncreaseAccumulateStatus("Test", 40);
  c->IncreaseAccumulateStatus("Test", 8);
  EXPECT_FLOAT_EQ(g->currentAccumulatedValue, 2) << "the last entry holds";

  Engine::LogCapture log;
  c->IncreaseAccumulateStatus("Test", std::nanf(""));
  c->IncreaseAccumulateStatus("Test", INFINITY);
  EXPECT_FLOAT_EQ(g->currentAccumulatedValue, 2) << "non-finite changes are ignored";

  // MP past its maximum ends at it, counts a trigger, never drains.
  c->IncreaseAccumulateStatus("MP", 150);
  // The gauge is already full here, yet the fill still counts as a trigger, which makes two.
  c->IncreaseAccumulateStatus("MP", 10);
  EXPECT_FLOAT_EQ(c->CurrentMPValue(), 100);
  EXPECT_EQ(c->mpBar->triggerCount, 2);
  Frames(60);
  EXPECT_FLOAT_EQ(c->CurrentMPValue(), 100);
}

TEST_F(GaugeTest, NoMaximumNeverTriggers) {
  CountingCharacter* c = Bare();
  Engine::LogCapture log;
  c->InitAccumulateStatus("Posture", Settings("Posture", 0, {}));
  EXPECT_TRUE(log.Contains("Posture of Bare"));
  // Counted after the set-up has logged its line, so the comparison at the end catches a line
  // added by the fills.
  const size_t lines = log.Lines().size();
  // With a maximum of 0, a plain test for value at or above maximum would hold on each of these
  // fills and break the character every time.
  for (int i = 0; i < 3; ++i) c->IncreaseAccumulateStatus("Posture", 5);
  AccumulateStatusBase* g = c->accumulateStatusDict.at("Posture").get();
  EXPECT_EQ(g->triggerCount, 0);
  EXPECT_EQ(g->currentAccumulatedValue, 0);
  EXPECT_TRUE(c->interruptDict.empty()) << "no break on every hit";
  EXPECT_EQ(log.Lines().size(), lines) << "one line, at set-up";
}

TEST_F(GaugeTest, PostureOfTheHuskBreaksOnlyAfterProtectionAndBurnCreditsItsGiver) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = s->CreateEnemy(1011, false);
  auto row = HuskRow();
  ASSERT_TRUE(row);
  ASSERT_FLOAT_EQ(row->PostureData()->maxValue, 60);
  // The new row replaces the whole character data, so the HP is carried over; the rest time
  // checked at the end depends on it.
  row->currentHP = husk->characterData->currentHP;
  husk->characterData = row;  // the game's row, as its enemy variant holds it
  // Both gauges are set up again because replacing the character data alone does not hand them the
  // settings of the new row.
  husk->InitAccumulateStatus("Posture", row->PostureData());
  husk->InitAccumulateStatus("Burn", row->BurnData());
  auto* posture = dynamic_cast<Character::AccumulateStatus::Posture*>(husk->accumulateStatusDict.at("Posture").get());
  ASSERT_TRUE(posture);
  BuffSystem::BuffControlBase* buffs = husk->BuffControl();
  buffs->AddBuff("BreakProtect", nullptr, 1);
  husk->IncreaseAccumulateStatus("Posture", 70);  // maximum 60
  EXPECT_FLOAT_EQ(posture->currentAccumulatedValue, 70);
  EXPECT_EQ(posture->triggerCount, 0);
  EXPECT_FALSE(husk->GetInterrupt("PostureBreak"));
  buffs->RemoveBuff("BreakProtect");
  EXPECT_FALSE(husk->GetInterrupt("PostureBreak")) << "only at the next change";
  // Removing the buff does not look at the gauge again; the next change does. The 70 held plus
  // this small fill is over 60, so the break comes now.
  husk->IncreaseAccumulateStatus("Posture", 0.5f);
  EXPECT_TRUE(husk->GetInterrupt("PostureBreak"));
  EXPECT_EQ(posture->triggerCount, 1);
  EXPECT_FLOAT_EQ(posture->currentAccumulatedValue, 0);
  EXPECT_FLOAT_EQ(posture->waitforDecreaseTime, 0.1f);
  for (const char* key : {"PostureBreakWeaken", "Finishable", "PostureBreakWeakenCounter"})
    EXPECT_TRUE(buffs->GetBuffEntry(key)) << key;
  // The row's break time is 3 s, 180 frames: still broken one frame before, ended one after.
  Frames(179);
  EXPECT_TRUE(husk->GetInterrupt("PostureBreak")) << "broken at 179 frames";
  EXPECT_TRUE(buffs->GetBuffEntry("Finishable"));
  Frames(2);
  EXPECT_FALSE(husk->GetInterrupt("PostureBreak")) << "ended at 181 frames";
  EXPECT_FALSE(buffs->GetBuffEntry("PostureBreakWeaken"));
  EXPECT_FALSE(buffs->GetBuffEntry("Finishable"));
  // The counter buff outlasts the break, unlike the other two laid with it.
  EXPECT_TRUE(buffs->GetBuffEntry("PostureBreakWeakenCounter"));

  // Rest time from HP: 2.4 s at full HP.
  husk->IncreaseAccumulateStatus("Posture", 1);
  EXPECT_NEAR(posture->waitforDecreaseTime, 2.4f, 1e-5f);

  // A burn without a giver lays nothing; with one it credits the giver.
  husk->IncreaseAccumulateStatus("Burn", 100);
  EXPECT_FALSE(buffs->GetBuffEntry("Status_Burn"));
  // The giver travels as the first extra parameter of the fill, and the buff laid by the trigger
  // takes it from there.
  husk->IncreaseAccumulateStatus("Burn", 100, {ObjectParam(Engine::Ref<Engine::Object>(kaede))});
  BuffSystem::BuffEntry* burn = buffs->GetBuffEntry("Status_Burn");
  ASSERT_TRUE(burn);
  EXPECT_EQ(burn->Giver.get(), kaede);
}

}  // namespace

/*
 * Checks how buff, skill and accumulate-status records are read from JSON rows and written back.
 * Most buff columns arrive as text and become enums, lists, trigger codes or conditions, and each
 * kind has its own rule for blanks, empty pieces and unknown words. The tests therefore compare
 * both the decoded fields and the text written from them, since a value that reads well but is
 * written differently would change on the next load. The copy and condition map tests cover state
 * that is built from the decoded list.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Data/BuffData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "engine/core/Log.h"
#include "tests/data/RecordTestSupport.h"

using Data::BuffData;
using Data::SkillData;
using Korvane::Testing::ExpectStableRoundTrip;
using StackType = Data::BuffData::StackType;
using StackDeductType = Data::BuffData::StackDeductType;

namespace {

// The keys a buff sheet's columns become: "LifeTime", "TargetStat" and "Action" are renamed to
// "lifeTimeFormula", "formulaEntry" and "actionCallbackKey".
constexpr const char* kBuffRow = R"({"id":"31","key":"BurnDot","buffGroup":"Element, Dot,","stackType":"Add Stack Only",
  "deductType":"Remove All","maxStackCount":"5","lifeTimeFormula":"3+Lv","condition":"HpBelow(0.5),IsBoss",
  "formulaEntry":"HP","formula":"-ATK*0.1","triggerEvent":"OnTick,OnBuffStart","tickRate":"0.5",
  "actionCallbackKey":"SpawnFire","actionCD":1.5,"actionMaxCount":"3","vfxKey":"Burn, Smoke","description":"Burns"})";

}  // namespace

TEST(BuffRecords, ReadsEveryField) {
  auto buff = BuffData::DecodeFromJson(kBuffRow);
  EXPECT_EQ(buff->id, 31);
  EXPECT_EQ(buff->key, "BurnDot");
  // Group names are trimmed and the empty piece after the trailing comma is dropped.
  EXPECT_EQ(buff->buffGroupName, (std::vector<std::string>{"Element", "Dot"}));
  EXPECT_EQ(buff->stackType, StackType::StackOnly);
  EXPECT_EQ(buff->stackDeductType, StackDeductType::RemoveAll);
  EXPECT_EQ(buff->maxStackCount, 5);
  EXPECT_EQ(buff->lifeTimeFormula, "3+Lv");
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(buff->conditionDataList.size(), 2u);
  EXPECT_EQ(buff->conditionDataList[0].key, "HpBelow");
  EXPECT_EQ(buff->conditionDataList[0].parameters, std::vector<std::string>{"0.5"});
  EXPECT_EQ(buff->conditionDataList[1].key, "IsBoss");
  EXPECT_TRUE(buff->conditionDataList[1].parameters.empty());
  EXPECT_EQ(buff->associateFormulaEntry, "HP");
  EXPECT_EQ(buff->formula, "-ATK*0.1");
  // Names are stored as their trigger codes, in the order of the cell: OnTick is 21 and
  // OnBuffStart is 22.
  EXPECT_EQ(buff->triggerEvent, (std::vector<int>{21, 22}));
  EXPECT_FLOAT_EQ(buff->tickRate, 0.5f);
  EXPECT_EQ(buff->actionCallbackKey, "SpawnFire");
  EXPECT_FLOAT_EQ(buff->actionCD, 1.5f);
  EXPECT_EQ(buff->actionMaxCount, 3);
  EXPECT_EQ(buff->vfxKey, (std::vector<std::string>{"Burn", "Smoke"}));
  EXPECT_EQ(buff->description, "Burns");
}

TEST(BuffRecords, RoundTrips) {
  // Besides regular rows these hold input that can't survive unchanged, such as an unknown stack
  // type, a list of blanks and a fraction in the stack count. Such a row may lose content when
  // first read, but must then stay the same.
  const char* const rows[] = {
      kBuffRow,
      R"({})",
      R"({"key":"Guard","condition":"Hit(1,Melee),Dist(3, 5),Alone","triggerEvent":"OnHurt"})",
      R"({"condition":"Empty(),  Spaced( a ) ,, x"})",
      R"({"buffGroup":"Shield, ,Shield","vfxKey":" , ","stackType":"Nonsense","deductType":""})",
      R"({"stackType":"Add Stack + Refresh Life Time","deductType":"Per Stack","maxStackCount":"2.5"})",
      R"({"stackType":"Ignore","triggerEvent":"OnKill,,OnDeath"})",
  };
  Engine::LogCapture log;
  for (const char* row : rows) ExpectStableRoundTrip<BuffData>(row);
}

TEST(BuffRecords, StackTexts) {
  struct Case {
    const char* stack;
    const char* deduct;
    StackType stackType;
    StackDeductType deductType;
  };
  // A text that matches no option falls back to Refresh for stacking and RemoveOne for deducting,
  // without an error. That makes a mistyped cell look like a valid one, as the lower-case row
  // shows.
  const Case cases[] = {
      {"Add Stack Only", "Remove All", StackType::StackOnly, StackDeductType::RemoveAll},
      {"Ignore", "Per Stack", StackType::Ignore, StackDeductType::RemoveOne},
      {"Refresh Life Time", "Remove All", StackType::Refresh, StackDeductType::RemoveAll},
      {"Add Stack + Refresh Life Time", "", StackType::StackAndRefresh, StackDeductType::RemoveOne},
      {"add stack only", "remove all", StackType::Refresh, StackDeductType::RemoveOne},  // exact texts only
  };
  for (const Case& c : cases) {
    Engine::JSONNode row = Engine::JSONNode::Object();
    row["stackType"] = c.stack;
    row["deductType"] = c.deduct;
    auto buff = BuffData::DecodeFromJson(row);
    EXPECT_EQ(buff->stackType, c.stackType) << c.stack;
    EXPECT_EQ(buff->stackDeductType, c.deductType) << c.deduct;
  }
  // Both values differ from the fallbacks, so the written texts must come from the decoded enums.
  auto buff = BuffData::DecodeFromJson(R"({"stackType":"Add Stack Only","deductType":"Remove All"})");
  Engine::JSONNode written = BuffData::EncodeToJsonNode(*buff);
  EXPECT_EQ(written["stackType"].Value(), "Add Stack Only");
  EXPECT_EQ(written["deductType"].Value(), "Remove All");
}

TEST(BuffRecords, TriggerNamesAreExact) {
  Engine::LogCapture log;
  EXPECT_EQ(BuffData::DecodeFromJson(R"({"triggerEvent":"OnKill,OnHurt"})")->triggerEvent, (std::vector<int>{5, 11}));
  // Has to run before the next decode, because the same capture goes on collecting and would then
  // contain the message.
  EXPECT_FALSE(log.Contains("Not Found"));
  // Trigger names are split at commas without trimming, unlike group names. The blank stays in "
  // OnHurt", the lookup fails, and the trigger is logged and left out, so writing the record back
  // loses it for good.
  auto spaced = BuffData::DecodeFromJson(R"({"triggerEvent":"OnKill, OnHurt"})");
  EXPECT_EQ(spaced->triggerEvent, std::vector<int>{5});
  EXPECT_TRUE(log.Contains(" OnHurt: Not Found!"));
  EXPECT_EQ(BuffData::EncodeToJsonNode(*spaced)["triggerEvent"].Value(), "OnKill");

  BuffData coded;
  // Codes are written in list order, not sorted, and a code without a name is skipped without
  // leaving an empty piece between the commas.
  coded.triggerEvent = {24, 10, 1};  // 10 names no trigger
  EXPECT_EQ(BuffData::EncodeToJsonNode(coded)["triggerEvent"].Value(), "OnWaveStart,OnSkillStart");
}

TEST(BuffRecords, ConditionsReadBackAsWritten) {
  struct Case {
    const char* cell;
    std::vector<std::pair<std::string, std::vector<std::string>>> conditions;
    const char* written;
  };
  // Only commas outside brackets separate conditions. An empty piece is dropped, but a piece of
  // blanks becomes a condition with an empty key; it is written as a blank again, since writing
  // nothing would make the next read drop it.
  const Case cases[] = {
      {"A(1),B(2)", {{"A", {"1"}}, {"B", {"2"}}}, "A(1),B(2)"},
      // Parameters of one condition stay together.
      {"Hit(1,Melee),Alone", {{"Hit", {"1", "Melee"}}, {"Alone", {}}}, "Hit(1,Melee),Alone"},
      // A key alone is written without brackets: "Key()" would read one empty parameter.
      {"Alone", {{"Alone", {}}}, "Alone"},
      {"Empty()", {{"Empty", {""}}}, "Empty()"},
      {"A,,B,", {{"A", {}}, {"B", {}}}, "A,B"},
      {"A, ,B", {{"A", {}}, {"", {}}, {"B", {}}}, "A, ,B"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    Engine::JSONNode row = Engine::JSONNode::Object();
    row["condition"] = c.cell;
    auto buff = BuffData::DecodeFromJson(row);
    // Stops the test on a wrong count, so the loop can't index past the end of the decoded list.
    ASSERT_EQ(buff->conditionDataList.size(), c.conditions.size()) << c.cell;
    for (size_t i = 0; i < c.conditions.size(); ++i) {
      EXPECT_EQ(buff->conditionDataList[i].key, c.conditions[i].first) << c.cell;
      EXPECT_EQ(buff->conditionDataList[i].parameters, c.conditions[i].second) << c.cell;
    }
    EXPECT_EQ(BuffData::EncodeToJsonNode(*buff)["condition"].Value(), c.written) << c.cell;
  }
}

TEST(BuffRecords, WrittenKeysAreTheRenamedColumns) {
  Engine::JSONNode written = BuffData::EncodeToJsonNode(*BuffData::DecodeFromJson(kBuffRow));
  const char* const keys[] = {"id", "key", "buffGroup", "stackType", "deductType", "maxStackCount",
                              "lifeTimeFormula", "condition", "formulaEntry", "formula", "triggerEvent",
                              "tickRate", "actionCallbackKey", "actionCD", "actionMaxCount", "vfxKey",
                              "description"};
  // Compares the order as well as the names, so moving a field in the encoder fails here.
  EXPECT_EQ(written.Keys(), std::vector<std::string>(std::begin(keys), std::end(keys)));
  // The row gives this as the quoted text "5"; it is read as a number and written as one. Lists go
  // the other way and are joined into a single string.
  EXPECT_TRUE(written["maxStackCount"].IsNumber());
  EXPECT_TRUE(written["tickRate"].IsNumber());
  EXPECT_TRUE(written["buffGroup"].IsString());
}

TEST(BuffRecords, CopyIsIndependent) {
  auto origin = BuffData::DecodeFromJson(kBuffRow);
  // Makes the origin build its condition map before the copy is taken. Without this call there
  // would be no map to copy by mistake, and the check on the copy's map below would prove nothing.
  ASSERT_EQ(origin->ConditionDataDict().size(), 2u);
  BuffData copy(*origin);
  copy.buffGroupName.push_back("Extra");
  // Changed before the copy's map is first asked for, so the map must be built from the new value.
  copy.conditionDataList[0].parameters[0] = "0.9";
  copy.vfxKey.clear();
  EXPECT_EQ(origin->buffGroupName.size(), 2u);
  EXPECT_EQ(origin->conditionDataList[0].parameters[0], "0.5");
  EXPECT_EQ(origin->vfxKey.size(), 2u);
  EXPECT_EQ(copy.key, origin->key);
  EXPECT_EQ(copy.stackType, origin->stackType);
  EXPECT_EQ(copy.triggerEvent, origin->triggerEvent);
  // The copy builds its own condition map, from its own conditions.
  EXPECT_EQ(copy.ConditionDataDict().at("HpBelow").parameters[0], "0.9");
  EXPECT_EQ(origin->ConditionDataDict().at("HpBelow").parameters[0], "0.5");
}

TEST(BuffRecords, ConditionMapKeepsTheFirstOfARepeatedKey) {
  // Three conditions yield two map entries: the later Hp(2) doesn't overwrite Hp(1). Code that
  // needs each repeated condition has to go through the list instead of the map.
  auto buff = BuffData::DecodeFromJson(R"j({"condition":"Hp(1),Boss,Hp(2)"})j");
  const auto& map = buff->ConditionDataDict();
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("Hp").parameters, std::vector<std::string>{"1"});
  EXPECT_TRUE(map.count("Boss"));
}

TEST(SkillRecords, RoundTripsAndReadsTags) {
  const char* const rows[] = {
      R"({"id":"201","key":"Dash","attackDetectAngle":"60","attackDetectDistance":4.5,"skillCD":"8",
          "mpRequirement":20,"mpCost":"20","iconPath":"Icon/Dash","tagList":"Move, Evade,"})",
      R"({})",
      R"({"tagList":"a, ,b","skillCD":"x"})",
  };
  for (const char* row : rows) ExpectStableRoundTrip<SkillData>(row);
  // The same row that went through the round trip above; numbers are accepted quoted ("60") or
  // bare (4.5), and tags are trimmed with the trailing empty one dropped.
  auto skill = SkillData::DecodeFromJson(rows[0]);
  EXPECT_EQ(skill->id, 201);
  EXPECT_FLOAT_EQ(skill->attackDetectAngle, 60.0f);
  EXPECT_FLOAT_EQ(skill->attackDetectDistance, 4.5f);
  EXPECT_FLOAT_EQ(skill->skillCD, 8.0f);
  EXPECT_FLOAT_EQ(skill->mpCost, 20.0f);
  EXPECT_EQ(skill->iconPath, "Icon/Dash");
  EXPECT_EQ(skill->tagList, (std::vector<std::string>{"Move", "Evade"}));
  // Unreadable text in a numeric column gives 0 here and doesn't fail the row.
  EXPECT_EQ(SkillData::DecodeFromJson(rows[2])->skillCD, 0.0f);
}

TEST(AccumulateStatusRecords, MaxResist) {
  Data::AccumulateStatusData gauge;
  // An empty resist list counts as 1, not 0; once the list has values, the result comes from them,
  // here 0.5 out of 0.2 and 0.5.
  EXPECT_EQ(gauge.GetMaxResist(), 1.0f);
  EXPECT_TRUE(gauge.resetWhenTrigger);
  gauge.resistList = {0.2f, 0.5f};
  EXPECT_EQ(gauge.GetMaxResist(), 0.5f);
}

/*
 * Reads the account's data records from JSON text and checks their fields, their defaults and the
 * text they write back. ExpectRoundTrip holds a check shared by several record types: decode,
 * encode, decode and encode again, then compare the two written texts. Other checks look at values
 * directly, because a key lost on the first read would be missing from both texts and go unnoticed
 * there. The last test feeds the same cut-off text to nine decoders and expects null and a log
 * line from each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/ItemData_Container.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "engine/core/Log.h"
#include "tests/data/AccountTestSupport.h"

namespace {

using Engine::JSONNode;
using Korvane::Testing::AccountTest;

class AccountRecords : public AccountTest {};

// Read, write, read again and write again: both written texts are the same.
template <class Record>
std::string ExpectRoundTrip(const std::string& json) {
  auto first = Record::DecodeFromJson(json);
  // EXPECT is used with a return by hand because ASSERT needs a function that returns void. The
  // return keeps a null record from being used below, and the caller gets an empty text.
  EXPECT_NE(first, nullptr) << json;
  if (!first) return {};
  // The first writing settles the form: a number sent as text, such as "count":"3", comes out as
  // 3. That is why the second text is compared with this one and not with the input.
  const std::string written = Record::EncodeToJson(first).ToString();
  auto second = Record::DecodeFromJson(written);
  EXPECT_NE(second, nullptr) << written;
  if (!second) return {};
  EXPECT_EQ(Record::EncodeToJson(second).ToString(), written) << "from " << json;
  return written;
}

// Some numbers are sent as text here, such as "500" for 8_2 and "3" for equipmentGradeClamp, and
// some lists are empty. Nothing is sent for showAnnouncement and enableTeamSkillTree, so their
// defaults can be checked.
const char* kSetting = R"({
  "newUserLoginBonus": [[{"id":"1_0","itemType":1,"subID":0,"quantity":100}], [], [{"itemType":5,"subID":2,"quantity":"1"}]],
  "monthPassItem": {"mp1": [{"id":"3_0","itemType":3,"subID":0,"quantity":30}]},
  "foreverPassItem": {"fp1": [{"id":"2_0","itemType":2,"subID":0,"quantity":1000}], "fp2": []},
  "reinforceStoneExp": {"8_1": 100, "8_2": "500"}, "characterExp": {"6_1": 50},
  "equipmentLevelExpTable": [0, 10, 30], "characterLevelExpTable": [0, 20, 60],
  "characterLevelUpCurrencyTable": [0, 100, 200], "equipmentLevelClamp": [0, 10, 20, 30],
  "characterLevelClamp": [10, 30, 60], "equipmentLevelUpTableMaterial": [1, 2], "equipmentLevelUpTableCurrency": [10, 20],
  "equipmentAwakeCost_Gold": [1000], "characterGradeClamp": 4, "equipmentGradeClamp": "3",
  "equipmentAwakeReturn_Mat": 0.5, "equipmentAwakeReturn_Gold": 0.25,
  "characterGrowStatus": {"hp": 0.05, "atk": 0.04, "def": 0.03}, "equipmentGrowStatus": {"hp": 0.1, "atk": 0.2, "def": 0},
  "characterLimitBreakItemConvertRate": 5, "userRankExpTable": [0, 100], "userRankStaminaTable": [60, 62],
  "staminaRecoverSecond": 300, "staminaOverflowLimit": 999, "staminaRecoverGemCost": [50, 100, 200],
  "staminaRecoverStoneCost": 10, "staminaRecoverItemValue": 60, "staminaAdRecoverCount": 2,
  "reviveGemCost": 30, "reviveStoneCost": 5, "reviveCount_Gem": 3, "reviveCount_Ad": 1,
  "theaterDefaultRating": {"rating": {"1": {"ratingSlot": 1, "requirementType": 1, "requirementValue": 120}},
                           "allClearRewardItem": []},
  "daily_dailyMissionCount": 3, "dailyMission_BattleTimeCount": 90.5, "dailyMission_Factor_Time": 1.5,
  "dailyMission_Factor_DieCount": 2, "dailyMission_Factor_MaxDamage": 0.001, "dailyMission_Factor_BonusAction": 4,
  "dailyMission_GradeTable": [100, 200], "equipmentAshConvertRate": [1, 2, 4, 8], "equipmentSellReturnExp": 0.8,
  "watchAdGetStoneDayCount": 5, "tutorialCharacterLv": 10, "tutorialStage": [9001, 9002],
  "teamSkillTreeResetCost_Stone": 50
})";

TEST_F(AccountRecords, GameSettingsReadEveryKey) {
  auto s = Data::GameSettingData::DecodeFromJson(kSetting);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->newUserLoginBonus.size(), 3u);
  EXPECT_TRUE(s->newUserLoginBonus[1].empty());
  EXPECT_EQ(s->newUserLoginBonus[2][0]->quantity, 1);
  EXPECT_EQ(s->monthPassItemDict["mp1"][0]->quantity, 30);
  EXPECT_EQ(s->foreverPassItemDict.size(), 2u);
  EXPECT_EQ(s->reinforceStoneExp["8_2"], 500);
  EXPECT_EQ(s->equipmentGradeClamp, 3);
  // The f suffix matters: 0.03 cannot be held exactly, and a float compared with the double 0.03
  // would not be equal.
  EXPECT_EQ(s->characterGrowStatus_DEF, 0.03f);
  EXPECT_EQ(s->equipmentGrowStatus_ATK, 0.2f);
  EXPECT_EQ(s->dailyMissionCount, 3);
  EXPECT_EQ(s->dailyMission_BattleTimeCount, 90.5f);
  EXPECT_EQ(s->staminaRecoverGemCost, (std::vector<int>{50, 100, 200}));
  EXPECT_EQ(s->theaterDefaultRating["rating"]["1"]["requirementValue"].AsInt(), 120);
  EXPECT_EQ(s->tutorialStage, (std::vector<int>{9001, 9002}));
  EXPECT_EQ(s->teamSkillTreeResetCost_Stone, 50);
  EXPECT_TRUE(s->showAnnouncement);
  EXPECT_FALSE(s->enableTeamSkillTree);
  // Index 2 of characterLevelClamp holds 60: a level of 35 passes unchanged and 80 is cut to 60.
  EXPECT_EQ(s->GetCharacterLevelClamp(2, 35), 35);
  EXPECT_EQ(s->GetCharacterLevelClamp(2, 80), 60);
  // equipmentLevelClamp has 4 entries, so index 3 is the last and gives 30, while index 4 is past
  // the end and gives 0 instead of reading outside the table.
  EXPECT_EQ(s->GetEquipmentLevelClamp(4), 0);
  EXPECT_EQ(s->GetEquipmentLevelClamp(3), 30);
  ExpectRoundTrip<Data::GameSettingData>(kSetting);
}

// The numbers and lists checked here read as zero or empty when they are not sent, and so do atk
// and def inside an object that is sent.
TEST_F(AccountRecords, GameSettingsMissingKeysReadZero) {
  auto s = Data::GameSettingData::DecodeFromJson(R"({"characterGrowStatus": {"hp": 0.1}})");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->characterGrowStatus_HP, 0.1f);
  EXPECT_EQ(s->characterGrowStatus_ATK, 0.0f);
  EXPECT_EQ(s->characterGrowStatus_DEF, 0.0f);
  EXPECT_EQ(s->characterLimitBreakItemConvertRate, 0);
  EXPECT_TRUE(s->characterLevelClamp.empty());
  EXPECT_TRUE(s->monthPassItemDict.empty());
  EXPECT_EQ(s->theaterDefaultRating.Count(), 0);
  EXPECT_EQ(s->GetCharacterLevelClamp(0, 10), 0);

  // A duplicate character then yields its limit-break item with quantity 0.
  source->setting = s;
  inventory().AddItem(std::make_shared<Data::ItemData>(Game::GameEnum::ItemType::Character, 7, 1, 1));
  // The same character again: one duplicate at a convert rate of 0 gives 0 items, but the stack is
  // still filed and can be looked up.
  inventory().AddItem(std::make_shared<Data::ItemData>(Game::GameEnum::ItemType::Character, 7, 1, 1));
  auto limitBreak = inventory().GetInventoryItem("12_7");
  ASSERT_NE(limitBreak, nullptr);
  EXPECT_EQ(limitBreak->quantity, 0);
}

TEST_F(AccountRecords, TeamSets) {
  auto team = TeamSetData::DecodeFromJson(R"({"member": {"0": "11_7"}})");
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->memberDict, (std::map<std::string, std::string>{{"0", "11_7"}}));
  EXPECT_TRUE(team->skillTreeIDList.empty());
  EXPECT_TRUE(TeamSetData::DecodeFromJson("{}")->memberDict.empty());

  auto learned = TeamSetData::DecodeFromJson(R"({"member": {"2": "11_9", "0": "11_7", "1": "11_8"},
                                                 "skillTree": [4, 4, 4, "5"]})");
  EXPECT_EQ(learned->skillTreeIDList, (std::vector<int>{4, 4, 4, 5}));
  // The slot is set before writing, so its absence from the text below shows that it is left out
  // and not just empty.
  learned->SetSlotID("0");
  const std::string written = TeamSetData::EncodeToJson(learned).ToString();
  // memberDict sorts by key, so members read as 2, 0, 1 are written as 0, 1, 2. The skill list
  // keeps its order and its repeats, and "5" becomes a number.
  EXPECT_EQ(written, R"({"member":{"0":"11_7","1":"11_8","2":"11_9"},"skillTree":[4,4,4,5]})");
  auto again = TeamSetData::DecodeFromJson(written);
  EXPECT_EQ(again->memberDict, learned->memberDict);
  EXPECT_EQ(again->skillTreeIDList, learned->skillTreeIDList);
  EXPECT_EQ(again->SlotID(), "") << "the slot is not part of the JSON";
}

TEST_F(AccountRecords, TheaterAndDailyRecords) {
  auto cleared =
      Data::TheaterClearRecordData::DecodeFromJson(R"({"count": 4, "bestTime": 61.25, "ratingRecord": ["1", "3"]})");
  ASSERT_NE(cleared, nullptr);
  EXPECT_EQ(cleared->completedCount, 1) << "no count means cleared";
  EXPECT_EQ(cleared->bestScore, 0);
  EXPECT_EQ(cleared->ratingRecord, (std::vector<std::string>{"1", "3"}));
  // An explicit 0 is kept, unlike a missing completedCount, which is read as 1 above.
  auto uncleared = Data::TheaterClearRecordData::DecodeFromJson(R"({"completedCount": 0, "bestScore": 900})");
  EXPECT_EQ(uncleared->completedCount, 0);
  EXPECT_EQ(uncleared->bestScore, 900);
  EXPECT_EQ(
      ExpectRoundTrip<Data::TheaterClearRecordData>(
          R"({"ratingRecord":["2"],"count":"3","completedCount":2,"bestTime":12.5,"bestScore":7,"bestProgress":80})"),
      R"({"ratingRecord":["2"],"count":3,"completedCount":2,"bestTime":12.5,"bestScore":7,"bestProgress":80})");

  auto daily = Data::DailyMissionRecord::DecodeFromJson(R"({"lastDailyScore": 0, "lastDailyGrade": 0})");
  // A score and grade of 0 still make a record, so availability cannot be told from the values; a
  // default-built record is not available.
  EXPECT_TRUE(daily->IsAvailable());
  EXPECT_FALSE(Data::DailyMissionRecord().IsAvailable());
  EXPECT_EQ(ExpectRoundTrip<Data::DailyMissionRecord>(R"({"lastDailyScore": "1200", "lastDailyGrade": 3})"),
            R"({"lastDailyScore":1200,"lastDailyGrade":3})");
}

TEST_F(AccountRecords, PlayerRecordsRoundTrip) {
  // Both clamps lie above the grades used below, 1 for the character and 2 for the equipment, so a
  // limit of 5 would leave them as they are.
  source->setting->characterGradeClamp = 5;
  source->setting->equipmentGradeClamp = 5;
  ExpectRoundTrip<Data::CharacterSettingData>(R"({"id": 7, "nameKey": "Character/Name_7", "expose": true,
      "gradeUpInfo": [{"2_0": 100, "7_101": 2}, {}],
      "breakLevelInfo": [{}, {"hp": 0.1, "atk": 0.2, "def": 0.3, "cost": {"12_7": 3}, "buffKey": "B1"}]})");
  ExpectRoundTrip<Data::EquipmentSettingData>(R"({"id": 301, "key": "sword", "nameKey": "Equipment/Name_301",
      "type": 1, "baseHP": 100, "baseATK": 40, "levelUpMaterial": "9_1",
      "gradeUpInfo": [{"2_0": 100}], "breakLevelInfo": [{}, {"buffKey": "E1", "hp": 0.5, "atk": 0, "def": 0}],
      "subAttributePoolInfo": [{"index": "1", "buffKey": "S1", "min": 1.5, "max": 3}],
      "baseAttributeList": ["BA1", "BA2"], "largeViewPath": "Large/301", "iconPath": "Icon/301"})");

  const char* character = R"({"id":"11_7","itemType":11,"subID":7,"quantity":1,
      "info":{"level":20,"grade":1,"break":2,"exp":9,"equipment":{"1":"10_a","12":"10_s"}}})";
  ExpectRoundTrip<Data::CharacterServerData>(character);
  // ExpectRoundTrip compares what EncodeToJson writes. Here the records' own ToString is compared
  // as well, for the first record and for one read from its text.
  auto c1 = Data::CharacterServerData::DecodeFromJson(character);
  auto c2 = Data::CharacterServerData::DecodeFromJson(Data::CharacterServerData::EncodeToJson(c1).ToString());
  EXPECT_EQ(c2->ToString(), c1->ToString()) << "growth travels in the info text";

  const char* equipment = R"({"id":"10_a","itemType":10,"subID":301,"quantity":1,
      "info":{"rarity":7,"level":12,"exp":40,"break":1,"grade":2,"subAttribute":{"x":{"buffKey":"S1","rolledValue":3}}}})";
  ExpectRoundTrip<Data::EquipmentServerData>(equipment);
  auto e1 = Data::EquipmentServerData::DecodeFromJson(equipment);
  auto e2 = Data::EquipmentServerData::DecodeFromJson(Data::EquipmentServerData::EncodeToJson(e1).ToString());
  EXPECT_EQ(e2->ToString(), e1->ToString());

  // info holds a nested item, so this also takes the decoding and encoding of the contents through
  // the round trip.
  const char* container = R"({"id":"17_x","itemType":17,"subID":2,"quantity":1,
      "info":{"pickOne":false,"item":[{"id":"5_1","itemType":5,"subID":1,"quantity":2}]}})";
  ExpectRoundTrip<Data::ItemData_Container>(container);
  auto box = Data::ItemData_Container::DecodeFromJson(container);
  auto again = Data::ItemData_Container::DecodeFromJson(Data::ItemData_Container::EncodeToJson(box).ToString());
  EXPECT_EQ(again->ToString(), box->ToString());
}

TEST_F(AccountRecords, MalformedTextIsLoggedAndGivesNoRecord) {
  const std::string bad = R"({"id": "x", )";
  // The decoders return pointers to different types, so each one is wrapped to give a bool and
  // they fit in one array. The lambdas hold bad by reference, so it has to outlive them.
  struct Case {
    const char* record;
    std::function<bool()> decodes;
  } cases[] = {
      {"GameSettingData", [&] { return Data::GameSettingData::DecodeFromJson(bad) != nullptr; }},
      {"TeamSetData", [&] { return TeamSetData::DecodeFromJson(bad) != nullptr; }},
      {"TheaterClearRecordData", [&] { return Data::TheaterClearRecordData::DecodeFromJson(bad) != nullptr; }},
      {"DailyMissionRecord", [&] { return Data::DailyMissionRecord::DecodeFromJson(bad) != nullptr; }},
      {"CharacterSettingData", [&] { return Data::CharacterSettingData::DecodeFromJson(bad) != nullptr; }},
      {"EquipmentSettingData", [&] { return Data::EquipmentSettingData::DecodeFromJson(bad) != nullptr; }},
      {"CharacterServerData", [&] { return Data::CharacterServerData::DecodeFromJson(bad) != nullptr; }},
      {"EquipmentServerData", [&] { return Data::EquipmentServerData::DecodeFromJson(bad) != nullptr; }},
      {"ItemData_Container", [&] { return Data::ItemData_Container::DecodeFromJson(bad) != nullptr; }},
  };
  for (const Case& c : cases) {
    // A new capture per case, so a line logged for an earlier record cannot satisfy the check for
    // this one.
    Engine::LogCapture log;
    EXPECT_FALSE(c.decodes()) << c.record;
    EXPECT_TRUE(log.Contains(std::string(c.record) + ": malformed JSON")) << c.record;
  }
  // Info that is not JSON keeps its text, so nothing is lost when the record is written again.
  Engine::LogCapture log;
  // The outer text is valid JSON and info alone is broken. The record is still made, with the
  // broken text kept in info and Level at 1, as no level could be read.
  auto piece = Data::EquipmentServerData::DecodeFromJson(R"({"id":"10_a","itemType":10,"subID":1,"info":"{level"})");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->info, "{level");
  EXPECT_EQ(piece->Level, 1);
  EXPECT_TRUE(log.Contains("info is not a JSON object"));
}

}  // namespace

/*
 * Checks how a login payload becomes typed records: JSON from a fixture or an inline string goes
 * through LoginPayload::Apply into the records member, and the tests then read the dictionaries
 * filled there. Loads within one test pile up on the same records, which the tests of repeated and
 * broken payloads rely on; the table tests reset the member by hand at the start of a case. The
 * last test sends the sample payload through the RuntimeData singleton, which has to be dumped
 * afterwards because it outlives the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/LoginPayload.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using namespace Data;
using Engine::JSONNode;
using Korvane::Testing::AccountII::AccountTest;
using Korvane::Testing::AccountII::FixtureJson;
using ItemType = Game::GameEnum::ItemType;

class AccountIILoginPayload : public AccountTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so a test starts with new records, while
  // several loads inside one test keep working on the same ones.
  LoginPayload::Records records;
  // The target is taken from records on each call, so a test may assign a new Records between two
  // loads.
  void Load(const JSONNode& json) { LoginPayload::Apply(LoginPayload::TargetOf(records), json); }
  // Malformed text goes on as whatever node Parse returns, so Apply has to cope with it; the
  // broken payload cases use this path.
  void LoadText(std::string_view text) { Load(JSONNode::Parse(text)); }
};

// Gathers the ids in iteration order, so comparing the result with a vector checks the order of
// the entries as well as which ones are there.
template <class Dict>
std::vector<std::string> IdsOf(const Dict& dict) {
  std::vector<std::string> ids;
  for (const auto& [id, record] : dict) ids.push_back(id);
  return ids;
}

TEST_F(AccountIILoginPayload, SampleFillsTheRecords) {
  const JSONNode payload = FixtureJson("login_payload.json");
  // An ASSERT leaves the test at once, which spares the reader a long run of follow-up failures
  // when the fixture did not parse.
  ASSERT_TRUE(payload.IsObject());
  Load(payload);

  // Inventory: stacks, and equipment and characters as their records.
  const auto& inventory = records.inventory->inventoryDict;
  ASSERT_EQ(inventory.size(), 4u);
  EXPECT_EQ(records.inventory->GetInventoryItem("5_1")->quantity, 12);
  // The inventory hands out items by a base pointer. The cast gives null for a plain stack, so it
  // tells whether the entry was built as an equipment record.
  auto equipment = std::dynamic_pointer_cast<EquipmentServerData>(records.inventory->GetInventoryItem("10_a91f"));
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment->Level, 7);
  EXPECT_EQ(equipment->Rarity, 3);
  EXPECT_EQ(records.inventory->CharacterDict().count("11_1002"), 1u);

  EXPECT_TRUE(records.isNewLogin);
  EXPECT_EQ(records.loginServerDate, "2026-03-14");

  // Settings with the dynamic overrides.
  ASSERT_NE(records.setting, nullptr);
  EXPECT_EQ(records.setting->characterGradeClamp, 2);
  EXPECT_EQ(records.setting->staminaRecoverGemCost, (std::vector<int>{50, 100, 200}));
  EXPECT_EQ(records.setting->tutorialStage, (std::vector<int>{3, 4}));
  EXPECT_FALSE(records.setting->showAnnouncement);
  EXPECT_TRUE(records.setting->enableCharacterDialogue);
  EXPECT_TRUE(records.setting->enableTeamSkillTree);

  // Character and equipment settings by integer id, grade-up entries capped by the new settings.
  ASSERT_EQ(records.characterSetting.Count(), 1u);
  const CharacterSettingData& character = **records.characterSetting.Find(1002);
  EXPECT_EQ(character.nameKey, "Character/Name_1002");
  EXPECT_TRUE(character.expose);
  // The cap is the characterGradeClamp of 2 checked above, which comes from the same payload, so
  // the settings have to be in place before the characters are decoded.
  EXPECT_EQ(character.gradeUpInfo.size(), 2u);
  ASSERT_EQ(records.equipmentSetting.Count(), 1u);
  const EquipmentSettingData& kind = **records.equipmentSetting.Find(3001);
  EXPECT_EQ(kind.key, "EQ_Katana_Ember");
  EXPECT_EQ(kind.equipmentType, Game::GameEnum::EquipmentType::Katana);
  EXPECT_EQ(kind.baseATK, 45);
  EXPECT_EQ(kind.gradeUpInfo.size(), 1u);

  // Login events, days in order.
  ASSERT_EQ(IdsOf(records.loginEventDataDict), (std::vector<std::string>{"spring_login"}));
  const LoginEventData& login = **records.loginEventDataDict.Find("spring_login");
  ASSERT_EQ(login.itemList.size(), 3u);
  // The outer index is the day counted from 0 and the inner one the item within that day, so
  // [1][0] is the first item of the second day.
  EXPECT_EQ(login.itemList[0][0]->quantity, 50);
  EXPECT_EQ(login.itemList[1][0]->quantity, 2000);
  EXPECT_NE(std::dynamic_pointer_cast<EquipmentServerData>(login.itemList[2][0]), nullptr);

  // Missions.
  ASSERT_EQ(IdsOf(records.missionDataDict), (std::vector<std::string>{"Daily", "Weekly"}));
  const MissionData& daily = **records.missionDataDict.Find(MissionData::Daily);
  EXPECT_EQ(daily.endTime, 1773532800);
  // Sorting the ids as text would put r100 before r20, so this order shows that the dictionary
  // does not sort by key.
  EXPECT_EQ(IdsOf(daily.scoreRewardDict), (std::vector<std::string>{"r20", "r50", "r100"}));
  EXPECT_EQ((*daily.scoreRewardDict.Find("r100"))->itemList[0]->quantity, 30);
  EXPECT_EQ((*daily.taskDict.Find("t_clear"))->theater, "Theater_1_2");
  EXPECT_EQ((*daily.taskDict.Find("t_login"))->reward[0]->quantity, 100);

  // Mission passes in order of start time (30, 10, 20 in the payload).
  EXPECT_EQ(IdsOf(records.missionPassDataDict), (std::vector<std::string>{"season_a", "season_b", "season_c"}));
  const MissionPassData& seasonC = **records.missionPassDataDict.Find("season_c");
  EXPECT_EQ(seasonC.vvipGem->quantity, 1980);
  EXPECT_EQ((*seasonC.rewardDict.Find("v3"))->classID, 1);
  EXPECT_EQ(seasonC.bannerURL, "https://example.invalid/banner_c.png");

  // Gifts.
  ASSERT_EQ(IdsOf(records.giftDataDict), (std::vector<std::string>{"gift_1", "gift_2"}));
  const GiftData& gift = **records.giftDataDict.Find("gift_1");
  EXPECT_EQ(gift.nameKey, "Gift/Name_Welcome");
  EXPECT_EQ(gift.expire, 1774000000);
  EXPECT_NE(std::dynamic_pointer_cast<EquipmentServerData>(gift.itemList[0]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<CharacterServerData>((*records.giftDataDict.Find("gift_2"))->itemList[0]), nullptr);
  EXPECT_EQ((*records.giftDataDict.Find("gift_2"))->nameKey, "");

  // Events.
  const EventData& event = **records.eventDataDict.Find("ev_tide");
  EXPECT_EQ(event.eventItemSubID, 7);
  // The value is above 2147483647, the largest 32-bit signed integer, so the start time must be
  // held in 64 bits all the way from the JSON.
  EXPECT_EQ(event.startTime, 2840140800LL);

  // The sign-in request reads the user record and the login token from the same object.
  UserDataPtr user = UserData::FromJson(payload["user"]);
  // The login token lies beside the user object in the payload, not inside it, so it is set in a
  // second step after decoding the user.
  user->SetJWT(payload["jwt"].Value());
  EXPECT_EQ(user->id, "p-7c21");
  EXPECT_EQ(user->TotalGem(), 42);
  EXPECT_EQ(user->GetJWT(), "fixture.jwt.signature");
}

// Overrides replace the stages of the setting section only when they hold something: an absent,
// empty or wrongly typed override leaves [1,2] in place.
TEST_F(AccountIILoginPayload, DynamicTutorialStages) {
  struct Case {
    // A piece of JSON with its own leading comma, spliced in after the setting section; empty text
    // leaves the key out altogether.
    const char* dynamicSetting;
    std::vector<int> stages;
    bool announcement;
  };
  // The announcement key is spelled "showAnouncement" in the JSON, unlike the field it fills, and
  // its value may be the text "false" in place of a boolean. Correcting the spelling here would
  // make the fourth case miss the override.
  const std::vector<Case> cases = {
      {"", {1, 2}, true},
      {R"(,"dynamicSetting":{})", {1, 2}, true},
      {R"(,"dynamicSetting":{"tutorialStageOverride":[]})", {1, 2}, true},
      {R"(,"dynamicSetting":{"tutorialStageOverride":[3,4],"showAnouncement":"false"})", {3, 4}, false},
      {R"(,"dynamicSetting":"not an object")", {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dynamicSetting);
    // Without this reset a case would start from the stages the case before it had loaded.
    records = LoginPayload::Records();
    // The closing brace ends the outer object, so dynamicSetting becomes a neighbour of setting:
    // the second case reads {"setting":{"tutorialStage":[1,2]},"dynamicSetting":{}}.
    LoadText(std::string(R"({"setting":{"tutorialStage":[1,2]})") + c.dynamicSetting + "}");
    EXPECT_EQ(records.setting->tutorialStage, c.stages);
    EXPECT_EQ(records.setting->showAnnouncement, c.announcement);
  }
}

// Entries that are already present win over later ones with the same id, and new ids are added.
// The second payload marks most of its repeated entries with "changed", so an overwrite would show
// up in the checks.
TEST_F(AccountIILoginPayload, SecondLoadAddsAndKeepsFirstEntries) {
  Load(FixtureJson("login_payload.json"));
  LoadText(R"({"equipmentSetting":{"3001":{"key":"changed"},"12":{"key":"EQ_12"}},
           "characterSetting":{"1002":{"nameKey":"changed"}},
           "missionData":[{"id":"Daily","nameKey":"changed"},{"id":"Home","nameKey":"Mission/Name_Home"},
                          {"id":"Home","nameKey":"second"}],
           "missionPassData":[{"id":"season_d","startTime":5},{"id":"season_a","startTime":1}],
           "giftData":[{"id":"gift_3"},{"id":"gift_1","des":"changed"}],
           "eventData":[{"id":"ev_tide","eventIndex":9}],
           "loginEvent":[{"id":"spring_login","firstDate":"changed"}]})");
  EXPECT_EQ((*records.equipmentSetting.Find(3001))->key, "EQ_Katana_Ember");
  EXPECT_EQ((*records.equipmentSetting.Find(12))->key, "EQ_12");
  EXPECT_EQ((*records.characterSetting.Find(1002))->nameKey, "Character/Name_1002");
  EXPECT_EQ((*records.missionDataDict.Find("Daily"))->nameKey, "Mission/Name_Daily");
  // The id Home occurs twice within one payload, and the rule is the same there: the first entry
  // stays and "second" is dropped.
  EXPECT_EQ((*records.missionDataDict.Find("Home"))->nameKey, "Mission/Name_Home");
  // Passes are sorted within a load, not across loads: season_d starts at 5, before season_a at
  // 10, yet it comes last because the earlier passes keep their places.
  EXPECT_EQ(IdsOf(records.missionPassDataDict),
            (std::vector<std::string>{"season_a", "season_b", "season_c", "season_d"}));
  EXPECT_EQ((*records.missionPassDataDict.Find("season_a"))->startTime, 10);
  EXPECT_EQ(IdsOf(records.giftDataDict), (std::vector<std::string>{"gift_1", "gift_2", "gift_3"}));
  EXPECT_EQ((*records.giftDataDict.Find("gift_1"))->des, "Welcome back");
  EXPECT_EQ((*records.eventDataDict.Find("ev_tide"))->eventIndex, 2);
  EXPECT_EQ((*records.loginEventDataDict.Find("spring_login"))->firstDate, "2026-03-01");
}

// Start times 30, 10, 20, "20" and -5 come out as -5, 10, 20, 20, 30. The text "20" counts as the
// number, so mid_1 and mid_2 tie and must stay in payload order, which an unstable sort would not
// promise.
TEST_F(AccountIILoginPayload, PassesSortStablyByStartTime) {
  LoadText(R"({"missionPassData":[{"id":"late","startTime":30},{"id":"early","startTime":10},
           {"id":"mid_1","startTime":20},{"id":"mid_2","startTime":"20"},{"id":"first","startTime":-5}]})");
  EXPECT_EQ(IdsOf(records.missionPassDataDict),
            (std::vector<std::string>{"first", "early", "mid_1", "mid_2", "late"}));
}

// Loads the sample first and a broken payload on top of it; whatever cannot be read must leave the
// earlier records as they were and log at least one warning.
TEST_F(AccountIILoginPayload, BrokenSectionsKeepEarlierRecords) {
  struct Case {
    const char* name;
    const char* payload;
  };
  // The cases go from the whole payload inward: text that is no object, sections of the wrong
  // type, then entries with a non-integer key, a wrong type or no usable id. Absent sections count
  // as broken too, so "{}" also has to warn.
  const std::vector<Case> cases = {
      {"not an object", "[1,2,3]"},
      {"malformed text", R"({"inventory":{)"},
      {"sections of the wrong kind",
       R"({"inventory":5,"setting":"{bad","equipmentSetting":[1],"characterSetting":"x","loginEvent":{},
           "missionData":"[]","missionPassData":7,"giftData":{"id":"g"},"eventData":true})"},
      {"entries of the wrong kind",
       R"({"inventory":"{\"5\":","equipmentSetting":{"abc":{"key":"k"},"7":"nope"},"loginEvent":[1,"x",null],
           "missionData":[[],{"nameKey":"no id"}],"giftData":[{"id":""}],"eventData":[{}]})"},
      {"sections missing", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records = LoginPayload::Records();
    Load(FixtureJson("login_payload.json"));
    // Holding the pointers lets the checks below compare identity: an equal but newly built
    // inventory or setting would fail.
    InventoryDataPtr inventoryBefore = records.inventory;
    GameSettingDataPtr settingBefore = records.setting;
    // Created after the sample load, so that the warnings counted come from the broken payload.
    Engine::LogCapture log;
    LoadText(c.payload);
    EXPECT_GT(log.Count(Engine::LogLevel::Warning), 0);
    EXPECT_EQ(records.inventory, inventoryBefore);
    EXPECT_EQ(records.setting, settingBefore);
    // From here on the counts are those of the sample alone, so no half-read entry such as "abc"
    // or "7" may have been added.
    EXPECT_EQ(records.equipmentSetting.Count(), 1u);
    EXPECT_EQ(records.characterSetting.Count(), 1u);
    EXPECT_EQ(records.loginEventDataDict.Count(), 1u);
    EXPECT_EQ(records.missionDataDict.Count(), 2u);
    EXPECT_EQ(records.missionPassDataDict.Count(), 3u);
    EXPECT_EQ(records.giftDataDict.Count(), 2u);
    EXPECT_EQ(records.eventDataDict.Count(), 1u);
  }
}

// With nothing loaded before, an empty payload still has to yield an inventory and a setting
// object, so that readers of the records can dereference both.
TEST_F(AccountIILoginPayload, FreshRecordsFromAnEmptyPayload) {
  LoadText("{}");
  ASSERT_NE(records.inventory, nullptr);
  EXPECT_TRUE(records.inventory->inventoryDict.empty());
  ASSERT_NE(records.setting, nullptr);
  EXPECT_TRUE(records.setting->tutorialStage.empty());
  EXPECT_FALSE(records.isNewLogin);
  EXPECT_EQ(records.loginServerDate, "");

  // An inventory sent as text holding its object is read the same way.
  LoadText(R"({"inventory":"{\"5\":{\"5_3\":{\"id\":\"5_3\",\"itemType\":5,\"subID\":3,\"quantity\":2}}}"})");
  // The outer key 5 groups the items by type, and the id 5_3 matches itemType 5 and subID 3 of the
  // entry.
  EXPECT_EQ(records.inventory->GetInventoryItem("5_3")->quantity, 2);
}

}  // namespace

namespace {

// Sends the sample through the singleton and checks a few values, enough to show that it ends in
// the same records as the direct path.
TEST_F(AccountIILoginPayload, RuntimeDataLoadsTheSamePayload) {
  const JSONNode payload = FixtureJson("login_payload.json");
  auto& runtime = Game::RuntimeData::GetInstance();
  runtime.LoadLoginJson(payload);
  EXPECT_TRUE(runtime.isNewLogin);
  EXPECT_EQ(runtime.loginServerDate, "2026-03-14");
  // Stops the test before the next line would dereference a null item.
  ASSERT_NE(runtime.inventory->GetInventoryItem("5_1"), nullptr);
  EXPECT_EQ(runtime.inventory->GetInventoryItem("5_1")->quantity, 12);
  ASSERT_NE(runtime.setting, nullptr);
  EXPECT_EQ(runtime.setting->tutorialStage, (std::vector<int>{3, 4}));
  // The singleton belongs to the process, not to the fixture; left alive, its records would still
  // be there for later tests.
  Game::RuntimeData::Dump();
  EXPECT_FALSE(Game::RuntimeData::InstanceExist());
}

}  // namespace

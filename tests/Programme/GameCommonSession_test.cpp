/*
 * Checks the GameCommon rules that turn stored totals into what a player sees: levels and ranks
 * from experience, points from stamina seconds, the order of equipment and the texts of items. The
 * rules read the settings, user and inventory held by the RuntimeData singleton, so a test signs
 * in first and then changes that shared state in place. Small tables set at sign-in let the
 * expected numbers be worked out by hand. One test calls the rules before signing in, to pin what
 * they answer and log without settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::GameCommon;
using Game::RuntimeData;
using IT = Game::GameEnum::ItemType;

using Korvane::Testing::ReadFixture;

class GameCommonSessionTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::InstallRuntimeAccountSource();
  }

  // The fixture's sign-in with small progression tables on its settings.
  Data::GameSettingData& SignIn() {
    // The returned reference is the live settings object inside RuntimeData, so a test that writes
    // to it changes what GameCommon reads next.
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = std::make_shared<Data::UserData>();
    data.LoadLoginJson(Engine::JSONNode::Parse(ReadFixture("login_payload.json")));
    EXPECT_TRUE(data.setting);
    Data::GameSettingData& s = *data.setting;
    // Entry i is the total experience at which level i + 1 begins: 100 starts level 2 and 300
    // starts level 3, the last one.
    s.characterLevelExpTable = {0, 100, 300};
    s.equipmentLevelExpTable = {0, 50};
    s.userRankExpTable = {0, 100, 300, 600};
    s.userRankStaminaTable = {20, 22, 24};
    s.staminaRecoverSecond = 60;
    s.staminaOverflowLimit = 100;
    return s;
  }

  // Call this after SignIn, as the piece's type comes from the setting record of its subID. The id
  // goes into the JSON text unescaped, so it must hold no quotes or backslashes.
  static Data::EquipmentServerDataPtr Piece(const std::string& id, int subID, int rarity, int exp) {
    auto json = Engine::JSONNode::Parse(R"({"id":")" + id + R"(","itemType":10,"subID":)" + std::to_string(subID) +
                                        R"(,"quantity":1,"info":{"rarity":)" + std::to_string(rarity) +
                                        R"(,"exp":)" + std::to_string(exp) + "}}");
    auto piece = Data::EquipmentServerData::DecodeFromJson(json);
    EXPECT_TRUE(piece);
    return piece;
  }
};

TEST_F(GameCommonSessionTest, LevelsAndRanksOverTheSettingsTables) {
  SignIn();
  struct Row {
    void (*fn)(int, int&, int&);
    int exp, level, remain;
  };
  // 299 passes 100 but not 300, so it is level 2 with 299 - 100 = 199 over. At the last level the
  // remainder stays 0 however large the experience is.
  const std::vector<Row> rows = {
      {&GameCommon::CalculateCharacterLevelByExp, 0, 1, 0},
      {&GameCommon::CalculateCharacterLevelByExp, 299, 2, 199},
      {&GameCommon::CalculateCharacterLevelByExp, 300, 3, 0},
      {&GameCommon::CalculateCharacterLevelByExp, 100000, 3, 0},
      {&GameCommon::CalculateEquipmentLevelByExp, 49, 1, 49},
      {&GameCommon::CalculateEquipmentLevelByExp, 50, 2, 0},
      {&GameCommon::CalculateUserRankByExp, 350, 3, 50},
      {&GameCommon::CalculateUserRankByExp, 600, 4, 0},
  };
  for (const Row& r : rows) {
    int level = -1, remain = -1;
    r.fn(r.exp, level, remain);
    EXPECT_EQ(level, r.level) << "exp " << r.exp;
    EXPECT_EQ(remain, r.remain) << "exp " << r.exp;
  }

  // Indices past the tables take their last entry; stamina ranks start at 1.
  const std::vector<std::pair<int, int>> rankUp = {{0, 0}, {1, 100}, {3, 600}, {10, 600}};
  for (auto [rank, exp] : rankUp) EXPECT_EQ(GameCommon::GetRankUpExp(rank), exp) << "rank " << rank;
  // GetRankUpExp uses the rank itself as index, so rank 1 reads 100. GetRankMaxStamina uses rank -
  // 1, so rank 3 reads entry 2, which is 24.
  const std::vector<std::pair<int, int>> maxStamina = {{1, 20}, {3, 24}, {9, 24}};
  for (auto [rank, cap] : maxStamina) EXPECT_EQ(GameCommon::GetRankMaxStamina(rank), cap) << "rank " << rank;

  Engine::LogCapture log;
  EXPECT_EQ(GameCommon::GetRankMaxStamina(0), 20);  // read as rank 1, not before the table
  EXPECT_EQ(GameCommon::GetRankUpExp(-1), 0);  // read as rank 0
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
}

TEST_F(GameCommonSessionTest, StaminaPointsAndTheOverflowLimit) {
  SignIn();
  struct Row {
    int sec, points, remain;
  };
  // 125 s hold two whole points of 60 s and 5 s of a third, which leaves 55 s to wait. On an exact
  // multiple the wait is a full 60 s, not 0.
  for (const Row& r : std::vector<Row>{{125, 2, 55}, {0, 0, 60}, {120, 2, 60}, {59, 0, 1}}) {
    int remain = -1;
    EXPECT_EQ(GameCommon::GetCurrentStamina(r.sec, remain), r.points) << r.sec;
    EXPECT_EQ(remain, r.remain) << r.sec;
  }

  RuntimeData::GetInstance()._userData->stamina = 95 * 60;  // 95 points, limit 100
  // In seconds, 5700 + 5 * 60 = 6000 equals the limit of 100 * 60, while 6 points make 6060.
  EXPECT_FALSE(GameCommon::IsStaminaOverflowExcessLimit(5));  // reaching the limit is allowed
  EXPECT_TRUE(GameCommon::IsStaminaOverflowExcessLimit(6));
  EXPECT_TRUE(GameCommon::IsStaminaOverflowExcessLimit(GameCommon::GetRankMaxStamina(3)));
}

TEST_F(GameCommonSessionTest, WithoutSettingsRulesLogAndAnswerEmpty) {
  Engine::LogCapture log;
  int level = -1, remain = -1, remainSec = -1;
  // With no table to read, the answer is rank 1 with the whole experience as remainder.
  GameCommon::CalculateUserRankByExp(70, level, remain);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(remain, 70);
  EXPECT_EQ(GameCommon::GetRankUpExp(2), 0);
  EXPECT_EQ(GameCommon::GetCurrentStamina(125, remainSec), 0);
  EXPECT_EQ(remainSec, 0);
  EXPECT_FALSE(GameCommon::IsStaminaOverflowExcessLimit(1));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 4);

  // Settings without a recovery time or tables: no division by zero, no read past a table.
  Data::GameSettingData& s = SignIn();
  s.staminaRecoverSecond = 0;
  s.userRankStaminaTable.clear();
  // A second capture, opened after the sign-in, so that its count covers the two calls below and
  // not messages from loading.
  Engine::LogCapture log2;
  EXPECT_EQ(GameCommon::GetCurrentStamina(125, remainSec), 0);
  EXPECT_EQ(GameCommon::GetRankMaxStamina(2), 0);
  EXPECT_EQ(log2.Count(Engine::LogLevel::Error), 2);
}

// One float score carries the order. A step of rarity is worth 1e7, more than the type and sub id
// parts together, which stay below 2e6. Lower types and sub ids score higher because they are
// subtracted.
TEST_F(GameCommonSessionTest, EquipmentSortsByRarityTypeSubIdThenOthers) {
  SignIn();  // kind 3001 is a Katana (type 7)
  // 1e7 + (1e6 - 7) + (1e5 - 3001) * 10 is exact in single precision.
  EXPECT_FLOAT_EQ(GameCommon::GetEquipmentSortingScore(*Piece("10_s", 3001, 1, 0)), 11969983.0f);

  auto low = Piece("10_low", 3001, 3, 0);
  auto high = Piece("10_high", 3001, 4, 0);
  auto moreExp = Piece("10_exp", 3001, 3, 400000);  // 0.4 is below the float step here: a tie
  Engine::LogCapture log;                           // kind 9999 has no settings (a warning)
  auto unknownKind = Piece("10_unk", 9999, 3, 0);
  auto gold = std::make_shared<Data::ItemData>(IT::Gold, 0, 100, 0);
  auto ticket = std::make_shared<Data::ItemData>(IT::Ticket, 1, 2, 0);
  const std::vector<Data::ItemDataPtr> input = {gold, low, nullptr, ticket, unknownKind, moreExp, high};
  // The tied low and moreExp keep their input order. Kind 9999 adds (1e5 - 9999) * 10 = 900010
  // against 969990 for 3001, so it comes later. The null is dropped, and items that are not
  // equipment follow in input order.
  const std::vector<Data::ItemDataPtr> expected = {high, low, moreExp, unknownKind, gold, ticket};
  // Shared pointers compare by address, so the result must hold the same objects, not copies.
  EXPECT_EQ(GameCommon::SortEquipmentList(input), expected);
  EXPECT_EQ(input[0], gold);  // the input stays as it was

  // Awake sorting lifts only the pieces the inventory lists as awakable.
  RuntimeData::GetInstance().inventory->AwakableEquipIDList = {"10_low"};
  const float plain = GameCommon::GetEquipmentSortingScore(*low);
  EXPECT_FLOAT_EQ(GameCommon::GetEquipmentSortingScore(*low, true), plain + 1e9f);
  EXPECT_FLOAT_EQ(GameCommon::GetEquipmentSortingScore(*high, true), GameCommon::GetEquipmentSortingScore(*high));
}

TEST_F(GameCommonSessionTest, ItemNamesFromTheSettingsRecords) {
  // There are no description terms here for equipment 3001, character 1002 or gold, so their rows
  // expect the term itself back.
  ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", R"({"terms":{
    "Equipment/Name_3001":"Ember Katana",
    "Character/Name_1002":"Tamsin",
    "Item/Name_characterLimitBreak":"{0} Soul",
    "Item/Desc_characterLimitBreak":"Breaks the limit of {0}",
    "Keyword/Gold":"Gold"
  }})"));
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  SignIn();
  struct Row {
    IT type;
    int subID;
    std::string name, desc;
  };
  // Limit-break texts put the character's name in place of {0}, so "{0} Soul" becomes "Tamsin
  // Soul". A sub id without a record, such as 9999 or 4242, gives empty texts rather than a term.
  const std::vector<Row> rows = {
      {IT::Equipment, 3001, "Ember Katana", "Equipment/Desc_3001"},
      {IT::Equipment, 9999, "", ""},
      {IT::Character, 1002, "Tamsin", "Character/CharacterIntro_1002"},
      {IT::CharacterLimitBreak, 1002, "Tamsin Soul", "Breaks the limit of Tamsin"},
      {IT::CharacterLimitBreak, 4242, "", ""},
      {IT::Gold, 0, "Gold", "Item/Desc_gold"},  // the kinds without records as GameCommon names them
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GameCommon::GetItemText(r.type, r.subID), r.name) << static_cast<int>(r.type) << " " << r.subID;
    EXPECT_EQ(GameCommon::GetItemDescriptionText(r.type, r.subID), r.desc)
        << static_cast<int>(r.type) << " " << r.subID;
  }
}

}  // namespace

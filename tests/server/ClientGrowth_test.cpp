/*
 * Exercises character and equipment growth through the client's API classes and checks that the
 * client's memory and the account database end up with the same levels, gold and item counts. A
 * test seeds both sides, with Give or direct SQL, sends requests through the fixture, and then
 * reads the result from RuntimeData and from the account file. The tables of cases hold accepted
 * and refused requests side by side, since a refusal must leave level, gold and stacks as they
 * were. Where a table works on a single character or piece, each row starts from the state the row
 * before it left, so the order of rows matters.
 */
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Data/CharacterServerData.h"

#include <optional>
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using ClientGrowth = SignedInClient;

// Gives the account and the client's inventory the same stack.
void Give(ClientGrowth& t, const std::string& id, int type, int sub, int quantity) {
  // The conflict clause adds to an existing stack and leaves its info alone. An account that
  // starts with 10 of "8_1" therefore holds 110 after Give(..., 100), which is why later checks
  // either count from a value read first or include the starting amount.
  t.Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + t.acc_.id + "', '" + id +
         "', " + std::to_string(type) + ", " + std::to_string(sub) + ", " + std::to_string(quantity) +
         ", '\"\"') ON CONFLICT(account_id, item_id) DO UPDATE SET quantity = quantity + excluded.quantity");
  auto item = std::make_shared<Data::ItemData>(static_cast<Data::ItemData::ItemTypeEnum>(type), sub, quantity, 1);
  // The id is set apart from type and sub id because several pieces may share both: "10_9001" to
  // "10_9004" are all type 10, sub id 5001, and differ by id alone. It has to equal the item_id of
  // the row above, or the two sides would hold different items.
  item->id = id;
  Game::RuntimeData::Inventory()->AddItem(item);
}

TEST_F(ClientGrowth, CharacterStepsChargeWhatTheServerCounts) {
  auto user = Game::RuntimeData::UserData();
  // Five are enough for one request of 3, which leaves 2, so the same request sent again asks for
  // more than is owned.
  Give(*this, "6_1", 6, 1, 5);
  Give(*this, "7_1001", 7, 1001, 10);
  struct Row {
    const char* name;
    std::function<void(API::CharacterCallback)> send;
    bool answered;
    // State expected after the row: level and grade are absolute, while goldSpent counts this row
    // alone.
    int level, grade, goldSpent;
    std::map<std::string, int> owned;
  };
  auto target = [this](int level) {
    // Captured by value because the returned function runs in the loop below, long after the
    // factory call and its arguments are gone.
    return [this, level](API::CharacterCallback cb) { Send<API::API_LevelUpCharacter_Project>("11_1001", level, cb); };
  };
  auto materials = [this](API::MaterialDict items) {
    return [this, items](API::CharacterCallback cb) { Send<API::API_LevelUpCharacter>("11_1001", items, cb); };
  };
  auto grade = [this](int g) {
    return [this, g](API::CharacterCallback cb) { Send<API::API_GradeUpCharacter>("11_1001", g, cb); };
  };
  // The rows share character "11_1001" and build on each other. Level 1 goes to 3 for gold, then
  // three "6_1" raise it to 6, and the grade-up moves grade 0 to 1. Repeating grade(0) after that
  // is refused because the server is already at 1.
  Row rows[] = {
      {"to a target level: the entry of each level passed", target(3), true, 3, 0, 150 + 200, {}},
      {"a target past the grade's clamp is refused", target(21), false, 3, 0, 0, {}},
      {"a target at or below the level is refused", target(3), false, 3, 0, 0, {}},
      {"materials for experience, deducted on both sides", materials({{"6_1", 3}}), true, 6, 0, 300, {{"6_1", 2}}},
      {"a material without experience is refused", materials({{"8_1", 1}}), false, 6, 0, 0, {{"8_1", 10}}},
      {"more material than owned is refused", materials({{"6_1", 3}}), false, 6, 0, 0, {{"6_1", 2}}},
      {"a grade-up takes its step's cost", grade(0), true, 6, 1, 500, {{"7_1001", 0}}},
      {"the client's grade must be the server's", grade(0), false, 6, 1, 0, {}},
      {"no limit-break step: refused",
       [this](API::CharacterCallback cb) { Send<API::API_LimitBreakCharacter>("11_1001", 0, cb); }, false, 6, 1, 0, {}},
  };
  for (const Row& row : rows) {
    // Read again for each row, so that goldSpent is the difference made by this request and not a
    // running total.
    const int gold = user->gold;
    Data::CharacterServerDataPtr got;
    bool called = false;
    row.send([&](Data::CharacterServerDataPtr c) {
      called = true;
      got = c;
    });
    // An accepted request must open no dialog. Any dialog that is open gets its first button
    // pressed, so it cannot be counted against the next row.
    for (auto* d : OpenDialogs()) {
      if (row.answered) ADD_FAILURE() << row.name << ": " << Text(d);
      Press(d, 0);
    }
    // Stops the test at the first mismatch, since the later rows depend on the state this one
    // should have produced.
    ASSERT_EQ(called, row.answered) << row.name;
    auto held = std::dynamic_pointer_cast<Data::CharacterServerData>(Game::RuntimeData::Inventory()->GetInventoryItem("11_1001"));
    ASSERT_TRUE(held) << row.name;
    EXPECT_EQ(held->_level, row.level) << row.name;
    EXPECT_EQ(held->grade, row.grade) << row.name;
    EXPECT_EQ(gold - user->gold, row.goldSpent) << row.name;
    for (const auto& [id, count] : row.owned) EXPECT_EQ(Owned(id), count) << row.name << " " << id;
    ExpectBalancesMatch(row.name);
    // Opened after the request, so the counts below are what the server has stored for this row.
    Rows db(accountFile());
    for (const auto& [id, count] : row.owned)
      EXPECT_EQ(db.Int("SELECT quantity FROM inventory WHERE item_id = '" + id + "' AND account_id = ?", acc_.id), count)
          << row.name << " " << id;
  }
}

// A bought level costs the table's entry of the current level, on the server as on the client;
// a level the table has no entry for is refused by both.
TEST_F(ClientGrowth, CharacterLevelPriceAtTheTablesEdges) {
  auto user = Game::RuntimeData::UserData();
  const std::vector<int>& table = Game::RuntimeData::Setting()->characterLevelUpCurrencyTable;
  // The edge rows below rely on this size; a longer or shorter table stops the test here instead
  // of failing with misleading prices.
  ASSERT_EQ(table.size(), 20u) << "the shipped table: levels 1 to 19 priced";
  struct Row {
    const char* name;
    int level, grade, target;
    // Differs from goldSpent where a run covers several levels. From 5 to 8 the single price is
    // 410 but the run costs 410 + 500 + 600 = 1510. From 18 to 21 the first level has a price of
    // 2360, yet nothing is charged because level 20 has no entry and the run is refused as a
    // whole.
    std::optional<int> clientPrice;  // of one level from `level`
    bool answered;
    int goldSpent;
  } rows[] = {
      {"level 1: the entry of level 1", 1, 0, 2, 150, true, 150},
      {"the last priced level", 19, 1, 20, 2580, true, 2580},
      {"past the table, inside the grade's clamp", 20, 1, 21, std::nullopt, false, 0},
      {"a run that leaves the table", 18, 1, 21, 2360, false, 0},
      {"a run of three levels", 5, 0, 8, 410, true, 410 + 500 + 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Replaces the whole info value, so the server's level and grade for this row do not depend on
    // what the previous row bought.
    Exec("UPDATE inventory SET info = '{\"level\": " + std::to_string(row.level) + ", \"grade\": " + std::to_string(row.grade) +
         "}' WHERE item_id = '11_1001' AND account_id = '" + acc_.id + "'");
    Exec("UPDATE accounts SET gold = 100000 WHERE id = '" + acc_.id + "'");
    // The client's gold is set along with the account's; the balances could not match afterwards
    // if just one side were refilled.
    user->gold = 100000;
    EXPECT_EQ(Data::CharacterServerData::LevelUpCost(table, row.level), row.clientPrice);
    bool called = false;
    Send<API::API_LevelUpCharacter_Project>("11_1001", row.target, [&](Data::CharacterServerDataPtr) { called = true; });
    for (auto* d : OpenDialogs()) {
      if (row.answered) ADD_FAILURE() << Text(d);
      Press(d, 0);
    }
    EXPECT_EQ(called, row.answered);
    EXPECT_EQ(100000 - user->gold, row.goldSpent);
    ExpectBalancesMatch(row.name);
  }
}

TEST_F(ClientGrowth, EquippedPiecesCannotBeSoldAndSellingCreditsAsh) {
  Give(*this, "10_5001", 10, 5001, 1);
  std::vector<Data::EquipmentServerDataPtr> got;
  Send<API::API_EquipEquipment_Project>(std::vector<std::string>{"10_5001", ""}, [&](auto list) { got = list; });
  EXPECT_EQ(Game::RuntimeData::UserData()->currEquippings, (std::vector<std::string>{"10_5001", ""}));
  EXPECT_EQ(got.size(), 1u);
  bool sold = false;
  // The piece is still in the equipped list here, so the callback must not run and sold stays
  // false.
  Send<API::API_SellEquipment>(std::vector<std::string>{"10_5001"}, [&] { sold = true; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(sold);
  // Clearing both entries is the one change between the refused sale and the accepted one, which
  // ties the refusal to the piece being worn.
  Send<API::API_EquipEquipment_Project>(std::vector<std::string>{"", ""}, [](auto) {});
  Send<API::API_SellEquipment>(std::vector<std::string>{"10_5001"}, [&] { sold = true; });
  EXPECT_TRUE(sold);
  EXPECT_EQ(Owned("10_5001"), 0);
  EXPECT_EQ(Owned("15_0"), 10);
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT quantity FROM inventory WHERE item_id = '15_0' AND account_id = ?", acc_.id), 10);
  // Counts rows rather than reading a quantity: the sold piece must be gone from the table, not
  // left at zero.
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_id = '10_5001' AND account_id = ?", acc_.id), 0);
}

TEST_F(ClientGrowth, EquipmentStepsChargeWhatTheServerCounts) {
  // Four copies of one kind: the first is improved, the second goes into the limit break and the
  // last two into the awakening. "10_9005" has another sub id, so it is refused as limit-break
  // material and survives for the equip checks at the end.
  for (int n : {9001, 9002, 9003, 9004}) Give(*this, "10_" + std::to_string(n), 10, 5001, 1);
  Give(*this, "10_9005", 10, 5002, 1);
  Give(*this, "8_1", 8, 1, 100);
  Give(*this, "9_1", 9, 1, 100);
  auto user = Game::RuntimeData::UserData();
  // Taken after Give so that the material check counts from whatever the account holds at this
  // point.
  const int forge = Owned("9_1");
  Data::EquipmentServerDataPtr got;
  auto keep = [&](Data::EquipmentServerDataPtr eq) { got = std::move(eq); };
  // The rows spend 1930 gold in all: 130 for the levels, 800 for the grade-up and the remaining
  // 1000 for the limit break.
  const int gold = user->gold;
  struct Row {
    const char* name;
    std::function<void()> send;
    bool answered;
  };
  Row rows[] = {
      {"level 1 to 3 for two materials", [&] { Send<API::API_LevelUpEquipment_Project>("10_9001", 3, keep); }, true},
      {"above the rarity's level cap", [&] { Send<API::API_LevelUpEquipment_Project>("10_9001", 21, keep); }, false},
      {"a grade-up from a grade it is not at", [&] { Send<API::API_GradeUpEquipment>("10_9001", 1, keep); }, false},
      {"a grade-up from grade 0", [&] { Send<API::API_GradeUpEquipment>("10_9001", 0, keep); }, true},
      {"a limit break on another kind", [&] { Send<API::API_LimitBreakEquipment>("10_9001", "10_9005", keep); }, false},
      {"a limit break on a copy", [&] { Send<API::API_LimitBreakEquipment>("10_9001", "10_9002", keep); }, true},
      {"an awakening short of its two copies",
       [&] { Send<API::API_AwakeEquipment>("10_9001", std::vector<std::string>{"10_9003"}, keep); }, false},
      {"an awakening on two copies",
       [&] { Send<API::API_AwakeEquipment>("10_9001", std::vector<std::string>{"10_9003", "10_9004"}, keep); }, true},
  };
  for (const Row& row : rows) {
    // Without the reset, a refused row would still see the piece kept by the last accepted one and
    // look answered.
    got.reset();
    row.send();
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(got != nullptr, row.answered) << row.name;
    ExpectBalancesMatch(row.name);
  }
  auto piece = std::dynamic_pointer_cast<Data::EquipmentServerData>(Game::RuntimeData::Inventory()->GetInventoryItem("10_9001"));
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->Level, 3);
  EXPECT_EQ(piece->grade, 1);
  EXPECT_EQ(piece->breakLevel, 1);
  EXPECT_EQ(piece->Rarity, 2);
  // Levels 2 and 3 cost 1 + 1 of the kind's material "9_1" and 50 + 80 gold, the grade-up 800 gold and
  // five "9_1"; the awakening is free.
  EXPECT_EQ(user->gold, gold - 130 - 800 - 1000);
  EXPECT_EQ(Owned("9_1"), forge - 2 - 5);
  // The 100 given plus the 10 the account starts with: none of these steps may touch the "8_1"
  // stack.
  EXPECT_EQ(Owned("8_1"), 110);
  for (const char* spent : {"10_9002", "10_9003", "10_9004"}) EXPECT_EQ(Owned(spent), 0) << spent;
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT quantity FROM inventory WHERE item_id = '8_1' AND account_id = ?", acc_.id), 110);
  EXPECT_EQ(db.Int("SELECT quantity FROM inventory WHERE item_id = '9_1' AND account_id = ?", acc_.id), forge - 2 - 5);
  // The two rows left are the improved "10_9001" and the unused "10_9005".
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_type = 10 AND account_id = ?", acc_.id), 2);

  // Onto a character's slot by type; worn by another, the piece moves.
  Data::CharacterServerDataPtr character;
  std::vector<Data::EquipmentServerDataPtr> pieces;
  Send<API::API_EquipEquipment>("11_1001", std::vector<std::string>{"10_9005"}, std::nullopt,
                                [&](auto c, auto list) { character = c, pieces = list; });
  ASSERT_TRUE(character);
  EXPECT_EQ(pieces.size(), 1u);
  Send<API::API_EquipEquipment>("11_1002", std::vector<std::string>{"10_9005"}, std::nullopt, [&](auto c, auto) { character = c; });
  ASSERT_TRUE(character);
  // The pointer still holds the answer for "11_1001" if the second callback never ran, so the id
  // is what proves that this answer is the new one.
  EXPECT_EQ(character->id, "11_1002");
  // The info of a character names the pieces it wears, so a move must also erase the id from the
  // first wearer's row.
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_id = '11_1001' AND info LIKE '%10_9005%' AND account_id = ?", acc_.id), 0);
  // With no pieces to put on and {2} as the third argument, the piece comes off "11_1002" again.
  Send<API::API_EquipEquipment>("11_1002", std::nullopt, std::vector<int>{2}, [&](auto c, auto) { character = c; });
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_id = '11_1002' AND info LIKE '%10_9005%' AND account_id = ?", acc_.id), 0);
}

// Spent pieces above level 1 give back half their levelling (content/server/settings.json): the
// material comes as "returnMatData" and is credited once on both sides, the gold is in the total.
TEST_F(ClientGrowth, AnAwakeningGivesBackPartOfTheSpentLevelling) {
  auto user = Game::RuntimeData::UserData();
  struct Row {
    const char* name;
    std::vector<int> spentLevels;
    // Totals over both spent pieces, so two pieces at level 3 give 2 x 1 material and 2 x 65 gold.
    int materialBack, goldBack;
  } rows[] = {
      {"pieces at level 1 give nothing back", {1, 1}, 0, 0},
      // Level 3: half of materials 0 + 1 + 1 and of gold 0 + 50 + 80, per piece.
      {"two pieces at level 3 give back a material and 65 gold each", {3, 3}, 2, 130},
      // Level 4: half of 2 materials is 1; half of 250 gold is 125.
      {"a piece at level 4 with one at level 3", {4, 3}, 2, 125 + 65},
  };
  // Runs on across the rows so that no id is used twice: the first row takes 9100 as target and
  // spends 9101 and 9102, and the second starts at 9103.
  int next = 9100;
  for (const Row& row : rows) {
    const std::string target = "10_" + std::to_string(next++);
    Give(*this, target, 10, 5001, 1);
    std::vector<std::string> spent;
    for (int level : row.spentLevels) {
      const std::string id = "10_" + std::to_string(next++);
      Give(*this, id, 10, 5001, 1);
      // The level is written to the account's row alone, so the refund is worked out from what the
      // server has stored.
      Exec("UPDATE inventory SET info = '{\"level\": " + std::to_string(level) + "}' WHERE item_id = '" + id + "' AND account_id = '" +
           acc_.id + "'");
      spent.push_back(id);
    }
    // Read after the pieces are given and before the request, so the differences below are the
    // refund of this awakening alone.
    const int gold = user->gold, material = Owned("9_1");
    Data::EquipmentServerDataPtr got;
    Send<API::API_AwakeEquipment>(target, spent, [&](Data::EquipmentServerDataPtr eq) { got = std::move(eq); });
    for (auto* d : OpenDialogs()) ADD_FAILURE() << row.name << ": " << Text(d);
    ASSERT_TRUE(got) << row.name;
    EXPECT_EQ(got->Rarity, 2) << row.name;
    EXPECT_EQ(Owned("9_1") - material, row.materialBack) << row.name;
    EXPECT_EQ(user->gold - gold, row.goldBack) << row.name << ": the awakening itself costs no gold";
    for (const auto& id : spent) EXPECT_EQ(Owned(id), 0) << row.name << " " << id;
    ExpectBalancesMatch(row.name);
    Rows db(accountFile());
    // SUM over no rows is NULL in SQL; COALESCE turns that into 0 so that it can be compared with
    // a client that owns none.
    EXPECT_EQ(db.Int("SELECT COALESCE(SUM(quantity), 0) FROM inventory WHERE item_id = '9_1' AND account_id = ?", acc_.id), Owned("9_1"))
        << row.name;
  }
}

}  // namespace

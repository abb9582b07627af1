/*
 * Runs the character screens and a growth request against the local server and checks that both
 * sides end in the same state. Starting balances, rank and items are given to the account database
 * and the runtime data alike; then a button handler or a request runs, and the view tests let
 * Settle finish before they read labels and rows. Held reads the client's copy of a character and
 * ServerLead the stored team set, so a change made on one side only is noticed.
 */
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "tests/server/SignedInClient.h"

#include <nlohmann/json.hpp>

namespace {

using namespace Korvane::Testing;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using ClientCharacter = SignedInClient;

// The cast gives null for a null item and for one that is not a character. The tests look the
// character up again after a request instead of keeping the pointer, so they see whatever object
// the inventory holds now.
Data::CharacterServerDataPtr Held(const std::string& id) {
  return std::dynamic_pointer_cast<Data::CharacterServerData>(Game::RuntimeData::Inventory()->GetInventoryItem(id));
}

// Reads the lead from the database itself: team_set is JSON whose entry "0" has a "member" object,
// and key "0" in that names the lead. For example {"0":{"member":{"0":"11_1002"}}} gives 11_1002.
// A missing account, text that does not parse (parse is told not to throw) or an absent set,
// member or lead gives an empty string.
std::string ServerLead(ClientCharacter& t) {
  Rows db(t.accountFile());
  auto rows = db.Query("SELECT team_set FROM accounts WHERE id = ?", t.acc_.id);
  if (rows.empty()) return {};
  auto sets = nlohmann::json::parse(rows[0][0], nullptr, false);
  if (!sets.is_object() || !sets.contains("0")) return {};
  return sets["0"].value("member", nlohmann::json::object()).value("0", std::string());
}

// The level-up screen buys one level a press at the price the server charges for it; the
// cost label colours the owned gold against it; the button follows the cap; client and server
// balances stay equal.
TEST_F(ClientCharacter, LevelUpScreenBuysOneLevelAPressAtTheServersPrice) {
  Game::InstallViewPopUpPresenter();
  // A rank whose cap is above the character's level.
  Exec("UPDATE accounts SET rank = 30 WHERE id = '" + acc_.id + "'");
  Game::RuntimeData::UserData()->rank = 30;
  auto kaede = Held("11_1001");
  ASSERT_TRUE(kaede);
  const int start = kaede->Level();
  Game::CharacterLevelUp_View::Param p;
  p.characterServerData = kaede;
  p.selectedCharacterID = kaede->id;
  std::vector<int> updates;
  p.OnCharacterDataUpdate = [&](Data::CharacterServerDataPtr r) { updates.push_back(r->Level()); };
  auto* v = dynamic_cast<Game::CharacterLevelUp_View*>(ViewController::ShowPopupView(ViewIdentifier::CharacterLevelUp_View, p, false));
  ASSERT_TRUE(v);
  ASSERT_TRUE(Settle());
  const std::vector<int> table = Game::RuntimeData::Setting()->characterLevelUpCurrencyTable;
  auto user = Game::RuntimeData::UserData();
  const int cap = Held("11_1001")->MaxLevelClamped();
  ASSERT_GT(cap, start);
  // At most three purchases, fewer when the cap is nearer; the number of updates expected after
  // the loop is the same min(3, cap - start).
  for (int level = start; level < cap && level < start + 3; ++level) {
    SCOPED_TRACE(level);
    const int gold = user->gold;
    // The price sits at the index of the current level: table[level] pays for the step to level +
    // 1. White marks owned gold that covers it.
    EXPECT_EQ(v->upgradeCostLabel->text(), "<sprite name=\"gold\"><color=#FFFFFF>" + std::to_string(gold) + "</color>/" +
                                               std::to_string(table[static_cast<size_t>(level)]));
    ASSERT_TRUE(v->upgradeButton->interactable);
    v->UpgradeButtonOnClick();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Held("11_1001")->Level(), level + 1);
    EXPECT_EQ(gold - user->gold, table[static_cast<size_t>(level)]);
    EXPECT_EQ(v->levelLabel->text(), "<size=60>" + std::to_string(level + 1) + "</size>/" + std::to_string(cap));
    ExpectBalancesMatch("level " + std::to_string(level));
  }
  EXPECT_EQ(updates.size(), static_cast<size_t>(std::min(3, cap - start)));
  // Short of gold: the label turns red, the press sends nothing.
  Exec("UPDATE accounts SET gold = 5 WHERE id = '" + acc_.id + "'");
  user->gold = 5;
  const int level = Held("11_1001")->Level();
  v->RefreshUpgradeCostLabel(level);
  EXPECT_NE(v->upgradeCostLabel->text().find("<color=#FF0000>5</color>"), std::string::npos);
  v->UpgradeButtonOnClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Held("11_1001")->Level(), level);
  ExpectBalancesMatch("short of gold");
}

// Deploying writes the new lead into team set "0" only once the server took it: a failed
// answer leaves both sides as they were.
TEST_F(ClientCharacter, DeployChangesTheLeadOnlyWhenTheServerAnswers) {
  Game::InstallViewPopUpPresenter();
  ASSERT_EQ(Game::Character_View::LeadID(), "11_1001");
  auto* v = dynamic_cast<Game::Character_View*>(ViewController::ShowPopupView(ViewIdentifier::Character_View, Game::Character_View::Param{}, false));
  ASSERT_TRUE(v);
  ASSERT_TRUE(Settle());
  v->SelectOwnCharacter(Held("11_1002"));
  ASSERT_TRUE(v->equipCharacterButton->gameObject()->activeSelf());

  // A one-time fault: the first /setTeam is answered with code 1, and the second attempt below
  // then gets the server's normal answer.
  server_->AddFault("/setTeam", Korvane::Server::Fault{.kind = Korvane::Server::Fault::Kind::Code, .times = 1, .code = 1});
  v->equipCharacterButton->InvokeClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Game::Character_View::LeadID(), "11_1001") << "the device keeps its lead";
  EXPECT_EQ(ServerLead(*this), "11_1001");
  EXPECT_TRUE(v->equipCharacterButton->gameObject()->activeSelf());
  EXPECT_FALSE(v->equippedCharacterObj->activeSelf());

  v->equipCharacterButtonOnClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << Text(d);
  EXPECT_EQ(Game::Character_View::LeadID(), "11_1002");
  EXPECT_EQ(ServerLead(*this), "11_1002");
  EXPECT_FALSE(v->equipCharacterButton->gameObject()->activeSelf());
  EXPECT_TRUE(v->equippedCharacterObj->activeSelf());
}

// A character limit break costs (level + 1) x 10,000 gold on both sides and its level's items.
TEST_F(ClientCharacter, LimitBreakChargesItsGoldAndItems) {
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '12_1002', 12, 1002, 3, '\"\"')");
  Exec("UPDATE accounts SET gold = 100000 WHERE id = '" + acc_.id + "'");
  auto item = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::CharacterLimitBreak, 1002, 3, 1);
  item->id = "12_1002";
  Game::RuntimeData::Inventory()->AddItem(item);
  auto user = Game::RuntimeData::UserData();
  user->gold = 100000;
  struct Row {
    int from;
    bool answered;
    int gold;
    // What is left after the row, not what it costs: 3 - 1 = 2 after the first break and 2 - 2 = 0
    // after the second.
    int items;
  } rows[] = {{0, true, 10000, 2}, {1, true, 20000, 0}, {2, false, 0, 0}};
  // The order matters, as each break starts from the level the one before it left. Before the
  // third, 70,000 gold remains, enough for its 30,000, but no items, so the refusal is not for
  // want of gold.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.from);
    const int gold = user->gold;
    bool called = false;
    Send<API::API_LimitBreakCharacter>("11_1002", r.from, [&](Data::CharacterServerDataPtr) { called = true; });
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(called, r.answered);
    EXPECT_EQ(Held("11_1002")->breakLevel, r.answered ? r.from + 1 : r.from);
    EXPECT_EQ(gold - user->gold, r.gold);
    EXPECT_EQ(Owned("12_1002"), r.items);
    ExpectBalancesMatch("break " + std::to_string(r.from));
  }
}

}  // namespace

/*
 * Redeems container items through the client's own pop-ups against a test server, then compares
 * the two copies of the inventory: the client's in RuntimeData and the rows in the server's SQLite
 * file. The fixture imports a sample account, marks its tutorial as completed, signs in and waits
 * until the landing is left. From there Redeem clicks through the info and the selection, and the
 * tests check counts, events and the pop-ups left open. SQL run by a test changes the server's
 * copy alone, which one test makes up for by hand and another uses to get a refusal.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "Programme/ViewController/Popup/SelectRedeemItem_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include <sqlite3.h>

#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::Testing;
using Game::RuntimeData;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// The shipped sample account, imported into the test's server and signed in past the tutorial.
class ClientItems : public ClientTest {
 public:
  void SetUp() override {
    ClientTest::SetUp();
    Game::InstallRuntimeAccountSource();
    Game::InstallViewPopUpPresenter();
    std::ifstream in(std::string(KORVANE_TEST_CONTENT) + "/payload/SignInPayload.json");
    // The iterator pair reads the whole file into one string; a file that did not open gives an
    // empty string, so a wrong content path first shows here as a failed import.
    const std::optional<std::string> token = server_->ImportAccount(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(token);
    // This sign-in is the test's own request, made to get the jwt for the tutorial update. The
    // client signs in by itself further down, from the stored guest account, and by then the
    // tutorial is already recorded as completed.
    Answer login = LoginGuess("sample-player", *token);
    ASSERT_EQ(login.code(), 0) << login.http.body;
    ASSERT_EQ(Authed("/updateTutorialRecord", login.data()["jwt"],
                     {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}})
                  .code(),
              0);
    Account acc;
    acc.id = "sample-player";
    acc.guessToken = *token;
    StoreGuest(acc);
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Pump([] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; }));
    ASSERT_TRUE(Settle());
  }
  // Works on the server's database file through a connection of its own. The timeout lets the
  // statement wait up to 5000 ms for a lock held by another connection instead of failing at once
  // with a busy error.
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(accountFile().c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // The client's count; an item that is not in the inventory reads as 0, the same as one with
  // quantity 0.
  int Owned(const std::string& id) {
    auto item = RuntimeData::Inventory()->GetInventoryItem(id);
    return item ? item->quantity : 0;
  }
  // The server's count, read afresh on each call. Values come back as text, hence the stoi, and a
  // missing row counts as 0, so a consumed item may be deleted or set to zero.
  int ServerOwned(const std::string& id) {
    Rows rows(accountFile());
    auto found = rows.Query("SELECT quantity FROM inventory WHERE account_id = 'sample-player' AND item_id = ?", id);
    return found.empty() ? 0 : std::stoi(found[0][0]);
  }
  // Opens the info of an owned container, uses it and picks the content at `index`.
  void Redeem(const std::string& containerId, int index) {
    auto* info = dynamic_cast<Game::ItemInfo_View*>(
        ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, RuntimeData::Inventory()->GetInventoryItem(containerId), false));
    ASSERT_TRUE(info);
    Frames(1);
    ASSERT_TRUE(info->useButton->gameObject()->activeSelf());
    info->useButton->InvokeClick();
    Frames(2);
    auto* redeem = ViewController::GetPopupView<Game::SelectRedeemItem_View>(ViewIdentifier::SelectRedeemItem_View);
    ASSERT_TRUE(redeem);
    // The index is a child position under unitRoot, which the tests take to follow the order of
    // the container's contents: index 0 in the draw test is the character listed first in its
    // JSON.
    auto* icon = redeem->unitRoot->GetChild(index)->gameObject()->GetComponent<Game::SelectableItemIcon>();
    icon->button->InvokeClick();
    redeem->useButton->InvokeClick();
    ASSERT_TRUE(Settle());
    Frames(3);
  }
};

// A pick-one container used from its info: the pick is credited, the container consumed on
// both sides, the info closed with the consumption raised, the gain shown, and the balances
// the server's.
TEST_F(ClientItems, APickOneContainerIsRedeemedThroughTheServer) {
  ASSERT_EQ(Owned("17_c01"), 1);
  ASSERT_EQ(Owned("8_2"), 5);
  auto user = RuntimeData::UserData();
  const int gold = user->gold, paid = user->gem_Paid, free = user->gem_Free, stone = user->stone;
  std::vector<std::string> consumed;
  auto token = Game::ItemInfo_View::OnItemConsume().Subscribe([&](std::string id) { consumed.push_back(id); });
  Redeem("17_c01", 1);  // ten of reinforce stone M
  // The handler holds a reference to the local vector, so it has to be removed before the test
  // returns.
  Game::ItemInfo_View::OnItemConsume().Unsubscribe(token);
  EXPECT_EQ(consumed, (std::vector<std::string>{"17_c01"}));
  // Five owned before plus the ten picked make 15.
  EXPECT_EQ(Owned("8_2"), 15);
  EXPECT_EQ(ServerOwned("8_2"), 15);
  EXPECT_EQ(Owned("17_c01"), 0);
  EXPECT_EQ(ServerOwned("17_c01"), 0);
  EXPECT_EQ(Owned("6_3"), 2) << "the contents not picked stay where they were";
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::ItemInfo_View));
  auto* result = ViewController::GetPopupView<Game::GetItemResult_View>(ViewIdentifier::GetItemResult_View);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->shownItems().size(), 1u);
  EXPECT_EQ(result->shownItems()[0]->id, "8_2");
  EXPECT_EQ(result->shownItems()[0]->quantity, 10);

  Rows rows(accountFile());
  EXPECT_EQ(rows.Query("SELECT gold, gem_paid, gem_free, stone FROM accounts WHERE id = 'sample-player'"),
            (std::vector<std::vector<std::string>>{{std::to_string(user->gold), std::to_string(user->gem_Paid),
                                                    std::to_string(user->gem_Free), std::to_string(user->stone)}}));
  EXPECT_EQ(user->gold, gold) << "a claim costs nothing";
  EXPECT_EQ(user->gem_Paid, paid);
  EXPECT_EQ(user->gem_Free, free);
  EXPECT_EQ(user->stone, stone);
}

// A character out of a container is presented by the draw sequence, not the item result.
TEST_F(ClientItems, ACharacterFromAContainerPlaysTheDrawSequence) {
  Exec(R"(INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('sample-player', '17_c02', 17, 2, 1,
          '{"pickOne":true,"item":[{"id":"11_1011","itemType":11,"subID":1011,"quantity":1,"info":{"level":1}},{"id":"2_0","itemType":2,"subID":0,"quantity":500}]}'))");
  // The row inserted above is unknown to the signed-in client, so the same container is added to
  // its inventory by hand. The id and the contents must match the row, because the client picks
  // from this copy while the server claims from its own.
  auto crate = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::ItemContainer_Unique, 2, 1, 1);
  crate->id = "17_c02";
  crate->info = R"({"pickOne":true,"item":[{"id":"11_1011","itemType":11,"subID":1011,"quantity":1,"info":{"level":1}},{"id":"2_0","itemType":2,"subID":0,"quantity":500}]})";
  RuntimeData::Inventory()->AddItem(crate);
  // Emptied so that the search below sees only lines logged by this redeem.
  log_.clear();
  Redeem("17_c02", 0);
  EXPECT_TRUE(RuntimeData::Inventory()->GetInventoryItem("11_1011"));
  // Either sign is enough: the draw view is open, or a log line shows that it was asked for.
  bool drawAsked = ViewController::IsPopupViewExist(ViewIdentifier::GachaControl_View);
  for (const auto& line : log_) drawAsked |= line.find("view for 203") != std::string::npos;
  EXPECT_TRUE(drawAsked) << "the draw presentation is asked for";
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::GetItemResult_View));
  EXPECT_EQ(ServerOwned("17_c02"), 0);
}

// A refused claim runs nothing: the info stays open and the container stays.
TEST_F(ClientItems, ARefusedClaimLeavesTheContainer) {
  // Removed on the server alone. The client still counts one container and offers the use button,
  // so the refusal has to come from the server's answer.
  Exec("DELETE FROM inventory WHERE account_id = 'sample-player' AND item_id = '17_c01'");
  std::vector<std::string> consumed;
  auto token = Game::ItemInfo_View::OnItemConsume().Subscribe([&](std::string id) { consumed.push_back(id); });
  Redeem("17_c01", 0);
  Game::ItemInfo_View::OnItemConsume().Unsubscribe(token);
  EXPECT_TRUE(consumed.empty());
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::ItemInfo_View));
  EXPECT_EQ(Owned("17_c01"), 1);
  EXPECT_EQ(Owned("6_3"), 2);
}

}  // namespace

/*
 * Plays the equipment screens against the local server: changing the worn set, awakening, grading
 * up, selling and levelling pieces. GivePiece puts the same piece into the account's database
 * inventory and the runtime inventory; the test then works the view's buttons or the static
 * events, and Settle has to finish before the results are read. Outcomes are checked in the
 * runtime data, in the database and in the views, which hold records of their own. Edits whose
 * save was refused wait in the static UnsavedEquippings, from which the next opening of the
 * equipment screen starts.
 */
#include <algorithm>
#include <array>
#include <utility>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Equipment/AwakeList.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "Programme/ViewController/Equipment/Inventory_View.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Game::Equip_View;

class ClientEquipment : public SignedInClient {
 protected:
  void SetUp() override {
    SignedInClient::SetUp();
    // Unsaved edits are static, so one test's refused save would otherwise be the starting set of
    // the next.
    Equip_View::UnsavedEquippings().reset();
  }
  void TearDown() override {
    Equip_View::UnsavedEquippings().reset();
    SignedInClient::TearDown();
  }
  // A piece of the kind on both sides.
  void GivePiece(const std::string& id, int kind, int rarity = 1, int level = 1) {
    // The database keeps rarity and level as JSON text in the info column; the runtime item gets
    // the same string, so both sides read equal values.
    const std::string info = "{\"rarity\": " + std::to_string(rarity) + ", \"level\": " + std::to_string(level) + "}";
    Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id + "', '" + id + "', 10, " +
         std::to_string(kind) + ", 1, '" + info + "')");
    auto item = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::Equipment, kind, 1, 1);
    item->id = id;
    item->info = info;
    Game::RuntimeData::Inventory()->AddItem(item);
  }
  Equip_View* OpenEquip() {
    ViewController::Show(ViewIdentifier::Equip_View, {}, true, false);
    Frames(2);
    return ViewController::GetCurrentView<Equip_View>();
  }
  // Leaving is what sends the save: showing view 0 replaces the equipment screen, the frames let
  // the change run, and Settle waits for the answer. A test that expects a refusal finds its
  // dialog open afterwards.
  void Leave() {
    ViewController::Show(0);
    Frames(30);
    EXPECT_TRUE(Settle());
  }
  // First column of the first row, or an empty string when the query finds nothing, so a missing
  // row and an empty cell read the same.
  static std::string Cell(Rows& db, const std::string& sql, const std::string& param) {
    auto rows = db.Query(sql, param);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
  }
  // The saved set as raw JSON text, so comparing it also checks the order and the empty slots.
  std::string StoredSet() {
    Rows db(accountFile());
    return Cell(db, "SELECT curr_equippings FROM accounts WHERE id = ?", acc_.id);
  }
};

TEST_F(ClientEquipment, LeavingSavesTheEightSlotsAndARefusedSaveKeepsTheEditsForRetry) {
  GivePiece("10_9501", 6101);
  GivePiece("10_9502", 6501);
  GivePiece("10_9503", 6502);
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  for (const char* id : {"10_9503", "10_9501", "10_9502"}) Game::EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke(id);
  // Kind 6101 goes to slot 0, while the two 65xx pieces fill slots 4 and 5 in the order they were
  // picked: 10_9503 came first, so it takes slot 4 although its kind and id are higher.
  const std::vector<std::string> set{"10_9501", "", "", "", "10_9503", "10_9502", "", ""};
  Leave();
  EXPECT_EQ(Game::RuntimeData::UserData()->currEquippings, set);
  EXPECT_EQ(StoredSet(), R"(["10_9501","","","","10_9503","10_9502","",""])");
  EXPECT_FALSE(Equip_View::UnsavedEquippings());

  // The server no longer holds a piece of the edited set: the save is refused.
  v = OpenEquip();
  ASSERT_TRUE(v);
  // The same event works as a toggle: for a piece already worn it empties the slot.
  Game::EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke("10_9502");  // off slot 5
  Exec("DELETE FROM inventory WHERE item_id = '10_9501' AND account_id = '" + acc_.id + "'");
  Leave();
  const std::vector<std::string> edited{"10_9501", "", "", "", "10_9503", "", "", ""};
  EXPECT_EQ(Game::RuntimeData::UserData()->currEquippings, set) << "a refused save changes nothing";
  ASSERT_TRUE(Equip_View::UnsavedEquippings());
  EXPECT_EQ(*Equip_View::UnsavedEquippings(), edited);
  auto dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Buttons(dialogs[0]), (std::vector<std::string>{T("UI/Cancel"), T("Dialog/Retry")}));
  // Button 0 is Cancel: it gives up the retry but keeps the unsaved edits, as the next opening
  // shows.
  Press(dialogs[0], 0);
  v = OpenEquip();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->CurrEquippingList(), edited) << "the next opening starts from the edits";

  // Leaving again with the piece back on the server: the retry of the dialog saves.
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '10_9501', 10, 6101, 1, '{}')");
  Exec("DELETE FROM inventory WHERE item_id = '10_9503' AND account_id = '" + acc_.id + "'");
  Leave();
  dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '10_9503', 10, 6502, 1, '{}')");
  // Button 1 is Retry. The missing piece is back on the server by now, so the same edited set goes
  // through without reopening the screen.
  Press(dialogs[0], 1);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_EQ(Game::RuntimeData::UserData()->currEquippings, edited);
  EXPECT_EQ(StoredSet(), R"(["10_9501","","","","10_9503","","",""])");
  EXPECT_FALSE(Equip_View::UnsavedEquippings());
}

TEST_F(ClientEquipment, AwakeningThroughTheServerRefreshesTheEquipmentScreen) {
  GivePiece("10_9601", 6101);
  GivePiece("10_9602", 6101);
  GivePiece("10_9603", 6101);
  Game::RuntimeData::Inventory()->RefreshEquipmentDict();
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  Game::EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke("10_9602");  // a material is equipped
  ASSERT_EQ(v->cachedCurrEquippings[0], "10_9602");
  v->ShowAwakeView();
  Frames(2);
  auto* awake = ViewController::GetPopupView<Game::EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake);
  // Looks the piece up afresh at each call, so after the awakening it shows the new rarity, or
  // null for a spent piece.
  auto piece = [](const char* id) {
    return Data::EquipmentServerData::CastFromItemData(Game::RuntimeData::Inventory()->GetInventoryItem(id));
  };
  // The first piece selected is the base, which survives; the other two are materials. 10_9602 is
  // both a material and worn, so spending it also has to change the worn set.
  for (const char* id : {"10_9601", "10_9602", "10_9603"}) awake->SelectEquip(piece(id));
  ASSERT_TRUE(awake->readyToAwake);
  const int gold = Game::RuntimeData::UserData()->gold;
  awake->UpgradeButtonOnClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << Text(d);
  EXPECT_TRUE(ViewController::IsPopupViewExist(40)) << "the awakened piece is shown";
  auto awakened = piece("10_9601");
  ASSERT_TRUE(awakened);
  EXPECT_EQ(awakened->Rarity, 2);
  EXPECT_FALSE(piece("10_9602"));
  EXPECT_FALSE(piece("10_9603"));
  EXPECT_EQ(v->cachedCurrEquippings[0], "") << "the spent piece leaves the set";
  // The view keeps its own dictionary beside the inventory; it has to show the new rarity and drop
  // the spent material too.
  ASSERT_TRUE(v->equipmentDict.count("10_9601"));
  EXPECT_EQ(v->equipmentDict["10_9601"]->Rarity, 2);
  EXPECT_FALSE(v->equipmentDict.count("10_9602"));
  EXPECT_EQ(StoredSet(), R"(["","","","","","","",""])") << "the set is saved at once";
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_id IN ('10_9602', '10_9603') AND account_id = ?", acc_.id), 0);
  // The search text has no space after the colon, unlike the JSON that GivePiece wrote, so it
  // matches only an info text the server has written anew.
  EXPECT_NE(Cell(db, "SELECT info FROM inventory WHERE item_id = '10_9601' AND account_id = ?", acc_.id).find("\"rarity\":2"),
            std::string::npos);
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, gold) << "the awakening costs nothing and level-1 pieces give nothing back";
  ExpectBalancesMatch("after the awakening");
}

// The settings' tables (content/server/settings.json): a piece at level 3 cost 0 + 1 + 1 forge
// materials and 0 + 50 + 80 gold; half comes back (rates 0.5).
TEST_F(ClientEquipment, AwakeningALevelledMaterialThroughTheListCellsAndTheRefundConfirm) {
  // At rarity 6 the awakening is ready with a base and one material, where the rarity-1 awakening
  // in the test before used two materials.
  GivePiece("10_9611", 6501, 6);
  GivePiece("10_9612", 6501, 6, 3);
  Game::RuntimeData::Inventory()->RefreshEquipmentDict();
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  Game::EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke("10_9611");  // the base is worn
  ASSERT_EQ(v->cachedCurrEquippings[4], "10_9611");
  v->awakeButton->InvokeClick();
  Frames(2);
  auto* awake = ViewController::GetPopupView<Game::EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake);
  // Clicks the cell of a piece as a player would. Only visible items are visited, so a piece
  // scrolled out of view counts as not found, and the flag keeps it to one click if the id turns
  // up twice.
  auto tap = [&](const std::string& id) {
    bool found = false;
    awake->inventoryScrollView->ForEachVisibleItem([&](Game::AwakeListViewItem& item) {
      if (item.id != id || found) return;
      found = true;
      item.cell->button->InvokeClick();
    });
    EXPECT_TRUE(found) << id;
  };
  tap("10_9611");
  tap("10_9612");
  ASSERT_TRUE(awake->readyToAwake);
  const int gold = Game::RuntimeData::UserData()->gold, forge = Owned("9_1");

  awake->upgradeButton->InvokeClick();
  Frames(2);
  auto* refund = ViewController::GetPopupView<Game::ConsumeEquipmentRefundConfirm_View>(ViewIdentifier::ConsumeEquipmentRefundConfirm_View);
  ASSERT_TRUE(refund) << "a levelled material asks first";
  // Level 3 cost 2 materials and 130 gold in all, so half is 1 and 65; the base, at level 1, adds
  // nothing.
  EXPECT_EQ(refund->refundMaterials, (std::vector<std::pair<std::string, int>>{{"9_1", 1}}));
  EXPECT_EQ(refund->refundGold, 65);
  EXPECT_TRUE(Game::RuntimeData::Inventory()->GetInventoryItem("10_9612")) << "nothing is sent before the confirm";
  refund->confirmButton->InvokeClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << Text(d);

  EXPECT_TRUE(ViewController::IsPopupViewExist(40)) << "the awakened piece is shown";
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, gold + 65);
  EXPECT_EQ(Owned("9_1"), forge + 1);
  ExpectBalancesMatch("after the refunded awakening");
  EXPECT_FALSE(Game::RuntimeData::Inventory()->GetInventoryItem("10_9612"));

  // The equipment screen, through the static event: the worn base is awakened in its slot.
  ASSERT_TRUE(v->equipmentDict.count("10_9611"));
  EXPECT_EQ(v->equipmentDict["10_9611"]->Rarity, 7);
  EXPECT_FALSE(v->equipmentDict.count("10_9612"));
  ASSERT_TRUE(v->WeaponPanelButtons[4]->eqData);
  EXPECT_EQ(v->WeaponPanelButtons[4]->eqData->Rarity, 7);
  for (const auto& [id, record] : v->equipScrollView->source.items()) EXPECT_NE(id, "10_9612");
  EXPECT_EQ(StoredSet(), R"(["","","","","10_9611","","",""])") << "the set is saved at once";

  // The pop-up starts again from nothing over the new inventory.
  EXPECT_EQ(awake->selectedItemIconKeys, (std::array<std::string, 3>{"", "", ""}));
  EXPECT_FALSE(awake->awakeResultIcon->eqData);
  const auto listed = awake->ListedIds();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "10_9612"), 0);
  // Exactly one entry for the base: a refresh that added the new record without removing the old
  // would list it twice.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "10_9611"), 1);
}

// Kind 5001 (an old type-1 weapon) has three grade-up steps, the first for 800 gold and five
// forge material "9_1"; equipmentLevelClamp [10, 20, 30, 40, 50] gives the grade-up panel's caps by grade and
// the piece's own cap by rarity.
TEST_F(ClientEquipment, AGradeUpInTheLevelUpScreenRaisesTheCapsItShowsAtOnce) {
  GivePiece("10_9901", 5001, 1);
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '9_1', 9, 1, 5, '') ON CONFLICT(account_id, item_id) DO UPDATE SET quantity = 5");
  auto& forge = Game::RuntimeData::Inventory()->inventoryDict[Game::GameEnum::ItemType::ForgeMaterial];
  // The runtime inventory may hold no forge material yet, so the item is created before its
  // quantity is set. The SQL above covers the same two cases by inserting the row or, on a
  // conflict, updating it.
  if (!forge.count("9_1")) forge["9_1"] = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::ForgeMaterial, 1, 1, 1);
  forge["9_1"]->quantity = 5;
  Exec("UPDATE accounts SET gold = 5000 WHERE id = '" + acc_.id + "'");
  Game::RuntimeData::UserData()->gold = 5000;
  Game::EquipmentLevelUp_View::Param p;
  p.equipmentServerData = Data::EquipmentServerData::CastFromItemData(Game::RuntimeData::Inventory()->GetInventoryItem("10_9901"));
  auto* v = dynamic_cast<Game::EquipmentLevelUp_View*>(ViewController::ShowPopupView(ViewIdentifier::EquipmentLevelUp_View, p, false));
  ASSERT_TRUE(v);
  Frames(1);
  v->bottonPanelToggleGroup->OnToggle(3, true);
  auto* grade = v->gradeUpPanel.get();
  ASSERT_TRUE(grade && grade->gameObject()->activeSelf());
  // The grade is the index into the clamp table: grade 0 shows 10 now and 20 next, and grade 1,
  // after the upgrade, shows 20 and 30.
  EXPECT_EQ(grade->currMaxLevelLabel->text(), "10");
  EXPECT_EQ(grade->nextMaxLevelLabel->text(), "20");
  const std::string levelBefore = v->levelLabel->text();
  // The rarity is a zero-based index into the same table, so rarity 1 gives a cap of 20, not 10.
  EXPECT_EQ(levelBefore, "<color=#3C2D1D><size=60>1</size></color>/20") << "the piece's cap by its rarity 1";
  ASSERT_TRUE(grade->upgradeButton->interactable) << "five forge materials and the gold are owned";
  grade->upgradeButton->InvokeClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << Text(d);

  // Read again from the inventory: the record handed to the view was made before the upgrade and
  // need not carry the new grade.
  auto piece = Data::EquipmentServerData::CastFromItemData(Game::RuntimeData::Inventory()->GetInventoryItem("10_9901"));
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->grade, 1);
  EXPECT_EQ(grade->currMaxLevelLabel->text(), "20") << "the new grade's cap, at once";
  EXPECT_EQ(grade->nextMaxLevelLabel->text(), "30");
  EXPECT_EQ(v->levelLabel->text(), levelBefore) << "the level label follows the piece's rarity, which a grade-up leaves";
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, 5000 - 800);
  EXPECT_EQ(Owned("9_1"), 0);
  ExpectBalancesMatch("after the grade-up");
}

TEST_F(ClientEquipment, MultiSellCreditsTheAshTheServerCounts) {
  GivePiece("10_9701", 6101, 1);
  GivePiece("10_9702", 6201, 3);
  GivePiece("10_9703", 6301, 12);
  // Not among the first three picks: this piece is kept for the refused sale at the end.
  GivePiece("10_9704", 6401, 2);
  ViewController::Show(ViewIdentifier::Inventory_View, {}, true, false);
  Frames(2);
  auto* v = ViewController::GetCurrentView<Game::Inventory_View>();
  ASSERT_TRUE(v);
  const int cards = static_cast<int>(v->itemIconDict.size());
  v->SellMultipleButtonOnClick();
  Frames(20);
  for (const char* id : {"10_9701", "10_9702", "10_9703"}) v->itemIconDict.at(id)->button->InvokeClick();
  EXPECT_EQ(v->sellPanelAshLabel->text(), "330") << "10 + 20 + 300 by rarity";
  const int ash = Owned("15_0");
  v->SellPanelSellSelected();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << Text(d);
  EXPECT_EQ(Owned("15_0") - ash, 330);
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT quantity FROM inventory WHERE item_id = '15_0' AND account_id = ?", acc_.id), Owned("15_0"));
  EXPECT_EQ(db.Int("SELECT COUNT(*) FROM inventory WHERE item_id IN ('10_9701', '10_9702', '10_9703') AND account_id = ?", acc_.id), 0);
  EXPECT_EQ(static_cast<int>(v->itemIconDict.size()), cards - 3);
  EXPECT_EQ(v->inventoryCountLabel->text(), std::to_string(cards - 3));
  EXPECT_TRUE(v->isDismantleMode) << "a sale leaves the mode on with no picks";
  EXPECT_EQ(v->sellPanelAshLabel->text(), "0");

  // A sale the server refuses (an equipped piece among the picks) keeps the cards and the picks.
  Send<API::API_EquipEquipment_Project>(std::vector<std::string>{"10_9704"}, [](auto) {});
  // The piece was equipped by a request sent outside this view; its card can still be picked, and
  // the refusal comes from the server.
  v->itemIconDict.at("10_9704")->button->InvokeClick();
  v->SellPanelSellSelected();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_EQ(v->selectedDismantleItemKeys, (std::vector<std::string>{"10_9704"}));
  EXPECT_TRUE(v->itemIconDict.count("10_9704"));
  EXPECT_EQ(Owned("15_0") - ash, 330);
  ExpectBalancesMatch("after the sales");
}

// The detail pop-up prices one level from the settings' tables (content/server/settings.json:
// equipmentLevelUpTableMaterial [0, 0, 1, 1, 0, ...], equipmentLevelUpTableCurrency
// [0, 0, 50, 80, 120, ...]) and the server charges the same for each press.
TEST_F(ClientEquipment, TheDetailPopUpsOneLevelUpgradeCostsWhatTheServerCharges) {
  GivePiece("10_9801", 6301);
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '9_1', 9, 1, 1, '') ON CONFLICT(account_id, item_id) DO UPDATE SET quantity = 1");
  auto& forge = Game::RuntimeData::Inventory()->inventoryDict[Game::GameEnum::ItemType::ForgeMaterial];
  if (!forge.count("9_1")) forge["9_1"] = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::ForgeMaterial, 1, 1, 1);
  // Exactly one forge material on both sides: the step to level 2 uses it up, so the step to level
  // 3 finds none.
  forge["9_1"]->quantity = 1;
  std::vector<std::string> upgraded;
  // The event is static and this handler holds a reference to the local vector, so it is taken off
  // with its token before the vector goes.
  auto token = Game::EquipmentDetailEvents::OnEquipmentUpgrade() += [&](Data::EquipmentServerDataPtr eq) { upgraded.push_back(eq->id); };
  Game::EquipmentDetail_View_Korvane::Param p;
  p.equipmentServerData = Data::EquipmentServerData::CastFromItemData(Game::RuntimeData::Inventory()->GetInventoryItem("10_9801"));
  auto* detail = dynamic_cast<Game::EquipmentDetail_View_Korvane*>(
      ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p, false));
  ASSERT_TRUE(detail);
  struct Step {
    const char* what;
    // Totals after the step, not the price of the step: the refused second press therefore repeats
    // 2, 0 and 50.
    int level, forge, goldSpent;
    bool refused;
  } steps[] = {
      {"level 2: one material and 50 gold", 2, 0, 50, false},
      // The button is covered; pressed anyway, the server refuses and nothing changes.
      {"level 3: one more material it lacks", 2, 0, 50, true},
  };
  const int gold = Game::RuntimeData::UserData()->gold;
  ASSERT_TRUE(detail->upgradeButton->interactable) << detail->upgradeRequiredMatText->text();
  // The price tables are indexed by the level to be reached: level 2 takes entry 2, one material
  // and 50 gold, and level 3 would take entry 3, one material and 80 gold.
  for (const Step& s : steps) {
    detail->upgradeButton->InvokeClick();
    ASSERT_TRUE(Settle()) << s.what;
    const auto dialogs = OpenDialogs();
    EXPECT_EQ(dialogs.size(), s.refused ? 1u : 0u) << s.what;
    for (auto* d : dialogs) {
      if (s.refused) EXPECT_NE(Text(d).find("NotEnoughMaterial"), std::string::npos) << Text(d);
      Press(d, 0);
    }
    EXPECT_EQ(detail->currLevel, s.level) << s.what;
    EXPECT_EQ(Owned("9_1"), s.forge) << s.what;
    EXPECT_EQ(Game::RuntimeData::UserData()->gold, gold - s.goldSpent) << s.what;
    ExpectBalancesMatch(s.what);
    Rows db(accountFile());
    // SUM over no rows gives NULL, which COALESCE turns into 0, so the check holds whether a
    // used-up stack is deleted or kept with quantity 0.
    EXPECT_EQ(db.Int("SELECT COALESCE(SUM(quantity), 0) FROM inventory WHERE item_id = '9_1' AND account_id = ?", acc_.id), s.forge)
        << s.what;
  }
  Game::EquipmentDetailEvents::OnEquipmentUpgrade() -= token;
  EXPECT_EQ(upgraded, std::vector<std::string>{"10_9801"}) << "one answered upgrade";
  EXPECT_FALSE(detail->upgradeButton->interactable) << "level 3 needs a material the player no longer has";
  EXPECT_EQ(detail->levelLabel->text(), "<size=60>2</size>/20");
}

}  // namespace

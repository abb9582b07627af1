/*
 * Checks what the equipment detail pop-up and its info-only card show for a piece: locked and open
 * attribute rows, level, price and stats, and what the equip button reports. The tests build a
 * piece of kind 6301 under one fixed id, open the view on it, read its labels and close it again
 * before the next case. Inventory, gold and settings are shared runtime data that the view reads,
 * so a test sets them before it opens the pop-up. The pop-up only reports an equip request and
 * leaves the worn set alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "engine/core/GameObject.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

// Kind 6301 (content/server/equipment.json): break-level buff "Vigor", base attributes "Focus" and
// an empty second one, no rolled sub-attributes on the sample's piece 10_e06.
class EquipmentDetailTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void TearDown() override {
    ViewController::CloseAllPopUpView();
    Frames(30);
    SampleAccountTest::TearDown();
  }
  // A piece of kind 6301 as the server sends one: its level and rarity in its info.
  Data::EquipmentServerDataPtr Piece(int rarity, int level = 1) {
    auto item = std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::Equipment, 6301, 1, 1);
    item->id = "10_detail";
    item->info = "{\"level\": " + std::to_string(level) + ", \"rarity\": " + std::to_string(rarity) + "}";
    auto piece = Data::EquipmentServerData::CastFromItemData(item);
    // The id is fixed, so a later call replaces the piece of an earlier one in the inventory.
    RuntimeData::Inventory()->inventoryDict[GameEnum::ItemType::Equipment][piece->id] = piece;
    return piece;
  }
  EquipmentDetail_View_Korvane* OpenDetail(const EquipmentDetail_View_Korvane::Param& p) {
    // The cast gives null when the pop-up did not open or is of another type; the callers assert
    // on the result.
    auto* v = dynamic_cast<EquipmentDetail_View_Korvane*>(ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p, false));
    Frames(1);
    return v;
  }
  // Each row cell as (locked, text).
  static std::vector<std::pair<bool, std::string>> Rows(Engine::RectTransform* root) {
    std::vector<std::pair<bool, std::string>> out;
    for (int i = 0; root && i < root->childCount(); ++i) {
      auto* cell = root->GetChild(i)->gameObject()->GetComponent<SubAttributeDescriptionCell>();
      // Children without a description cell are skipped, so an index in the result counts rows and
      // not children.
      if (!cell) continue;
      // Just one of the two images may be on, which lets the locked image alone stand for the
      // state of the row.
      EXPECT_NE(cell->lockedImage->gameObject()->activeSelf(), cell->unlockedImage->gameObject()->activeSelf());
      out.emplace_back(cell->lockedImage->gameObject()->activeSelf(), cell->descriptionText->text());
    }
    return out;
  }
  void SetForge(int quantity) {
    auto& forge = RuntimeData::Inventory()->inventoryDict[GameEnum::ItemType::ForgeMaterial];
    // Only the amount is set, so the sample account has to hold this material already.
    forge["9_1"]->quantity = quantity;
  }
};

const std::string kOpen = "<color=#000000>Random bonus</color>";
const std::string kLocked = "<color=#777777>Random bonus (unlocks at a higher rarity)</color>";

TEST_F(EquipmentDetailTest, AttributeRowsUnlockByTierAndTheCardUnlocksEachOneTierEarlier) {
  struct Row {
    const char* what;
    int rarity;
    std::vector<bool> detailLocked;  // break, sub 0, sub 1, base 0, sub 2 (base 1 has no key)
    std::vector<bool> cardLocked;    // sub 0, sub 1, base 0, sub 2
  };
  // In both lists row i opens at tier i. The card has no break-level row, so its rows sit one
  // index lower and open one tier earlier: sub-attribute 1 has index 2 on the detail and opens at
  // tier 2, and index 1 on the card, where it opens at tier 1.
  const Row rows[] = {
      {"Normal (tier 0): only the break-level row", 1, {false, true, true, true, true}, {false, true, true, true}},
      {"Great (tier 1) adds sub-attribute 0", 2, {false, false, true, true, true}, {false, false, true, true}},
      {"Rare (tier 2): base attribute 0 locked; the card's open", 3, {false, false, false, true, true}, {false, false, false, true}},
      {"Epic (tier 3) adds base attribute 0", 4, {false, false, false, false, true}, {false, false, false, false}},
      {"Legendary (tier 4) adds sub-attribute 2", 7, {false, false, false, false, false}, {false, false, false, false}},
  };
  for (const Row& r : rows) {
    auto piece = Piece(r.rarity);
    auto* detail = OpenDetail({piece});
    ASSERT_TRUE(detail) << r.what;
    const auto shown = Rows(detail->subAttributeCellRoot.get());
    ASSERT_EQ(shown.size(), 5u) << r.what << ": the empty base-attribute key is left out";
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].first, r.detailLocked[i]) << r.what << " row " << i;
    // Unrolled sub-attribute slots read as random bonuses to come.
    for (size_t i : {1u, 2u, 4u}) EXPECT_EQ(shown[i].second, r.detailLocked[i] ? kLocked : kOpen) << r.what << " row " << i;
    EXPECT_NE(shown[0].second.find("#000000"), std::string::npos) << r.what << ": the break row is a described buff";
    // rfind from position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(shown[0].second.rfind("<color=#000000><indent=0%>", 0), 0u) << r.what << ": the row's indented description";
    EXPECT_TRUE(shown[0].second.ends_with("\n</indent></color>")) << r.what << ": " << shown[0].second;
    EXPECT_EQ(shown[3].second.find("Random"), std::string::npos) << r.what << ": base attribute 0 is its buff";
    // The detail has to be gone before the card opens, and the card before the next rarity is
    // tried.
    ViewController::CloseAllPopUpView();
    Frames(30);

    auto* card = dynamic_cast<EquipmentDetailInfoOnly_View_Korvane*>(ViewController::ShowPopupView(
        ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane, EquipmentDetailInfoOnly_View_Korvane::Param{piece}, false));
    ASSERT_TRUE(card) << r.what;
    Frames(1);
    const auto cardRows = Rows(card->subAttributeCellRoot.get());
    ASSERT_EQ(cardRows.size(), 4u) << r.what << ": no break-level row on the card";
    for (size_t i = 0; i < cardRows.size(); ++i) EXPECT_EQ(cardRows[i].first, r.cardLocked[i]) << r.what << " card row " << i;
    EXPECT_EQ(card->levelLabel->text(), "1") << r.what;
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
}

// Kind 6301's pool: Vigor (0.1 to 0.2) and the group Offense (0.05 to 0.1) of two members.
TEST_F(EquipmentDetailTest, ARowOfTheKindsPoolShowsItsRangeAndLeavesTheImages) {
  const auto setting = Piece(1)->GetSettingData();
  ASSERT_TRUE(setting);
  ASSERT_EQ(setting->subAttributeInfo.size(), 2u);
  auto* cell = SubAttributeDescriptionCell::CreateInstace(PopUpLayer());
  ASSERT_TRUE(cell);
  const Engine::Color tint(0.2f, 0.4f, 0.6f, 1);
  // The tint and the locked state are set by hand, so a Setup that wrote to the images would show
  // in the checks below.
  cell->unlockedImage->SetColor(tint);
  cell->lockedImage->gameObject()->SetActive(true);
  cell->unlockedImage->gameObject()->SetActive(false);
  struct Row {
    size_t entry;
    std::string text;
  } rows[] = {
      {0, "<indent=0%>Maximum HP +<color=#FF7200>10 - 20</color>%\n</indent>"},
      {1, "<indent=0%>Attack +<color=#FF7200>5 - 10</color>% for 10 seconds\nAttack speed +<color=#FF7200>5 - 10</color>%\n</indent>"},
  };
  // One cell serves both entries, so the second Setup also has to replace the first text.
  // Fractions are shown times 100, 0.1 to 0.2 as 10 - 20, and a group writes one line per member
  // inside a single indent.
  for (const Row& r : rows) {
    cell->Setup(setting->subAttributeInfo[r.entry]);
    EXPECT_EQ(cell->descriptionText->text(), r.text) << r.entry;
    EXPECT_EQ(cell->unlockedImage->color(), tint) << r.entry << ": the images stay as they were";
    EXPECT_TRUE(cell->lockedImage->gameObject()->activeSelf()) << r.entry;
    EXPECT_FALSE(cell->unlockedImage->gameObject()->activeSelf()) << r.entry;
  }
}

TEST_F(EquipmentDetailTest, TheUpgradeNeedsTheLevelsMaterialAndGoldAndStopsAtTheCap) {
  // Settings (content/server/settings.json): level 2 costs material entry 2 (1 "9_1") and gold
  // entry 2 (50); the cap at rarity 1 is equipmentLevelClamp[1] = 20.
  struct Row {
    const char* what;
    int level, forge, gold;
    std::string text;
    bool upgradable;
  };
  // A piece of level n pays entry n + 1 of both tables. The text gives owned / needed and turns
  // red for whichever falls short, and a need of 0 counts as met with nothing owned.
  const Row rows[] = {
      {"material and gold exactly enough", 1, 1, 50,
       "<sprite name=\"9_1\"><color=#FFFFFF>1/1</color>   <sprite name=gold><color=#FFFFFF>50/50</color>", true},
      {"one gold short", 1, 1, 49, "<sprite name=\"9_1\"><color=#FFFFFF>1/1</color>   <sprite name=gold><color=#FF0000>49/50</color>", false},
      {"no material", 1, 0, 500, "<sprite name=\"9_1\"><color=#FF0000>0/1</color>   <sprite name=gold><color=#FFFFFF>500/50</color>", false},
      {"level 3 reads entry 4: 0 material, 120 gold", 3, 0, 120,
       "<sprite name=\"9_1\"><color=#FFFFFF>0/0</color>   <sprite name=gold><color=#FFFFFF>120/120</color>", true},
      {"at the cap", 20, 99, 99999, "Max level reached", false},
  };
  for (const Row& r : rows) {
    // Material and gold are set before the pop-up opens, because its text and button state are
    // read right after opening.
    SetForge(r.forge);
    RuntimeData::UserData()->gold = r.gold;
    auto* detail = OpenDetail({Piece(1, r.level)});
    ASSERT_TRUE(detail) << r.what;
    EXPECT_EQ(detail->upgradeRequiredMatText->text(), r.text) << r.what;
    EXPECT_EQ(detail->upgradeButton->interactable, r.upgradable) << r.what;
    // The block lies over the button exactly while the button cannot be used, so the two states
    // are opposite.
    EXPECT_EQ(detail->upgradeButtonBlock->activeSelf(), !r.upgradable) << r.what;
    EXPECT_EQ(detail->levelLabel->text(), "<size=60>" + std::to_string(r.level) + "</size>/20") << r.what;
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
}

TEST_F(EquipmentDetailTest, NamesRarityAndAKindThePlayerDoesNotOwn) {
  auto* detail = OpenDetail({Piece(5)});
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->rarityLabel->text(), "Epic I") << "rarity 5 is one step above tier 3's first, 4";
  // The expected value comes from a piece of the same rarity and level instead of a fixed number,
  // so it follows the settings.
  EXPECT_EQ(detail->statATKLabel->text(), "+" + std::to_string(Piece(5)->GetLevelStatus(1, -1).ATK));
  EXPECT_TRUE(detail->BottomPanel->activeSelf());
  ViewController::CloseAllPopUpView();
  Frames(30);

  EquipmentDetail_View_Korvane::Param kindOnly;
  // The piece serves only to reach its kind's settings; the parameter itself carries no owned
  // piece.
  kindOnly.equipmentSettingData = Piece(1)->GetSettingData();
  detail = OpenDetail(kindOnly);
  ASSERT_TRUE(detail);
  // Without a piece the level reads 1 and the cap is entry 0 of equipmentLevelClamp, 10, where a
  // piece of rarity 1 has 20.
  EXPECT_EQ(detail->levelLabel->text(), "<color=#3C2D1D><size=60>1</size></color>/10") << "the cap of grade 0";
  EXPECT_EQ(detail->statATKLabel->text(), "+12");
  EXPECT_EQ(detail->statHPLabel->text(), "+40");
  EXPECT_EQ(detail->statNewATKLabel->text(), "");
  EXPECT_FALSE(detail->BottomPanel->activeSelf()) << "nothing to equip or level";
  EXPECT_EQ(detail->subAttributeCellRoot->childCount(), 0);
}

TEST_F(EquipmentDetailTest, TheEquipButtonReportsTheIdAndClosesWithoutChangingTheSet) {
  // Taken by value, so the comparison at the end would notice a change of the live set.
  const std::vector<std::string> set = RuntimeData::UserData()->currEquippings;
  std::vector<std::string> reported;
  auto token = EquipmentDetailEvents::OnEquipmentChangeOwn() += [&](std::string id) { reported.push_back(id); };
  EquipmentDetail_View_Korvane::Param p{Piece(3)};
  // The caller states that the piece is worn. The label follows this flag, and the set is not
  // changed to match it.
  p.isEquipping = true;
  auto* detail = OpenDetail(p);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->equipButtonLabel->text(), "Unequip");
  detail->equipButton->InvokeClick();
  Frames(30);
  // The event is static and the handler refers to a local, so it has to be removed before the test
  // returns.
  EquipmentDetailEvents::OnEquipmentChangeOwn() -= token;
  EXPECT_EQ(reported, std::vector<std::string>{"10_detail"});
  EXPECT_FALSE(ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane));
  // Putting the piece on or off is left to whoever listens to the event.
  EXPECT_EQ(RuntimeData::UserData()->currEquippings, set);
}

}  // namespace

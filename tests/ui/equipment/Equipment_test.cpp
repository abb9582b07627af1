/*
 * Covers the equipment screen and the pop-ups reached from it: detail, awakening, refund, stat
 * breakdown and equip confirmation. The screen sorts the saved list of ids into eight cached
 * slots, changes those slots when the change event names an id, and sends them only when it is
 * left. The awakening pop-up takes a base first and then materials through one call, SelectEquip,
 * and derives candidates, covers and readiness from that. Inventory, worn set, settings, events
 * and tutorial state are shared, so the tests prepare them before opening a view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/AwakeList.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Equipment/EquipList.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Slots = std::array<std::string, 8>;

namespace {

class EquipmentTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    // The unsaved set is static and outlives the screen, so it is reset on both sides of a test;
    // otherwise a set left by one test would be found by the next.
    Equip_View::UnsavedEquippings().reset();
  }
  void TearDown() override {
    Equip_View::UnsavedEquippings().reset();
    SampleAccountTest::TearDown();
  }
  Equip_View* OpenEquip() {
    ViewController::Show(ViewIdentifier::Equip_View, {}, true, false);
    // The new view gets two frames before it is looked up as the current one.
    Frames(2);
    auto* v = ViewController::GetCurrentView<Equip_View>();
    EXPECT_TRUE(v);
    return v;
  }
  // A copy of an owned piece under a new id, owned too.
  Data::EquipmentServerDataPtr Copy(const std::string& from, const std::string& id, int rarity) {
    auto source = Data::EquipmentServerData::CastFromItemData(Owned(from));
    // Decoding gives a separate record, so changing the copy leaves the source piece as it was.
    auto copy = Data::EquipmentServerData::DecodeFromJson(Data::EquipmentServerData::EncodeToJson(source));
    copy->id = id;
    copy->Rarity = rarity;
    copy->Level = 1;
    // Writes only the general item dictionary. The awakening tests call RefreshEquipmentDict after
    // their copies and before opening the screen, so that the typed dictionary holds them too.
    RuntimeData::Inventory()->inventoryDict[GameEnum::ItemType::Equipment][id] = copy;
    return copy;
  }
  // Ids in the order in which the list holds its records, whether or not their cells are in view.
  static std::vector<std::string> Listed(const Equip_View& v) {
    std::vector<std::string> out;
    for (const auto& [id, record] : v.equipScrollView->source.items()) out.push_back(id);
    return out;
  }
};

TEST_F(EquipmentTest, RingsFillTheirSlotsInOrderAndEquipUnequipAndSwapByPosition) {
  Copy("10_e08", "10_e13", 6);  // a third ring
  // The saved list is not in slot order and holds a gap and an id without a piece. Loading goes by
  // type: the katana moves to slot 0 although it stands second, and the two rings take slots 4 and
  // 5 in list order.
  RuntimeData::UserData()->currEquippings = {"10_e09", "10_e02", "", "10_e08", "10_gone"};
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->cachedCurrEquippings, (Slots{"10_e02", "", "", "", "10_e09", "10_e08", "", ""}))
      << "the first ring of the list in slot 4, the second in 5, an id not owned dropped";
  struct Step {
    const char* what;
    const char* id;
    Slots slots;
  };
  // Each step starts from the slots the one before it left. A worn id is taken off; another goes
  // to the slot of its type. For rings the empty one of slots 4 and 5 is used, and with both full
  // slot 4 gives way, so 10_e13 replaces 10_e09.
  const Step steps[] = {
      {"unequipping the ring of slot 5 empties slot 5", "10_e08", {"10_e02", "", "", "", "10_e09", "", "", ""}},
      {"a ring goes to the empty ring slot", "10_e08", {"10_e02", "", "", "", "10_e09", "10_e08", "", ""}},
      {"a third ring replaces the ring of slot 4", "10_e13", {"10_e02", "", "", "", "10_e13", "10_e08", "", ""}},
      {"a katana swaps with the equipped one", "10_e03", {"10_e03", "", "", "", "10_e13", "10_e08", "", ""}},
      {"unequipping the katana", "10_e03", {"", "", "", "", "10_e13", "10_e08", "", ""}},
      {"an armor into its empty slot", "10_e04", {"", "10_e04", "", "", "10_e13", "10_e08", "", ""}},
  };
  for (const Step& s : steps) {
    // Sent through the static event, as the detail pop-up's equip button does, so the screen has
    // to be listening.
    EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke(s.id);
    EXPECT_EQ(v->cachedCurrEquippings, s.slots) << s.what;
    const std::vector<std::string> listed = Listed(*v);
    for (const auto& [id, record] : RuntimeData::Inventory()->EquipmentDict()) {
      const bool equipped = std::find(s.slots.begin(), s.slots.end(), id) != s.slots.end();
      const bool inList = std::find(listed.begin(), listed.end(), id) != listed.end();
      // Two booleans that must differ: a piece is either worn or in the list, not both and not
      // neither.
      EXPECT_NE(equipped, inList) << s.what << ": " << id << " is listed exactly when not equipped";
    }
    for (int i = 0; i < 8; ++i) {
      auto* icon = v->WeaponPanelButtons[static_cast<size_t>(i)].get();
      ASSERT_TRUE(icon);
      // An icon without a record counts as an empty slot.
      const std::string shown = icon->eqData ? icon->eqData->id : "";
      EXPECT_EQ(shown, s.slots[static_cast<size_t>(i)]) << s.what << ": slot icon " << i;
    }
  }
  // The list keeps its order, its gap and the id without a piece: the screen works on its cached
  // slots alone.
  EXPECT_TRUE(RuntimeData::UserData()->currEquippings ==
              (std::vector<std::string>{"10_e09", "10_e02", "", "10_e08", "10_gone"}))
      << "nothing is saved before the screen is left";
}

TEST_F(EquipmentTest, TheDetailPopUpsEquipButtonReportsAndFlipsItsLabel) {
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  auto piece = Data::EquipmentServerData::CastFromItemData(Owned("10_e06"));
  // Opens the detail pop-up for the piece, despite the method's name.
  v->ShowLevelUpView(piece, false);
  Frames(2);
  auto* detail = ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->equipButtonLabel->text(), "Equip");
  detail->equipButton->InvokeClick();
  EXPECT_EQ(v->cachedCurrEquippings[2], "10_e06");
  // No frame has run since the click, so the closing pop-up still exists and its label can be
  // read.
  EXPECT_EQ(detail->equipButtonLabel->text(), "Unequip");
  Frames(30);
  EXPECT_FALSE(ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane))
      << "the tap closes the pop-up";
  // Opened again on the equipped piece, it offers to take it off.
  v->ShowLevelUpView(piece, false);
  Frames(2);
  detail = ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->equipButtonLabel->text(), "Unequip");
  detail->equipButton->InvokeClick();
  EXPECT_EQ(v->cachedCurrEquippings[2], "");
  EXPECT_EQ(detail->equipButtonLabel->text(), "Equip");
}

TEST_F(EquipmentTest, BattlePowerInSinglePrecision) {
  struct Row {
    int hp, atk, def, power;
  };
  // The rows work out to HP / 10 + ATK * 2 + DEF * 1.2, rounded up and kept between 0 and the
  // largest int. The negative row gives -500 + 20 = -480 and so 0; the last one comes to about
  // 7.1e9 and is held at 2147483647. 15 / 10 turns into 2 because single precision lands just
  // above 1.5.
  const Row rows[] = {
      {1000, 100, 50, 360},  // ceil(100 + (200 + 60))
      {0, 0, 0, 0},
      {15, 0, 0, 2},         // 1.5000001 rounds up
      {0, 0, 1, 2},          // 1.2 rounds up
      {-5000, 10, 0, 0},     // below 0 counts as 0
      {2147483647, 2147483647, 2147483647, 2147483647},
  };
  for (const Row& r : rows) {
    GameCommon::Status s;
    s.HP = r.hp;
    s.ATK = r.atk;
    s.DEF = r.def;
    EXPECT_EQ(Equip_View::BattlePowerOf(s), r.power) << r.hp << " " << r.atk << " " << r.def;
  }
}

TEST_F(EquipmentTest, AwakeningMaterialsAndCandidatesByBaseRarity) {
  // Indexed by rarity - 1: rarities 4 and 6 to 9 take one material, the others two.
  const int materials[] = {2, 2, 2, 1, 2, 1, 1, 1, 1, 2, 2, 2};
  for (int rarity = 1; rarity <= 12; ++rarity)
    EXPECT_EQ(EquipmentAwake_View_Korvane::RuleOf(rarity).materials, materials[rarity - 1]) << rarity;

  // Katana pieces: e02 (rarity 5), e03 (7); the copies below fill the tiers.
  Copy("10_e02", "10_k4a", 4);   // kind 6101 at the tier base 4
  Copy("10_e03", "10_k4b", 4);   // kind 6102 at 4
  Copy("10_e04", "10_a4", 4);    // an armor at 4: another type
  Copy("10_e03", "10_k7a", 7);   // kind 6102 at 7
  Copy("10_e02", "10_k7b", 7);   // kind 6101 at 7
  Copy("10_e02", "10_k10", 10);  // kind 6101 at 10
  RuntimeData::Inventory()->RefreshEquipmentDict();
  Equip_View* equip = OpenEquip();
  ASSERT_TRUE(equip);
  struct Row {
    const char* base;
    int materials;
    std::vector<std::string> candidates;
  };
  // The candidate rule depends on the rarity of the base: it may ask for its own rarity or for a
  // lower one, and for the same kind or only the same type. The base is among its own candidates
  // wherever it meets the rule, as 10_e08 does; 10_k10 asks for rarity 7 and so is not.
  const Row rows[] = {
      {"10_e08", 1, {"10_e08"}},                         // rarity 6: its own rarity and kind
      {"10_e02", 2, {"10_k4a", "10_k4b"}},               // rarity 5: rarity 4 of its type, any kind
      {"10_k4a", 1, {"10_k4a", "10_k4b"}},               // rarity 4: the same
      {"10_k10", 2, {"10_k7b"}},                         // rarity 10: rarity 7, its own kind
      {"10_e03", 1, {"10_e03", "10_k7a", "10_k7b"}},     // rarity 7: rarity 7, any kind
      {"10_e01", 2, {"10_e01"}},                         // rarity 1: its own rarity and kind
  };
  for (const Row& r : rows) {
    ViewController::ShowPopupView(ViewIdentifier::EquipmentAwake_View_Korvane, EquipmentAwake_View_Korvane::Param{}, false);
    Frames(1);
    auto* awake = ViewController::GetPopupView<EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
    ASSERT_TRUE(awake) << r.base;
    // With nothing chosen yet, the first piece selected becomes the base.
    awake->SelectEquip(Data::EquipmentServerData::CastFromItemData(Owned(r.base)));
    EXPECT_EQ(awake->materialAmount, r.materials) << r.base;
    std::vector<std::string> got;
    for (const auto& [id, record] : awake->filteredDict) got.push_back(id);
    std::vector<std::string> want = r.candidates;
    // The dictionary hands out its ids sorted, so the expected ids are sorted the same way.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << r.base;
    // The covers: the third slot with one material; on the list, every piece that is neither
    // the base nor a candidate.
    ASSERT_EQ(awake->selectMaterialButtonDisabledCover.size(), 3u);
    EXPECT_FALSE(awake->selectMaterialButtonDisabledCover[0]->activeSelf()) << r.base;
    EXPECT_FALSE(awake->selectMaterialButtonDisabledCover[1]->activeSelf()) << r.base;
    // Slot 0 holds the base and slots 1 and 2 the materials, so a base with one material leaves
    // slot 2 closed.
    EXPECT_EQ(awake->selectMaterialButtonDisabledCover[2]->activeSelf(), r.materials == 1) << r.base;
    size_t cells = 0;
    awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) {
      ++cells;
      const bool candidate = std::find(want.begin(), want.end(), item.id) != want.end();
      EXPECT_EQ(item.cell->selectedCover->activeSelf(), item.id == r.base) << r.base << ": " << item.id;
      // The base is excepted by name because it need not be a candidate itself.
      EXPECT_EQ(item.cell->disabledCover->activeSelf(), item.id != r.base && !candidate) << r.base << ": " << item.id;
    });
    // ForEachVisibleItem visits only cells on view. This makes sure that the cover checks above
    // reached the whole inventory.
    EXPECT_EQ(cells, RuntimeData::Inventory()->EquipmentDict().size()) << "every owned piece is in view";
    // Closed and opened again for each base, so no selection carries over to the next row.
    ViewController::ClosePopupView(ViewIdentifier::EquipmentAwake_View_Korvane);
    Frames(30);
  }
}

TEST_F(EquipmentTest, AwakeningSelectionFillsTheSlotsUntilReady) {
  Copy("10_e08", "10_r6", 6);
  RuntimeData::Inventory()->RefreshEquipmentDict();
  ASSERT_TRUE(OpenEquip());
  ViewController::ShowPopupView(ViewIdentifier::EquipmentAwake_View_Korvane, EquipmentAwake_View_Korvane::Param{}, false);
  Frames(1);
  auto* awake = ViewController::GetPopupView<EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake);
  auto piece = [&](const char* id) { return Data::EquipmentServerData::CastFromItemData(Owned(id)); };
  awake->SelectEquip(piece("10_e08"));
  EXPECT_FALSE(awake->readyToAwake);
  awake->SelectEquip(piece("10_e03"));  // not a candidate
  EXPECT_EQ(awake->selectedItemIconKeys[1], "");
  // Rarity 6 takes a single material, so one candidate completes the selection.
  awake->SelectEquip(piece("10_r6"));
  EXPECT_TRUE(awake->readyToAwake);
  EXPECT_TRUE(awake->upgradeButton->interactable);
  awake->SelectEquip(piece("10_r6"));  // a second tap deselects
  EXPECT_FALSE(awake->readyToAwake);
  awake->SelectEquip(piece("10_r6"));
  // Tapping the base takes the material out with it, since the material was chosen to suit that
  // base.
  awake->SelectEquip(piece("10_e08"));  // the base again clears everything
  EXPECT_EQ(awake->selectedItemIconKeys, (std::array<std::string, 3>{"", "", ""}));
  EXPECT_FALSE(awake->upgradeButton->interactable);
}

// The pop-up's own controls: cells of its list, the slot buttons and the preview.
TEST_F(EquipmentTest, AwakeningThroughTheListCellsSlotButtonsAndPreview) {
  Copy("10_e08", "10_r6", 6);  // a second rarity-6 ring of kind 6501
  RuntimeData::Inventory()->RefreshEquipmentDict();
  // Set before the screen opens; the markers tested below follow the order of these three ids.
  RuntimeData::UserData()->currEquippings = {"10_e02", "10_e09", "10_e08"};
  Equip_View* equip = OpenEquip();
  ASSERT_TRUE(equip);
  equip->awakeButton->InvokeClick();
  Frames(2);
  auto* awake = ViewController::GetPopupView<EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake);
  // Looks only through the cells in view and reports an id that has none as a failure.
  auto cell = [&](const std::string& id) {
    AwakeListViewItem* found = nullptr;
    awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) {
      if (item.id == id) found = &item;
    });
    EXPECT_TRUE(found) << id;
    return found ? found->cell.get() : nullptr;
  };
  // The card of a chosen piece hangs below its slot's button, so it is found among the button's
  // children.
  auto slotCard = [&](int slot) {
    return awake->selectMaterialButton[static_cast<size_t>(slot)]->gameObject()->GetComponentInChildren<SelectableInventoryEquipIcon>();
  };
  auto detail = [] { return ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane); };
  // Closes just the detail; CloseAllPopUpView would take the awakening pop-up and its selection
  // away as well.
  auto closeDetail = [&] {
    ViewController::ClosePopupView(ViewIdentifier::EquipmentDetail_View_Korvane);
    Frames(30);
  };

  // Best first: rarity 12, 11, 10 ... 1; the equipped pieces wear their slot's marker.
  const std::vector<std::string> listed = awake->ListedIds();
  ASSERT_EQ(listed.size(), RuntimeData::Inventory()->EquipmentDict().size());
  // Only the first three are compared: rarity 12, 11 and 10.
  EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 3), (std::vector<std::string>{"10_e10", "10_e09", "10_e05"}));
  // The marker number is the place of the piece in the worn set, not one of the eight slots:
  // 10_e09 is a ring, which the screen keeps in slot 4, and it shows marker 1.
  struct Marker {
    const char* id;
    int shown;  // -1 none
  } markers[] = {{"10_e02", 0}, {"10_e09", 1}, {"10_e08", 2}, {"10_r6", -1}};
  for (const Marker& m : markers)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(cell(m.id)->EquippedIcon[static_cast<size_t>(i)]->activeSelf(), i == m.shown) << m.id << " marker " << i;
  EXPECT_EQ(awake->upgradePriceLabel->text(), "0");
  // The cover stays over the awakening until a base and its materials are complete.
  EXPECT_TRUE(awake->awakeCover->activeSelf());
  EXPECT_TRUE(awake->awakeResultIcon->emptyImage->activeSelf());
  EXPECT_FALSE(awake->awakeResultIcon->button->interactable);

  // A hold opens the piece's detail without its equip panel and selects nothing.
  cell("10_e04")->button->OnHold();
  Frames(2);
  ASSERT_TRUE(detail());
  EXPECT_EQ(detail()->param.equipmentServerData->id, "10_e04");
  // The piece is only looked at from here, so the detail offers neither equipping nor levelling.
  EXPECT_FALSE(detail()->BottomPanel->activeSelf());
  EXPECT_EQ(awake->selectedItemIconKeys[0], "");
  closeDetail();

  // The base: its card in slot 0, the preview one rarity up.
  cell("10_e08")->button->InvokeClick();
  EXPECT_EQ(awake->selectedItemIconKeys[0], "10_e08");
  ASSERT_TRUE(slotCard(0));
  EXPECT_EQ(slotCard(0)->eqData->id, "10_e08");
  ASSERT_TRUE(awake->awakeResultIcon->eqData);
  // The base has rarity 6 and the result shows 7, while the owned record keeps its 6.
  EXPECT_EQ(awake->awakeResultIcon->eqData->Rarity, 7);
  EXPECT_EQ(Data::EquipmentServerData::CastFromItemData(Owned("10_e08"))->Rarity, 6) << "the preview is a copy";
  EXPECT_FALSE(awake->awakeResultIcon->emptyImage->activeSelf());
  EXPECT_TRUE(awake->awakeResultIcon->button->interactable);
  EXPECT_TRUE(awake->selectMaterialButtonDisabledCover[2]->activeSelf()) << "rarity 6: one material";

  // Not a candidate: nothing. The candidate fills slot 1 and the pop-up is ready.
  cell("10_e09")->button->InvokeClick();
  // 10_e09 is a ring of rarity 11, and this base wants rarity 6 of its own kind.
  EXPECT_EQ(awake->selectedItemIconKeys[1], "");
  cell("10_r6")->button->InvokeClick();
  EXPECT_EQ(awake->selectedItemIconKeys[1], "10_r6");
  ASSERT_TRUE(slotCard(1));
  EXPECT_EQ(slotCard(1)->eqData->id, "10_r6");
  EXPECT_TRUE(awake->readyToAwake);
  EXPECT_FALSE(awake->awakeCover->activeSelf());
  EXPECT_TRUE(awake->upgradeButton->interactable);
  awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) {
    const bool chosen = item.id == "10_e08" || item.id == "10_r6";
    EXPECT_EQ(item.cell->selectedCover->activeSelf(), chosen) << item.id;
    EXPECT_EQ(item.cell->disabledCover->activeSelf(), !chosen) << item.id << ": ready, every other cell disabled";
  });

  // Holding the preview shows the base awakened; holding a slot shows its piece.
  awake->awakeResultIcon->button->OnHold();
  Frames(2);
  ASSERT_TRUE(detail());
  // The preview record keeps the id of the base; only its rarity tells the two apart.
  EXPECT_EQ(detail()->param.equipmentServerData->id, "10_e08");
  EXPECT_EQ(detail()->param.equipmentServerData->Rarity, 7);
  EXPECT_FALSE(detail()->BottomPanel->activeSelf());
  closeDetail();
  awake->selectMaterialButton[1]->OnHold();
  Frames(2);
  ASSERT_TRUE(detail());
  EXPECT_EQ(detail()->param.equipmentServerData->id, "10_r6");
  closeDetail();
  awake->selectMaterialButton[2]->OnHold();  // empty: nothing
  Frames(2);
  EXPECT_FALSE(detail());

  // Tapping the material's slot takes it out: the candidates come back.
  awake->selectMaterialButton[1]->InvokeClick();
  EXPECT_EQ(awake->selectedItemIconKeys[1], "");
  EXPECT_FALSE(awake->itemIconDict.count("10_r6")) << "the slot's card goes with it";
  // With a material slot free again, the candidates lose their cover and the rest of the list
  // keeps it.
  EXPECT_FALSE(cell("10_r6")->disabledCover->activeSelf());
  EXPECT_TRUE(cell("10_e09")->disabledCover->activeSelf());
  EXPECT_TRUE(awake->awakeCover->activeSelf());

  // The base's cell again clears the base, the preview and every mark.
  cell("10_r6")->button->InvokeClick();
  // The material is put back first, so that this tap has a base, a material and a preview to
  // clear.
  cell("10_e08")->button->InvokeClick();
  EXPECT_EQ(awake->selectedItemIconKeys, (std::array<std::string, 3>{"", "", ""}));
  EXPECT_TRUE(awake->itemIconDict.empty());
  EXPECT_TRUE(awake->awakeResultIcon->emptyImage->activeSelf());
  EXPECT_FALSE(awake->awakeResultIcon->eqData);
  EXPECT_FALSE(awake->awakeResultIcon->button->interactable);
  // Without a base there is neither a candidate nor a piece to rule out, so no cell carries a
  // mark.
  awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) {
    EXPECT_FALSE(item.cell->selectedCover->activeSelf()) << item.id;
    EXPECT_FALSE(item.cell->disabledCover->activeSelf()) << item.id;
  });
}

TEST_F(EquipmentTest, AwakeningCellsScrolledIntoViewTakeTheirMarks) {
  // Forty low katanas sort to the end of the list, below the view; one of them is the base, so
  // the rows that scroll in change from disabled to candidates.
  for (int i = 0; i < 40; ++i) Copy("10_e01", "10_low" + std::to_string(100 + i), 1);
  // The forty copies, 10_low100 to 10_low139, have to be in the typed dictionary before the pop-up
  // builds its list.
  RuntimeData::Inventory()->RefreshEquipmentDict();
  ASSERT_TRUE(OpenEquip());
  ViewController::ShowPopupView(ViewIdentifier::EquipmentAwake_View_Korvane, EquipmentAwake_View_Korvane::Param{}, false);
  Frames(1);
  auto* awake = ViewController::GetPopupView<EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake);
  awake->SelectEquip(Data::EquipmentServerData::CastFromItemData(Owned("10_low100")));
  EXPECT_EQ(awake->filteredDict.size(), 41u) << "its rarity and kind: the forty and 10_e01";
  // Taken from the list itself, so the test does not depend on how equal pieces are sorted.
  const std::string last = awake->ListedIds().back();
  bool lastShown = false;
  awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) { lastShown = lastShown || item.id == last; });
  // Were the last row on view already, the scroll below would prove nothing.
  ASSERT_FALSE(lastShown) << "the end of the list starts out of view";

  Engine::ScrollRect* sr = awake->inventoryScrollView->scrollRect();
  // The content's height less the height of the viewport is the furthest offset, which brings the
  // last row into view.
  sr->SetContentPosition({0, sr->content->rect().height - sr->viewRect()->rect().height});
  // Gives the list time to fill the cells that have come into view.
  Frames(2);
  int shown = 0;
  awake->inventoryScrollView->ForEachVisibleItem([&](AwakeListViewItem& item) {
    ++shown;
    lastShown = lastShown || item.id == last;
    // The base needs no exception here, as it is one of the 41 candidates.
    EXPECT_EQ(item.cell->disabledCover->activeSelf(), !awake->IsCandidate(item.id)) << item.id;
  });
  EXPECT_TRUE(lastShown);
  // Keeps the loop above from passing without having visited a cell.
  EXPECT_GT(shown, 0);
}

TEST_F(EquipmentTest, RefundRoundsHalvesToEven) {
  struct Row {
    std::vector<int> table;
    float rate;
    int level, amount;
  };
  // The table is summed up to the given level, multiplied by the rate and rounded, with halves
  // going to the even neighbour: 15 * 0.5 = 7.5 gives 8, 5 * 0.5 = 2.5 gives 2 and 7 * 0.5 = 3.5
  // gives 4. The last row sums to twice the largest int and is held at that limit.
  const Row rows[] = {
      {{0, 0, 5, 10}, 0.5f, 3, 8},  // 7.5
      {{0, 5}, 0.5f, 1, 2},         // 2.5
      {{0, 7}, 0.5f, 1, 4},         // 3.5
      {{0, 0, 5, 10}, 0.0f, 3, 0},
      {{0, 0, 5, 10}, 0.5f, 9, 8},  // a level past the table sums the table
      {{0, 2147483647, 2147483647}, 1.0f, 2, 2147483647},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ConsumeEquipmentRefundConfirm_View::RequiredCostAmount(r.table, r.rate, r.level), r.amount) << r.level;
}

TEST_F(EquipmentTest, RefundPopUpMergesMaterialsAndAZeroRefundStillConfirms) {
  auto setting = RuntimeData::Setting();
  // Changed before the pop-up opens, which works out the refund from the shared settings. Gold per
  // piece at level 3 is (100 + 200) * 0.5 = 150.
  setting->equipmentLevelUpTableMaterial = {0, 0, 5, 10};
  setting->equipmentLevelUpTableCurrency = {0, 0, 100, 200};
  setting->equipmentAwakeReturn_Mat = 0.5f;
  setting->equipmentAwakeReturn_Gold = 0.5f;
  auto a = Copy("10_e04", "10_l3a", 4);
  auto b = Copy("10_e06", "10_l3b", 4);
  // Copy sets level 1, so the level is raised afterwards.
  a->Level = b->Level = 3;
  int confirmed = 0;
  ConsumeEquipmentRefundConfirm_View::Param p{{a, b}, [&] { ++confirmed; }};
  auto* view = dynamic_cast<ConsumeEquipmentRefundConfirm_View*>(
      ViewController::ShowPopupView(ViewIdentifier::ConsumeEquipmentRefundConfirm_View, p, false));
  ASSERT_TRUE(view);
  Frames(1);
  ASSERT_EQ(view->refundMaterials.size(), 1u);
  EXPECT_EQ(view->refundMaterials[0].first, "9_1");
  // Each piece is rounded before the amounts are added. Rounding the joint sum of 30 * 0.5 would
  // give 15.
  EXPECT_EQ(view->refundMaterials[0].second, 16) << "two of 7.5, each rounded to 8";
  EXPECT_EQ(view->refundGold, 300);
  ASSERT_EQ(view->refundIconRoot->childCount(), 2) << "the material and the gold";
  EXPECT_EQ(confirmed, 0);
  view->confirmButton->InvokeClick();
  EXPECT_EQ(confirmed, 1);
  Frames(30);

  // With both rates at 0 there is no refund to show, so the pop-up has to run the callback itself
  // and go away without a click.
  setting->equipmentAwakeReturn_Mat = 0;
  setting->equipmentAwakeReturn_Gold = 0;
  ViewController::ShowPopupView(ViewIdentifier::ConsumeEquipmentRefundConfirm_View, p, false);
  Frames(30);
  EXPECT_EQ(confirmed, 2) << "nothing to give back confirms with nothing";
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::ConsumeEquipmentRefundConfirm_View));
}

}  // namespace

namespace {

class StatBreakdownTest : public Korvane::Testing::SampleAccountTest {
 protected:
  EquipViewBuffDetail_View* Open(EquipViewBuffDetail_View::Param p) {
    // Closes the pop-up of an earlier row first, so a table can call Open in a loop without
    // closing anything itself.
    ViewController::CloseAllPopUpView();
    Frames(30);
    auto* v = dynamic_cast<EquipViewBuffDetail_View*>(ViewController::ShowPopupView(ViewIdentifier::EquipViewBuffDetail_View, p, false));
    Frames(1);
    return v;
  }
  // Takes the text of the children that have a description cell, in display order; a null root
  // gives an empty list.
  static std::vector<std::string> Lines(Engine::RectTransform* root) {
    std::vector<std::string> out;
    for (int i = 0; root && i < root->childCount(); ++i)
      if (auto* cell = root->GetChild(i)->gameObject()->GetComponent<BuffDetailDescriptionCell>()) out.push_back(cell->descriptionText->text());
    return out;
  }
  // Adds nothing to the text and only marks an expected line as one; Value adds the colour tag,
  // with a space inside it after the number.
  static std::string Line(const std::string& text) { return text; }
  static std::string Value(const std::string& v) { return "<color=#FF7200>" + v + " </color>"; }
};

TEST_F(StatBreakdownTest, SumsStacksAndLinesOverTheBuffTable) {
  GameCommon::Status base;
  base.HP = 1200;
  base.ATK = 150;
  struct Row {
    const char* what;
    std::vector<std::string> baseAttributes;
    std::vector<std::pair<std::string, int>> subs;  // key, rolls
    std::vector<std::pair<std::string, float>> values;
    std::vector<std::string> special;  // special lines in order
  };
  // One roll of Focus is worth 0.05, so two stacks give 0.1, and four are cut to the maximum of
  // three, 0.15. A base attribute counts as one stack, and a group gives one to each member.
  const Row rows[] = {
      {"nothing", {}, {}, {{"baseATK", 150}, {"baseHP", 1200}, {"ATK", 0}, {"CriticalChance", 0}}, {}},
      {"a sub-attribute rolled twice counts two stacks", {}, {{"Focus", 2}}, {{"CriticalChance", 0.1f}}, {}},
      {"two of them stop at the buff's maximum of 3", {}, {{"Focus", 2}, {"Focus", 2}}, {{"CriticalChance", 0.15f}}, {}},
      {"a group's members count a stack each", {"Offense"}, {}, {{"ATK", 0.2f}, {"AttackSpeed", 0.05f}}, {}},
      {"a repeated Refresh buff adds nothing", {"AtkUp", "AtkUp"}, {}, {{"ATK", 0.2f}}, {}},
      // The maximum's buffs do not count as summed: each also gets its own line (a missing term
      // shows itself).
      {"immunity takes the largest, as a special line", {"BreakProtect", "IronWill"}, {}, {{"ImmunityLevel", 5}},
       {Line("Immunity level " + Value("500")), Line("Buff/BreakProtect"), Line("Buff/IronWill")}},
      // 0.3 times 100 in single precision.
      {"a final damage buff is a special line", {"Defense"}, {}, {{"FinalDamageMultiplier", 0.3f}, {"DEF", 0.5f}},
       {Line("Final damage " + Value("30.000002") + "%")}},
      {"a buff of no stat shows its description", {"Regeneration"}, {}, {}, {Line("Heals 2% of maximum HP every second for 10 s.")}},
  };
  for (const Row& r : rows) {
    EquipViewBuffDetail_View::Param p;
    p.baseStatus = base;
    p.baseAttributes = r.baseAttributes;
    for (const auto& [key, rolls] : r.subs) {
      Data::SubAttributeInfoData sub;
      sub.buffKey = key;
      // The number of rolls is what the breakdown counts as stacks.
      sub.rolledValue = rolls;
      p.subAttributes.push_back(sub);
    }
    auto* v = Open(p);
    ASSERT_TRUE(v) << r.what;
    for (const auto& [key, value] : r.values) EXPECT_FLOAT_EQ(v->ValueOf(key), value) << r.what << " " << key;
    const std::vector<std::string> stats = Lines(v->buffDetailsRoot.get());
    // Stats at 0 keep their line, so a fixed index below names the same stat in every row.
    ASSERT_EQ(stats.size(), 8u) << r.what << ": a line for every stat, whatever its value";
    EXPECT_EQ(stats[0], Line("ATK " + Value("150"))) << r.what;
    EXPECT_EQ(stats[1], Line("HP " + Value("1200"))) << r.what;
    EXPECT_EQ(Lines(v->specialBuffDetailsRoot.get()), r.special) << r.what;
    // The frame around the special lines is hidden along with them when there are none.
    EXPECT_EQ(v->specialBuffDetailsRoot->parent()->gameObject()->activeSelf(), !r.special.empty()) << r.what;
  }
}

TEST_F(StatBreakdownTest, TheEquipmentScreenPassesTheSetsUnlockedAttributes) {
  // Display tiers count from 0: rarity 4 to 10 unlock the first key, 11 and above both. e03 (kind 6102,
  // rarity 7), e05 (6201, rarity 10) and e08 (6501, rarity 6) give their first.
  RuntimeData::UserData()->currEquippings = {"10_e03", "10_e05", "10_e08"};
  // Opened after the set is changed, since the screen takes its slots from it on opening.
  ViewController::Show(ViewIdentifier::Equip_View, {}, true, false);
  Frames(2);
  auto* equip = ViewController::GetCurrentView<Equip_View>();
  ASSERT_TRUE(equip);
  // The rarities 7, 10 and 6 each unlock just the first key, so the three pieces give three keys,
  // in the order of the set.
  EXPECT_EQ(equip->GetCurrTotalBaseAttributes(), (std::vector<std::string>{"AtkUp", "Defense", "Offense"}));
  // Goes through the screen's own button, so the parameters are the ones the screen puts together.
  equip->BuffDetailButton->InvokeClick();
  Frames(2);
  auto* v = ViewController::GetPopupView<EquipViewBuffDetail_View>(ViewIdentifier::EquipViewBuffDetail_View);
  ASSERT_TRUE(v);
  const std::vector<std::string> stats = Lines(v->buffDetailsRoot.get());
  ASSERT_EQ(stats.size(), 8u);
  EXPECT_EQ(stats[2], Line("ATK bonus " + Value("20") + "%")) << "AtkUp twice, a Refresh buff: once";
  EXPECT_EQ(stats[3], Line("HP bonus " + Value("0") + "%"));
  // The 0.5 of Defense shown times 100; the attack speed below is the 0.05 that comes with
  // Offense.
  EXPECT_EQ(stats[4], Line("DEF bonus " + Value("50") + "%"));
  EXPECT_EQ(stats[5], Line("Attack speed " + Value("5") + "%"));
  EXPECT_EQ(stats[6], Line("Critical chance " + Value("0") + "%"));
  EXPECT_EQ(Lines(v->specialBuffDetailsRoot.get()), (std::vector<std::string>{Line("Final damage " + Value("30.000002") + "%")}));
}

}  // namespace

namespace {

using AwakePopUpsTest = EquipmentTest;

// The fixture name is an alias of EquipmentTest, so Copy and the reset of the unsaved set apply
// here as well.
TEST_F(AwakePopUpsTest, TheResultCardPlacesTheSubAttributesAndThePickerMarksTheChosenPiece) {
  struct Row {
    std::vector<std::pair<std::string, int>> subs;  // key, roll
    std::vector<std::pair<int, std::string>> shown;
  };
  // shown pairs a key with its position on the card. The first two sub-attributes take positions 0
  // and 1 and the third takes 3, not 2, which is why AtkUp in the second row stands at 3. The
  // hidden middle one does not move it up.
  const Row rows[] = {
      {{{"Focus", 1}, {"Vigor", 2}}, {{0, "Focus"}, {1, "Vigor"}}},
      {{{"Focus", 1}, {"", -1}, {"AtkUp", 1}}, {{0, "Focus"}, {3, "AtkUp"}}},  // an empty key at -1 stays hidden
      {{{"", -2}}, {{0, ""}}},                                                 // below -1: not revealed yet
      {{}, {}},
  };
  for (const Row& r : rows) {
    auto eq = Copy("10_e03", "10_card", 8);
    // The copy brings along the sub-attributes of 10_e03, which would mix with those of the row.
    eq->SubAttributes.clear();
    for (const auto& [key, roll] : r.subs) {
      Data::EquipmentServerData::SubAttributeInfo sub;
      sub.buffKey = key;
      sub.rolledValue = roll;
      eq->SubAttributes.push_back(sub);
    }
    // The rows are read without running a frame, so the card has to build them while it is being
    // shown.
    auto* card = dynamic_cast<AwakeSuccess_View*>(
        ViewController::ShowPopupView(ViewIdentifier::AwakeSuccess_View, AwakeSuccess_View::Param{eq}, false));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->shownAttributes, r.shown);
    ASSERT_EQ(card->subAttributeCellRoot->childCount(), static_cast<int>(r.shown.size()));
    // Attribute rows coloured by their position; an unrevealed roll reads as a random bonus.
    const auto& colours = GameConfig::ColorConfig().attributeRarityColor;
    // Child i is the i-th shown row, while its colour goes by the position in shown[i].first, so
    // the two numbers part after a hidden one.
    for (size_t i = 0; i < r.shown.size(); ++i) {
      auto* row = card->subAttributeCellRoot->GetChild(static_cast<int>(i))->gameObject()->GetComponent<SubAttributeDescriptionCell>();
      ASSERT_TRUE(row);
      ASSERT_LT(static_cast<size_t>(r.shown[i].first), colours.size());
      EXPECT_EQ(row->unlockedImage->color(), colours[static_cast<size_t>(r.shown[i].first)]) << r.shown[i].second;
      EXPECT_FALSE(row->lockedImage->gameObject()->activeSelf());
      if (r.shown[i].second.empty()) EXPECT_EQ(row->descriptionText->text(), "<color=#000000>Random bonus</color>");
      else EXPECT_NE(row->descriptionText->text().find("<indent=0%>"), std::string::npos) << row->descriptionText->text();
    }
    EXPECT_EQ(card->levelLabel->text(), "Lv.1");
    ASSERT_TRUE(card->itemIcon && card->itemIcon->ItemData());
    EXPECT_EQ(card->itemIcon->ItemData()->id, "10_card");
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
  // With no piece in the parameters the pop-up still opens, but without its info panel.
  auto* empty = dynamic_cast<AwakeSuccess_View*>(ViewController::ShowPopupView(ViewIdentifier::AwakeSuccess_View, AwakeSuccess_View::Param{}, false));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->infoPanelObj->activeSelf());
  ViewController::CloseAllPopUpView();
  Frames(30);

  Data::EquipmentServerDataPtr picked;
  AwakeSelectItem_View::Param p;
  // The cards follow the order of this list, so card 0 is 10_e01 and card 1 is 10_e12, the one
  // marked through selectingID.
  p.dataList = {Data::EquipmentServerData::CastFromItemData(Owned("10_e01")), Data::EquipmentServerData::CastFromItemData(Owned("10_e12"))};
  p.selectingID = "10_e12";
  p.iconOnClick = [&](Data::EquipmentServerDataPtr eq) { picked = eq; };
  auto* picker = dynamic_cast<AwakeSelectItem_View*>(ViewController::ShowPopupView(ViewIdentifier::AwakeSelectItem_View, p, false));
  ASSERT_TRUE(picker);
  EXPECT_FALSE(picker->noMaterialObject->activeSelf());
  ASSERT_EQ(picker->iconRoot->childCount(), 2);
  auto card = [&](int i) { return picker->iconRoot->GetChild(i)->gameObject()->GetComponent<SelectableInventoryEquipIcon>(); };
  EXPECT_FALSE(card(0)->selectedCover->activeSelf());
  EXPECT_TRUE(card(1)->selectedCover->activeSelf());
  // A tap on the unmarked card hands its piece to the callback and closes the picker.
  card(0)->button->InvokeClick();
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->id, "10_e01");
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::AwakeSelectItem_View));
  // The same parameters with an empty list: the picker opens and shows its mark for no material.
  p.dataList.clear();
  picker = dynamic_cast<AwakeSelectItem_View*>(ViewController::ShowPopupView(ViewIdentifier::AwakeSelectItem_View, p, false));
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->noMaterialObject->activeSelf());
}

}  // namespace

namespace {

TEST_F(EquipmentTest, TheCloseButtonOnThePageGoesBackAndSavesTheSet) {
  // Starts from an empty set, so the saved list can hold only what the event below puts in.
  RuntimeData::UserData()->currEquippings = {};
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke("10_e06");
  v->closeButton->InvokeClick();
  Frames(30);
  EXPECT_NE(ViewController::CurrentViewId(), ViewIdentifier::Equip_View);
  ASSERT_TRUE(Equip_View::UnsavedEquippings()) << "the save was sent (no server here: it stays unsaved)";
  // All eight slots are sent, the empty ones included, so the position in the list tells the slot:
  // index 2 for 10_e06.
  EXPECT_EQ(*Equip_View::UnsavedEquippings(), (std::vector<std::string>{"", "", "10_e06", "", "", "", "", ""}));
}

TEST_F(EquipmentTest, TheListSquishesWithItsScroll) {
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->inventoryRect && v->inventoryMask && v->inventoryScrollRect);
  // The rows subtract this offset, so that the content's y and the offset of the mask together
  // give the number noted beside each row.
  const float mask = v->inventoryMask->anchoredPosition().y;
  struct Row {
    // The squish is (y - 100) / (500 - 100), held between 0 and 1: at 300 it is 200 / 400 = 0.5.
    float contentY, squish;
  } rows[] = {
      {100 - mask, 0.0f},        // at the start threshold (100)
      {300 - mask, 0.5f},        // halfway to 500
      {500 - mask, 1.0f},        // complete
      {5000 - mask, 1.0f},       // held to 1
      {-400.0f - mask, 0.0f},    // held to 0
  };
  // The template's clip "Default" grows the list's frame over the top panel by 280 (its bottom
  // stays) and lifts the slot row with it; the frame starts 170 lower, under the player bar.
  ASSERT_TRUE(v->inventoryViewAnimController);
  auto* frame = dynamic_cast<Engine::RectTransform*>(v->inventoryMask->parent());
  auto* slots = dynamic_cast<Engine::RectTransform*>(v->WeaponPanelButtons[0]->transform()->parent());
  ASSERT_TRUE(frame && slots);
  for (const Row& r : rows) {
    Engine::Vector2 at = v->inventoryRect->anchoredPosition();
    at.y = r.contentY;
    // Only y changes; the x position is kept from the rect.
    v->inventoryRect->SetAnchoredPosition(at);
    // The call applies the squish to the screen and returns it, so the rects below are read after
    // it.
    EXPECT_FLOAT_EQ(v->SetViewDeltaSize(), r.squish) << r.contentY;
    EXPECT_NEAR(frame->sizeDelta().y, -930 + 280 * r.squish, 0.01) << r.contentY;
    // The frame's position rises by half of what its height gains, 140 of 280, which keeps the
    // bottom edge in place. At a squish of 0.5 the height value is -790 and the position -375.
    EXPECT_NEAR(frame->anchoredPosition().y, -445 + 140 * r.squish, 0.01) << r.contentY;
    EXPECT_NEAR(slots->anchoredPosition().y, -630 + 280 * r.squish, 0.01) << r.contentY;
    EXPECT_FLOAT_EQ(v->inventoryMask->anchoredPosition().y, mask) << "the scroll's own rect stays in its frame";
  }
  v->scrollSquishCompleteYThreshold = v->scrollUpDeltaYThreshold;  // an empty range
  // With both thresholds equal there is no range to divide by, and the result is 0.
  EXPECT_FLOAT_EQ(v->SetViewDeltaSize(), 0.0f);
}

TEST_F(EquipmentTest, AtTheEquipmentStepTheTutorialFocusesTheFirstListedPiece) {
  TutorialRecord r;
  r.step = TutorialRecord::TutorialStep::GotoEquipment;
  r.isCompleted = false;
  // The record is replaced before the screen opens, because opening the screen at this step is
  // what starts the focus.
  TutorialManager::ReplaceTutorialRecord(r);
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  Frames(60);  // the walk-in
  // The focus is expected on child 1 of the list's content, so there have to be at least two.
  ASSERT_GE(v->inventoryRect->childCount(), 2);
  auto* target = RavikCommon::ButtonExBase::RestrictTarget.get();
  ASSERT_TRUE(target) << "a button is focused";
  Engine::Transform* under = v->inventoryRect->GetChild(1);
  bool inside = false;
  // Walks from the focused button up through its parents; the button may sit anywhere below the
  // list's child.
  for (Engine::Transform* t = target->transform(); t; t = t->parent()) inside = inside || t == under;
  EXPECT_TRUE(inside) << "the focused button is the list's second child's";
  // The focus is held in a static, so it is dropped here, or buttons in later tests would still be
  // limited to this one.
  TutorialManager::LostFocus();
  TutorialManager::Clear();
}

}  // namespace

namespace {

// The slot icon's own states on the shipped row: the level colour at the cap, the empty state and
// the fade, each from a freshly shown piece.
TEST_F(EquipmentTest, TheSlotIconsLevelColourEmptyStateAndFade) {
  RuntimeData::UserData()->currEquippings = {"10_e02"};
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v);
  EquipSlotIcon* icon = v->WeaponPanelButtons[0].get();
  ASSERT_TRUE(icon && icon->eqData);
  // A second reference to the record, since SetupEmpty drops the icon's own one and the later rows
  // need it again.
  const auto record = icon->eqData;
  ASSERT_TRUE(icon->emptyBgObject && icon->equipIconObject && icon->typeObj && icon->lvLabel && icon->fadeCover);
  const float kWhite[3] = {1, 1, 1}, kCapped[3] = {1, 105 / 255.0f, 95 / 255.0f};
  struct Row {
    const char* what;
    // A plain function pointer, which the lambdas of the rows convert to because they capture
    // nothing.
    void (*act)(EquipSlotIcon&, const Data::EquipmentServerDataPtr&);
    bool iconOn;
    const char* level;     // nullptr: not checked
    const float* colour;   // the level's colour
    float alpha;           // the icon's alpha
    bool cover;
  };
  // The capped colour starts at the cap itself, so 19 of 20 is white, 20 of 20 is not, and 0 of 0
  // counts as capped. The last three rows check that a fade or an empty state leaves nothing
  // behind.
  const Row rows[] = {
      {"below the cap", [](EquipSlotIcon& i, const auto&) { i.SetupLevel(19, 20); }, true, "19", kWhite, 1, false},
      {"at the cap", [](EquipSlotIcon& i, const auto&) { i.SetupLevel(20, 20); }, true, "20", kCapped, 1, false},
      {"above the cap", [](EquipSlotIcon& i, const auto&) { i.SetupLevel(21, 20); }, true, "21", kCapped, 1, false},
      {"a cap of 0", [](EquipSlotIcon& i, const auto&) { i.SetupLevel(0, 0); }, true, "0", kCapped, 1, false},
      {"empty", [](EquipSlotIcon& i, const auto&) { i.SetupEmpty(); }, false, nullptr, nullptr, 1, false},
      {"faded", [](EquipSlotIcon& i, const auto&) { i.SetIconFade(); }, true, nullptr, nullptr, 0.65f, true},
      {"faded, then fade reset", [](EquipSlotIcon& i, const auto&) { i.SetIconFade(); i.ResetIconFade(); }, true, nullptr, nullptr, 1, false},
      {"faded, then shown again", [](EquipSlotIcon& i, const auto& r) { i.SetIconFade(); i.Setup(r); }, true, nullptr, nullptr, 1, false},
      {"empty, then shown again", [](EquipSlotIcon& i, const auto& r) { i.SetupEmpty(); i.Setup(r); }, true, nullptr, nullptr, 1, false},
  };
  const auto& tier0 = ColorConfig::Get().itemRarityGradient.at(0);
  for (const Row& r : rows) {
    // Each row starts from a freshly shown piece, so the state of the row before does not matter.
    icon->Setup(record);
    r.act(*icon, record);
    EXPECT_EQ(icon->emptyBgObject->activeSelf(), !r.iconOn) << r.what;
    EXPECT_EQ(icon->equipIconObject->activeSelf(), r.iconOn) << r.what;
    EXPECT_EQ(icon->typeObj->activeSelf(), r.iconOn) << r.what;
    EXPECT_EQ(icon->lvLabel->gameObject()->activeSelf(), r.iconOn) << r.what;
    EXPECT_EQ(icon->button->interactable, r.iconOn) << r.what;
    EXPECT_EQ(icon->eqData != nullptr, r.iconOn) << r.what;
    EXPECT_FLOAT_EQ(icon->iconImage->color().a, r.alpha) << r.what;
    EXPECT_EQ(icon->fadeCover->activeSelf(), r.cover) << r.what;
    if (r.level) EXPECT_EQ(icon->lvLabel->text(), r.level) << r.what;
    // Compared for red, green and blue only; the alpha of the level is not checked.
    if (r.colour)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(icon->lvLabel->color()[c], r.colour[c], 1e-6) << r.what << " channel " << c;
    // An empty slot keeps its rarity frame, in the first colour of tier 0, but shows no
    // sub-rarity.
    if (!r.iconOn) {
      EXPECT_TRUE(icon->rarityBg->gameObject()->activeSelf()) << r.what;
      EXPECT_EQ(icon->rarityBg->colorFrom, tier0.Evaluate(0)) << r.what << ": the frame of rarity 0";
      EXPECT_FALSE(icon->subRarityLabel->gameObject()->activeSelf()) << r.what;
    }
  }
}

// Taps and holds on the shipped screen: a worn slot and a list cell open their piece's detail; an
// empty slot opens nothing.
TEST_F(EquipmentTest, SlotsAndListCellsOpenTheirPiecesDetail) {
  RuntimeData::UserData()->currEquippings = {"10_e02"};
  Equip_View* v = OpenEquip();
  ASSERT_TRUE(v && v->equipScrollView);
  EquipListViewItem* listed = nullptr;
  v->equipScrollView->ForEachVisibleItem([&](EquipListViewItem& item) {
    // The pointer is used throughout the test. Nothing below equips a piece or scrolls the list,
    // so the cell keeps showing 10_e04.
    if (item.id == "10_e04") listed = &item;
  });
  ASSERT_TRUE(listed && listed->cell);
  EXPECT_FALSE(v->WeaponPanelButtons[1]->eqData) << "no armor worn";
  EXPECT_TRUE(v->WeaponPanelButtons[1]->emptyBgObject->activeSelf());
  struct Row {
    const char* what;
    RavikCommon::ButtonEx* button;
    bool hold;
    const char* opened;  // nullptr: nothing
  };
  const Row rows[] = {
      {"a tap on the katana slot", v->WeaponPanelButtons[0]->button.get(), false, "10_e02"},
      {"a hold on the katana slot", v->WeaponPanelButtons[0]->button.get(), true, "10_e02"},
      {"a tap on the empty armor slot", v->WeaponPanelButtons[1]->button.get(), false, nullptr},
      {"a hold on the empty armor slot", v->WeaponPanelButtons[1]->button.get(), true, nullptr},
      {"a tap on a list cell", listed->cell->button.get(), false, "10_e04"},
      {"a hold on a list cell", listed->cell->button.get(), true, "10_e04"},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(r.button) << r.what;
    if (r.hold) {
      // The hold handler is required on the empty slot too; it has to be set and do nothing.
      ASSERT_TRUE(r.button->OnHold) << r.what;
      r.button->OnHold();
    } else {
      r.button->InvokeClick();
    }
    Frames(2);
    auto* detail = ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane);
    if (!r.opened) {
      EXPECT_FALSE(detail) << r.what;
    } else {
      ASSERT_TRUE(detail) << r.what;
      EXPECT_EQ(detail->param.equipmentServerData->id, r.opened) << r.what;
      // Opened from the screen, the detail offers to equip, unlike the one opened from the
      // awakening pop-up.
      EXPECT_TRUE(detail->BottomPanel->activeSelf()) << r.what << ": with its equip panel";
    }
    // A detail left open would be found again in the next row and fail the ones that expect
    // nothing.
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
}

}  // namespace

namespace {

// The yes/no pop-up before equipping, over the equipment screen: the confirm button runs the
// choice once and closes; the cancel button and the dimmed background close without it.
TEST_F(EquipmentTest, TheEquipConfirmRunsTheChoiceOnlyFromItsConfirmButton) {
  ASSERT_TRUE(OpenEquip());
  using Button = Engine::Ref<RavikCommon::ButtonEx> EquippedConfirm_View::*;
  // The pop-up is created anew for each row, so a row names its button as a pointer to member and
  // not as an object.
  struct Row {
    const char* what;
    Button button;
    int runs;
  } rows[] = {
      {"confirm", &EquippedConfirm_View::confirmButton, 1},
      {"cancel", &EquippedConfirm_View::cancelButton, 0},
      {"the dimmed background", &EquippedConfirm_View::blockButton, 0},
  };
  for (const Row& r : rows) {
    // Counted from 0 for each row, so a second run of the same choice would show as 2.
    int runs = 0;
    auto* v = dynamic_cast<EquippedConfirm_View*>(ViewController::ShowPopupView(
        ViewIdentifier::EquippedConfirm_View, EquippedConfirm_View::Param{[&runs] { ++runs; }}, false));
    ASSERT_TRUE(v) << r.what;
    Frames(2);
    EXPECT_EQ(v->confirmButton->gameObject()->GetComponentInChildren<Engine::Text>()->text(), "Confirm");
    EXPECT_EQ(v->cancelButton->gameObject()->GetComponentInChildren<Engine::Text>()->text(), "Cancel");
    (v->*r.button)->InvokeClick();
    Frames(30);
    // Read after the pop-up has had its frames to close, so a choice that ran late during the
    // closing would be counted too.
    EXPECT_EQ(runs, r.runs) << r.what;
    EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::EquippedConfirm_View)) << r.what;
  }
}

}  // namespace

/*
 * Exercises the equipment panel of a character through its cards, its bottom panel and the static
 * events of the level-up pop-up. The fixture puts two Weapon pieces in the inventory and creates
 * the panel unfilled, so a test has to call Setup before it reads anything from it. The panel
 * edits the character's own equipmentDict in place, which is why the checks compare that record
 * with the panel's maps and cards. Frames lets folding and pop-ups settle where a check depends on
 * them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/ViewController/Equipment/CharacterViewEquipmentPanel.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "engine/core/GameObject.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Type = GameEnum::EquipmentType;

namespace {

// The sample's character 11_1001 wearing the old-type pieces: 10_e11 (kind 5001, Weapon) and a
// Core piece the inventory no longer holds. 10_w2 is a second Weapon piece.
class CharacterEquipmentPanelTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    auto source = Data::EquipmentServerData::CastFromItemData(Owned("10_e11"));
    // The JSON round trip gives a separate record, so the new id and rarity leave 10_e11 as it
    // was.
    auto second = Data::EquipmentServerData::DecodeFromJson(Data::EquipmentServerData::EncodeToJson(source));
    second->id = "10_w2";
    second->Rarity = 4;
    RuntimeData::Inventory()->inventoryDict[GameEnum::ItemType::Equipment][second->id] = second;
    character = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
    ASSERT_TRUE(character);
    // The slots hold ids and not records, so an id can outlive its piece.
    character->equipmentDict = {{Type::Weapon, "10_e11"}, {Type::Core, "10_gone"}};
    panel = RavikCommon::ResourcesController::Create<CharacterViewEquipmentPanel>("UI/KorvaneProject/CharacterViewEquipmentPanel",
                                                                                 PopUpLayer());
    // A fatal failure here ends SetUp, and googletest then skips the test body, so the tests use
    // panel without checking it again.
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->equippingUnitButtons.size(), 6u);
  }
  void TearDown() override {
    ViewController::CloseAllPopUpView();
    Frames(30);
    SampleAccountTest::TearDown();
  }
  bool CardShows(int k) const { return panel->equippingUnitButtons[static_cast<size_t>(k)]->itemIcon != nullptr; }
  // Hidden icons are left out. The ids come in the dictionary's own order, and the tests compare
  // that order exactly.
  std::vector<std::string> BottomIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, icon] : panel->bottomPanelItemIconDict)
      if (icon && icon->gameObject()->activeSelf()) ids.push_back(id);
    return ids;
  }
  Data::CharacterServerDataPtr character;
  CharacterViewEquipmentPanel* panel = nullptr;
};

TEST_F(CharacterEquipmentPanelTest, SetUpClearsAWornPieceNoLongerOwnedAndKeepsOnlyTheOldTypes) {
  panel->Setup(character);
  EXPECT_TRUE(CardShows(0)) << "the Weapon card shows 10_e11";
  EXPECT_FALSE(CardShows(1));
  // operator[] would also insert an empty value for an erased key, so this accepts either way of
  // clearing the slot.
  EXPECT_EQ(character->equipmentDict[Type::Core], "") << "cleared on the character's record";
  EXPECT_FALSE(panel->panelExtended);
  EXPECT_FALSE(panel->bottomPanelObject->activeSelf());
  // Types without an owned piece, such as Core, have an entry too. The size is read before
  // operator[] below, which would add a missing type.
  EXPECT_EQ(panel->equipmentDictOnTypes.size(), 6u);
  EXPECT_EQ(panel->equipmentDictOnTypes[Type::Weapon].size(), 2u);
  for (const auto& [type, pieces] : panel->equipmentDictOnTypes)
    for (const auto& [id, record] : pieces) EXPECT_LE(static_cast<int>(record->EquipmentType()), 6) << id;
}

TEST_F(CharacterEquipmentPanelTest, ACardTapUnfoldsOnceThenOnlyMovesTheHighlightAndRefillsTheBottomPanel) {
  panel->Setup(character);
  panel->equippingUnitButtons[0]->button->InvokeClick();
  Frames(30);
  EXPECT_TRUE(panel->panelExtended);
  EXPECT_TRUE(panel->bottomPanelObject->activeSelf());
  EXPECT_TRUE(panel->equippingUnitButtons[0]->highlightBorder->activeSelf());
  EXPECT_EQ(panel->equippingUnitButtons[0]->rectTransform->sizeDelta().x, 140.0f);
  EXPECT_EQ(BottomIds(), (std::vector<std::string>{"10_e11", "10_w2"}));

  // No frames run after this click: the highlight, the type and the bottom panel have to change
  // within the click itself.
  panel->equippingUnitButtons[1]->button->InvokeClick();
  EXPECT_TRUE(panel->panelExtended);
  EXPECT_FALSE(panel->equippingUnitButtons[0]->highlightBorder->activeSelf());
  EXPECT_TRUE(panel->equippingUnitButtons[1]->highlightBorder->activeSelf());
  EXPECT_EQ(panel->currEquipmentType, Type::Core);
  EXPECT_TRUE(BottomIds().empty()) << "no Core piece is owned";
  EXPECT_EQ(panel->itemIconPool.size(), 2u) << "the Weapon icons went back to the pool";

  panel->equippingPanelReverseButton->InvokeClick();
  Frames(30);
  EXPECT_FALSE(panel->panelExtended);
  // Folding gives the card back its full width, 250 against 140 while unfolded.
  EXPECT_EQ(panel->equippingUnitButtons[0]->rectTransform->sizeDelta().x, 250.0f);
}

TEST_F(CharacterEquipmentPanelTest, TheLevelUpEventsEquipUnequipAndRemoveOnTheCharactersSlots) {
  panel->Setup(character);
  int refreshed = 0;
  // Counts changes that took effect: one off and one on make 2, and the unknown id adds nothing.
  panel->SetupRefreshAction([&] { ++refreshed; });
  panel->SetupCharacterViewListener();
  // The event carries only an id; whether the piece goes on or off depends on whether the
  // character wears it now.
  EquipmentLevelUpEvents::OnEquipmentChangeOwn().Invoke("10_e11");  // worn: off
  EXPECT_EQ(character->equipmentDict[Type::Weapon], "");
  EXPECT_EQ(panel->emptyTypeList, std::vector<Type>{Type::Weapon});
  EXPECT_FALSE(CardShows(0));
  EquipmentLevelUpEvents::OnEquipmentChangeOwn().Invoke("10_w2");  // on
  EXPECT_EQ(character->equipmentDict[Type::Weapon], "10_w2");
  EXPECT_TRUE(panel->emptyTypeList.empty());
  EXPECT_EQ(panel->newEquippingDict, (std::map<Type, std::string>{{Type::Weapon, "10_w2"}}));
  EXPECT_TRUE(CardShows(0));
  EquipmentLevelUpEvents::OnEquipmentChangeOwn().Invoke("10_unknown");
  EXPECT_EQ(refreshed, 2);

  // The piece is worn at this point, so its removal has to empty the slot as well as both indexes.
  EquipmentLevelUpEvents::OnEquipmentRemove().Invoke("10_w2");
  EXPECT_FALSE(panel->equipmentDict.count("10_w2"));
  EXPECT_FALSE(panel->equipmentDictOnTypes[Type::Weapon].count("10_w2"));
  EXPECT_EQ(character->equipmentDict[Type::Weapon], "");
  EXPECT_TRUE(panel->newEquippingDict.empty());
  EXPECT_FALSE(CardShows(0));

  panel->ClearCharacterViewListener();
  // 10_e11 is still owned and its slot is empty, so a panel that still listened would put it on.
  EquipmentLevelUpEvents::OnEquipmentChangeOwn().Invoke("10_e11");
  EXPECT_EQ(character->equipmentDict[Type::Weapon], "") << "no longer listening";
}

TEST_F(CharacterEquipmentPanelTest, ThePreviewLeavesTheUnequipButtonInertAndLocksUpgrades) {
  auto piece = Data::EquipmentServerData::CastFromItemData(Owned("10_e11"));
  // The second argument turns the panel into a preview of the given pieces.
  panel->Setup(character, {{"10_e11", piece}});
  EXPECT_TRUE(panel->isLockUpgrade);
  EXPECT_FALSE(panel->bottomPanelUnequipButton->interactable);
  panel->equippingUnitButtons[0]->button->InvokeClick();
  panel->bottomPanelUnequipButton->InvokeClick();
  EXPECT_EQ(character->equipmentDict[Type::Weapon], "10_e11");
  panel->BottomPanelButtonOnTap("10_e11");
  Frames(2);
  auto* detail = ViewController::GetPopupView<EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane);
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->param.lockUpgrade);
  EXPECT_EQ(detail->param.characterID, "11_1001");
  // These are kinds, not ids: 10_e11 is of kind 5001.
  EXPECT_EQ(detail->param.equippingSubIDs, std::vector<int>{5001});
}

}  // namespace

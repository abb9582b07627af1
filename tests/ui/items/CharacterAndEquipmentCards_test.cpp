/*
 * Checks the item widgets that show characters, rewards and equipment: roster cells, portrait
 * cards, one-line item rows and equipment cards. Each widget is created in the popup layer, set up
 * from the sample account or the game's tables, and then read back through its sprites, labels and
 * visible parts. Cards are often set up several times in a row, so the order of calls matters: a
 * later check may rest on what an earlier set-up left. Opened flags go through PlayerPrefs, keyed
 * by the id the cell held at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using IT = GameEnum::ItemType;

namespace {

// A null pointer counts as not shown. Only the object's own active flag is read, so a part can
// count as shown while one of its parents is hidden.
bool Shown(Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
bool Shown(Engine::GameObject* go) { return go && go->activeSelf(); }
// The colour of a level label at its maximum, equal to 255, 105, 95 in bytes.
const Engine::Color kSalmon(1, 0.4117647f, 0.37254903f, 1);

// Fixture with lookups into the character settings and the design table. Both report a missing id
// as a test failure and then return null, while the tests dereference the result directly, so they
// must be given ids that exist.
class CardsTest : public Korvane::Testing::SampleAccountTest {
 protected:
  std::shared_ptr<Data::CharacterSettingData> Setting(int id) {
    const auto* s = RuntimeData::GetInstance().characterSetting.Find(id);
    EXPECT_TRUE(s && *s) << id;
    return s ? *s : nullptr;
  }
  std::shared_ptr<Data::CharacterData> Design(int id) {
    std::shared_ptr<Data::CharacterData> row;
    EXPECT_TRUE(RuntimeData::GetDatabase<RuntimeDB_Project>()->TryGetCharacterData(id, row)) << id;
    return row;
  }
};

// The roster cell: owned characters by their item id, the one shown but not owned by its bare
// id behind the locked cover; the red dot until the cell was opened, keyed by that id.
TEST_F(CardsTest, RosterCellsAndTheirOpenedFlags) {
  CharacterViewUnit* owned = CharacterViewUnit::CreateInstance(PopUpLayer());
  ASSERT_TRUE(owned);
  owned->Setup(*Setting(1002), {});
  // An owned character is known by its inventory item id, the item type 11 followed by the
  // character id. One that is not owned keeps the bare id, as 1011 does below.
  EXPECT_EQ(owned->characterId, "11_1002");
  EXPECT_FALSE(Shown(owned->lockedCover.get()));
  EXPECT_EQ(owned->characterImage->sprite(), "Icons/Character/Rowan:Whole");
  EXPECT_TRUE(Shown(owned->starPanel.get()));
  EXPECT_TRUE(Shown(owned->upgradableRedDot.get())) << "never opened";
  EXPECT_FALSE(Shown(owned->nameLabel.get())) << "the not-owned text stays off an owned cell";

  int lockedTaps = 0;
  CharacterViewUnit* locked = CharacterViewUnit::CreateInstance(PopUpLayer());
  locked->Setup(*Setting(1011), [&] { ++lockedTaps; });
  EXPECT_EQ(locked->characterId, "1011");
  EXPECT_TRUE(Shown(locked->lockedCover.get()));
  EXPECT_FALSE(Shown(locked->starPanel.get()));
  EXPECT_EQ(locked->nameLabel->text(), Translate::T("UI/NotOwned"));
  EXPECT_TRUE(Shown(locked->nameLabel.get()));
  locked->button->InvokeClick();
  EXPECT_EQ(lockedTaps, 1);

  locked->MarkAsOpened();
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("CharacterViewUnit_Opened_1011"), 1);
  // The dot is not changed by marking the cell as opened; it is worked out again here, now with
  // the key present.
  locked->SetupRedDot(nullptr);
  EXPECT_FALSE(Shown(locked->upgradableRedDot.get()));
  owned->MarkAsOpened();
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("CharacterViewUnit_Opened_11_1002"), 1);

  // Opened before it was owned: once owned, the item id's key has not been set.
  CharacterViewUnit* warden = CharacterViewUnit::CreateInstance(PopUpLayer());
  // The same cell is set up before and after the character is obtained. Its id changes from 1021
  // to 11_1021, so the flag stored under the old id no longer applies and the red dot comes back.
  warden->Setup(*Setting(1021), {});
  EXPECT_EQ(warden->characterId, "1021");
  warden->MarkAsOpened();
  auto obtained = std::make_shared<Data::ItemData>(IT::Character, 1021, 1, 1);
  obtained->id = "11_1021";
  obtained->info = R"({"level":3,"grade":0,"exp":0,"break":1})";
  // The item must be in the inventory before the second set-up, because that is where the cell
  // learns that the character is owned.
  ASSERT_TRUE(RuntimeData::Inventory()->AddItem(obtained));
  warden->Setup(*Setting(1021), {});
  EXPECT_EQ(warden->characterId, "11_1021");
  EXPECT_FALSE(Shown(warden->lockedCover.get()));
  EXPECT_TRUE(Shown(warden->upgradableRedDot.get()));

  CharacterViewUnit* noId = CharacterViewUnit::CreateInstance(PopUpLayer());
  Engine::LogCapture log;
  // This cell was never set up and so has no id. It must not count as opened, and marking it must
  // not write a key made of the prefix alone, which every such cell would share.
  EXPECT_FALSE(noId->OpenedOnce());
  noId->MarkAsOpened();
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey("CharacterViewUnit_Opened_"));
}

// The portrait card: element marks by element, an empty icon path leaves the portrait, the
// full-body cell names the character.
TEST_F(CardsTest, PortraitCardElementsAndNames) {
  CharacterIcon* icon = CharacterIcon::CreateInstance(PopUpLayer());
  ASSERT_TRUE(icon);
  icon->SetupElement(GameEnum::ElementType::NONE);
  EXPECT_FALSE(Shown(icon->elementRoot.get()));
  icon->SetupElement(GameEnum::ElementType::Fire);
  EXPECT_TRUE(Shown(icon->elementRoot.get()));
  EXPECT_EQ(icon->elementTypeImage->sprite(), icon->elementSpriteList[0]);
  // A value with no element sprite hides the marks again. The Fire set-up just before had shown
  // them, so this is a real change of state.
  icon->SetupElement(static_cast<GameEnum::ElementType>(7));
  EXPECT_FALSE(Shown(icon->elementRoot.get()));

  icon->Setup(*Design(1001));
  EXPECT_EQ(icon->characterImage->sprite(), "Icons/Character/Kaede:Whole");
  EXPECT_TRUE(Engine::Sprites::Find(icon->characterImage->sprite())) << "the portrait picture is loaded";
  // An empty path is ignored rather than clearing the picture, so the sprite set just above must
  // still be there.
  icon->SetupCharacterImage(std::string());
  EXPECT_EQ(icon->characterImage->sprite(), "Icons/Character/Kaede:Whole");
  EXPECT_FALSE(Shown(icon->lvRoot.get()));

  CharacterViewUnit* full = CharacterViewUnit::CreateInstance(PopUpLayer());
  full->SetupWithFullBodyIcon(*Design(1001));
  EXPECT_TRUE(full->useFullBodyIcon);
  EXPECT_EQ(full->nameLabel->text(), Translate::T("Character/Name_1001"));
  // The name label doubles as the not-owned text on locked cells, so the full-body set-up has to
  // replace that text with the character's name.
  EXPECT_NE(full->nameLabel->text(), Translate::T("UI/NotOwned"));
}

// The one-line item row.
TEST_F(CardsTest, ItemRowsNameTheItemAndTheMultipliedAmount) {
  // The amount shown is quantity times multiplier, so 3 gold at 2 reads x6. Stone carries the
  // extra hourglass note only at multiplier 1. Equipment and characters wrap their own translated
  // name in a shop phrase.
  struct Row {
    int type, sub, quantity, multiplier;
    std::string text;
  } rows[] = {
      {2, 0, 3, 2, Translate::T("Keyword/Gold") + " x6"},
      {3, 0, 5, 1, Translate::T("Keyword/Stone") + " x5 <size=28>(" + Translate::T("UI/HourglassResetStatment") + ")</size>"},
      {3, 0, 5, 2, Translate::T("Keyword/Stone") + " x10"},
      {10, 6501, 1, 1, Translate::T("ShopRelated/Equipment", Translate::T("Equipment/Name_6501")) + " x1"},
      {11, 1002, 1, 1, Translate::T("ShopRelated/Agent", Translate::T("Character/Name_1002")) + " x1"},
  };
  for (const Row& r : rows) {
    ItemListCell* cell = ItemListCell::CreateInstance(PopUpLayer());
    ASSERT_TRUE(cell);
    cell->Setup(Data::ItemData(static_cast<IT>(r.type), r.sub, r.quantity, 1), r.multiplier);
    EXPECT_EQ(cell->label->text(), r.text);
  }
  ItemListCell* dynamic = ItemListCell::CreateInstance_Dynamic(PopUpLayer());
  ASSERT_TRUE(dynamic);
  dynamic->Setup(Data::ItemData(IT::EventItem, 1, 4, 1), 1);
  EXPECT_EQ(dynamic->image->sprite(), "") << "no default sprite on a row";
  Engine::LogCapture log;
  // Twice 2000000000 is 4000000000, beyond the largest int of 2147483647, so the row must stop at
  // that limit instead of wrapping to a negative amount.
  dynamic->Setup(Data::ItemData(IT::Gold, 0, 2000000000, 1), 2);
  EXPECT_EQ(dynamic->label->text(), Translate::T("Keyword/Gold") + " x2147483647") << "kept in the int range";
}

// The equipment list card: level colour at the maximum, the level hidden by a set-up stays
// hidden, the type's default sprite, one worn-by marker at a time, the awakening dot.
TEST_F(CardsTest, EquipmentCards) {
  SelectableInventoryEquipIcon* card = SelectableInventoryEquipIcon::CreateInstace(PopUpLayer());
  ASSERT_TRUE(card);
  // The cast gives null if the owned item is not equipment.
  auto ring = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e08"));
  card->Setup(ring, false);
  EXPECT_EQ(card->iconImage->sprite(), "UI/Atlas/Items:Equip_EmberRing");
  EXPECT_EQ(card->EquipmentTypeIcon->sprite(), "UI/Atlas/Items:EquipType_Ring");
  EXPECT_EQ(card->lvLabel->text(), "5");
  EXPECT_EQ(card->subRarityLabelText->text(), "II");
  EXPECT_TRUE(Shown(card->rarityBg.get()));
  // Level and maximum: equal values turn the label salmon, and one level below must bring back
  // white on the same card.
  card->SetupLevel(20, 20);
  EXPECT_EQ(card->lvLabel->color(), kSalmon);
  card->SetupLevel(19, 20);
  EXPECT_EQ(card->lvLabel->color(), Engine::Color::white());

  // The second argument hides the level. The next set-up passes false and updates the text to 12,
  // but does not turn the label back on.
  card->Setup(ring, true);
  EXPECT_FALSE(Shown(card->lvLabel.get()));
  card->Setup(std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e02")), false);
  EXPECT_EQ(card->lvLabel->text(), "12");
  EXPECT_FALSE(Shown(card->lvLabel.get())) << "until the template shows it again";

  // This overload takes a type, an id and a level instead of an owned item, so the icon falls back
  // to the default sprite of that type.
  card->Setup(GameEnum::EquipmentType::Skill, 6601, 12);
  EXPECT_EQ(card->iconImage->sprite(), "UI/Atlas/Items:EquipDefault_Skill");
  Engine::LogCapture log;
  card->Setup(GameEnum::EquipmentType::Weapon, 5001, 1);
  EXPECT_EQ(card->iconImage->sprite(), "UI/Atlas/Items:itemIconDefault") << "an old type has no default of its own";
  EXPECT_EQ(card->EquipmentTypeIcon->sprite(), "UI/Atlas/Items:itemIconDefault");

  // The second argument is a zero-based index into the three markers. Index 2 shows the last one
  // alone; index 7 has no marker, and the one shown before must be hidden as well.
  card->SetEquipping(true, 2);
  ASSERT_EQ(card->EquippedIcon.size(), 3u);
  EXPECT_FALSE(Shown(card->EquippedIcon[0].get()));
  EXPECT_FALSE(Shown(card->EquippedIcon[1].get()));
  EXPECT_TRUE(Shown(card->EquippedIcon[2].get()));
  card->SetEquipping(true, 7);
  EXPECT_FALSE(Shown(card->EquippedIcon[2].get())) << "a marker past the list: all hidden";
  card->SetSelected(true);
  EXPECT_TRUE(Shown(card->selectedCover.get()));

  Engine::GameObject* awakeGo = RavikCommon::ResourcesController::Create("UI/KorvaneProject/ItemCard_Equip_Inventory_Awake", PopUpLayer());
  ASSERT_TRUE(awakeGo);
  auto* awake = awakeGo->GetComponent<SelectableInventoryEquipIcon_Awake>();
  ASSERT_TRUE(awake);
  // Filled before the set-up, which reads this list to decide on the dot. The ring is not in it,
  // so setting the same card up with the ring has to hide the dot again.
  RuntimeData::Inventory()->AwakableEquipIDList = {"10_e03"};
  awake->Setup(std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e03")), false);
  EXPECT_TRUE(Shown(awake->AwakableDot.get()));
  awake->Setup(ring, false);
  EXPECT_FALSE(Shown(awake->AwakableDot.get()));
}

}  // namespace

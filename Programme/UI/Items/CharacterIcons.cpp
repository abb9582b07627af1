/*
 * Fills character portrait cards and one-line item rows that are created from numbered templates.
 * A set-up call takes a character or item record, finds its sprite or text, writes it to the
 * widgets, then shows or hides the parts that the record decides. The base card's set-ups call the
 * image and red-dot hooks virtually, so a roster cell runs its own versions in the middle of a
 * base set-up. For that reason the roster cell stores its character id before it calls the base.
 * The opened flag behind the red dot lives in the player preferences under that id.
 */
#include "Programme/UI/Items/CharacterIcons.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/UI/ProgressBars.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/io/PlayerPrefs.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using IT = GameEnum::ItemType;

namespace {
// The template id is an argument, so one widget type can come from more than one template, as
// ItemListCell does with 10012 and 10013.
template <class T>
T* CreateById(int id, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(RavikCommon::ResourceIdentifier(id), parent, true);
}
}  // namespace

// ---------------------------------------------------------------- CharacterIcon

CharacterIcon* CharacterIcon::CreateInstance(Engine::Transform* parent) { return CreateById<CharacterIcon>(10000, parent); }

void CharacterIcon::FitSizeToParent() {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) Common::FitSizeToParent(rt);
}

void CharacterIcon::FitScaleToParent() {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) Common::FitScaleToParet(rt, transform()->parent());
}

// Plain character data has no owned record behind it, so stars and level are hidden and the
// red-dot hook gets null. Without a resource row the portrait already on the card stays.
void CharacterIcon::Setup(const Data::CharacterData& characterData) {
  if (auto resource = characterData.ResourceData()) SetupCharacterImage(*resource);
  Parts::Show(starPanel.get(), false);
  Parts::Show(lvRoot.get(), false);
  SetupRedDot(nullptr);
}

void CharacterIcon::Setup(const Data::CharacterServerData& characterData) {
  auto setting = characterData.GetSettingData();
  // Either lookup may give null. The portrait is then left alone, while stars, level and red dot
  // are still brought up to date.
  if (auto resource = setting ? setting->ResourceData() : nullptr) SetupCharacterImage(*resource);
  SetupBreakLimit(characterData);
  SetupLv(characterData);
  SetupRedDot(&characterData);
}

void CharacterIcon::Setup(std::function<void()> onTap, const std::string& label) {
  // Copied here before the move below; swapping the two lines would store an emptied function. The
  // copy is kept even when the card has no button.
  OnTap = onTap;
  if (button) button->Setup(label, std::move(onTap));
}

void CharacterIcon::SetupCharacterImage(const Data::CharacterResourceData& resourceData) {
  SetupCharacterImage(resourceData.iconPath);
}

void CharacterIcon::SetupCharacterImage(const std::string& path) {
  // An empty path keeps the portrait that is already shown.
  if (path.empty()) return;
  const std::string sprite = Parts::SingleSprite(path);
  if (characterImage) characterImage->SetSprite(sprite);
  if (characterImage_Mono) characterImage_Mono->SetSprite(sprite);
}

void CharacterIcon::SetupBreakLimit(const Data::CharacterServerData& characterData) {
  if (!starPanel) return;
  Parts::Show(starPanel.get(), true);
  // The star panel takes the maximum first and the reached level second.
  starPanel->Setup(characterData.MaxBreakLevel(), characterData.breakLevel);
}

// The level root is hidden for owned characters as well, so the record is not read.
void CharacterIcon::SetupLv(const Data::CharacterServerData&) { Parts::Show(lvRoot.get(), false); }

void CharacterIcon::SetupElement(GameEnum::ElementType element) {
  const int e = static_cast<int>(element);
  // Elements count from 1 and sprites from 0. With five sprites, element 1 takes entry 0 and
  // element 5 entry 4, while 0 and 6 hide the mark.
  if (e < 1 || e > static_cast<int>(elementSpriteList.size())) {
    Parts::Show(elementRoot.get(), false);
    return;
  }
  Parts::Show(elementRoot.get(), true);
  if (elementTypeImage) elementTypeImage->SetSprite(elementSpriteList[static_cast<size_t>(e - 1)]);
}

// ---------------------------------------------------------------- CharacterViewUnit

CharacterViewUnit* CharacterViewUnit::CreateInstance(Engine::Transform* parent) {
  return CreateById<CharacterViewUnit>(11041, parent);
}

void CharacterViewUnit::Setup(const Data::CharacterServerData& characterData) {
  // Must come before the base set-up, which calls SetupRedDot; the override there reads the opened
  // flag by this id.
  characterId = characterData.id;
  CharacterIcon::Setup(characterData);
  // An owned card: the "not owned" text the image set-up writes stays hidden.
  Parts::Show(nameLabel.get(), false);
}

void CharacterViewUnit::Setup(const Data::CharacterSettingData& setting, std::function<void()> onLockedClickAction) {
  characterId = std::to_string(setting.id);
  if (auto inventory = RuntimeData::Inventory()) {
    const auto owned = inventory->CharacterDict();
    // Owned characters are keyed by "11_" and the setting id, so setting 7 is looked up as "11_7".
    auto it = owned.find("11_" + std::to_string(setting.id));
    // An entry that holds a null record counts as not owned.
    if (it != owned.end() && it->second) {
      // Overwrites characterId with the id of the owned record. The locked-click action is dropped
      // on this path.
      Setup(*it->second);
      Parts::Show(lockedCover.get(), false);
      return;
    }
  }
  // The image override also writes the "not owned" text into nameLabel, which is read back below
  // as the button's label, so this has to run first.
  if (auto resource = setting.ResourceData()) SetupCharacterImage(*resource);
  Parts::Show(nameLabel.get(), true);
  Parts::Show(starPanel.get(), false);
  Parts::Show(lvRoot.get(), false);
  Parts::Show(lockedCover.get(), true);
  SetupRedDot(nullptr);
  // The wrapper makes a tap harmless when no action was given, since calling an empty
  // std::function throws.
  CharacterIcon::Setup(
      [onLockedClickAction] {
        if (onLockedClickAction) onLockedClickAction();
      },
      nameLabel ? nameLabel->text() : std::string());
}

void CharacterViewUnit::SetupWithFullBodyIcon(const Data::CharacterData& characterData) {
  characterId = std::to_string(characterData.id);
  useFullBodyIcon = true;
  CharacterIcon::Setup(characterData);
  // Replaces the "not owned" text that the image override wrote during the base set-up, so it has
  // to follow that call.
  if (nameLabel) nameLabel->SetText(Translate::T("Character/Name_" + std::to_string(characterData.id)));
  Parts::Show(nameLabel.get(), true);
}

// Writes the "not owned" text whether or not the character is owned. The set-ups that call this
// hide or replace the label afterwards where it does not apply.
void CharacterViewUnit::SetupCharacterImage(const Data::CharacterResourceData& resourceData) {
  if (nameLabel) nameLabel->SetText(Translate::T("UI/NotOwned"));
  CharacterIcon::SetupCharacterImage(resourceData.iconPath);
}

// The record is ignored: the dot depends on the stored flag alone and shows until the cell has
// been opened once.
void CharacterViewUnit::SetupRedDot(const Data::CharacterServerData*) {
  if (upgradableRedDot) upgradableRedDot->SetActive(!OpenedOnce());
}

void CharacterViewUnit::UpdateSelectedCover(bool selected) { Parts::Show(selectedCover.get(), selected); }

bool CharacterViewUnit::OpenedOnce() const {
  if (characterId.empty()) {
    RavikCommon::EditorDebug::Log("CharacterViewUnit: no character id to read the opened flag of");
    return false;
  }
  // A key that was never stored reads as 0, so a new character counts as not opened.
  return Engine::PlayerPrefs::GetInt(kOpenedKeyPrefix + characterId, 0) == 1;
}

// Stores the flag but does not touch the dot; a dot already shown stays until SetupRedDot runs
// again.
void CharacterViewUnit::SetOpenedOnce(bool opened) {
  if (characterId.empty()) {
    RavikCommon::EditorDebug::LogWarning("CharacterViewUnit: no character id to store the opened flag of");
    return;
  }
  Engine::PlayerPrefs::SetInt(kOpenedKeyPrefix + characterId, opened ? 1 : 0);
  Engine::PlayerPrefs::Save();
}

// ---------------------------------------------------------------- ItemListCell

ItemListCell* ItemListCell::CreateInstance(Engine::Transform* parent) { return CreateById<ItemListCell>(10012, parent); }

ItemListCell* ItemListCell::CreateInstance_Dynamic(Engine::Transform* parent) {
  return CreateById<ItemListCell>(10013, parent);
}

void ItemListCell::Setup(const Data::ItemData& itemData, int multiplier) {
  const IT type = itemData.ItemType();
  Engine::SpritePtr sprite = GameCommon::GetItemSprite(type, itemData.subID);
  SetupSprite(sprite ? sprite->name : std::string());
  std::string name = GameCommon::GetItemText(type, itemData.subID);
  // Equipment and character names are passed into a translated phrase; other kinds keep the bare
  // name.
  if (type == IT::Equipment)
    name = Translate::T("ShopRelated/Equipment", name);
  else if (type == IT::Character)
    name = Translate::T("ShopRelated/Agent", name);
  // With multiplier 3 and quantity 20 the text ends in " x60".
  std::string text = name + " x" + std::to_string(IntRange::Multiply(multiplier, itemData.quantity, "ItemListCell amount"));
  if (multiplier == 1 && type == IT::Stone) text += " <size=28>(" + Translate::T("UI/HourglassResetStatment") + ")</size>";
  SetupText(text);
}

void ItemListCell::SetupSprite(const std::string& sprite) {
  if (image) image->SetSprite(sprite);
}

void ItemListCell::SetupText(const std::string& str) {
  if (label) label->SetText(str);
}

}  // namespace Game

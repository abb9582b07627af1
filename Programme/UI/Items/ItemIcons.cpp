/*
 * Fills the item icons used in lists, rewards and pickers. The overloads that take items or lists
 * narrow down to one core set-up by item type, sub id and quantity, which writes sprite, amount
 * and default rarity. Details known only from a record, such as rarity, level or type mark, are
 * written after it, because the core set-up would reset them. Button handlers hold a reference to
 * the icon and test it when they fire, and much of what they show is read at that moment. Lists
 * are kept on the icon so that a bundle popup can show the full content.
 */
#include "Programme/UI/Items/ItemIcons.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/ViewController/Popup/ItemBundleContent_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/localization/Localization.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;

namespace {

// How long a press must last before the hold handlers in this file fire.
constexpr float kHoldSeconds = 0.5f;

// Reads the template id from the first resource entry of the icon's class, so that list must not
// be empty. Anchored position and scale are then set to zero and one, whatever the template holds.
// Returns null if creation fails.
template <class T>
T* CreateAtZero(Engine::Transform* parent) {
  T* icon = RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (!icon) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(icon->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
  icon->transform()->SetLocalScale({1, 1, 1});
  return icon;
}

// The amount shown by a plain set-up: more than one piece of equipment, any amount of the rest.
void WriteSetupQuantity(Engine::RectTransform* root, Engine::Text* label, IT itemType, int quantity) {
  // One piece of equipment shows no number and two show "2". One unit of another kind shows "1",
  // and zero or less shows nothing.
  const bool shown = itemType == IT::Equipment ? quantity > 1 : quantity > 0;
  if (label) label->SetText(shown ? std::to_string(quantity) : std::string());
  Parts::Show(root, shown);
}

// Null when there is no database yet or the id has no row; callers test for it.
std::shared_ptr<Data::CharacterData> FindCharacter(int subID) {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  std::shared_ptr<Data::CharacterData> row;
  if (!db || !db->TryGetCharacterData(subID, row)) return nullptr;
  return row;
}

std::shared_ptr<Data::EquipmentSettingData> FindEquipmentSetting(int subID) {
  if (!RuntimeData::InstanceExist()) return nullptr;
  const auto* found = RuntimeData::GetInstance().equipmentSetting.Find(subID);
  // Find gives a pointer to the stored shared pointer, so a missing row is tested before it is
  // read.
  return found ? *found : nullptr;
}

void OpenBundle(const std::vector<Data::ItemDataPtr>& list, Engine::Component* icon) {
  // A single item is already shown by the icon itself, so no popup opens for one item or none.
  if (list.size() <= 1) return;
  ItemBundleContent_View::Param param;
  param.itemDatalist = list;
  // Null if the icon's transform is not a rect transform.
  param.masterRoot = dynamic_cast<Engine::RectTransform*>(icon->transform());
  ViewController::ShowPopupView(ViewIdentifier::ItemBundleContent_View, param);
}

Engine::RectTransform* ParentRect(Engine::Component* c) {
  Engine::Transform* p = c->transform()->parent();
  return p && p->IsRectTransform() ? static_cast<Engine::RectTransform*>(p) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- ItemIcon

ItemIcon* ItemIcon::CreateInstace(Engine::Transform* parent) {
  // The entry names the parent, or nothing when parent is null, and creation goes on either way.
  RavikCommon::EditorDebug::LogError("Creating ItemIcon instance: " + (parent ? parent->gameObject()->name() : std::string()));
  return CreateAtZero<ItemIcon>(parent);
}

// The core set-up of this icon. It resets fade, level, rarity, stars and the first-clear hint, so
// anything taken from a record has to be written after it.
void ItemIcon::Setup(ItemType itemType, int subID, int quantity) {
  Parts::RestoreQuantityColor(quantityLabel.get(), quantityLabelNormalColor);
  WriteSetupQuantity(quantityRoot.get(), quantityLabel.get(), itemType, quantity);
  ResetIconFade();
  if (iconImage) iconImage->SetSprite(Parts::ItemSpriteOrDefault(itemType, subID));
  // -1 hides the level, and the same value two lines down hides the stars.
  SetupLevel(-1, -1);
  // The starting rarity; set-ups that know the real one overwrite it afterwards.
  SetupRarity(1);
  SetupLimitBreak(-1, -1);
  // The default hold leads to the item last set up; a hold the caller gave stays.
  defaultHold_ = {itemType, subID, quantity};
  // Installed once, since later set-ups find a hold present. The handler reads defaultHold_ when
  // it fires and so follows the latest item.
  if (button && !button->OnHold) {
    Engine::Ref<ItemIcon> self(this);
    button->SetupOnHoldEvent(
        [self] {
          if (self) GameController::ShowItemDetailPopUp(self->defaultHold_.itemType, self->defaultHold_.subID,
                                                        self->defaultHold_.quantity);
        },
        kHoldSeconds);
  }
  if (debugLabel) {
    debugLabel->SetText(std::to_string(subID));
    Parts::Show(debugLabel.get(), false);
  }
  Parts::Show(firstClearHintObject.get(), false);
}

void ItemIcon::SetupOnTapEvent(std::function<void()> onTap) {
  if (button) button->Setup(std::move(onTap));
}

void ItemIcon::Setup(const Data::EquipmentSettingData& data) {
  // Quantity 1 keeps the number hidden, as for other single pieces of equipment.
  Setup(IT::Equipment, data.id, 1);
  Parts::Show(andMoreRoot.get(), false);
}

// Has to run after the core set-up, which hides the level and puts the rarity back to 1.
void ItemIcon::SetupEquipment(const Data::EquipmentServerData& eq) {
  SetupLevel(eq.Level, eq.MaxLevelClamped());
  SetupRarity(eq.Rarity);
  Parts::Show(andMoreRoot.get(), false);
}

void ItemIcon::Setup(const Data::ItemDataPtr& itemData) {
  if (!itemData) return;
  // A list of one, so a bundle kept from an earlier use can no longer be opened.
  itemDataList = {itemData};
  // An item that already is an equipment record is used directly, with quantity 1 whatever its own
  // quantity says.
  if (auto eq = std::dynamic_pointer_cast<Data::EquipmentServerData>(itemData)) {
    Setup(IT::Equipment, eq->subID, 1);
    SetupEquipment(*eq);
    return;
  }
  Setup(itemData->ItemType(), itemData->subID, itemData->quantity);
  if (itemData->ItemType() != IT::Equipment) {
    Parts::Show(andMoreRoot.get(), false);
    return;
  }
  // Equipment that came as a plain item is converted to a record. If that gives null, the icon
  // keeps rarity 1 and no level.
  if (auto eq = Data::EquipmentServerData::CastFromItemData(itemData)) SetupEquipment(*eq);
}

void ItemIcon::Setup(const std::vector<Data::ItemDataPtr>& itemList) {
  // With no first item to draw, the list is stored and the icon's looks stay as they were.
  if (itemList.empty() || !itemList.front()) {
    itemDataList = itemList;
    return;
  }
  Setup(itemList.front());
  // Comes after the single-item set-up, which has just replaced the list with its first entry.
  itemDataList = itemList;
  if (itemList.size() < 2) return;
  Parts::Show(andMoreRoot.get(), true);
  // The first item is the one drawn, so a list of four shows "+3".
  if (andMoreLabel) andMoreLabel->SetText("+" + std::to_string(itemList.size() - 1));
  Engine::Ref<ItemIcon> self(this);
  // The tap handler reads the stored list when it fires, so it opens the content set last.
  if (button)
    button->Setup([self] {
      if (self) self->ShowItemBundleContent();
    });
}

void ItemIcon::Setup(const Data::ItemDataPtr& itemData, int ownedAmount) {
  Setup(itemData);
  // Comes second because the item set-up has just written the item's own quantity into the same
  // label.
  SetupOwnedAmount(ownedAmount);
}

void ItemIcon::Setup(ItemType itemType, int subID, int quantity, int ownedAmount) {
  Setup(itemType, subID, quantity);
  SetupOwnedAmount(ownedAmount);
}

void ItemIcon::SetupOwnedAmount(int ownedAmount) { Parts::WriteOwnedAmount(quantityLabel.get(), ownedAmount); }

// Shows the number for any value, even 0 or a single piece of equipment, unlike the core set-up.
void ItemIcon::SetupQuantity(int quantity) {
  Parts::Show(quantityRoot.get(), true);
  if (quantityLabel) quantityLabel->SetText(std::to_string(quantity));
}

// -1 means no level. Otherwise 9 of 10 is white and 10 of 10 takes the maximum colour.
void ItemIcon::SetupLevel(int lv, int maxLevel) {
  if (lv == -1) {
    Parts::Show(lvRoot.get(), false);
    return;
  }
  Parts::Show(lvRoot.get(), true);
  if (!lvLabel) return;
  lvLabel->SetText(std::to_string(lv));
  lvLabel->SetColor(lv < maxLevel ? Engine::Color::white() : Parts::kMaxLevelColor);
}

void ItemIcon::SetupLimitBreak(int breakLevel, int maxBreakLevel) {
  if (!starPanel) return;
  if (breakLevel == -1) {
    Parts::Show(starPanel.get(), false);
    return;
  }
  Parts::Show(starPanel.get(), true);
  // The panel takes the maximum first, the reverse of this method's own parameters.
  starPanel->Setup(maxBreakLevel, breakLevel);
}

// Call after a set-up, since the core set-up removes the fade.
void ItemIcon::SetIconFade() {
  if (iconImage) iconImage->SetAlpha(0.65f);
  Parts::Show(fadeCover.get(), true);
}

void ItemIcon::ResetIconFade() {
  if (iconImage) iconImage->SetAlpha(1.0f);
  Parts::Show(fadeCover.get(), false);
}

void ItemIcon::SetupRarity(int rarity) {
  // The frame takes a display rarity worked out from the raw value; the sub-rarity label takes the
  // raw value.
  Parts::SetRarityFrame(bgImage.get(), GameCommon::CalculateEquipmentDisplayRarity(rarity));
  Parts::SetSubRarity(subRarityLabel.get(), subRarityLabelText.get(), rarity);
}

// Takes the place of the default hold. Later core set-ups see that a hold exists and do not put
// the default back.
void ItemIcon::SetupOnHoldEvent(std::function<void()> onhold) {
  if (button) button->SetupOnHoldEvent(std::move(onhold), kHoldSeconds);
}

void ItemIcon::ShowItemBundleContent() { OpenBundle(itemDataList, this); }

void ItemIcon::FitToParentRect() {
  Engine::RectTransform* parent = ParentRect(this);
  if (!parent) return;
  const Engine::Vector2 size = parent->rect().size();
  // The icon is square: a 160 by 90 parent gives 90 by 90.
  const float side = std::min(size.x, size.y);
  SetSize({side, side});
}

void ItemIcon::SetSize(Engine::Vector2 size) { Parts::SetSize(this, _layoutElement, size); }
void ItemIcon::BlockRaycast(bool toOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = toOn; }
// Sets the same flag as BlockRaycast, so the later call wins.
void ItemIcon::SetRaycastsTarget(bool isOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = isOn; }

// ---------------------------------------------------------------- ItemIcon_Korvane

ItemIcon_Korvane* ItemIcon_Korvane::CreateInstance(Engine::Transform* parent) {
  return CreateAtZero<ItemIcon_Korvane>(parent);
}

// The core set-up of this icon. It has no fade, level or star steps, and like the other it must
// run before anything taken from a record.
void ItemIcon_Korvane::Setup(ItemType itemType, int subID, int quantity) {
  Parts::RestoreQuantityColor(quantityLabel.get(), quantityLabelNormalColor);
  WriteSetupQuantity(quantityRoot.get(), quantityLabel.get(), itemType, quantity);
  if (iconImage) iconImage->SetSprite(Parts::ItemSpriteOrDefault(itemType, subID));
  SetupRarity(1);
  // Written on each set-up, while the hold handler below is installed once and reads it when it
  // fires.
  defaultHold_ = {itemType, subID, quantity};
  if (button && !button->OnHold) {
    Engine::Ref<ItemIcon_Korvane> self(this);
    button->SetupOnHoldEvent(
        [self] {
          // Equipment set up by kind alone has no detail to show here.
          if (!self || self->defaultHold_.itemType == IT::Equipment) return;
          GameController::ShowItemDetailPopUp(self->defaultHold_.itemType, self->defaultHold_.subID,
                                              self->defaultHold_.quantity);
        },
        kHoldSeconds);
  }
  if (debugLabel) {
    debugLabel->SetText(std::to_string(subID));
    Parts::Show(debugLabel.get(), false);
  }
}

void ItemIcon_Korvane::SetupOnTapEvent(std::function<void()> onTap) {
  if (button) button->Setup(std::move(onTap));
}

void ItemIcon_Korvane::Setup(const Data::CharacterData& data) { Setup(IT::Character, data.id, 1); }
void ItemIcon_Korvane::Setup(const Data::EquipmentSettingData& data) { Setup(IT::Equipment, data.id, 1); }

// Call after the core set-up, whose rarity of 1 this replaces.
void ItemIcon_Korvane::ShowEquipmentMark(const Data::EquipmentServerData& eq) {
  SetupRarity(eq.Rarity);
  Parts::Show(equipmentTypeObject.get(), true);
  if (equipmentTypeIcon) equipmentTypeIcon->SetSprite(Parts::EquipTypeMarkSprite(eq.EquipmentType()));
}

void ItemIcon_Korvane::Setup(const Data::ItemDataPtr& itemData) {
  if (!itemData) return;
  itemDataList = {itemData};
  if (auto eq = std::dynamic_pointer_cast<Data::EquipmentServerData>(itemData)) {
    Setup(IT::Equipment, eq->subID, 1);
    // The handler holds the shared record, which keeps it alive for as long as this hold is set.
    // It replaces the default hold, which does nothing for equipment.
    SetupOnHoldEvent([eq] { ShowEquipmentDetail(eq); });
    ShowEquipmentMark(*eq);
    return;
  }
  Setup(itemData->ItemType(), itemData->subID, itemData->quantity);
  if (itemData->ItemType() == IT::Equipment) {
    // Read again at hold time: the item may have changed since.
    SetupOnHoldEvent([itemData] { ShowEquipmentDetail(Data::EquipmentServerData::CastFromItemData(itemData)); });
    // Drawn from a record converted now, while the hold above converts the item anew each time. A
    // null result leaves the default rarity.
    if (auto eq = Data::EquipmentServerData::CastFromItemData(itemData)) ShowEquipmentMark(*eq);
    return;
  }
  // A reused icon may still carry the type mark of the equipment it showed before.
  Parts::Show(equipmentTypeObject.get(), false);
}

void ItemIcon_Korvane::Setup(const std::vector<Data::ItemDataPtr>& itemList) {
  // An empty list, or one that starts with null, is stored without a redraw.
  if (itemList.empty() || !itemList.front()) {
    itemDataList = itemList;
    return;
  }
  Setup(itemList.front());
  // Has to follow the single-item set-up, which cuts the list down to the first item.
  itemDataList = itemList;
  // There is no count label here; a list of two or more differs by its tap, which opens the
  // bundle.
  if (itemList.size() < 2) return;
  Engine::Ref<ItemIcon_Korvane> self(this);
  if (button)
    button->Setup([self] {
      if (self) self->ShowItemBundleContent();
    });
}

void ItemIcon_Korvane::Setup(const Data::ItemDataPtr& itemData, int ownedAmount) {
  // The owned amount is written last because both calls fill the same label.
  Setup(itemData);
  SetupOwnedAmount(ownedAmount);
}

void ItemIcon_Korvane::Setup(ItemType itemType, int subID, int quantity, int ownedAmount) {
  Setup(itemType, subID, quantity);
  SetupOwnedAmount(ownedAmount);
}

void ItemIcon_Korvane::SetupOwnedAmount(int ownedAmount) { Parts::WriteOwnedAmount(quantityLabel.get(), ownedAmount); }

void ItemIcon_Korvane::SetupRarity(int rarity) {
  // Off and on again: a set-up always leaves the icon shown.
  gameObject()->SetActive(false);
  Parts::SetRarityFrame(bgImage.get(), GameCommon::CalculateEquipmentDisplayRarity(rarity));
  Parts::SetSubRarity(subRarityLabel.get(), subRarityLabelText.get(), rarity);
  gameObject()->SetActive(true);
}

void ItemIcon_Korvane::SetupOnHoldEvent(std::function<void()> onhold) {
  if (button) button->SetupOnHoldEvent(std::move(onhold), kHoldSeconds);
}

void ItemIcon_Korvane::ShowItemBundleContent() { OpenBundle(itemDataList, this); }

// Takes no icon, so a hold handler can call it with just the record it keeps.
void ItemIcon_Korvane::ShowEquipmentDetail(const std::shared_ptr<Data::EquipmentServerData>& eqData) {
  EquipmentDetailInfoOnlyPopUpParam param;
  param.equipmentServerData = eqData;
  ViewController::ShowPopupView(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane, param);
}

void ItemIcon_Korvane::FitToParentRect() {
  // Takes the parent's full size, so a 160 by 90 parent gives 160 by 90 and not a square.
  if (Engine::RectTransform* parent = ParentRect(this)) SetSize(parent->rect().size());
}

void ItemIcon_Korvane::SetSize(Engine::Vector2 size) { Parts::SetSize(this, _layoutElement, size); }
void ItemIcon_Korvane::BlockRaycast(bool toOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = toOn; }
void ItemIcon_Korvane::SetRaycastsTarget(bool isOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = isOn; }

// ---------------------------------------------------------------- ItemIcon_BundleReward

ItemIcon_BundleReward* ItemIcon_BundleReward::CreateInstace(Engine::Transform* parent) {
  return CreateAtZero<ItemIcon_BundleReward>(parent);
}

// The core set-up of the reward icon. Details open on a tap here, not on a hold, and the tap is
// replaced on each call because it captures type and sub id by value.
void ItemIcon_BundleReward::Setup(ItemType itemType, int subID, int quantity) {
  if (iconImage) iconImage->SetSprite(Parts::ItemSpriteOrDefault(itemType, subID));
  SetupRarity(1);
  // The quantity goes through the owned-amount writer, so stones and other items get their suffix
  // or prefix here too.
  SetupOwnedAmount(quantity, itemType);
  if (!button) return;
  Engine::Ref<ItemIcon_BundleReward> self(this);
  button->Setup([self, itemType, subID] {
    if (!self) return;
    if (itemType == IT::Equipment) {
      // The block is hidden for equipment and shown for kinds that have no detail popup, so it
      // follows the kind last tapped.
      Parts::Show(self->buttonBlock.get(), false);
      // Looked up when tapped, not at set-up; without a row nothing opens.
      auto setting = FindEquipmentSetting(subID);
      if (!setting) return;
      EquipmentDetailInfoOnlyPopUpParam param;
      param.equipmentSettingData = setting;
      // Read when tapped, so a record stored after this set-up, as ShowEquipment does, still
      // reaches the popup.
      param.equipmentServerData = self->_eqData;
      ViewController::ShowPopupView(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane, param);
    } else if (itemType == IT::Character) {
      auto character = FindCharacter(subID);
      // Without a character row the tap opens nothing.
      if (!character) return;
      ViewController::ShowPopupView(ViewIdentifier::CharacterDetailInfoOnly_View_Korvane,
                                    CharacterDetailInfoOnlyPopUpParam{character});
    } else {
      Parts::Show(self->buttonBlock.get(), true);
    }
  });
}

void ItemIcon_BundleReward::Setup(const Data::EquipmentSettingData& data) { Setup(IT::Equipment, data.id, 1); }

void ItemIcon_BundleReward::ShowEquipment(const std::shared_ptr<Data::EquipmentServerData>& eq) {
  // Stored even when null, so a failed conversion does not leave the previous item's record for
  // the tap to show. The looks are untouched in that case.
  _eqData = eq;
  if (!eq) return;
  SetupRarity(eq->Rarity);
  Parts::Show(equipmentTypeObject.get(), true);
  if (equipmentTypeIcon) equipmentTypeIcon->SetSprite(Parts::EquipTypeMarkSprite(eq->EquipmentType()));
}

void ItemIcon_BundleReward::Setup(const Data::ItemDataPtr& itemData) {
  if (!itemData) return;
  itemDataList = {itemData};
  // Hidden first for all kinds; ShowEquipment turns it on again for equipment with a record.
  Parts::Show(equipmentTypeObject.get(), false);
  if (auto eq = std::dynamic_pointer_cast<Data::EquipmentServerData>(itemData)) {
    _eqData = eq;
    Setup(IT::Equipment, eq->subID, 1);
    // Follows the core set-up so that the record's rarity replaces the default of 1.
    ShowEquipment(eq);
    return;
  }
  // An owned character record counts as one unit, whatever its quantity field holds.
  if (std::dynamic_pointer_cast<Data::CharacterServerData>(itemData)) {
    Setup(IT::Character, itemData->subID, 1);
    // Characters get a fixed rarity of 11 here, the same as in the switch below.
    SetupRarity(11);
    return;
  }
  Setup(itemData->ItemType(), itemData->subID, itemData->quantity);
  // The core set-up has left rarity 1, and this picks the final frame. Gems go by quantity,
  // characters take the fixed value, equipment uses its record, and other kinds use the item's own
  // rarity.
  switch (itemData->ItemType()) {
    case IT::Gem: SetupGemRarity(itemData->quantity); break;
    case IT::Character: SetupRarity(11); break;
    case IT::Equipment: ShowEquipment(Data::EquipmentServerData::CastFromItemData(itemData)); break;
    default: SetupRarity(itemData->rarity); break;
  }
}

void ItemIcon_BundleReward::Setup(const std::vector<Data::ItemDataPtr>& itemList) {
  // Draws the first item if there is one. The list is stored afterwards, since the item set-up
  // replaces it with a single entry. The tap stays the one for the first item.
  if (!itemList.empty() && itemList.front()) Setup(itemList.front());
  itemDataList = itemList;
}

void ItemIcon_BundleReward::Setup(const Data::ItemDataPtr& itemData, int ownedAmount) {
  Setup(itemData);
  // A null item has changed nothing above and has no type to read, so the amount is skipped as
  // well.
  if (itemData) SetupOwnedAmount(ownedAmount, itemData->ItemType());
}

void ItemIcon_BundleReward::Setup(ItemType itemType, int subID, int quantity, int ownedAmount) {
  Setup(itemType, subID, quantity);
  SetupOwnedAmount(ownedAmount, itemType);
}

void ItemIcon_BundleReward::SetupOwnedAmount(int amount, ItemType itemType) {
  // Stones show a duration and are never hidden: 30 gives "30D", 0 gives "0D" and a negative
  // amount gives "Forever".
  if (itemType == IT::Stone) {
    Parts::Show(quantityRoot.get(), true);
    if (quantityLabel) quantityLabel->SetText(amount < 0 ? std::string("Forever") : std::to_string(amount) + "D");
    return;
  }
  // Gems at 50 show "X50". One piece of equipment and zero of another kind show nothing.
  const bool shown = itemType == IT::Equipment ? amount > 1 : amount > 0;
  Parts::Show(quantityRoot.get(), shown);
  if (quantityLabel) quantityLabel->SetText(shown ? "X" + std::to_string(amount) : std::string());
}

// Sets the frame alone; this icon writes no sub-rarity label.
void ItemIcon_BundleReward::SetupRarity(int rarity) {
  Parts::SetRarityFrame(bgImage.get(), GameCommon::CalculateEquipmentDisplayRarity(rarity));
}

void ItemIcon_BundleReward::SetupGemRarity(int quantity) {
  // The gem frame is worked out from the amount and not from a rarity value.
  Parts::SetRarityFrame(bgImage.get(), GameCommon::CalculateGemsDisplayRarity(quantity));
}

void ItemIcon_BundleReward::SetupPlusIcon(bool toOn) { Parts::Show(plusIconObject.get(), toOn); }

// The text is written even when toOn is false, so isDailyItem matters on both paths.
void ItemIcon_BundleReward::SetupExtraInfo(bool toOn, bool isDailyItem) {
  if (extraInfoLabel) {
    std::string text;
    // A missing translation leaves the label empty instead of showing the key.
    if (!Engine::Localization::TryGetTranslation(isDailyItem ? "ShopRelated/DailyGet" : "ShopRelated/GetAfterPurchase", text))
      text.clear();
    extraInfoLabel->SetText(text);
  }
  Parts::Show(extraInfoObject.get(), toOn);
}

void ItemIcon_BundleReward::ShowItemBundleContent() { OpenBundle(itemDataList, this); }
void ItemIcon_BundleReward::SetSize(Engine::Vector2 size) { Parts::SetSize(this, _layoutElement, size); }
void ItemIcon_BundleReward::BlockRaycast(bool toOn) { Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = toOn; }
void ItemIcon_BundleReward::SetRaycastsTarget(bool isOn) {
  Parts::CanvasGroupOf(this, _canvasGroup)->blocksRaycasts = isOn;
}

// ---------------------------------------------------------------- SelectableItemIcon

SelectableItemIcon* SelectableItemIcon::CreateInstace(Engine::Transform* parent) {
  return CreateAtZero<SelectableItemIcon>(parent);
}

void SelectableItemIcon::Setup(ItemType itemType, int subID, int quantity) {
  // Has to come first: it installs the default hold that the next step copies to the cover. A hold
  // given to the button later does not reach the cover until the next set-up.
  ItemIcon::Setup(itemType, subID, quantity);
  // Holding a picked card shows the same details.
  if (selectedCover && button) selectedCover->SetupOnHoldEvent(button->OnHold, kHoldSeconds);
}

void SelectableItemIcon::SetupOnTapEvent(std::function<void()> onTap) {
  // An empty action keeps the tap the button already has.
  if (!onTap || !button) return;
  Engine::Ref<SelectableItemIcon> self(this);
  button->Setup([self, onTap = std::move(onTap)] {
    if (!self) return;
    // Runs before the action, so the action already sees the new IsSelected state. isSelectable is
    // read at tap time; when it is false the cover is hidden, but the action still runs.
    Parts::Show(self->selectedCover.get(), self->isSelectable);
    onTap();
  });
}

// The cover lies on a picked card as a button of its own, so tapping it cancels the pick.
void SelectableItemIcon::SetupCancelSelectEvent(std::function<void()> onCancel) {
  if (!onCancel || !selectedCover) return;
  Engine::Ref<SelectableItemIcon> self(this);
  selectedCover->Setup([self, onCancel = std::move(onCancel)] {
    if (!self) return;
    // Hidden before the action, so IsSelected is already false inside it.
    Parts::Show(self->selectedCover.get(), false);
    onCancel();
  });
}

void SelectableItemIcon::SetupRedDot(const Data::EquipmentServerData* equipmentData) {
  if (!upgradableRedDot) return;
  // The dot needs a record below its maximum break level and at least one item that can be spent
  // on it. The cheap tests come first, so a null or finished record never asks for the list.
  const bool on = equipmentData && !equipmentData->MaxBreakLevelReached() &&
                  !equipmentData->GetSelectableBreakLimitItemList().empty();
  upgradableRedDot->SetActive(on);
}

// The cover's own active flag is the selection state, with no separate field behind it, so showing
// or hiding the cover by other means also changes the answer. A card without a cover is never
// selected.
bool SelectableItemIcon::IsSelected() const { return selectedCover && selectedCover->gameObject()->activeSelf(); }

}  // namespace Game

/*
 * Declares the card components that draw an item, or a list of items, in inventories, rewards and
 * shop bundles. ItemIcon, ItemIcon_Korvane and ItemIcon_BundleReward each derive straight from
 * Component and repeat much of the same surface, so a change to one does not reach the others;
 * SelectableItemIcon alone builds on ItemIcon. In each class VisitFields hands the template's
 * objects to a visitor by name, while the members declared after it are run-time state outside
 * that visit. The Setup overloads are the entry points for content, and ItemData() reads back the
 * head of itemDataList.
 */
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace Data {
// These types appear below only by reference, pointer or shared_ptr, so naming them is enough
// here; a source file that looks inside them needs their full definitions.
class CharacterData;
class EquipmentServerData;
class EquipmentSettingData;
}  // namespace Data

namespace Game {

// The item card of inventory cells and pickers: sprite, rarity frame and Roman sub-rarity,
// amount, level, limit-break stars, fading and the +N badge of a bundle (template 10001).
class ItemIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemIcon, Engine::Component>;
  using ItemType = GameEnum::ItemType;
  GAME_RESOURCE_INFO(ItemIcon)

  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::RectTransform> quantityRoot;
  Engine::Ref<Engine::Text> quantityLabel;
  Engine::Ref<Engine::RectTransform> lvRoot;
  Engine::Ref<Engine::Text> lvLabel;
  Engine::Ref<Engine::UIGradient> bgImage;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::GameObject> fadeCover;
  Engine::Ref<CharacterIcon> ownerIcon;
  Engine::Ref<Engine::RectTransform> andMoreRoot;
  Engine::Ref<RavikCommon::ButtonEx> andMoreButton;
  Engine::Ref<Engine::Text> andMoreLabel;
  // A list of any length, possibly empty, so a rarity value must be checked against its size
  // before it is used as an index.
  std::vector<Engine::Ref<Engine::Image>> rareImageList;
  Engine::Ref<StarPanel> starPanel;
  Engine::Ref<Engine::RectTransform> subRarityLabel;
  Engine::Ref<Engine::Text> subRarityLabelText;
  Engine::Ref<Engine::Text> debugLabel;
  Engine::Ref<Engine::GameObject> firstClearHintObject;
  template <class V>
  void VisitFields(V& v) {
    // The base class goes first, then each field under a string equal to its member name. The
    // visitor knows a field only through this list: a reference added above but left out here is
    // never offered to it.
    Component::VisitFields(v);
    v("button", button);
    v("quantityRoot", quantityRoot);
    v("quantityLabel", quantityLabel);
    v("lvRoot", lvRoot);
    v("lvLabel", lvLabel);
    v("bgImage", bgImage);
    v("iconImage", iconImage);
    v("fadeCover", fadeCover);
    v("ownerIcon", ownerIcon);
    v("andMoreRoot", andMoreRoot);
    v("andMoreButton", andMoreButton);
    v("andMoreLabel", andMoreLabel);
    v("rareImageList", rareImageList);
    v("starPanel", starPanel);
    v("subRarityLabel", subRarityLabel);
    v("subRarityLabelText", subRarityLabelText);
    v("debugLabel", debugLabel);
    v("firstClearHintObject", firstClearHintObject);
  }

  // From here on the members are not visited, so they hold only what code assigns at run time.
  Engine::Ref<Engine::LayoutElement> _layoutElement;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  // Order matters, since the first entry is the one ItemData() reports.
  std::vector<Data::ItemDataPtr> itemDataList;
  // All four components stay zero until the label's own colour is stored here, so it must not be
  // applied to the label before that.
  Engine::Color quantityLabelNormalColor{0, 0, 0, 0};

  // Gives null for an empty list, so callers must test the result. With three items in the list it
  // gives the first; the other two are reachable only through itemDataList.
  Data::ItemDataPtr ItemData() const { return itemDataList.empty() ? nullptr : itemDataList.front(); }

  // Writes the diagnostic line "Creating ItemIcon instance: " and the parent's name.
  static ItemIcon* CreateInstace(Engine::Transform* parent);

  // This overload and SetupOnTapEvent are the virtual ones that SelectableItemIcon replaces. The
  // remaining overloads are not virtual, so a call to one through an ItemIcon pointer runs the
  // ItemIcon version whatever the real class is.
  virtual void Setup(ItemType itemType, int subID, int quantity);
  virtual void SetupOnTapEvent(std::function<void()> onTap);
  void Setup(const Data::EquipmentSettingData& data);
  void Setup(const Data::ItemDataPtr& itemData);
  void Setup(const std::vector<Data::ItemDataPtr>& itemList);
  // ownedAmount is separate from the amount the item itself carries; the four-argument overload
  // takes it last, after quantity, and both are plain ints that the compiler will not catch if
  // swapped.
  void Setup(const Data::ItemDataPtr& itemData, int ownedAmount);
  void Setup(ItemType itemType, int subID, int quantity, int ownedAmount);

  void SetupOwnedAmount(int ownedAmount);
  void SetupQuantity(int quantity);
  void SetupLevel(int lv, int maxLevel);
  void SetupLimitBreak(int breakLevel, int maxBreakLevel);
  void SetIconFade();
  void ResetIconFade();
  void SetupRarity(int rarity);
  void SetupOnHoldEvent(std::function<void()> onhold);
  void ShowItemBundleContent();
  void FitToParentRect();
  void SetSize(Engine::Vector2 size);
  void BlockRaycast(bool toOn);
  void SetRaycastsTarget(bool isOn);

 protected:
  // The icon declines updates, so what it shows has to be changed by calling its methods, not by
  // work placed in an update hook.
  bool ReceivesUpdates() const override { return false; }
  void SetupEquipment(const Data::EquipmentServerData& eq);
  // What the default hold opens: the item of the last plain set-up.
  struct HoldTarget {
    // NONE with two zeros is the state before an item has been recorded.
    ItemType itemType = ItemType::NONE;
    int subID = 0;
    int quantity = 0;
  };
  // One record per icon, overwritten as a whole when the icon is reused for another item, so that
  // type, sub id and amount stay in step.
  HoldTarget defaultHold_;
};

// The common reward, cost and drop icon of the newer screens (template 20005, sharing the
// path of ItemIcon's template).
class ItemIcon_Korvane : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemIcon_Korvane, Engine::Component>;
  using ItemType = GameEnum::ItemType;
  GAME_RESOURCE_INFO(ItemIcon_Korvane)

  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::RectTransform> quantityRoot;
  Engine::Ref<Engine::Text> quantityLabel;
  Engine::Ref<Engine::UIGradient> bgImage;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::RectTransform> subRarityLabel;
  Engine::Ref<Engine::Text> subRarityLabelText;
  Engine::Ref<Engine::RectTransform> equipmentTypeObject;
  Engine::Ref<Engine::Image> equipmentTypeIcon;
  Engine::Ref<Engine::Text> debugLabel;
  template <class V>
  void VisitFields(V& v) {
    // The same contract as in ItemIcon, but over a smaller set: there is no level, star, fade or
    // bundle-badge object here, and the equipment type mark is added.
    Component::VisitFields(v);
    v("button", button);
    v("quantityRoot", quantityRoot);
    v("quantityLabel", quantityLabel);
    v("bgImage", bgImage);
    v("iconImage", iconImage);
    v("subRarityLabel", subRarityLabel);
    v("subRarityLabelText", subRarityLabelText);
    v("equipmentTypeObject", equipmentTypeObject);
    v("equipmentTypeIcon", equipmentTypeIcon);
    v("debugLabel", debugLabel);
  }

  Engine::Ref<Engine::LayoutElement> _layoutElement;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  std::vector<Data::ItemDataPtr> itemDataList;
  Engine::Color quantityLabelNormalColor{0, 0, 0, 0};

  // Null when the list is empty, as in ItemIcon.
  Data::ItemDataPtr ItemData() const { return itemDataList.empty() ? nullptr : itemDataList.front(); }

  static ItemIcon_Korvane* CreateInstance(Engine::Transform* parent);

  virtual void Setup(ItemType itemType, int subID, int quantity);
  virtual void SetupOnTapEvent(std::function<void()> onTap);
  // Characters have their own overload here, which ItemIcon does not offer.
  void Setup(const Data::CharacterData& data);
  void Setup(const Data::EquipmentSettingData& data);
  void Setup(const Data::ItemDataPtr& itemData);
  void Setup(const std::vector<Data::ItemDataPtr>& itemList);
  void Setup(const Data::ItemDataPtr& itemData, int ownedAmount);
  void Setup(ItemType itemType, int subID, int quantity, int ownedAmount);

  void SetupOwnedAmount(int ownedAmount);
  void SetupRarity(int rarity);
  void SetupOnHoldEvent(std::function<void()> onhold);
  void ShowItemBundleContent();
  // Static, so it can open the details without an icon at hand; everything it needs about the
  // equipment comes through the argument.
  static void ShowEquipmentDetail(const std::shared_ptr<Data::EquipmentServerData>& eqData);
  void FitToParentRect();
  void SetSize(Engine::Vector2 size);
  void BlockRaycast(bool toOn);
  void SetRaycastsTarget(bool isOn);

 protected:
  bool ReceivesUpdates() const override { return false; }
  // Takes a reference, so the caller must already have checked that the equipment exists.
  void ShowEquipmentMark(const Data::EquipmentServerData& eq);
  // What the default hold opens: the item of the last plain set-up.
  struct HoldTarget {
    ItemType itemType = ItemType::NONE;
    int subID = 0;
    int quantity = 0;
  };
  // Starts as NONE, 0, 0 and is separate from ItemIcon's member of the same name, as the two
  // classes share no base but Component.
  HoldTarget defaultHold_;
};

// The reward card inside shop bundle cells (template 20006).
class ItemIcon_BundleReward : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemIcon_BundleReward, Engine::Component>;
  using ItemType = GameEnum::ItemType;
  GAME_RESOURCE_INFO(ItemIcon_BundleReward)

  Engine::Ref<RavikCommon::ButtonEx> button;
  // The objects from here to the type icon differ from the other cards: a block over the button,
  // an extra info line and a plus icon, but no sub-rarity label.
  Engine::Ref<Engine::GameObject> buttonBlock;
  Engine::Ref<Engine::RectTransform> quantityRoot;
  Engine::Ref<Engine::Text> quantityLabel;
  Engine::Ref<Engine::GameObject> extraInfoObject;
  Engine::Ref<Engine::Text> extraInfoLabel;
  Engine::Ref<Engine::UIGradient> bgImage;
  Engine::Ref<Engine::Image> iconImage;
  Engine::Ref<Engine::GameObject> plusIconObject;
  Engine::Ref<Engine::RectTransform> equipmentTypeObject;
  Engine::Ref<Engine::Image> equipmentTypeIcon;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("buttonBlock", buttonBlock);
    v("quantityRoot", quantityRoot);
    v("quantityLabel", quantityLabel);
    v("extraInfoObject", extraInfoObject);
    v("extraInfoLabel", extraInfoLabel);
    v("bgImage", bgImage);
    v("iconImage", iconImage);
    v("plusIconObject", plusIconObject);
    v("equipmentTypeObject", equipmentTypeObject);
    v("equipmentTypeIcon", equipmentTypeIcon);
  }

  Engine::Ref<Engine::LayoutElement> _layoutElement;
  // Shared ownership keeps the equipment alive for as long as the card holds it, even if its
  // source lets go. It is empty until assigned and must be tested before use.
  std::shared_ptr<Data::EquipmentServerData> _eqData;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  std::vector<Data::ItemDataPtr> itemDataList;
  Engine::Color quantityLabelNormalColor{0, 0, 0, 0};

  Data::ItemDataPtr ItemData() const { return itemDataList.empty() ? nullptr : itemDataList.front(); }

  static ItemIcon_BundleReward* CreateInstace(Engine::Transform* parent);

  // Virtual like its counterparts, but this class declares no tap or hold set-up and no hold
  // target.
  virtual void Setup(ItemType itemType, int subID, int quantity);
  void Setup(const Data::EquipmentSettingData& data);
  void Setup(const Data::ItemDataPtr& itemData);
  void Setup(const std::vector<Data::ItemDataPtr>& itemList);
  void Setup(const Data::ItemDataPtr& itemData, int ownedAmount);
  void Setup(ItemType itemType, int subID, int quantity, int ownedAmount);

  // Stone: days ("Forever" below 0); others: "X" and the amount when there is one to show.
  void SetupOwnedAmount(int amount, ItemType itemType);
  void SetupRarity(int rarity);
  // Takes an amount where SetupRarity takes a rarity; both are ints, so passing one for the other
  // compiles.
  void SetupGemRarity(int quantity);
  void SetupPlusIcon(bool toOn);
  void SetupExtraInfo(bool toOn, bool isDailyItem);
  void ShowItemBundleContent();
  void SetSize(Engine::Vector2 size);
  void BlockRaycast(bool toOn);
  void SetRaycastsTarget(bool isOn);

 protected:
  bool ReceivesUpdates() const override { return false; }
  // Takes the shared pointer, not a plain reference, so an implementation can keep a share of the
  // equipment in _eqData.
  void ShowEquipment(const std::shared_ptr<Data::EquipmentServerData>& eq);
};

// An ItemIcon that can be picked and un-picked (template 10003).
class SelectableItemIcon : public ItemIcon {
 public:
  using Extends = Engine::Extends<SelectableItemIcon, ItemIcon>;
  GAME_RESOURCE_INFO(SelectableItemIcon)

  Engine::Ref<Engine::GameObject> upgradableRedDot;
  Engine::Ref<RavikCommon::ButtonEx> selectedCover;
  // True by default, but it is also visited below, so a visitor that writes values can replace the
  // default.
  bool isSelectable = true;
  template <class V>
  void VisitFields(V& v) {
    // Calls ItemIcon's version, which in turn visits Component. This template hides the inherited
    // one, so without the call all the inherited card fields would be left out.
    ItemIcon::VisitFields(v);
    v("upgradableRedDot", upgradableRedDot);
    v("selectedCover", selectedCover);
    v("isSelectable", isSelectable);
  }

  // Hides ItemIcon's static function of the same name; the class named at the call decides which
  // kind of card is returned.
  static SelectableItemIcon* CreateInstace(Engine::Transform* parent);

  using ItemIcon::Setup;
  // Declaring this would hide the other inherited Setup overloads, which is why the using line
  // above is needed: it keeps calls such as Setup(itemData, 3) compiling on this class.
  void Setup(ItemType itemType, int subID, int quantity) override;
  void SetupOnTapEvent(std::function<void()> onTap) override;
  // Changes only the flag. The cover and the tap handlers are not touched, so a card already
  // picked is not un-picked by passing false.
  void SetSelectable(bool selectable) { isSelectable = selectable; }
  void SetupCancelSelectEvent(std::function<void()> onCancel);
  // A plain pointer that can be null, unlike the equipment references above, and that passes no
  // ownership.
  void SetupRedDot(const Data::EquipmentServerData* equipmentData);
  bool IsSelected() const;
};

}  // namespace Game

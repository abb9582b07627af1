/*
 * Declares a screen that works on its own dictionary of owned items, sorted by item type and then
 * by a string key, and shows one page of it as cards. A Param carries the dictionary in through
 * Setup, and currPage says which page the cards stand for. The multi-sell state, made up of the
 * mode flag, the picked keys and the ash sum, belongs together and has to change together. Cards
 * are found again by item id through itemIconDict, so removing or refreshing one item needs no
 * search of the page.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Game {

// What the player owns on three pages (view 3): the current equipment, the older equipment
// types and every other item. Cards are pooled for the screen's life. On the equipment pages a
// multi-sell mode picks pieces, adds up their ash and sells them in one request.
class Inventory_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Inventory_View, RavikCommon::View>;
  using ItemType = GameEnum::ItemType;
  using EquipmentType = GameEnum::EquipmentType;
  using Dict = std::map<ItemType, std::map<std::string, Data::ItemDataPtr>>;

  // Travels inside a std::any, which matches by exact type, so a caller has to pass this struct
  // itself and not a bare dictionary. The dictionary is a value member and building a Param copies
  // the maps.
  struct Param {
    Dict inventoryDict;
    std::function<void()> callbackAfterSetup;
  };
  // The numbers are written out because OnPage receives its page as a plain int index; they have
  // to keep matching the order the toggles report.
  enum class SubPage { Weapon = 0, Pointer = 1, Other = 2 };

  // Returned by reference, so the list must outlive the call.
  static const std::vector<EquipmentType>& WEAPON_INVENTORY_TYPES();
  static const std::vector<ItemType>& OTHER_INVENTORY_TYPES();

  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup, sellPanelCanvasGroup;
  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<Engine::RectTransform> inventoryRoot;
  Engine::Ref<Engine::Text> inventoryCountLabel, sellPanelAshLabel;
  Engine::Ref<RavikCommon::ButtonEx> dismantleButton, closeButton, sellPanelSellButton, sellPanelClearButton, sellPanelBackButton;
  Engine::Ref<Engine::Text> titleLabel;
  std::vector<Engine::Ref<Engine::Text>> tabLabels;
  // Visits the base fields first and then its own. The strings are the names a visitor sees, so
  // renaming a member does not rename its key.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("titleLabel", titleLabel);
    v("tabLabels", tabLabels);
    v("selfCanvasGroup", selfCanvasGroup);
    v("toggleGroup", toggleGroup);
    v("inventoryRoot", inventoryRoot);
    v("inventoryCountLabel", inventoryCountLabel);
    v("dismantleButton", dismantleButton);
    v("closeButton", closeButton);
    v("sellPanelCanvasGroup", sellPanelCanvasGroup);
    v("sellPanelAshLabel", sellPanelAshLabel);
    v("sellPanelSellButton", sellPanelSellButton);
    v("sellPanelClearButton", sellPanelClearButton);
    v("sellPanelBackButton", sellPanelBackButton);
  }

  Dict inventoryDict;
  // A map iterates in key order, which need not be the screen order; ShownIds gives that one.
  std::map<std::string, Engine::Ref<SelectableItemIcon>> itemIconDict;
  std::vector<Engine::Ref<SelectableItemIcon>> itemIconPool;
  // A vector accepts the same key twice, so whoever adds a key has to make sure it is not in here
  // yet.
  std::vector<std::string> selectedDismantleItemKeys;
  bool isDismantleMode = false;
  // Must match the picked keys: pieces worth 30 and 20 make 50, and dropping the first has to
  // leave 20.
  int sellingItemAsh = 0;
  SubPage currPage = SubPage::Weapon;
  float sellPanelAnimTime = 0.2f;
  // Cards made so far (a refresh makes only what the pool lacks).
  int createdCards() const { return createdCards_; }
  // The item ids of the shown cards in their order.
  std::vector<std::string> ShownIds() const;

  void PreSetup(std::function<void()> onComplete) override;
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  void OnDestroy() override;

  void RefreshInventoryItem();
  void RefreshItem(const Data::EquipmentServerDataPtr& data);
  void ShowLevelUpView(const Data::EquipmentServerDataPtr& equipmentData);
  void ShowItemInfoView(const Data::ItemDataPtr& item);
  void SellMultipleButtonOnClick();
  void HideSellPanel();
  void SellPanelSelectItem(const std::string& key);
  void SellPanelCancelItem(const std::string& key);
  void SellPanelSellSelected();
  void SellPanelClearSelected();
  void RemoveItem(const std::string& id);
  void CheckNeedRefresh(const std::vector<Data::ItemDataPtr>& items);

 private:
  void OnPage(int index, bool on);
  std::vector<Data::ItemDataPtr> PageItems() const;
  bool OnEquipmentPage(const Data::EquipmentServerData& record) const;
  void Pool(const std::string& id);
  void SetNormalTap(SelectableItemIcon* card, const Data::ItemDataPtr& item);
  void SetSellButtons(bool on);
  void WriteAsh();
  void WriteCount();

  Engine::Event<std::string>::Token removeToken_ = 0, consumeToken_ = 0;
  int createdCards_ = 0;
  Engine::Sequence sellPanelTween_;
};

}  // namespace Game

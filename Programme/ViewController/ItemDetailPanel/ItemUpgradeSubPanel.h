#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Data {
class CharacterServerData;
class EquipmentServerData;
}  // namespace Data

namespace Game {

// An upgrade panel placed in an upgrade screen's template: one item (a character or a piece
// of equipment), its gold price coloured against the player's gold, the purchase and the
// request, and the new record handed to the host.
class ItemUpgradeSubPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemUpgradeSubPanel, Engine::Component>;
  Engine::Ref<Engine::GameObject> tabRedDotObject;
  Engine::Ref<Engine::Text> upgradePriceLabel;
  Engine::Ref<RavikCommon::ButtonEx> upgradeButton;
  Engine::Ref<Engine::GameObject> requirePanel, reachMaxPanel, upgradeUIPanel;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("tabRedDotObject", tabRedDotObject);
    v("upgradePriceLabel", upgradePriceLabel);
    v("upgradeButton", upgradeButton);
    v("requirePanel", requirePanel);
    v("reachMaxPanel", reachMaxPanel);
    v("upgradeUIPanel", upgradeUIPanel);
  }
  std::string itemID;
  Data::ItemDataPtr itemData;
  int currGold = 0;
  int currUpgradeCost = 0;
  std::function<void(Data::ItemDataPtr)> upgradeFinishCallback;

  virtual void Setup(Data::ItemDataPtr item);
  virtual void RefreshOwnedResources();
  virtual void UpgradeButtonOnClick() {}
  virtual void UpgradeFinishCallback(Data::ItemDataPtr item);
  virtual int GetUpgradeCost() { return 0; }
  virtual void SwitchUpgradeAvailableState(bool isMaxLevelReached);

  void SetupUpgradeFinishCallback(std::function<void(Data::ItemDataPtr)> cb) { upgradeFinishCallback = std::move(cb); }
  void SetupUpgradeButtonOnTap(std::function<void()> onTap);
  void UpdatePriceLabel(int amount);
  void SetUpGoldListener();
  void OnGoldUpdate(int delta, int newTotal);
  void ClearGoldListener();
  void OnDestroy() override { ClearGoldListener(); }

  // The record itself when it is one, else one read from the item's info.
  static std::shared_ptr<Data::CharacterServerData> AsCharacter(const Data::ItemDataPtr& item);
  static std::shared_ptr<Data::EquipmentServerData> AsEquipment(const Data::ItemDataPtr& item);
  // The result pop-up (view 207) with a title term and the values before and after.
  static void ShowUpgradeSuccess(const std::string& titleTerm, const std::string& before, const std::string& after);

 protected:
  bool ReceivesUpdates() const override { return false; }
  void SetUpgradeInteractable(bool on);
  Engine::Event<int, int>::Token goldToken_{};
  bool goldListening_ = false;
};

// One experience item stack of the level-up panel with the amount chosen of it.
class LevelUpExpUnit : public UpgradeResourceUnit {
 public:
  using Extends = Engine::Extends<LevelUpExpUnit, UpgradeResourceUnit>;
  Engine::Ref<RavikCommon::ButtonEx> reduceButton;
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  template <class V>
  void VisitFields(V& v) {
    UpgradeResourceUnit::VisitFields(v);
    v("reduceButton", reduceButton);
    v("itemIcon", itemIcon);
  }
  void Setup(int curr, int max, std::function<void()> refreshAction, std::function<void()> onTapAction) override;
  void SetupIcon(GameEnum::ItemType itemType, int subId, int quantity);
  void SetCurrAmount(int amount, bool callRefreshAction);
  void AddCurrAmount(int addon, bool callRefreshAction);
  void ClearSelection(bool callRefreshAction);

 private:
  void ShowAmount();
};

// Experience level-up: experience items are chosen (by tap or auto-fill) and paid for with one
// gold per experience point.
class ItemUpgradeSubPanel_LevelUp : public ItemUpgradeSubPanel {
 public:
  using Extends = Engine::Extends<ItemUpgradeSubPanel_LevelUp, ItemUpgradeSubPanel>;
  Engine::Ref<Engine::GameObject> askUpgradePanel;
  Engine::Ref<RavikCommon::ButtonEx> clearButton, autoFillButton;
  std::vector<Engine::Ref<LevelUpExpUnit>> levelUpExpUnits;  // unit i: sub id i + 1
  template <class V>
  void VisitFields(V& v) {
    ItemUpgradeSubPanel::VisitFields(v);
    v("askUpgradePanel", askUpgradePanel);
    v("clearButton", clearButton);
    v("autoFillButton", autoFillButton);
    v("levelUpExpUnits", levelUpExpUnits);
  }
  int currLevel = 0, currExp = 0, remainExp = 0, addingExp = 0, maxExpClamped = 0, maxLevelClamped = 0;
  GameEnum::ItemType upgradeRequireItemType = GameEnum::ItemType::CharacterExp;
  std::vector<int> levelExpTable, currUpgradeCostTable;
  std::map<std::string, Engine::Ref<LevelUpExpUnit>> expUnitDict;
  std::map<std::string, Data::ItemDataPtr> expInventoryDict;
  std::map<std::string, int> expValueDict;
  std::function<void(int, int)> expRefreshAction;  // (new level, remaining experience)

  // One experience stack for the auto-fill: experience per item, owned quantity, whether the
  // inventory holds it at all (a stack it lacks is skipped).
  struct ExpStack {
    int value = 0;
    int owned = 0;
    bool inInventory = true;
  };
  // The amounts that fill `needed` experience from the stacks (first to last, as the units)
  // within `gold` at one gold per experience point.
  static std::vector<int> AutoFillAmounts(int needed, const std::vector<ExpStack>& stacks, int gold);

  void Setup(Data::ItemDataPtr item) override;
  void RefreshOwnedResources() override;
  void UpgradeButtonOnClick() override;
  void UpgradeFinishCallback(Data::ItemDataPtr item) override;
  int GetUpgradeCost() override { return GetUpgradeCost(addingExp); }
  void SwitchUpgradeAvailableState(bool isMaxLevelReached) override;

  void SetUpExpRefreshAction(std::function<void(int, int)> action) { expRefreshAction = std::move(action); }
  void UpdateCurrLevelAndExp();
  void AutoFillExp();
  void SetupExpUnits();
  void ClearAllSelectedExp();
  void RefreshSelectedExp();
  void RefrestExpUnits();
  void RefreshMaxLevel(const Data::ItemDataPtr& item);
  std::string GetUnitKeyByIndex(int i) const;
  int GetUpgradeCost(int exp) const;
  // The experience still missing to the level cap (0 when the cap has no table entry).
  int MissingExp() const;

 private:
  bool ReadRecord(const Data::ItemDataPtr& item);
  int OwnedQuantity(const std::string& key) const;
  bool setUp_ = false;
};

// Grade-up: the grade's required items (and its gold) raise the level cap.
class ItemUpgradeSubPanel_GradeUp : public ItemUpgradeSubPanel {
 public:
  using Extends = Engine::Extends<ItemUpgradeSubPanel_GradeUp, ItemUpgradeSubPanel>;
  Engine::Ref<Engine::RectTransform> infoRoot, requireItemRoot;
  Engine::Ref<Engine::Text> currMaxLevelLabel, nextMaxLevelLabel;
  template <class V>
  void VisitFields(V& v) {
    ItemUpgradeSubPanel::VisitFields(v);
    v("infoRoot", infoRoot);
    v("currMaxLevelLabel", currMaxLevelLabel);
    v("nextMaxLevelLabel", nextMaxLevelLabel);
    v("requireItemRoot", requireItemRoot);
  }
  std::map<std::string, Engine::Ref<ItemIcon_Korvane>> itemIconDict;
  std::map<std::string, Data::ItemDataPtr> ownedMaterialDict;
  std::vector<std::vector<Data::ItemDataPtr>> equipmentGradeUpInfo, characterGradeUpInfo;
  int currGrade = 0;

  void Setup(Data::ItemDataPtr item) override;
  void RefreshOwnedResources() override;
  void UpgradeButtonOnClick() override;
  void UpgradeFinishCallback(Data::ItemDataPtr item) override;
  int GetUpgradeCost() override;
  void RefreshRequireItem();

 private:
  const std::vector<std::vector<Data::ItemDataPtr>>& Steps() const {
    return !equipmentGradeUpInfo.empty() ? equipmentGradeUpInfo : characterGradeUpInfo;
  }
};

// Equipment levels for gold and its forge material, one level a press.
class EquipmentDetailSubPanel_LevelUp_Korvane : public ItemUpgradeSubPanel {
 public:
  using Extends = Engine::Extends<EquipmentDetailSubPanel_LevelUp_Korvane, ItemUpgradeSubPanel>;
  Engine::Ref<Engine::RectTransform> infoRoot, requireItemRoot;
  Engine::Ref<Engine::Text> currLevelLabel, targetLevelLabel;
  template <class V>
  void VisitFields(V& v) {
    ItemUpgradeSubPanel::VisitFields(v);
    v("infoRoot", infoRoot);
    v("currLevelLabel", currLevelLabel);
    v("targetLevelLabel", targetLevelLabel);
    v("requireItemRoot", requireItemRoot);
  }
  std::map<std::string, Engine::Ref<ItemIcon_Korvane>> itemIconDict;
  std::map<std::string, Data::ItemDataPtr> ownedMaterialDict;
  std::string materialKey;
  int currRarity = 0, currLevel = 0, targetLevel = 1;

  void Setup(Data::ItemDataPtr item) override;
  void RefreshOwnedResources() override;
  void UpgradeButtonOnClick() override;
  void UpgradeFinishCallback(Data::ItemDataPtr item) override;
  int GetUpgradeCost() override { return RequiredCostAmount(false); }
  void RefreshRequireItem();
  void UpdateLevelLabels();
  // The material (or gold) of the levels currLevel + 1 ... currLevel + targetLevel.
  int RequiredCostAmount(bool isMat) const;
};

}  // namespace Game

/*
 * Declares the limit-break tab of the item detail panel, the level rows it fills and the two
 * pop-ups it works with. The tab keeps the current and maximum break level, separate level lists
 * for characters and equipment, and the owned and selected materials, and passes each row its
 * level data through Setup. Both pop-ups take a Param and answer through the callback inside it:
 * one confirms a character's upgrade, the other hands back a chosen item. The shared upgrade panel
 * drives the tab through the overridden virtual methods.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/View.h"
#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Data {
class CharacterData;
}

namespace Game {

// One limit-break level: stars, bonuses, tint by unlocked, and for a character the confirm
// pop-up of that level (template 11043).
class BreakLimitInfoUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<BreakLimitInfoUnit, Engine::Component>;
  GAME_RESOURCE_INFO(BreakLimitInfoUnit)
  static constexpr Engine::Color kLockedTint{0.772549f, 0.7570346f, 0.7254902f, 0.5019608f};
  static constexpr Engine::Color kUnlockedTint{0.3669455f, 0.5849056f, 0.4701898f, 0.8156863f};

  Engine::Ref<StarPanel> starPanel;
  Engine::Ref<Engine::Image> unlockImage;
  Engine::Ref<Engine::Text> infoLabel;
  Engine::Ref<Engine::GameObject> upgradeAnim;
  Engine::Ref<RavikCommon::ButtonEx> selfButton;
  Engine::Ref<Engine::GameObject> redDotObject;
  template <class V>
  void VisitFields(V& v) {
    // Base fields are visited first, then the row's own. The visitor sees a field only if it is
    // listed here, so a new reference needs its own line, and its key string has to stay in step
    // with whatever data uses that key.
    Component::VisitFields(v);
    v("starPanel", starPanel);
    v("unlockImage", unlockImage);
    v("infoLabel", infoLabel);
    v("upgradeAnim", upgradeAnim);
    v("selfButton", selfButton);
    v("redDotObject", redDotObject);
  }
  int currBreakLevel = 0;

  static BreakLimitInfoUnit* CreateInstance(Engine::Transform* parent);
  // `characterEntry` is set for a character's level (its required items decide the red dot).
  void Setup(const Data::BreakInfoData& data, int index, int maxLevel, int currBreakLevel, bool cannotUpgrade,
             const std::vector<Data::ItemDataPtr>* requirement, std::function<void()> popupUpgradeCallback,
             const Data::CharacterSettingData::CharacterBreakLevelInfo* characterEntry = nullptr);
  void PlayUpgradeAnimation();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Limit break: a character consumes its setting's limit-break items (confirmed in view 214),
// a piece of equipment another owned copy (picked in view 210). Both cost (level + 1) x 10,000.
class ItemUpgradeSubPanel_BreakLimit : public ItemUpgradeSubPanel {
 public:
  using Extends = Engine::Extends<ItemUpgradeSubPanel_BreakLimit, ItemUpgradeSubPanel>;
  static constexpr int kGoldPerLevel = 10000;

  Engine::Ref<RavikCommon::ButtonEx> selectMaterialButton;
  Engine::Ref<Engine::GameObject> noSelectedMaterialObject;
  Engine::Ref<Engine::RectTransform> materialItemRoot, breakLimitInfoSizeContainer, breakLimitInfoRoot;
  template <class V>
  void VisitFields(V& v) {
    ItemUpgradeSubPanel::VisitFields(v);
    v("selectMaterialButton", selectMaterialButton);
    v("noSelectedMaterialObject", noSelectedMaterialObject);
    v("materialItemRoot", materialItemRoot);
    v("breakLimitInfoSizeContainer", breakLimitInfoSizeContainer);
    v("breakLimitInfoRoot", breakLimitInfoRoot);
  }
  // From here down the members are working state that VisitFields does not list, so the visitor
  // never sees them and they have to be filled at run time.
  std::vector<Engine::Ref<BreakLimitInfoUnit>> breakLimitInfoUnits;
  std::map<std::string, Engine::Ref<ItemIcon_Korvane>> itemIconDict;
  std::map<std::string, Data::ItemDataPtr> ownedMaterialDict;
  std::vector<std::string> selectedItemIconKeys;
  std::map<std::string, Data::ItemDataPtr> itemDict;
  std::vector<Data::CharacterSettingData::CharacterBreakLevelInfo> characterBreakLevelInfo;
  std::vector<Data::EquipmentSettingData::BreakLevelInfo> equipmentBreakLevelInfo;
  // With this default and a current level of 0, IsBreakLevelMax answers false until real levels
  // are stored or lockUpgrade is set.
  int maxBreakLevel = 1;
  std::function<void(std::string)> OnEquipmentRemove;
  int currBreakLevel = 0, addingBreakLevel = 0;
  GameEnum::ItemType upgradeItemType = GameEnum::ItemType::Character;
  // Overrides the level comparison in IsBreakLevelMax: while set, the panel counts as maxed even
  // at level 0.
  bool lockUpgrade = false;

  using ItemUpgradeSubPanel::Setup;
  // Declaring Setup overloads here would hide the inherited one-argument Setup by name, which is
  // why the using-declaration above is needed. The two-argument form is a separate overload and
  // does not override the virtual call path of the base.
  void Setup(Data::ItemDataPtr item, bool cannotUpgrade);
  void Setup(const Data::EquipmentSettingData& equipment);
  void Setup(const Data::CharacterSettingData& character);
  void EquipmentHideUpgradePanel();
  void SetupBreakLimitInfo(bool cannotUpgrade);
  void RefreshItemData(const Data::ItemDataPtr& item);
  void UpdateItemIconList(GameEnum::ItemType itemType);
  void ShowSelectEquipmentPopUp();
  void SelectedMaterialFromPopUp(const Data::ItemDataPtr& item);
  // Holds a single callback; a later call replaces the earlier one.
  void SetupOnEquipmentRemove(std::function<void(std::string)> cb) { OnEquipmentRemove = std::move(cb); }
  void UpdateNewBreakLevel(const Data::ItemDataPtr& item, bool isAdd);
  // True at or above the limit, so with a maximum of 5, level 4 can still go up and level 5
  // cannot.
  bool IsBreakLevelMax() const { return lockUpgrade || currBreakLevel >= maxBreakLevel; }
  std::string GetBreakLevelDetail() const;

  // The base Setup and the base UpgradeFinishCallback both call this, so it runs before the rest
  // of a derived setup and may rely only on itemID and itemData being current.
  void RefreshOwnedResources() override;
  void UpgradeButtonOnClick() override;
  void UpgradeFinishCallback(Data::ItemDataPtr item) override;
  // The base also asks for this on each gold change in order to recolour the price, so it has to
  // give a valid answer at any time after the gold listener is registered, not just when the
  // button is tapped.
  int GetUpgradeCost() override;
  void SwitchUpgradeAvailableState(bool isMaxLevelReached) override;

 private:
  const Data::BreakInfoData* Entry(int level) const;
  int EntryCount() const;
  void SetupRow(BreakLimitInfoUnit* row, int level, bool cannotUpgrade, bool withCallback);
  void ClearMaterialIcons();
};

// The confirm pop-up of one character limit-break level (view 214).
class BreakLimitCharacterConfirm_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<BreakLimitCharacterConfirm_View, RavikCommon::View>;
  // Setup receives this wrapped in std::any, which gives a value back only as the exact type
  // stored, so the opener has to pass a Param and not one of its members or a related type.
  struct Param {
    // Held by value, so the pop-up does not depend on the panel's level list staying alive or
    // unchanged. The requirement list below is copied too, but its entries are shared pointers to
    // the same items.
    Data::CharacterSettingData::CharacterBreakLevelInfo data;
    int index = 0;
    int characterBreakLimitLevel = 0;
    int maxLevel = 0;
    std::vector<Data::ItemDataPtr> requirement;
    std::function<void()> upgradeCallback;
    // Defaults to locked: an opener has to clear this explicitly to offer the upgrade.
    bool cannotUpgrade = true;
  };
  Engine::Ref<StarPanel> starPanel;
  Engine::Ref<Engine::Text> breakLimitDetailLabel, lockedPanelLabel;
  Engine::Ref<Engine::RectTransform> materialItemRoot;
  Engine::Ref<Engine::GameObject> upgradePanel, lockedPanel;
  Engine::Ref<RavikCommon::ButtonEx> upgradeButton;
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> closeButtons;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("starPanel", starPanel);
    v("breakLimitDetailLabel", breakLimitDetailLabel);
    v("lockedPanelLabel", lockedPanelLabel);
    v("materialItemRoot", materialItemRoot);
    v("upgradePanel", upgradePanel);
    v("lockedPanel", lockedPanel);
    v("upgradeButton", upgradeButton);
    v("closeButtons", closeButtons);
  }
  Param param;
  void Setup(const std::any& obj) override;
};

// The equipment material picker of a limit break (view 210).
class BreakLimitSelectItem_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<BreakLimitSelectItem_View, RavikCommon::View>;
  struct Param {
    // Receives the picked item itself, while selectingID below identifies the current choice only
    // by its id.
    std::function<void(Data::ItemDataPtr)> iconOnClick;
    std::vector<Data::ItemDataPtr> dataList;
    std::string selectingID;
  };
  Engine::Ref<Engine::RectTransform> iconRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  Engine::Ref<Engine::GameObject> noMaterialObject;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("iconRoot", iconRoot);
    v("closeButton", closeButton);
    v("noMaterialObject", noMaterialObject);
  }
  Param param;
  void Setup(const std::any& obj) override;
};

}  // namespace Game

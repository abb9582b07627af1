#pragma once
#include <any>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/templates/EventList.h"
#include "Programme/ViewController/Equipment/AwakeList.h"
#include "Programme/UI/Items/ItemIcons.h"

namespace Game {

// The page walks in from yRatio of its height below its place (in its parent's space).
void WalkInFromBottomLocal(RavikCommon::View* view, float yRatio, std::function<void()> onComplete);

// The text of the label under a button: the term's translation.
void SetButtonLabel(RavikCommon::ButtonEx* button, const char* term);

// One attribute row of a piece (template 20002): unlocked or locked, a rolled buff or one still
// to come.
class SubAttributeDescriptionCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<SubAttributeDescriptionCell, Engine::Component>;
  GAME_RESOURCE_INFO(SubAttributeDescriptionCell)
  Engine::Ref<Engine::Image> unlockedImage, lockedImage;
  Engine::Ref<Engine::Text> descriptionText;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("unlockedImage", unlockedImage);
    v("lockedImage", lockedImage);
    v("descriptionText", descriptionText);
  }
  static SubAttributeDescriptionCell* CreateInstace(Engine::Transform* parent);
  // rarity: the row's index, which picks its colour.
  void Setup(const Data::SubAttributeInfoData& row, int rarity, bool unknownNew, bool locked);
  // A sub-attribute a kind can roll, with its range highlighted; the images stay as they are.
  void Setup(const Data::EquipmentSettingData::SubAttributePoolInfo& pool);
  void Setup(const std::string& buffKey);
  static std::string GetBaseAttributeTranslatedString(const std::string& baseAttributeKey, int indent, const std::string& highColorCode);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The attribute rows of a piece in shown order: the break-level row (the detail pop-up only),
// sub-attribute 0, 1, base attribute 0, sub-attribute 2, base attribute 1. A row with no key
// shows only when not rolled yet (rolledValue -2 and below); row i is locked above the tier.
struct EquipmentAttributeRow {
  Data::SubAttributeInfoData info;
  int index = 0;
  bool unknownNew = false;
  bool locked = false;
};
std::vector<EquipmentAttributeRow> ArrangeAttributeRows(const Data::EquipmentServerData& eq, bool withBreakRow, int unlockTier);
// The rows as cells under root, its layout rebuilt at once.
void BuildAttributeCells(Engine::RectTransform* root, const std::vector<EquipmentAttributeRow>& rows);

// One piece of equipment (view 30): name, rarity, level, stats, the attribute rows, the equip
// button, which reports through EquipmentDetailEvents::OnEquipmentChangeOwn, and a one-level
// upgrade for its material and gold.
class EquipmentDetail_View_Korvane : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquipmentDetail_View_Korvane, RavikCommon::View>;
  struct Param {
    Data::EquipmentServerDataPtr equipmentServerData;
    Data::EquipmentSettingDataPtr equipmentSettingData;
    std::function<void(Data::EquipmentServerDataPtr)> OnEquipmentDataUpdate;
    std::string characterID;
    bool lockUpgrade = false;
    bool isEquipping = false;
    bool hideBottomPanel = false;
    std::vector<int> equippingSubIDs;
  };
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton, equipButton, upgradeButton, levelUpButton;
  Engine::Ref<Engine::Text> equipmentNameLabel, rarityLabel, levelLabel, statHPLabel, statATKLabel, statNewHPLabel, statNewATKLabel,
      equipButtonLabel, upgradeRequiredMatText;
  Engine::Ref<Engine::Image> equipButtonBg;
  Engine::Ref<Engine::GameObject> upgradeButtonBlock, BottomPanel;
  Engine::Ref<Engine::RectTransform> subAttributeCellRoot, panelRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("panelRoot", panelRoot);
    v("equipButton", equipButton);
    v("equipButtonBg", equipButtonBg);
    v("equipButtonLabel", equipButtonLabel);
    v("upgradeButton", upgradeButton);
    v("upgradeButtonBlock", upgradeButtonBlock);
    v("upgradeRequiredMatText", upgradeRequiredMatText);
    v("equipmentNameLabel", equipmentNameLabel);
    v("rarityLabel", rarityLabel);
    v("levelLabel", levelLabel);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("statNewHPLabel", statNewHPLabel);
    v("statNewATKLabel", statNewATKLabel);
    v("subAttributeCellRoot", subAttributeCellRoot);
    v("BottomPanel", BottomPanel);
    v("levelUpButton", levelUpButton);
  }
  Param param;
  bool isEquipping = false;
  int currLevel = 1;
  // The growth screen of the piece (EquipmentLevelUp_View), over this pop-up.
  void OpenLevelUpView();

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void EquipButtonOnClickHandle();
  void UpgradeButtonOnClick();
  void UpgradeFinishCallback(const Data::EquipmentServerDataPtr& eqData);
  int RequiredUpgradeCostAmount(bool isMat) const;
  void RefreshUpgradeRequireItem();
  void RefreshEquipmentStats(int newBreakLevel);
  static void CloseView();

 private:
  void SetupEquipButton();
  void PaintEquipButton();
  void SetUpUpgradeButton();
  void SetupDetailPanel();
  void SetupEquipmentInfo();
  void SetupNotOwnedEquipmentInfo();
  void SetupEquipmentTutorial();
};

// The read-only card of one piece (view 221): name, level, stats and five attribute rows.
class EquipmentDetailInfoOnly_View_Korvane : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquipmentDetailInfoOnly_View_Korvane, RavikCommon::View>;
  struct Param {
    Data::EquipmentServerDataPtr equipmentServerData;
    Data::EquipmentSettingDataPtr equipmentSettingData;
    bool previewNewEquip = false;
  };
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton, confirmButton;
  Engine::Ref<Engine::Text> equipmentNameLabel, levelLabel, statHPLabel, statATKLabel;
  Engine::Ref<Engine::RectTransform> subAttributeCellRoot, panelRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("confirmButton", confirmButton);
    v("panelRoot", panelRoot);
    v("equipmentNameLabel", equipmentNameLabel);
    v("levelLabel", levelLabel);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("subAttributeCellRoot", subAttributeCellRoot);
  }
  Param param;
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
};

// One line of the stat breakdown (template 20003).
class BuffDetailDescriptionCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<BuffDetailDescriptionCell, Engine::Component>;
  GAME_RESOURCE_INFO(BuffDetailDescriptionCell)
  Engine::Ref<Engine::Text> descriptionText;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("descriptionText", descriptionText);
  }
  static BuffDetailDescriptionCell* CreateInstace(Engine::Transform* parent);
  // A stat: the term "Buff/BuffDetail_" + key with the coloured value (times 100 for a percentage).
  void Setup(Ravik::GamePlay::BuffSystem::FormulaEntry& sumUpBuff, bool isPercentage, int indent, const std::string& highColorCode);
  // A buff of no summed stat: its group's term, else its description at one stack.
  void Setup(const Ravik::GamePlay::BuffSystem::BuffEntry& specialBuff, int indent, const std::string& highColorCode);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The stat breakdown of the equipped set (view 225): the set's buffs merged by key and summed
// per stat, with a line for each stat and one for each other buff.
class EquipViewBuffDetail_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquipViewBuffDetail_View, RavikCommon::View>;
  using BuffPtr = std::shared_ptr<Ravik::GamePlay::BuffSystem::BuffEntry>;
  using EntryPtr = std::shared_ptr<Ravik::GamePlay::BuffSystem::FormulaEntry>;
  struct Param {
    GameCommon::Status baseStatus;
    std::vector<std::string> baseAttributes;
    std::vector<Data::SubAttributeInfoData> subAttributes;
  };
  // The stats with a line of their own; above 1 the value shows times 100.
  enum class BuffDetailTypes { baseATK = 0, baseHP = 1, ATK = 3, ExtraHP = 4, DEF = 5, AttackSpeed = 6, CriticalChance = 7, CriticalDamage = 8 };
  static int BuffDetailTypeOf(std::string_view key);  // -1 for none

  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton;
  Engine::Ref<Engine::RectTransform> detailsContainer, buffDetailsRoot, specialBuffDetailsRoot;
  Engine::Ref<Engine::Text> titleLabel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("titleLabel", titleLabel);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("detailsContainer", detailsContainer);
    v("buffDetailsRoot", buffDetailsRoot);
    v("specialBuffDetailsRoot", specialBuffDetailsRoot);
  }
  Param param;
  std::vector<std::pair<std::string, BuffPtr>> buffEntryDict, normalBuffEntryDict;
  std::vector<std::string> addedBuffGroupList;
  std::vector<std::pair<std::string, EntryPtr>> formulaEntryDict;

  void Setup(const std::any& obj) override;
  void RefreshBuffEntryDict();
  virtual void SetupFormulaEntry();
  void AddFormulaEntry(EntryPtr entry);
  float SumUpSameCategoryBuffValue(const std::string& associateKey, float baseValue);
  static int CalculateMaxValue(const std::vector<std::pair<std::string, BuffPtr>>& buffs, const std::string& associateKey);
  // The value of a stat entry, or 0.
  float ValueOf(std::string_view key) const;

 private:
  void AddBuff(const BuffPtr& buff, int stacks);
  std::vector<BuffPtr> BuffsOf(const std::string& name) const;
  void SetUpDetailCells();
};

// Awakening (view 31): a base and one or two materials by the base's rarity, picked from the
// owned list, with the base's awakened look as the preview.
class EquipmentAwake_View_Korvane : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquipmentAwake_View_Korvane, RavikCommon::View>;
  struct Param {
    std::vector<std::string> currEquippings;
    std::function<void()> onDismiss;
  };
  // Which pieces a base of a rarity takes: of its own rarity or of its tier's first rarity, of
  // its own kind or of any kind of its type, and how many.
  struct AwakeRule {
    bool tierBase = false;  // candidates of the tier's first rarity (else the base's own)
    bool sameKind = true;
    int materials = 2;
  };
  static AwakeRule RuleOf(int rarity);

  Engine::Ref<Engine::Image> blockBGImage;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, upgradeButton;
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  Engine::Ref<Engine::Text> upgradePriceLabel, titleLabel;
  Engine::Ref<Engine::GameObject> awakeCover;
  Engine::Ref<AwakeScrollViewController> inventoryScrollView;
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> selectMaterialButton;
  std::vector<Engine::Ref<Engine::GameObject>> selectMaterialButtonDisabledCover;
  Engine::Ref<AwakeResultIcon> awakeResultIcon;
  // Under the base, the two materials and the preview.
  std::vector<Engine::Ref<Engine::Text>> slotLabels;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("blockBGImage", blockBGImage);
    v("closeButton", closeButton);
    v("selfCanvasGroup", selfCanvasGroup);
    v("titleLabel", titleLabel);
    v("upgradePriceLabel", upgradePriceLabel);
    v("upgradeButton", upgradeButton);
    v("awakeCover", awakeCover);
    v("inventoryScrollView", inventoryScrollView);
    v("selectMaterialButton", selectMaterialButton);
    v("selectMaterialButtonDisabledCover", selectMaterialButtonDisabledCover);
    v("awakeResultIcon", awakeResultIcon);
    v("slotLabels", slotLabels);
  }
  Param param;
  std::array<std::string, 3> selectedItemIconKeys;
  int materialAmount = 2;
  bool readyToAwake = false;
  std::string cachedBaseEquipId;
  std::map<std::string, Data::EquipmentServerDataPtr> dataDict, filteredDict;
  // The card shown in a slot, by piece id.
  std::map<std::string, Engine::Ref<SelectableInventoryEquipIcon>> itemIconDict;
  int currUpgradeCost = 0;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void RefreshInventoryPanel(bool forceRefreshAll);
  bool baseSelected() const { return !selectedItemIconKeys[0].empty(); }
  // The marks of every cell in view; with forceRefreshAll every shown cell is set up again.
  void UpdateDisableCovers(bool forceRefreshAll);
  // Selected and disabled covers of one cell.
  void MarkCell(AwakeListViewItem& item) const;
  void UpdatePriceLabel();
  // A hold (directSelect false) opens the piece's detail; a tap selects or deselects a piece in
  // a slot, or a candidate while not ready.
  void ShowEquipDetail(const Data::EquipmentServerDataPtr& eqData, bool isBaseEquip, bool isPreview, bool HideEquipButton,
                       bool directSelect);
  // A list cell's tap (directSelect) or hold.
  void OnCellTap(const Data::EquipmentServerDataPtr& eqData, bool directSelect);
  void SelectEquip(const Data::EquipmentServerDataPtr& eqData);
  void UnSelectIcon(int index);
  void RemoveAllSelected();
  void RefreshSelectedSlot(int index);
  // -1: the base one rarity up; a slot: its piece.
  void OnHoldSelectIcon(int index);
  void UpgradeButtonOnClick();
  void ConfirmUpgrade();
  void UpgradeFinishCallback(const Data::EquipmentServerDataPtr& equipment);
  static void RefreshEquipedInventoryIcon(SelectableInventoryEquipIcon* newEquipped, int panelSlot);
  // Slot 0..4: types 7..11; slot 5: the second ring (11).
  static GameEnum::EquipmentType IndexToEquipmentType(int index);
  // The slot of the equipment screen's set holding the id, else -1.
  int EquippedSlotOf(const std::string& id) const;
  bool IsCandidate(const std::string& id) const { return filteredDict.count(id) > 0; }
  // The ordered ids the list shows.
  std::vector<std::string> ListedIds() const;

 private:
  void ShowDetailOf(const Data::EquipmentServerDataPtr& eq);
  Engine::EventList::Token scrollToken_{};
  bool scrollListening_ = false;
};

// The refund preview before levelled pieces are used up (view 222).
class ConsumeEquipmentRefundConfirm_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ConsumeEquipmentRefundConfirm_View, RavikCommon::View>;
  struct Param {
    std::vector<Data::EquipmentServerDataPtr> eqDatas;
    std::function<void()> OnConfirmSelect;
  };
  Engine::Ref<RavikCommon::ButtonEx> confirmButton, cancelButton, blockButton;
  Engine::Ref<Engine::RectTransform> refundIconRoot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("refundIconRoot", refundIconRoot);
    v("confirmButton", confirmButton);
    v("cancelButton", cancelButton);
    v("blockButton", blockButton);
  }
  Param param;
  // Refunded material item id -> count, in order of first appearance, and the gold.
  std::vector<std::pair<std::string, int>> refundMaterials;
  int refundGold = 0;

  // rate x (table[1] + .. + table[level]), rounded half to even; 0 for a level below 2.
  static int RequiredCostAmount(const std::vector<int>& table, float rate, int level);
  static int RequiredCostAmount(bool isMat, int level);
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void RefreshRequireItem();

 private:
  bool nothingToRefund_ = false;
};

// The card of one piece after awakening (view 223).
class AwakeSuccess_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<AwakeSuccess_View, RavikCommon::View>;
  struct Param {
    Data::EquipmentServerDataPtr equipmentServerData;
  };
  Engine::Ref<Engine::Image> blockBGImage;
  Engine::Ref<RavikCommon::ButtonEx> blockButton;
  Engine::Ref<Engine::GameObject> infoPanelObj;
  Engine::Ref<Engine::Text> equipmentNameLabel, levelLabel, statHPLabel, statATKLabel;
  Engine::Ref<Engine::RectTransform> subAttributeCellRoot, itemIconRoot;
  // Made under itemIconRoot on the first set-up.
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("blockBGImage", blockBGImage);
    v("itemIconRoot", itemIconRoot);
    v("blockButton", blockButton);
    v("infoPanelObj", infoPanelObj);
    v("equipmentNameLabel", equipmentNameLabel);
    v("levelLabel", levelLabel);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("subAttributeCellRoot", subAttributeCellRoot);
  }
  Param param;
  // The five positions [sub 1, sub 2, empty, sub 3, empty]; a missing one is empty.
  static std::array<Data::SubAttributeInfoData, 5> ArrangeAttributeArray(const Data::EquipmentServerData& eq);
  // (colour index, buff key) of each shown position: a set key, or an unrevealed roll below -1.
  std::vector<std::pair<int, std::string>> shownAttributes;
  void Setup(const std::any& obj) override;
  void SetupEquipmentInfo();
};

// Picks one piece out of a list (view 220); "no material" when the list is empty.
class AwakeSelectItem_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<AwakeSelectItem_View, RavikCommon::View>;
  struct Param {
    std::function<void(Data::EquipmentServerDataPtr)> iconOnClick;
    std::vector<Data::EquipmentServerDataPtr> dataList;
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

/*
 * Declares the equipment level-up screen and the panel behind its description tab. A caller fills
 * EquipmentLevelUp_View::Param and shows the view with it, as the equipment detail pop-up does
 * with its piece, its equip state, its upgrade lock and a callback. That callback carries an
 * upgraded piece back, so both screens show the same state. Scene references are handed to
 * visitors by name in VisitFields, while param, isEquipping, currSubpage and itemIcon stay out of
 * that list.
 */
#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The description tab of the equipment level-up screen: the kind's description; the attribute
// areas stay hidden.
class EquipmentSkillPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<EquipmentSkillPanel, Engine::Component>;
  // Input of Setup, passed by const reference. Its defaults describe a panel with no attributes
  // and an equipmentID of 0.
  struct Param {
    std::vector<Data::SubAttributeInfoData> subAttributeData;
    std::vector<std::string> baseAttributeKeys;
    int equipmentID = 0;
  };
  Engine::Ref<Engine::GameObject> baseAttributePanel, subAttributePanel, setDescPanel, descriptionPanel;
  Engine::Ref<Engine::RectTransform> baseAttributeCellRoot, subAttributeCellRoot;
  Engine::Ref<Engine::Text> setDescLabel, descriptionLabel;
  template <class V>
  void VisitFields(V& v) {
    // The base fields go first, then each reference with its name as a string. The compiler does
    // not compare the two, so a renamed member needs a look at its string, and a new reference
    // reaches visitors once it is listed here.
    Component::VisitFields(v);
    v("baseAttributePanel", baseAttributePanel);
    v("baseAttributeCellRoot", baseAttributeCellRoot);
    v("subAttributePanel", subAttributePanel);
    v("subAttributeCellRoot", subAttributeCellRoot);
    v("setDescLabel", setDescLabel);
    v("setDescPanel", setDescPanel);
    v("descriptionLabel", descriptionLabel);
    v("descriptionPanel", descriptionPanel);
  }
  void Setup(const Param& param);

 protected:
  // Opts the panel out of updates. Its content changes through Setup.
  bool ReceivesUpdates() const override { return false; }
};

// One piece of equipment with its growth tabs: description (0), experience level-up (1), limit
// break (2) and grade-up (3), the experience preview and the equip toggle, which reports through
// EquipmentLevelUpEvents. A kind the player does not own shows its design values only.
class EquipmentLevelUp_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<EquipmentLevelUp_View, RavikCommon::View>;
  // The detail pop-up sets equipmentServerData, isEquipping, lockUpgrade and
  // OnEquipmentDataUpdate, and leaves the other fields at these defaults.
  struct Param {
    Data::EquipmentServerDataPtr equipmentServerData;
    // Starts as an empty object instead of null, so a default-made Param can be read through this
    // pointer. A caller may still assign null over it.
    Data::EquipmentSettingDataPtr equipmentSettingData = std::make_shared<Data::EquipmentSettingData>();
    // The detail pop-up takes the piece passed here as its own new state, so it has to be the
    // updated record. An empty function is the default and must be tested before a call.
    std::function<void(Data::EquipmentServerDataPtr)> OnEquipmentDataUpdate;
    std::string characterID;
    bool lockUpgrade = false;
    bool isEquipping = false;
    std::vector<int> equippingSubIDs;
  };
  // The numbers are written out because currSubpage holds a page as a plain int; its start value 0
  // is Description.
  enum Subpage { Description = 0, LevelUp = 1, BreakLimit = 2, GradeUp = 3 };

  Engine::Ref<Engine::Image> blockBGImage;
  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton, equipButton;
  Engine::Ref<Engine::RectTransform> itemIconRoot;
  Engine::Ref<Engine::Text> equipmentNameLabel, levelLabel, expProgressBarLabel, equipButtonLabel, statHPLabel, statATKLabel,
      statNewHPLabel, statNewATKLabel, statNewDEFLabel, equipmentSkillLabel;
  Engine::Ref<UIProgressBar> expProgressBar;
  Engine::Ref<RavikCommon::ToggleGroupEx> bottonPanelToggleGroup;
  Engine::Ref<EquipmentSkillPanel> skillPanel;
  Engine::Ref<ItemUpgradeSubPanel_LevelUp> levelUpPanel;
  Engine::Ref<ItemUpgradeSubPanel_BreakLimit> breakLimitPanel;
  Engine::Ref<ItemUpgradeSubPanel_GradeUp> gradeUpPanel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("blockBGImage", blockBGImage);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("itemIconRoot", itemIconRoot);
    v("equipmentNameLabel", equipmentNameLabel);
    v("levelLabel", levelLabel);
    v("expProgressBar", expProgressBar);
    v("expProgressBarLabel", expProgressBarLabel);
    v("equipButton", equipButton);
    v("equipButtonLabel", equipButtonLabel);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("statNewHPLabel", statNewHPLabel);
    v("statNewATKLabel", statNewATKLabel);
    v("statNewDEFLabel", statNewDEFLabel);
    v("equipmentSkillLabel", equipmentSkillLabel);
    v("bottonPanelToggleGroup", bottonPanelToggleGroup);
    v("skillPanel", skillPanel);
    v("levelUpPanel", levelUpPanel);
    v("breakLimitPanel", breakLimitPanel);
    v("gradeUpPanel", gradeUpPanel);
  }
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Param param;
  bool isEquipping = false;
  int currSubpage = 0;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  void SetupEquipButton();
  void SetupDetailPanel();
  void SetupEquipmentInfo();
  void RefreshExpValue(int newLevel, int newRemainExp);
  void RefreshEquipmentStats(int newLevel, int newBreakLevel);
  void SetupNotOwnedEquipmentInfo();
  // Takes the base item pointer, whereas Param::OnEquipmentDataUpdate wants an
  // EquipmentServerDataPtr, so passing the result on needs a cast down to the equipment type.
  void UpgradeFinishCallback(Data::ItemDataPtr item);
  void EquipButtonOnClickHandle();
  void CloseView();

 private:
  void OnTab(int index, bool on);
  void ShowIcon();
};

}  // namespace Game

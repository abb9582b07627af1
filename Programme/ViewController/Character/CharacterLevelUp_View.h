#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Data {
class CharacterData;
class EquipmentServerData;
}  // namespace Data

namespace Game {

// One character (view 18): portrait, name, stars, introduction, level over the cap, HP and ATK
// with the next level's gain and that level's gold. An owned character buys one level a press.
class CharacterLevelUp_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<CharacterLevelUp_View, RavikCommon::View>;
  struct Param {
    Data::CharacterServerDataPtr characterServerData;
    std::shared_ptr<Data::CharacterData> characterData;
    std::string selectedCharacterID;
    std::function<void(Data::CharacterServerDataPtr)> OnCharacterDataUpdate;
    std::function<void(Data::CharacterServerDataPtr)> onCloseAction;
    bool lockUpgrade = false;
    std::map<std::string, std::shared_ptr<Data::EquipmentServerData>> providedEquipments;
  };

  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  Engine::Ref<Engine::Image> characterImage;
  Engine::Ref<RavikCommon::ButtonEx> fullScreenCharacterImageButton;
  Engine::Ref<StarPanel> characterStarPanel;
  Engine::Ref<Engine::Text> characterNameLabel, levelLabel, upgradeCostLabel;
  Engine::Ref<Engine::Text> statHPLabel, statATKLabel, statDEFLabel, statNewHPLabel, statNewATKLabel, statNewDEFLabel;
  Engine::Ref<Engine::GameObject> breakInfoDetailPanel;
  Engine::Ref<Engine::Text> breakInfoDetailLabel;
  Engine::Ref<RavikCommon::ToggleGroupEx> bottonPanelToggleGroup;
  Engine::Ref<CharacterSkillPanel> skillPanel;
  Engine::Ref<RavikCommon::ButtonEx> upgradeButton;
  Engine::Ref<ItemUpgradeSubPanel_LevelUp> levelUpPanel;
  Engine::Ref<ItemUpgradeSubPanel_BreakLimit> breakLimitPanel;
  Engine::Ref<ItemUpgradeSubPanel_GradeUp> gradeUpPanel;
  Engine::Ref<RavikCommon::ButtonEx> backButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("characterImage", characterImage);
    v("fullScreenCharacterImageButton", fullScreenCharacterImageButton);
    v("characterStarPanel", characterStarPanel);
    v("characterNameLabel", characterNameLabel);
    v("levelLabel", levelLabel);
    v("upgradeCostLabel", upgradeCostLabel);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("statDEFLabel", statDEFLabel);
    v("statNewHPLabel", statNewHPLabel);
    v("statNewATKLabel", statNewATKLabel);
    v("statNewDEFLabel", statNewDEFLabel);
    v("breakInfoDetailPanel", breakInfoDetailPanel);
    v("breakInfoDetailLabel", breakInfoDetailLabel);
    v("bottonPanelToggleGroup", bottonPanelToggleGroup);
    v("skillPanel", skillPanel);
    v("upgradeButton", upgradeButton);
    v("levelUpPanel", levelUpPanel);
    v("breakLimitPanel", breakLimitPanel);
    v("gradeUpPanel", gradeUpPanel);
    v("backButton", backButton);
  }
  Param param;
  int currSubpage = 0;
  int currentRefreshedBreakLevel = -1;

  void Setup(const std::any& obj) override;
  void PreDismiss(std::function<void()> onComplete) override;

  void RefreshUpgradeButtonState();
  void SetUpgradeButtonState(bool interactable);
  void UpgradeButtonOnClick();
  void RefreshUpgradeCostLabel(int lv);
  // The gold of the level after `lv`; none beyond the table.
  std::optional<int> RequiredUpgradeCostAmount(int lv) const;
  // The skill panel lists the character's abilities and its rows of the skill table.
  void SetupSkillPanel();
  void ShowFullScreenCharacterImage();
  void SetupTutorial();
  void UpgradeFinishCallback(const Data::CharacterServerDataPtr& record);
  void SetupCharacterInfo();
  void SetupNotOwnedCharacterData();
  void RefreshLevelText(int currLevel);
  void RefreshCharacterStatusLabel();
  void RefreshCharacterStats(int newLevel, int newBreakLevel);

  // The record the labels and the upgrade use: the inventory's by the selected id, else the
  // one shown (a stage's member not in the inventory).
  Data::CharacterServerDataPtr StatusRecord() const;
};

}  // namespace Game

#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/UI/CharacterPreview.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Data {
class EquipmentServerData;
}

namespace Game {

// The character roster (view 17, a page) and picker (view 20, a sub-view): the owned characters
// and, in the roster, the exposed ones not owned; the selected one's detail and 3D preview;
// deploying it as the lead of team set "0"; the level-up screen, the equipment screen, the shop.
class Character_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Character_View, RavikCommon::View>;
  static constexpr const char* kLeadSlot = "0";
  struct Param {
    std::function<void(std::string)> iconOnClickAction;
    std::string selectedCharacterID;
    std::vector<std::string> highlightedCharacterIDs;
    std::function<void()> onCloseAction;
    bool isPopupView = true;
    bool showLockedCharacter = true;
    std::function<void(Data::CharacterServerDataPtr)> OnCharacterDataUpdate;
    std::vector<Data::CharacterServerDataPtr> fixedDeployCharacters;
    std::map<std::string, std::shared_ptr<Data::EquipmentServerData>> providedEquipments;
  };

  Engine::Ref<Engine::Text> characterNameLabel, characterLevelLabel, characterAttackLabel, characterHpLabel;
  Engine::Ref<Engine::GameObject> upgradeRedDot;
  // The preview stage's model root (set at set-up from `preview`).
  Engine::Ref<Engine::Transform> view3dRoot;
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  Engine::Ref<Engine::RectTransform> characterRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, upgradeButton, BuyButton, equipCharacterButton;
  Engine::Ref<Engine::GameObject> equippedCharacterObj;
  Engine::Ref<RavikCommon::ButtonEx> equipmentButton;
  Engine::Ref<Engine::RectTransform> abilityIconRoot;
  // Draws the model under view3dRoot into the screen's raw image.
  Engine::Ref<CharacterPreview> preview;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("characterNameLabel", characterNameLabel);
    v("characterLevelLabel", characterLevelLabel);
    v("characterAttackLabel", characterAttackLabel);
    v("characterHpLabel", characterHpLabel);
    v("upgradeRedDot", upgradeRedDot);
    v("selfCanvasGroup", selfCanvasGroup);
    v("characterRoot", characterRoot);
    v("closeButton", closeButton);
    v("upgradeButton", upgradeButton);
    v("BuyButton", BuyButton);
    v("equipCharacterButton", equipCharacterButton);
    v("equippedCharacterObj", equippedCharacterObj);
    v("equipmentButton", equipmentButton);
    v("abilityIconRoot", abilityIconRoot);
    v("preview", preview);
  }
  Param param;
  std::map<std::string, Data::CharacterServerDataPtr> characterDict;
  std::vector<Data::CharacterSettingDataPtr> characterSettings;
  std::map<std::string, Engine::Ref<CharacterViewUnit>> characterIconDict;
  Data::CharacterSettingDataPtr setting;
  std::vector<std::string> excludeDlcLabel{"Duelkin", "VidiDor"};

  void PreSetup(std::function<void()> onComplete) override;
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;

  void CharacterDetailUpdate();
  void GenerateView3dModel();
  bool isInTeam(const std::string& characterID) const;
  void SwitchFunctionButton();
  void UpgradeButtonOnClick();
  void BuyButtonOnClick();
  void equipCharacterButtonOnClick();
  void SelectOwnCharacter(const Data::CharacterServerDataPtr& record);
  void BackToEquipmentView();
  void UpgradeFinishCallback(const Data::CharacterServerDataPtr& record);
  void SetupCharacterIcons();
  void UpdateCharacterIconsSelection();
  void MoveSelectedIconToFront();
  void SelectedUnownCharacter(const Data::CharacterSettingDataPtr& s);
  void UpdateTeamSetAPI(std::function<void()> callback);
  void RefreshCharacter(const Data::CharacterServerDataPtr& record);
  void ShowLevelUpView(const Data::CharacterServerDataPtr& record);
  void RefreshView(const Data::CharacterServerDataPtr& record);
  void SetupRedDot(const Data::CharacterServerDataPtr& record);
  void RefreshAllCharacterIconOpenedDots();
  void CloseButtonOnClick();
  void OnDestroy() override;

  // The lead of team set "0" ("" when the user, the set or the slot is missing).
  static std::string LeadID();
  // The cells' keys in their order under the cell root.
  std::vector<std::string> CellOrder() const;

 private:
  Data::CharacterServerDataPtr Owned(const std::string& id) const;
  void OwnedTap(const Data::CharacterServerDataPtr& record, CharacterViewUnit* cell);
  void LockedTap(const Data::CharacterSettingDataPtr& s, CharacterViewUnit* cell);
  // Runs `then` once the character's content is ready (at once for none or an excluded label).
  void CheckDownload(int characterID, std::function<void()> then);
};

}  // namespace Game

/*
 * Shows one character's level, stats, cost and art, and buys levels for it with gold. Setup
 * resolves the design and the owned record, then fills the labels from the record, or from base
 * values when there is none. A click on upgrade runs the purchase, then the level-up request, then
 * UpgradeFinishCallback, which stores the returned record in param and refreshes the labels and
 * the button. Helpers that need the level cap ask StatusRecord, which prefers the inventory's
 * copy, while the displayed level comes from param.characterServerData, so the two have to
 * describe the same character.
 */
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"

namespace Game {

namespace {
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

void SetText(Engine::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}
}  // namespace

// Looks the character up by selectedCharacterID in the inventory first, and falls back to the
// record passed in. The result is null when neither exists, so callers test it.
Data::CharacterServerDataPtr CharacterLevelUp_View::StatusRecord() const {
  auto inventory = RuntimeData::Inventory();
  if (inventory && !param.selectedCharacterID.empty())
    if (auto owned = ItemUpgradeSubPanel::AsCharacter(inventory->GetInventoryItem(param.selectedCharacterID))) return owned;
  return param.characterServerData;
}

void CharacterLevelUp_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) {
    param = *given;
  } else if (const auto* card = std::any_cast<CharacterLevelUpPopUpParam>(&obj)) {
    // The card form carries only a design: clearing param drops any earlier record, so the view
    // takes the not-owned path with no cost and a disabled upgrade button.
    param = Param{};
    param.characterData = card->characterData;
  }
  if (param.characterServerData) {
    if (auto design = param.characterServerData->GetCharacterDataCache()) param.characterData = design;
    // A team display gives the record alone: the labels and the upgrade follow it.
    if (param.selectedCharacterID.empty()) param.selectedCharacterID = param.characterServerData->id;
  }
  RefreshUpgradeButtonState();
  Engine::Ref<CharacterLevelUp_View> self(this);
  if (upgradeButton)
    upgradeButton->Setup([self] {
      if (self) self->UpgradeButtonOnClick();
    });
  if (param.characterServerData) {
    const int level = param.characterServerData->Level();
    RefreshLevelText(level);
    RefreshUpgradeCostLabel(level);
    SetupCharacterInfo();
    RefreshCharacterStatusLabel();
  } else {
    RefreshUpgradeCostLabel(0);
    SetupCharacterInfo();
    SetupNotOwnedCharacterData();
  }
  if (fullScreenCharacterImageButton)
    fullScreenCharacterImageButton->Setup([self] {
      if (self) self->ShowFullScreenCharacterImage();
    });
  SetupSkillPanel();
  SetupTutorial();
  if (backButton) {
    const bool asSubview = ViewController::IsSubviewOpened(viewIdentifier);
    backButton->gameObject()->SetActive(!asSubview);
    if (!asSubview)
      backButton->Setup([self] {
        if (self) ViewController::ClosePopupView(self->viewIdentifier);
      });
  }
}

void CharacterLevelUp_View::SetupSkillPanel() {
  if (!skillPanel || !param.characterData) return;
  auto resource = param.characterData->ResourceData();
  if (!resource) return;
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  skillPanel->Setup(*resource, db ? db->CharacterSkills(resource->id) : std::vector<Data::CharacterSkillDescData>{});
}

void CharacterLevelUp_View::RefreshUpgradeButtonState() {
  auto record = StatusRecord();
  // CanUpgrade is the starting answer, and the record check below can only turn it off. With no
  // record in param the button stays disabled.
  bool on = param.characterServerData && param.characterServerData->CanUpgrade();
  // Past the cap or the cost table there is nothing to buy.
  if (record && (record->Level() >= record->MaxLevelClamped() || !RequiredUpgradeCostAmount(record->Level()))) on = false;
  SetUpgradeButtonState(on);
}

void CharacterLevelUp_View::SetUpgradeButtonState(bool interactable) {
  if (upgradeButton) upgradeButton->interactable = interactable;
}

// An empty result means no price is known, for example because there are no settings to read;
// callers treat it as nothing to buy.
std::optional<int> CharacterLevelUp_View::RequiredUpgradeCostAmount(int lv) const {
  auto setting = RuntimeData::Setting();
  if (!setting) return std::nullopt;
  return Data::CharacterServerData::LevelUpCost(setting->characterLevelUpCurrencyTable, lv);
}

void CharacterLevelUp_View::RefreshUpgradeCostLabel(int lv) {
  if (!upgradeCostLabel) return;
  const auto cost = param.characterServerData ? RequiredUpgradeCostAmount(lv) : std::nullopt;
  if (!cost) {
    upgradeCostLabel->SetText("");
    return;
  }
  auto user = RuntimeData::UserData();
  const int gold = user ? user->gold : 0;
  // Owned gold comes before the cost and turns red when it is short: 50 gold against a cost of 120
  // reads 50/120 with the 50 in red, while exactly 120 stays white.
  upgradeCostLabel->SetText(std::string("<sprite name=\"gold\">") + (gold < *cost ? "<color=#FF0000>" : "<color=#FFFFFF>") +
                            std::to_string(gold) + "</color>/" + std::to_string(*cost));
}

void CharacterLevelUp_View::RefreshLevelText(int currLevel) {
  auto record = StatusRecord();
  // The level comes from the caller and the cap from StatusRecord, so level 5 with a cap of 20
  // reads 5/20 with the 5 enlarged; without a record the cap reads 0.
  SetText(levelLabel.get(), "<size=60>" + std::to_string(currLevel) + "</size>/" + std::to_string(record ? record->MaxLevelClamped() : 0));
}

void CharacterLevelUp_View::RefreshCharacterStatusLabel() {
  auto record = StatusRecord();
  if (!record) return;
  const int lv = param.characterServerData ? param.characterServerData->Level() : 1;
  const auto s0 = record->GetLevelStatus(lv, -1);
  // The gain shown is the difference to the next level: ATK 100 now and 108 at lv + 1 gives (+8).
  const auto s1 = record->GetLevelStatus(lv + 1, -1);
  SetText(statATKLabel.get(), std::to_string(s0.ATK));
  SetText(statHPLabel.get(), std::to_string(s0.HP));
  SetText(statNewATKLabel.get(), "(+" + std::to_string(s1.ATK - s0.ATK) + ")");
  SetText(statNewHPLabel.get(), "(+" + std::to_string(s1.HP - s0.HP) + ")");
}

// Level 1 is fixed text, as there is no record to read it from, and the stats are the design's
// base values. The gain labels are blanked because there is no upgrade to preview.
void CharacterLevelUp_View::SetupNotOwnedCharacterData() {
  auto setting = RuntimeData::Setting();
  SetText(levelLabel.get(), "<size=60>1</size>/" + std::to_string(setting ? setting->GetCharacterLevelClamp(0) : 0));
  if (param.characterData) {
    SetText(statATKLabel.get(), std::to_string(param.characterData->baseAttack));
    SetText(statDEFLabel.get(), std::to_string(param.characterData->baseDefence));
    SetText(statHPLabel.get(), std::to_string(param.characterData->baseHP));
  }
  SetText(statNewATKLabel.get(), "");
  SetText(statNewHPLabel.get(), "");
  SetText(statNewDEFLabel.get(), "");
}

void CharacterLevelUp_View::SetupCharacterInfo() {
  const auto& design = param.characterData;
  if (!design) return;
  auto resource = design->ResourceData();
  if (characterImage && resource && !resource->iconPath.empty()) characterImage->SetSprite(ItemWidgetParts::SingleSprite(resource->iconPath));
  SetText(characterNameLabel.get(), Translate::T("Character/Name_" + std::to_string(design->id)));
  if (characterStarPanel) {
    if (param.characterServerData) {
      characterStarPanel->Setup(param.characterServerData->MaxBreakLevel(), param.characterServerData->breakLevel);
    } else {
      auto setting = design->GetSettingData();
      // The maximum is one less than the number of break entries, so 6 entries give 5; the cast
      // comes before the subtraction to keep it signed.
      characterStarPanel->Setup(setting ? static_cast<int>(setting->breakLevelInfo.size()) - 1 : 0, 0);
    }
  }
  std::string intro;
  const bool hasIntro = Translate::TryT("Character/CharacterIntro_" + std::to_string(design->id), intro);
  if (breakInfoDetailPanel) breakInfoDetailPanel->SetActive(hasIntro);
  if (hasIntro) SetText(breakInfoDetailLabel.get(), intro);
}

void CharacterLevelUp_View::UpgradeButtonOnClick() {
  auto record = StatusRecord();
  if (!record) return;
  // Level and price are checked again at the click, because the button state may date from an
  // earlier record.
  const auto cost = RequiredUpgradeCostAmount(record->Level());
  if (!cost || record->Level() >= record->MaxLevelClamped()) {
    Engine::Log::Warning("CharacterLevelUp_View: no level to buy above " + std::to_string(record->Level()));
    RefreshUpgradeButtonState();
    return;
  }
  Engine::Ref<CharacterLevelUp_View> self(this);
  // The id and target are copied before the purchase, so the request asks for the level that was
  // priced even if the record changes while the purchase runs.
  const std::string id = record->id;
  // The route takes the level to reach: one above the current one.
  const int target = record->Level() + 1;
  GameController::PurchaseItem(GameEnum::ItemType::Gold, *cost, [self, id, target] {
    if (!self) return;
    std::make_shared<API::API_LevelUpCharacter_Project>(id, target, [self](Data::CharacterServerDataPtr r) {
      if (self && r) self->UpgradeFinishCallback(r);
    })->Request(true);
  });
}

void CharacterLevelUp_View::UpgradeFinishCallback(const Data::CharacterServerDataPtr& record) {
  // Stored first, because the refreshes below and the close callback read it.
  param.characterServerData = record;
  RefreshCharacterStats(-1, -1);
  RefreshLevelText(record->Level());
  RefreshUpgradeCostLabel(record->Level());
  // The button follows the cap and the gold after each level.
  RefreshUpgradeButtonState();
  if (param.OnCharacterDataUpdate) param.OnCharacterDataUpdate(record);
  const auto voice = AudioController_FMod::GetCharacterVoiceGUID(record->subID, "Upgrade");
  if (!voice.IsNull())
    if (auto* audio = AudioController_FMod::Instance()) audio->PlaySFX_Simple(voice);
}

// An argument of -1 stands for the panel's current value, and a missing panel itself counts as -1.
// The labels change only when both values match the panels: with the level panel at 7 and the
// break level matching, -1 or 7 refreshes them and 9 leaves them alone. UpgradeFinishCallback
// passes -1 twice, so it always refreshes.
void CharacterLevelUp_View::RefreshCharacterStats(int newLevel, int newBreakLevel) {
  const int panelLevel = levelUpPanel ? levelUpPanel->currLevel : -1;
  const int panelBreak = breakLimitPanel ? breakLimitPanel->currBreakLevel : -1;
  if (newLevel == -1) newLevel = panelLevel;
  if (newBreakLevel == -1) newBreakLevel = panelBreak;
  if (newLevel == panelLevel && newBreakLevel == panelBreak) {
    // RefreshCharacterStatusLabel writes the ATK and HP gains again when there is a record, so of
    // these three only the DEF gain then stays blank.
    SetText(statNewATKLabel.get(), "");
    SetText(statNewHPLabel.get(), "");
    SetText(statNewDEFLabel.get(), "");
    RefreshCharacterStatusLabel();
  }
}

// Each call handles one sub-step: it stores the next step, then focuses the button for the current
// one. Storing comes first, and happens even when the button is missing, so a later call goes on
// from the next step instead of repeating this one.
void CharacterLevelUp_View::SetupTutorial() {
  if (!TutorialManager::IsInTutorial()) return;
  using Sub = TutorialManager::LevelUpCharacterSubStep;
  switch (TutorialManager::CurrentLevelUpCharacterSubStep()) {
    case Sub::ClickCharacterLevelUpSubTab:
      TutorialManager::SetCurrentLevelUpCharacterSubStep(Sub::ClickCharacterExpItem);
      if (bottonPanelToggleGroup && bottonPanelToggleGroup->toggleList.size() > 1 && bottonPanelToggleGroup->toggleList[1])
        TutorialManager::FocusButton(bottonPanelToggleGroup->toggleList[1]->button.get());
      break;
    case Sub::ClickCharacterExpItem:
      TutorialManager::SetCurrentLevelUpCharacterSubStep(Sub::ClickConfirmButton);
      if (levelUpPanel && !levelUpPanel->levelUpExpUnits.empty() && levelUpPanel->levelUpExpUnits[0] &&
          levelUpPanel->levelUpExpUnits[0]->buttonSelf) {
        auto* button = levelUpPanel->levelUpExpUnits[0]->buttonSelf.get();
        TutorialManager::FocusButton(button);
        Engine::Ref<CharacterLevelUp_View> self(this);
        // The click on the item calls back here once, which moves the focus on to the upgrade
        // button.
        button->SetupExtraOneOffOnClickEvent([self] {
          if (self) self->SetupTutorial();
        });
      }
      break;
    case Sub::ClickConfirmButton:
      TutorialManager::SetCurrentLevelUpCharacterSubStep(Sub::End);
      if (levelUpPanel && levelUpPanel->upgradeButton) TutorialManager::FocusButton(levelUpPanel->upgradeButton.get());
      break;
    default:
      break;
  }
}

void CharacterLevelUp_View::ShowFullScreenCharacterImage() {
  if (!param.characterData) return;
  auto resource = param.characterData->ResourceData();
  if (!resource || resource->largeViewPath.empty()) return;
  auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(resource->largeViewPath, "GameMenu");
  std::any p;
  // CharacterFullImage_View::Setup casts to a shared_ptr to a const template, so the type has to
  // be spelled out; a pointer to non-const would not match.
  if (asset && asset->objectTemplate) p = std::shared_ptr<const Engine::ObjectTemplate>(asset->objectTemplate);
  RavikCommon::View* viewer = ViewController::ShowPopupView(ViewIdentifier::CharacterFullImage_View, p, true);
  auto* root = GameBase_Project::Instance();
  if (viewer && root && root->coverLayer) viewer->transform()->SetParent(root->coverLayer.get(), false);
}

void CharacterLevelUp_View::PreDismiss(std::function<void()> onComplete) {
  // The panels' gold listeners are dropped before the view goes away, so that later gold changes
  // do not reach panels that are closing.
  if (levelUpPanel) levelUpPanel->ClearGoldListener();
  if (breakLimitPanel) breakLimitPanel->ClearGoldListener();
  if (gradeUpPanel) gradeUpPanel->ClearGoldListener();
  // Hands back the latest record, which is the upgraded one after a purchase, or null for a
  // character that is not owned.
  if (param.onCloseAction) param.onCloseAction(param.characterServerData);
  View::PreDismiss(std::move(onComplete));
}

}  // namespace Game

/*
 * Freezes the battle while the player looks through the pause pop-up and routes the player's
 * choice back to the battle. Setup finds the running battle, pauses it, fills the panels from an
 * optional Param and then decides from the battle's settings which of Retry and Give up may be
 * used. Taps on ability icons come back through AbilityDescriptionRefresh, which takes its text
 * from a per-view cache. Closing goes through Kill, whose closed_ flag pairs the one pause in
 * Setup with one resume.
 */
#include "Programme/ViewController/Battle/GamePlayPause_View.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/PickAbility/PickAbilityWidgets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/templates/Templates.h"

namespace Game {

namespace {
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
void Disable(RavikCommon::ButtonEx* b) {
  if (!b) return;
  b->interactable = false;
  b->SetEnabled(false);
}
}  // namespace

void GamePlayPause_View::Setup(const std::any& given) {
  // The cast leaves gpSystem null when no battle runs or when it is of another type, so later uses
  // test it.
  gpSystem = Engine::Ref<Ravik::GamePlay::GamePlaySystem_Project>(
      dynamic_cast<Ravik::GamePlay::GamePlaySystem_Project*>(Ravik::GamePlay::GamePlaySystem::GetInstance()));
  GameFlow::PauseGame();
  if (settingButton) settingButton->Setup([] { ViewController::ShowPopupView(ViewIdentifier(kSettingView)); });
  Engine::Ref<GamePlayPause_View> self(this);
  // The pointer form of any_cast gives null instead of throwing when the argument is empty or of
  // another type; the strip, stage label and ability icons are then left out and the rest is still
  // set up.
  const auto* p = std::any_cast<Param>(&given);
  if (p && abilityIconRoot && abilityIconRoot->gameObject()->activeInHierarchy()) {
    if (stageLabel) stageLabel->SetText(p->stageName);
    if (p->progressIconBarReference && progressIconRoot) {
      Engine::GameObject* copy = Engine::Instantiate(p->progressIconBarReference.get(), progressIconRoot.get());
      if (auto* rt = copy ? dynamic_cast<Engine::RectTransform*>(copy->transform()) : nullptr) {
        // The clone brings the anchors it had in its old parent. With pivot and both anchors at
        // 0.5 and a zero offset, its centre lies on the root's centre.
        rt->SetPivot({0.5f, 0.5f});
        rt->SetAnchorMin({0.5f, 0.5f});
        rt->SetAnchorMax({0.5f, 0.5f});
        rt->SetAnchoredPosition({0, 0});
      }
    }
    for (const auto& ability : p->abilities) {
      AbilityDisplayIcon* icon = AbilityDisplayIcon::CreateInstance(abilityIconRoot.get());
      if (!icon) continue;
      icon->Setup(ability);
      // The lambda keeps its own shared_ptr to the ability, so the data outlives Param for as long
      // as the button can be tapped.
      if (icon->button) icon->button->Setup([self, ability] {
          if (self) self->AbilityDescriptionRefresh(ability);
        });
    }
  }
  if (settingPanelRoot) {
    for (Engine::Component* c : settingPanelRoot->gameObject()->GetComponentsInChildren<Engine::Component>(false))
      if (auto* setting = dynamic_cast<IUIGameSetting*>(c); setting && c->isActiveAndEnabled()) setting->Setup();
  }
  // The selectors store their setting first; the battle then reads it again.
  for (SettingSelector* selector : {graphicQualitySelector.get(), postProcessingSelector.get()})
    if (selector) selector->ToggleAction = [self](bool) {
        if (self && self->gpSystem) self->gpSystem->UpdateRuntimeSetting();
      };
  if (backButton) backButton->Setup(Translate::T("UI/Continue"), [self] {
      if (self) self->Kill();
    });
  // Stays null without a battle, without settings or with an empty theater id. Retry works only in
  // that case; in a theater it is switched off.
  auto* setting = gpSystem ? gpSystem->GameSetting() : nullptr;
  const auto theater = setting && !setting->theaterID.empty() ? setting->TheaterData() : nullptr;
  if (theater) {
    Disable(retryButton.get());
  } else if (retryButton) {
    retryButton->Setup([self] {
      if (self) self->Retry();
    });
  }
  if (theaterNameLabel) theaterNameLabel->SetText(theater ? Translate::T("Stage/" + theater->nameKey) : "");
  // Giving up is blocked in the tutorial's first battle and in daily theaters.
  const bool firstBattle = TutorialManager::CurrentStep() == TutorialManager::TutorialStep::EnterBattle;
  if (firstBattle || (theater && theater->isDaily)) {
    Disable(giveUpButton.get());
  } else if (giveUpButton) {
    giveUpButton->Setup([self] {
      if (self) self->GiveUp();
    });
  }
}

// Empty results are cached too. The returned reference stays valid while other abilities are
// added, because std::map does not move its nodes.
const std::string& GamePlayPause_View::AbilityDescription(const Data::RuntimeAbilityData& data) {
  auto it = abilityDescCache.find(data.id);
  if (it != abilityDescCache.end()) return it->second;
  const Data::BuffTextSource& source = Data::DataExtension::GetBuffTextSource();
  std::string text;
  // Each buff of the key list (a group stands for its members), in order, one line each.
  std::string keys = data.buffKey;
  // Splits at commas: "a, b,,c" gives a, b, an empty piece that is skipped, and c. With a trailing
  // comma start equals the size, which substr still accepts, and the loop ends on the empty piece.
  size_t start = 0;
  while (start <= keys.size()) {
    size_t comma = keys.find(',', start);
    std::string piece = keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::erase_if(piece, [](char c) { return c == ' ' || c == '\t'; });
    if (!piece.empty()) {
      std::vector<Data::BuffTextEntry> entries;
      if (auto group = source.GetBuffEntryListInGroup(piece); group && !group->empty())
        entries = std::move(*group);
      else
        entries.push_back(source.CreateBuffEntry(piece));
      for (const auto& entry : entries) {
        const std::string line = Data::DataExtension::GetTranslatedDescription(&entry, "000000", -1, -1, 1);
        if (!line.empty()) text += line + "\n";
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Drops the newline after the last line; pop_back on an empty string would be undefined.
  if (!text.empty()) text.pop_back();
  return abilityDescCache.emplace(data.id, std::move(text)).first->second;
}

void GamePlayPause_View::AbilityDescriptionRefresh(const std::shared_ptr<const Data::RuntimeAbilityData>& data) {
  if (!data) {
    if (abilityTitleLabel) abilityTitleLabel->SetText("------");
    if (abilityDescriptionLabel) abilityDescriptionLabel->SetText("----------");
    return;
  }
  if (abilityTitleLabel) abilityTitleLabel->SetText(Translate::T(data->NameKey()));
  if (abilityDescriptionLabel) abilityDescriptionLabel->SetText(AbilityDescription(*data));
}

void GamePlayPause_View::ShowTutorial() {
  if (gpSystem) gpSystem->ShowCurrentCharacterTutorial(false);
}

void GamePlayPause_View::Kill() {
  // A second tap finds the flag set and neither resumes nor closes again.
  if (closed_) return;
  closed_ = true;
  GameFlow::ResumePauseGame();
  ViewController::ClosePopupView(ViewIdentifier(kViewId));
}

void GamePlayPause_View::Retry() {
  if (gpSystem) gpSystem->Retry();
  Kill();
}

void GamePlayPause_View::GiveUp() {
  if (closed_) return;
  // Kill closes this view, so the battle is held in a local Ref and not read from the member
  // afterwards. The game is already resumed when GiveUp reaches it.
  Engine::Ref<Ravik::GamePlay::GamePlaySystem_Project> battle = gpSystem;
  Kill();
  if (battle) battle->GiveUp();
}

}  // namespace Game

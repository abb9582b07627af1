/*
 * Drives the panel that starts or sweeps one theater, and a pop-up that holds the team editor
 * alone. Setup copies the Param, fills the widgets and leaves the panel in its hidden pose; Show
 * animates from that pose, and Dismiss plays the way back before the base class finishes the
 * closing. Starting a battle goes from the team and stamina checks through a join request into
 * GameFlow, while both sweep buttons pass their own checks and meet in CallSweepAPI and
 * ShowResult. The animations share tweens_, so that closing or destroying the panel can stop
 * whatever is still running.
 */
#include "Programme/ViewController/Stage/StartGamePlay_View.h"

#include <cmath>

#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/CommonWidgets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {

// Splits at commas, trims spaces and drops empty pieces: " a, b,,c" gives "a", "b" and "c", and an
// empty string gives no keys.
std::vector<std::string> SplitKeys(const std::string& keys) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= keys.size()) {
    // A failed find returns npos, which is clamped to the length here; the last piece then ends at
    // the string's end, and start moves one past it, which ends the loop.
    size_t end = std::min(keys.find(',', start), keys.size());
    std::string piece = keys.substr(start, end - start);
    while (!piece.empty() && piece.front() == ' ') piece.erase(piece.begin());
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    if (!piece.empty()) out.push_back(piece);
    start = end + 1;
  }
  return out;
}

}  // namespace

int StartGamePlay_View::StaminaPoints() { return GameCommon::GetCurrentStamina(GameController::CalculateUserStamina()); }

// With a cost of 20, 45 points give 2 runs, and 500 points give 25, cut to the limit of 10.
// Negative stamina counts as 0.
int StartGamePlay_View::SweepMaximum(int staminaPoints, int cost) {
  if (cost <= 0) return kSweepLimit;
  const int runs = static_cast<int>(std::floor(static_cast<double>(std::max(staminaPoints, 0)) / cost));
  return std::min(runs, kSweepLimit);
}

// The text gets the points used, the points left and the points held: 3 runs at 20 out of 100 give
// 60, 40 and 100. The product is widened first so that it cannot overflow an int.
std::string StartGamePlay_View::GetUseStaminaStr(int useCount, int currentStamina, int theaterStaminaCost) {
  const long long use = static_cast<long long>(useCount) * theaterStaminaCost;
  return Translate::T("Dialog/SweepUseStamina", use, currentStamina - use, currentStamina);
}

// An argument of another type leaves param as it was, and the panel is still set up; this is why
// the code below tests theaterData before each use.
void StartGamePlay_View::Setup(const std::any& obj) {
  if (const Param* p = std::any_cast<Param>(&obj)) {
    param = *p;
    stageCatalogUnit = p->stageCatalogUnit;
  }
  if (displayTeamView) displayTeamView->Setup();
  if (param.theaterData) SetupTheaterData(*param.theaterData);
  if (closeButton) closeButton->Setup([] { RavikCommon::ViewController::CloseSubview(); });
  if (startGameButton) startGameButton->Setup([this] { StartButtonOnClickHandle(); });
  if (sweepButton) {
    // The sweep button is shown only for a theater that allows sweeping, and isDaily picks the set
    // of checks its press goes through.
    const bool can = param.theaterData && param.theaterData->canSweep;
    sweepButton->gameObject()->SetActive(can);
    if (can) {
      if (param.theaterData->isDaily)
        sweepButton->Setup([this] { SweepButtonOnClickHandle_Daily(); });
      else
        sweepButton->Setup([this] { SweepButtonOnClickHandle_Normal(); });
    }
  }
  // The starting pose for Show: transparent, with the bottom part moved down by BottomOffY.
  // Without it the fade and the slide would have nothing to animate.
  if (canvasGroup) canvasGroup->alpha = 0;
  if (bottomRoot) bottomRoot->SetAnchoredPosition({bottomRoot->anchoredPosition().x, BottomOffY});
  SetupTutorial();
}

// Both buff panels must be filled first, because the layout choice below reads whether either was
// left active.
void StartGamePlay_View::SetupTheaterData(const Data::TheaterData& theater) {
  SetupBuffContent(theater.enemyBuffList, enemyBuffPanelCanvasGroup.get(), enemyBuffLabel.get());
  SetupBuffContent(theater.playerBuffList, playerBuffPanelCanvasGroup.get(), playerBuffLabel.get());
  const int width = std::max(Engine::Screen::width(), 1);
  const bool anyPanel = (enemyBuffPanelCanvasGroup && enemyBuffPanelCanvasGroup->gameObject()->activeSelf()) ||
                        (playerBuffPanelCanvasGroup && playerBuffPanelCanvasGroup->gameObject()->activeSelf());
  // This is an integer division, so each screen less than twice as high as it is wide passes: 1920
  // by 1080 gives 1 and gets the height of 700 when a buff panel shows, while 2400 by 1080 gives 2
  // and keeps its height.
  if (Engine::Screen::height() / width <= 1 && anyPanel && displayTeamView)
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(displayTeamView->transform()))
      rect->SetSizeDelta({rect->sizeDelta().x, 700});
}

// Each string in buffKeys may itself hold several comma-separated keys. A key that names a
// non-empty group expands to all the group's entries, and another key becomes a single entry; each
// entry adds one line to the label. A theater without buffs hides the panel, and Dismiss then
// skips its fade.
void StartGamePlay_View::SetupBuffContent(const std::vector<std::string>& buffKeys, Engine::CanvasGroup* panel,
                                          Engine::Text* label) {
  if (!panel || !label) return;
  if (buffKeys.empty()) {
    panel->gameObject()->SetActive(false);
    return;
  }
  panel->gameObject()->SetActive(true);
  panel->alpha = 0;
  const Data::BuffTextSource& source = Data::DataExtension::GetBuffTextSource();
  std::string text;
  for (const std::string& keys : buffKeys)
    for (const std::string& key : SplitKeys(keys)) {
      std::vector<Data::BuffTextEntry> entries;
      if (auto group = source.GetBuffEntryListInGroup(key); group && !group->empty())
        entries = std::move(*group);
      else
        entries.push_back(source.CreateBuffEntry(key));
      for (const auto& entry : entries) text += Data::DataExtension::GetTranslatedDescription(&entry, "000000", -1, -1, 1) + "\n";
    }
  // Each entry ended with a line break, so the last one is taken off to avoid a blank line at the
  // bottom.
  if (!text.empty()) text.pop_back();
  label->SetText(text);
  tweens_.push_back(Engine::UITween::Fade(panel, 1.0f, 0.3f).SetDelay(0.2f));
  // Shown 50 above its place, it comes back down while it fades in.
  if (auto* rect = dynamic_cast<Engine::RectTransform*>(panel->transform())) {
    // The height is recorded only the first time a panel is seen. With a rest of 120 the panel
    // starts at 170; a later call still uses 120, where reading the position again in
    // mid-animation would make the panel settle too high.
    const float rest = buffRestY_.try_emplace(panel, rect->anchoredPosition().y).first->second;
    rect->SetAnchoredPosition({rect->anchoredPosition().x, rest + 50.0f});
    tweens_.push_back(Engine::Tween::AnchorPosY(rect, rest, 0.3f).SetDelay(0.2f));
  }
}

void StartGamePlay_View::SetupTutorial() {
  if (TutorialManager::IsInTutorial() && startGameButton) TutorialManager::FocusButton(startGameButton.get());
}

// The checks run in order: no join request alive, at least one filled place in the team, enough
// stamina. The first to fail ends the press, and no request is sent.
void StartGamePlay_View::StartButtonOnClickHandle() {
  if (Starting() || !param.theaterData) return;
  TeamSetDataPtr teamSet = displayTeamView ? displayTeamView->GetCurrTeamSet() : nullptr;
  int members = 0;
  // A place can be present with an empty id, so filled places are counted instead of taking the
  // size of memberDict.
  if (teamSet)
    for (const auto& [place, id] : teamSet->memberDict) members += id.empty() ? 0 : 1;
  if (members < 1) {
    GameController::ShowQuickMessage(Translate::T("Dialog/AtLeastOneMember"));
    return;
  }
  if (StaminaPoints() < param.theaterData->stamina) {
    GameController::AskRecoverStamina();
    return;
  }
  // The callback runs later, so it owns its own team object and a theater pointer, and does not
  // depend on this panel or on the editor's current team.
  auto team = std::make_shared<::TeamSetData>(*teamSet);
  Data::TheaterDataPtr theater = param.theaterData;
  auto join = std::make_shared<API::API_JoinBattle>(
      theater->id, [team, theater](std::string battleID) { GameFlow::EnterGamePlay_Core(*team, theater, battleID); });
  // Only a weak pointer is kept, so the panel does not prolong the request's life. Once the
  // request is released, Starting() turns false and the button works again.
  joining_ = join;
  join->Request(true);
  using Sub = TutorialManager::GoStageCatalogSubStep;
  if (TutorialManager::IsInTutorial()) {
    if (TutorialManager::CurrentStep() == TutorialManager::TutorialStep::GoStageCatalog &&
        TutorialManager::CurrentGoStageCatalogCharacterSubStep() == Sub::ClickNormalStageStartButton)
      TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(Sub::StartStage);
    // The panel focused its start button at any step of the tutorial: the battle takes the taps now.
    TutorialManager::LostFocus();
  } else if (Engine::PlayerPrefs::GetInt(kStartBattleKey, 0) == 1) {
    // Only a stored 1 advances to 2, and only outside the tutorial; a missing key reads as 0 and
    // stays untouched.
    Engine::PlayerPrefs::SetInt(kStartBattleKey, 2);
  }
}

// A normal sweep needs stamina for one run and a full rating record; the player then chooses the
// number of runs in a dialog.
void StartGamePlay_View::SweepButtonOnClickHandle_Normal() {
  const Data::TheaterDataPtr& theater = param.theaterData;
  if (!theater) return;
  const int staminaAbs = StaminaPoints();
  if (staminaAbs < theater->stamina) {
    GameController::AskRecoverStamina();
    return;
  }
  auto user = RuntimeData::UserData();
  Data::TheaterFullRatingDataPtr rating = theater->Rating();
  // Without a user the iterator is only a placeholder; the test for a null user comes first below,
  // so it is never compared or dereferenced.
  auto record = user ? user->theaterClearRecordDict.find(theater->id) : decltype(user->theaterClearRecordDict.end()){};
  const size_t entries = rating ? rating->ratingDict.Count() : 0;
  // The clear record must hold at least as many ratings as the theater defines: 2 out of 3 shows
  // the warning. A theater without rating data needs only a clear record.
  if (!user || record == user->theaterClearRecordDict.end() || !record->second ||
      record->second->ratingRecord.size() < entries) {
    GameController::ShowQuickMessage(Translate::T("Dialog/SweepRatingWarning"));
    return;
  }
  const int cost = theater->stamina;
  // Shared by the slider and the OK button: the slider writes it, and OK reads it when pressed. It
  // starts at 1, matching the text the dialog opens with.
  auto useCount = std::make_shared<int>(1);
  DialogSystem::DialogSetting setting(Translate::T("UI/Sweep"), GetUseStaminaStr(1, staminaAbs, cost), {});
  setting.canTapSpaceToClose = true;
  setting.buttonList.clear();
  setting.AddButton(Translate::T("UI/Cancel"));
  const std::string id = theater->id;
  setting.AddButton(
      Translate::T("UI/OK"), [this, id, useCount] { CallSweepAPI(id, *useCount, [this](auto r) { ShowResult(r); }); }, true, 2);
  // The order matters: the slider must exist before Show, as the dialog receives it through
  // addOnList, but it is set up afterwards, because its callback updates that dialog's text.
  ItemAmountSlider* slider = ItemAmountSlider::CreateInstance(nullptr);
  if (slider) setting.addOnList.push_back(dynamic_cast<Engine::RectTransform*>(slider->transform()));
  DialogSystem::Dialog* dialog = DialogSystem::DialogController::Show(setting);
  if (slider && dialog) {
    Engine::Ref<DialogSystem::Dialog> held(dialog);
    slider->Setup(SweepMaximum(staminaAbs, cost), [useCount, held, staminaAbs, cost](int value) {
      *useCount = value;
      if (held) held->UpdateContent(GetUseStaminaStr(value, staminaAbs, cost));
    });
  }
}

// A daily sweep is a single run, limited by the remaining join count and an available battle
// record; stamina is not tested here.
void StartGamePlay_View::SweepButtonOnClickHandle_Daily() {
  const Data::TheaterDataPtr& theater = param.theaterData;
  auto user = RuntimeData::UserData();
  if (!theater || !user) return;
  if (user->dailyMissionJoinCount <= 0) {
    GameController::ShowQuickMessage(Translate::T("Dialog/InsufficientBattleCount"));
    return;
  }
  if (!user->IsDailyMissionRecordAvailable(theater->id)) {
    GameController::ShowQuickMessage(Translate::T("Dialog/LastBattleRecordNotExist"));
    return;
  }
  const std::string id = theater->id;
  // Both paths use this one closure: with a rewarded video available it is handed to the video
  // call after OK, otherwise it runs at once.
  auto sweep = [this, id] { CallSweepAPI(id, 1, [this](auto r) { ShowResult(r); }); };
  if (AdvertisementManager::IsRewardedVideoAvailable()) {
    DialogSystem::DialogSetting setting(Translate::T("UI/Sweep"), Translate::T("Dialog/WatchAdToSweep"), {});
    setting.buttonList.clear();
    setting.AddButton(Translate::T("UI/Cancel"));
    setting.AddButton(Translate::T("UI/OK"), [sweep] { AdvertisementManager::ShowRewardVideo(sweep, "DefaultRewardVideo"); }, true, 2);
    DialogSystem::DialogController::Show(setting);
  } else {
    sweep();
  }
  AdvertisementManager::TrackingAdsEvent("SweepDailyChallenge");
}

void StartGamePlay_View::CallSweepAPI(const std::string& theaterID, int count,
                                      std::function<void(std::shared_ptr<Data::GamePlayResultData>)> onCompelte) {
  std::make_shared<API::API_SweepTheater>(theaterID, count, std::move(onCompelte))->Request(true);
}

// A daily theater's card is set up again before the result appears. The closing callback holds the
// team view and not this panel, and tests it before use.
void StartGamePlay_View::ShowResult(std::shared_ptr<Data::GamePlayResultData> resultData) {
  if (param.theaterData && param.theaterData->isDaily && stageCatalogUnit) stageCatalogUnit->SetupDaily();
  Engine::Ref<DisplayTeamView> team = displayTeamView;
  GameFlow::ShowGameVictoryResult(std::move(resultData), param.theaterData ? param.theaterData->id : std::string(), nullptr,
                                  [team] {
                                    if (team) team->RefreshSkillTreeButton();
                                  });
}

// The card's content is borrowed from the catalog: it moves under this panel and slides to the
// root's origin, with its button off meanwhile. Dismiss gives it back.
void StartGamePlay_View::Show(std::function<void()> onComplete) {
  if (canvasGroup) tweens_.push_back(Engine::UITween::Fade(canvasGroup.get(), 1.0f, 0.2f));
  if (stageCatalogUnit && stageCatalogUnit->contentRoot && stageCatalogUnitRoot) {
    stageCatalogUnit->contentRoot->SetParent(stageCatalogUnitRoot.get(), true);
    if (stageCatalogUnit->button) stageCatalogUnit->button->interactable = false;
    tweens_.push_back(Engine::Tween::AnchorPos(stageCatalogUnit->contentRoot.get(), {0, 0}, 0.2f));
  }
  if (bottomRoot) {
    // The shared pointer lets the non-mutable lambda move the callback on. The base Show runs only
    // when the slide ends, or at once without a bottomRoot.
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    tweens_.push_back(Engine::Tween::AnchorPosY(bottomRoot.get(), 0.0f, 0.3f).OnComplete([this, done] {
      View::Show(std::move(*done));
    }));
  } else {
    View::Show(std::move(onComplete));
  }
}

// The team is handed over for saving before the panel closes, and the continuation goes with it;
// without a team view it is called directly.
void StartGamePlay_View::PreDismiss(std::function<void()> onComplete) {
  if (displayTeamView)
    displayTeamView->UpdateTeamSetAPI(std::move(onComplete));
  else if (onComplete)
    onComplete();
}

void StartGamePlay_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  // Entrance animations may still be running on the same alpha and positions, so they are stopped
  // before the opposite ones start.
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  if (canvasGroup) tweens_.push_back(Engine::UITween::Fade(canvasGroup.get(), 0.0f, 0.2f));
  for (Engine::CanvasGroup* panel : {enemyBuffPanelCanvasGroup.get(), playerBuffPanelCanvasGroup.get()})
    if (panel && panel->gameObject()->activeSelf()) tweens_.push_back(Engine::UITween::Fade(panel, 0.0f, 0.2f));
  // Undoes what Show did to the card, and is skipped when the card no longer exists.
  if (stageCatalogUnit && stageCatalogUnit->contentRoot) {
    stageCatalogUnit->contentRoot->SetParent(stageCatalogUnit->transform(), true);
    if (stageCatalogUnit->button) stageCatalogUnit->button->interactable = true;
    tweens_.push_back(Engine::Tween::AnchorPos(stageCatalogUnit->contentRoot.get(), {0, 0}, 0.2f));
  }
  if (bottomRoot) {
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    tweens_.push_back(Engine::Tween::AnchorPosY(bottomRoot.get(), BottomOffY, 0.3f).OnComplete(
        [this, done, nextViewID] { View::Dismiss(std::move(*done), nextViewID); }));
  } else {
    View::Dismiss(std::move(onComplete), nextViewID);
  }
}

// The completion callbacks capture this panel, so the tweens have to be stopped before it goes
// away.
void StartGamePlay_View::OnDestroy() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  View::OnDestroy();
}

// ---- TeamEdit_View

void TeamEdit_View::PreSetup(std::function<void()> onComplete) {
  // Transparent from the start, so that nothing shows until Show fades it in.
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0;
  View::PreSetup(std::move(onComplete));
}

void TeamEdit_View::Setup(const std::any& obj) {
  if (const Param* p = std::any_cast<Param>(&obj)) param = *p;
  if (displayTeamView) displayTeamView->Setup();
  if (closeButton) closeButton->Setup([this] { RavikCommon::ViewController::ClosePopupView(this); });
  SetupTutorial();
}

void TeamEdit_View::SetupTutorial() {
  using Sub = TutorialManager::AddTeamSubStep;
  if (TutorialManager::CurrentStep() != TutorialManager::TutorialStep::AddTeam ||
      TutorialManager::CurrentAddTeamSubStep() != Sub::ClickEmptySlot)
    return;
  // The sub-step moves on before the focus is set, so a second Setup fails the test above and does
  // not repeat this. The size check guards the access to icon 1.
  TutorialManager::SetCurrentAddTeamSubStep(Sub::ClickNewCharacterIcon);
  if (displayTeamView && displayTeamView->bottomCharacterIconBases.size() > 1 && displayTeamView->bottomCharacterIconBases[1])
    TutorialManager::FocusButton(displayTeamView->bottomCharacterIconBases[1].get());
}

void TeamEdit_View::Show(std::function<void()> onComplete) {
  if (selfCanvasGroup) Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true);
  WalkInFromBottom_WithYRatio(std::move(onComplete), 0.2f);
}

// As in the start panel, the continuation is passed along with the team update, or called directly
// when there is no team view.
void TeamEdit_View::PreDismiss(std::function<void()> onComplete) {
  if (displayTeamView)
    displayTeamView->UpdateTeamSetAPI(std::move(onComplete));
  else if (onComplete)
    onComplete();
}

void RegisterStartGamePlayViewClasses() {
  Engine::ClassRegistry::Register<StartGamePlay_View>("Game.StartGamePlay_View");
  Engine::ClassRegistry::Register<TeamEdit_View>("Game.TeamEdit_View");
}

}  // namespace Game

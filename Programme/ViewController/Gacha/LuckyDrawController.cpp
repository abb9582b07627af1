/*
 * Runs a chest draw as a chain of taps and timed steps. Setup copies the items and schedules the
 * continue prompt; a tap on the next button runs Next, which reveals one item and then schedules
 * EnableNextButton or, after the last item, ShowResultView. The skip button jumps straight to
 * ShowResultView. The steps share the handle delay_, which is killed before it is set again, so
 * one step at most is pending. Completing the result pop-up calls OnGachaEnd and closes the view.
 */
#include "Programme/ViewController/Gacha/LuckyDrawController.h"

#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"

namespace Game {

namespace {

void SetShown(const Engine::Ref<Engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void SetShown(RavikCommon::ButtonEx* button, bool on) {
  if (button) button->gameObject()->SetActive(on);
}

}  // namespace

void LuckyDrawController::SendOnce(std::string_view moment) {
  const std::string key = "GA_LuckyDrawView_" + std::string(moment);
  // A key that was never written reads as -1 and lets the event through; the 1 stored below stops
  // later calls.
  if (Engine::PlayerPrefs::GetInt(key, -1) >= 0) return;
  Engine::Analytics::NewDesignEvent("LuckyDrawView_" + std::string(moment));
  Engine::PlayerPrefs::SetInt(key, 1);
}

void LuckyDrawController::WriteCount(int n) {
  if (luckyDrawCountText) luckyDrawCountText->SetText(std::to_string(n));
}

void LuckyDrawController::OnEnable() { WriteCount(luckyDrawCount); }

void LuckyDrawController::Setup(const std::any& obj) {
  SetShown(continueButton, false);
  SetShown(skipButton.get(), false);
  // With an argument of another type, param and luckyDrawCount keep their values.
  if (const auto* given = std::any_cast<Param>(&obj)) {
    param = *given;
    luckyDrawCount = static_cast<int>(param.itemList.size());
  }
  // The flag is used directly as an index into luckyChests: 1 for the epic pool, otherwise 0. The
  // loop below leaves just that chest active.
  chestToOpen = param.isEpicPool ? 1 : 0;
  for (size_t i = 0; i < luckyChests.size(); ++i)
    if (luckyChests[i]) luckyChests[i]->gameObject()->SetActive(static_cast<int>(i) == chestToOpen);
  WriteCount(luckyDrawCount);
  Engine::Ref<LuckyDrawController> self(this);
  if (nextButton)
    nextButton->Setup([self] {
      if (self) self->Next();
    });
  if (skipButton)
    skipButton->Setup([self] {
      if (self) self->ShowResultView();
    });
  SendOnce("FirstShow");
  delay_.Kill();
  delay_ = Engine::Tween::DelayedCall(
      kContinueDelay,
      [self] {
        if (self) self->ShowContinue();
      },
      false);
  delay_.SetTarget(static_cast<const Engine::Object*>(this));
}

void LuckyDrawController::ShowContinue() {
  SetShown(continueButton, true);
  // A single draw has nothing to skip, so the button needs at least two items.
  SetShown(skipButton.get(), luckyDrawCount > 1);
}

void LuckyDrawController::Next() {
  // Refuses taps once the results are up or the items are used up; this also keeps the itemList
  // access below in range.
  if (resultShown_ || currentDrawIndex >= static_cast<int>(param.itemList.size())) return;
  if (itemCard) itemCard->Setup(param.itemList[static_cast<size_t>(currentDrawIndex)]);
  SetShown(continueButton, false);
  if (chestToOpen >= 0 && chestToOpen < static_cast<int>(luckyChests.size()) && luckyChests[static_cast<size_t>(chestToOpen)]) {
    LuckyChest* chest = luckyChests[static_cast<size_t>(chestToOpen)].get();
    // The first item opens the chest; later ones kick the chest that is already open.
    if (currentDrawIndex == 0)
      chest->PlayOpen();
    else
      chest->PlayKick();
  }
  if (impulseSource) impulseSource->GenerateImpulse();
  // With three items the first tap has index 0 and leaves 3 - 0 - 1 = 2; the third has index 2 and
  // leaves 0, which hides the counter and leads to the results.
  const int remaining = luckyDrawCount - currentDrawIndex - 1;
  ++currentDrawIndex;
  WriteCount(remaining);
  SetShown(drawCountPanel, remaining > 0);
  SetShown(cardPopObject, true);
  if (luckyCardPopAnimator) luckyCardPopAnimator->Play("CardPop", 0, 0.0f);
  SetShown(nextButton.get(), false);
  SendOnce("FirstClickToContinue");
  Engine::Ref<LuckyDrawController> self(this);
  // A tap may come before the prompt scheduled by Setup, which would otherwise appear over the
  // revealed card.
  delay_.Kill();
  if (remaining > 0) {
    delay_ = Engine::Tween::DelayedCall(
        kNextDelay,
        [self] {
          if (self) self->EnableNextButton();
        },
        false);
  } else {
    SetShown(skipButton.get(), false);
    delay_ = Engine::Tween::DelayedCall(
        kResultDelay,
        [self] {
          if (self) self->ShowResultView();
        },
        false);
  }
  delay_.SetTarget(static_cast<const Engine::Object*>(this));
}

void LuckyDrawController::EnableNextButton() {
  SetShown(nextButton.get(), true);
  ShowContinue();
}

void LuckyDrawController::ShowResultView() {
  SetShown(continueButton, false);
  SetShown(nextButton.get(), false);
  // The skip button and the last card's delay both lead here, so resultShown_ lets the results
  // open once.
  if (luckyDrawCount <= 0 || resultShown_) return;
  resultShown_ = true;
  // Skip can be tapped while EnableNextButton is still pending; left alive, that call would bring
  // the buttons back.
  delay_.Kill();
  SetShown(skipButton.get(), false);
  SetupTutorial();
  SetShown(cardPopObject, false);
  GetItemResultPopUpParam result;
  result.items = param.itemList;
  result.showItemSeperate = true;
  Engine::Ref<LuckyDrawController> self(this);
  result.OnComplete = [self] {
    // ended_ keeps a repeated completion from reporting the end of the draw twice.
    if (!self || self->ended_) return;
    self->ended_ = true;
    SendOnce("FirstTapToClose");
    // The callback is copied out first because it may destroy this view; self is tested again
    // after the call for the same reason.
    auto end = self->param.OnGachaEnd;
    if (end) end();
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  RavikCommon::ViewController::ShowPopupView(kGetItemResultViewId, result);
}

void LuckyDrawController::SetupTutorial() {
  // Outside the tutorial's GotoEquipment step the results come without the narrative line.
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != TutorialManager::TutorialStep::GotoEquipment)
    return;
  NarrativePopUpParam narrative;
  Data::NarrativeLine line;
  line.content = Translate::T("Tutorial/Gacha_GachaFinish_1");
  line.speakerID = 2001;
  narrative.lines.push_back(line);
  RavikCommon::ViewController::ShowPopupView(kNarrativeViewId, narrative);
}

void LuckyDrawController::OnDestroy() {
  delay_.Kill();
  View::OnDestroy();
}

}  // namespace Game

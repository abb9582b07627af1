/*
 * Shows the home screen's hint for the next theater to clear and, once none is left, queues a
 * thank-you pop-up. Setup shows or hides the panel and calls UpdateLabel, which picks the hint,
 * wires the button and may start the delayed entrance animation. The flag animShowed keeps that
 * entrance from being repeated. A language change runs UpdateLabel again, and the end of the
 * animation can also queue the thank-you message. The pop-up's own Setup stands at the end.
 */
#include "Programme/ViewController/Home/HomeHintPanel.h"

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"

namespace Game {

using RavikCommon::ViewController;

namespace {
bool Cleared(const std::string& theaterID) {
  auto user = RuntimeData::UserData();
  // Missing user data counts as not cleared.
  return user && user->theaterClearRecordDict.contains(theaterID);
}
}  // namespace

void HomeHintPanel::UpdateNewContent() {
  Engine::PlayerPrefs::DeleteKey(NEW_THEATER_ID_PLAYERPREF);
  Setup();
}

void HomeHintPanel::Setup() {
  if (!TutorialManager::IsTutorialCompleted()) {
    gameObject()->SetActive(false);
    return;
  }
  gameObject()->SetActive(true);
  // After the entrance has been shown, Setup does no more than make the panel visible.
  if (animShowed) return;
  // Setup can run many times, but the handler must be subscribed once, as one token is kept for
  // OnDestroy.
  if (!localizeSubscribed_) {
    Engine::Ref<HomeHintPanel> self(this);
    localizeToken_ = Engine::Localization::OnLocalizeEvent().Subscribe([self] {
      if (self) self->OnLocalize();
    });
    localizeSubscribed_ = true;
  }
  UpdateLabel();
}

void HomeHintPanel::UpdateLabel() {
  for (const HintKeyPair& pair : hintKeyPairs) {
    // The order of the list sets the priority: with the first pair cleared and the second not, the
    // second gives the hint even if a third is open too.
    if (Cleared(pair.battleRecordKey)) continue;
    if (label) label->SetText(Translate::T(pair.hintTermKey));
    if (button) {
      // Copied because the callbacks run later, when the pair or the panel may be gone.
      const std::string path = pair.redirectPath;
      button->Setup([path] {
        ViewController::ShowRedirectPopUp([path] {
          // Pop-ups and subviews are closed first; the catalog opens only from the bar's callback
          // after going home.
          ViewController::CloseAllPopUpView();
          ViewController::CloseAllSubview();
          auto* bar = dynamic_cast<RavikCommon::INavigationBar*>(ViewController::GetStaticView(HomeLinks::NavigationBar));
          if (!bar) return;
          bar->ForceGoHome([path] {
            std::vector<Data::TheaterDataPtr> all;
            for (const auto& [id, t] : RuntimeData::GetInstance().theaterDict) all.push_back(t);
            ViewController::ShowSubview(HomeLinks::StageCatalog, StageCatalogViewParam{all, path});
          });
        });
      });
    }
    if (!Playing() && ShouldShowAnim()) {
      PlayAnimationDelay(EntranceAnimation);
      // Set at once rather than at the animation's end, so a language change during the delay does
      // not start a second entrance.
      animShowed = true;
    }
    return;
  }
  if (label) label->SetText(Translate::T(defaultHintKeyPair.hintTermKey));
  // Removes the redirect a previous hint may have left on the button.
  if (button) button->ResetAllClickEvent(true);
  if (!Playing() && ShouldShowAnim()) {
    PlayAnimationDelay(EntranceAnimation);
    animShowed = true;
    CheckShowThankYouMessage();
  }
}

bool HomeHintPanel::ShouldShowAnim() const {
  if (animShowed) return false;
  const int last = static_cast<int>(ViewController::GetLastViewId());
  // The entrance plays only when coming from certain views: 1006 passes, 1004 does not.
  return last == 1 || last == 1001 || (last >= 1005 && last <= 1007);
}

void HomeHintPanel::PlayAnimationDelay(const std::string& animName) {
  if (Playing()) return;
  gameObject()->SetActive(false);
  // The coroutine lambda takes the panel and name as parameters because these are copied into its
  // frame; captures would be lost with the temporary lambda.
  Engine::Ref<HomeHintPanel> self(this);
  // The panel's own object is hidden meanwhile: the deferred call lives on the scene root.
  GameBase::StartRoutine([](Engine::Ref<HomeHintPanel> panel, std::string name) -> Engine::Routine {
    co_await Engine::Seconds{AnimationDelay};
    // The panel may have been destroyed during the wait.
    if (!panel) co_return;
    panel->gameObject()->SetActive(true);
    if (panel->animControl && !panel->animControl->isPlaying()) {
      Engine::Ref<HomeHintPanel> again = panel;
      // Set before Play, so that the end of the animation finds its handler in place.
      panel->animControl->onFinished = [again](const std::string&) {
        if (again) again->AnimationEndCallback();
      };
      panel->animControl->Play(name);
    }
  }(self, animName));
}

void HomeHintPanel::AnimationEndCallback() {
  GameBase::DisableTouchBlock();
  // Only a real close moves the pop-up queue: the end of the animation closes nothing.
  animShowed = true;
  // Tests the last pair alone; the empty check must come first because back() needs an element.
  if (!hintKeyPairs.empty() && Cleared(hintKeyPairs.back().battleRecordKey)) CheckShowThankYouMessage();
}

void HomeHintPanel::CheckShowThankYouMessage() {
  const int count = static_cast<int>(hintKeyPairs.size());
  // The stored value is the number of hints at the last thank-you: after 3, a list of 3 stays
  // quiet and a list of 4 passes. An empty list never passes, since the default 0 already meets
  // it.
  if (Engine::PlayerPrefs::GetInt(ThankYouMessage_View::THANK_YOU_MESSAGE_KEY, 0) >= count) return;
  // Recorded before the pop-up is queued, so when UpdateLabel and the animation's end both come
  // here, the second call returns early.
  Engine::PlayerPrefs::SetInt(ThankYouMessage_View::THANK_YOU_MESSAGE_KEY, count);
  Engine::PlayerPrefs::Save();
  GameController::AddStackingPopUp(HomeLinks::ThankYouMessage, {}, true);
}

void HomeHintPanel::OnLocalize() { UpdateLabel(); }

void HomeHintPanel::OnDestroy() {
  // Uses the token from Setup; a panel that never subscribed has nothing to remove.
  if (localizeSubscribed_) Engine::Localization::OnLocalizeEvent().Unsubscribe(localizeToken_);
  localizeSubscribed_ = false;
}

void ThankYouMessage_View::Setup(const std::any&) {
  if (auto* message = transform()->Find("Panel/Message"))
    if (auto* text = message->gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T("UI/ThankYouMessage"));
  if (discordButton && discordButton->Label()) discordButton->Label()->SetText(Translate::T("UI/JoinDiscord"));
  // Opens the link and leaves the pop-up in place; closing is left to the other button.
  if (discordButton) discordButton->Setup([] { Engine::Platform::OpenLink(DiscordButtonLink); });
  Engine::Ref<ThankYouMessage_View> self(this);
  if (closeButton) closeButton->Setup([self] {
      if (self) ViewController::ClosePopupView(self.get());
    });
}

}  // namespace Game

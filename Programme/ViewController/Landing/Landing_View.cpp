/*
 * Presents the landing screen and keeps it locked until its background scene has loaded. Setup
 * chooses the account widgets for a new or known player and puts the screen into its loading state
 * through Prepare; Show requests the scene, and LoadSceneEnd unlocks the screen and fades the
 * cover away. A press then runs OnStart, which begins the login. Setup has to come before Show,
 * because a later Prepare would lock the screen again with no load left to release it.
 */
#include "Programme/ViewController/Landing/Landing_View.h"

#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Login/LoginRequests.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/services/Social.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

void SetActive(const Engine::Ref<Engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}
// Switches the whole object that carries the component. For a Ref to a GameObject, overload
// resolution prefers the plain function above.
template <class T>
void SetActive(const Engine::Ref<T>& c, bool active) {
  if (c) c->gameObject()->SetActive(active);
}

}  // namespace

void Landing_View::Setup(const std::any&) {
  if (screenButton) screenButton->Setup([this] { OnStart(); });
  const Data::UserDataPtr user = RuntimeData::UserData();
  // A missing user and an empty account are treated alike: the ID is hidden and e-mail sign-in is
  // offered. A known account gets the reverse.
  if (!user || user->IsEmptyAccount()) {
    // A fresh install: the graphics settings follow the device's memory.
    const bool lowEnd = Common::IsLowEndDevice();
    // Written on each Setup for as long as there is no account, so both settings are on unless the
    // device counts as low-end.
    GamePref::SetBool(GamePref::SettingType::HighGraphicQuality, !lowEnd);
    GamePref::SetBool(GamePref::SettingType::VisualEffectOn, !lowEnd);
    SetActive(userIDRoot, false);
    SetActive(emailLoginButton, true);
    if (emailLoginButton)
      emailLoginButton->Setup([] { ViewController::ShowPopupView(ViewIdentifier::LoginEmail_View, {}, true); });
  } else {
    SetActive(userIDRoot, true);
    if (userIDLabel) userIDLabel->SetText("ID: " + user->id);
    // The id is copied into the handler, which therefore does not depend on the user record later.
    if (copyIDButton)
      copyIDButton->Setup([id = user->id] {
        Engine::Platform::SetClipboard(id);
        GameController::ShowQuickMessage(Translate::T("UI/CopiedToClipboard"));
      });
    SetActive(emailLoginButton, false);
  }
  SetupLogo();
  SetupVersion();
  Prepare();
  // Hidden in both account cases.
  SetActive(abButton, false);
  SetActive(clearCacheButton, false);
}

void Landing_View::Show(std::function<void()> onComplete) {
  Engine::Ref<Landing_View> self(this);
  if (BackgroundController* bg = BackgroundController::instance.get()) {
    bg->LoadAdditionalScene(kSceneName, [self](AdditionalSceneAdapter*) {
      // The controller is looked up again because the load may finish much later, when the
      // instance seen in Show may no longer be the current one.
      if (BackgroundController* c = BackgroundController::instance.get()) c->Show();
      if (self) self->LoadSceneEnd();
    });
  } else {
    // Nothing can load the scene: the screen still leaves its loading state.
    LoadSceneEnd();
  }
  // onComplete goes to the base class and does not wait for the scene, so it must not be taken as
  // a sign that the screen can be pressed.
  View::Show(std::move(onComplete));
}

void Landing_View::Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) {
  if (BackgroundController* bg = BackgroundController::instance.get()) bg->UnloadAdditionalScene(kSceneName, nullptr);
  View::Dismiss(std::move(onComplete), nextViewID);
}

void Landing_View::SetupLogo() {
  if (!logo) return;
  // Stays null for a language with no case below; then, as with an empty sprite name, the logo
  // keeps the picture it already has.
  const std::string* sprite = nullptr;
  switch (Translate::GetLanguage()) {
    case GameEnum::LanguageType::EN: sprite = &logo_EN; break;
    case GameEnum::LanguageType::ZH: sprite = &logo_ZH; break;
    case GameEnum::LanguageType::ZH_CN: sprite = &logo_ZH_CN; break;
    case GameEnum::LanguageType::JA: sprite = &logo_JA; break;
    case GameEnum::LanguageType::KO: sprite = &logo_KO; break;
  }
  if (sprite && !sprite->empty()) logo->SetSprite(*sprite);
}

void Landing_View::SetupVersion() {
  if (!versionLabel) return;
  versionLabel->SetText(Translate::T("UI/Version") + ": " + API::kApplicationVersion +
                        (RuntimeData::IsTestingServer ? "T" : "P"));
}

// The loading state that LoadSceneEnd undoes step by step: button locked, extras hidden, loading
// text shown, cover opaque.
void Landing_View::Prepare() {
  if (screenButton) screenButton->interactable = false;
  SetActive(addOnRoot, false);
  if (startLabel) startLabel->SetText(Translate::T("UI/Loading"));
  if (loadingCover) loadingCover->SetAlpha(1);
}

void Landing_View::LoadSceneEnd() {
  if (screenButton) screenButton->interactable = true;
  SetActive(addOnRoot, true);
  if (startLabel) startLabel->SetText(Translate::T("UI/LandingStart"));
  // Ends a fade still running from an earlier load, so that two tweens do not set the cover's
  // alpha against each other.
  coverFade_.Kill();
  // The tween holds the image reference and not the view. Alpha is 1 - t, so at t = 0.25 the cover
  // is at 0.75.
  Engine::Ref<Engine::Image> cover = loadingCover;
  coverFade_ = Common::TweenValueChange(gameObject(), 1.0f, [cover](float t) {
    if (cover) cover->SetAlpha(1 - t);
  });
}

void Landing_View::OnStart() {
  Engine::Social::LogAppEvent("PressedStart", {{"timeStamp", Common::timestamp()}});
  LoginManager::StartLogin();
  Ravik::GamePlay::SendOnceOnDevice(kFirstStartKey, "Landing_FirstStart");
  // The sign-in pop-up can be open over this screen when it is pressed, so it is closed once the
  // login has been started.
  if (ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View))
    ViewController::ClosePopupView(ViewIdentifier::LoginEmail_View);
}

// The fade is stopped before the base class tears the view down.
void Landing_View::OnDestroy() {
  coverFade_.Kill();
  View::OnDestroy();
}

}  // namespace Game

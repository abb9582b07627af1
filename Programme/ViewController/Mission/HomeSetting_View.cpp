/*
 * Runs the settings pop-up, the account deletion confirmation and the first choice of language.
 * The settings view listens for focus and language changes from Awake to OnDestroy, while Setup
 * fills the labels and connects the buttons. Logging out and deleting an account both end in
 * GameFlow::Restart_ClearPP, the latter only from its request's callback. The confirmation view
 * counts ticked agreements and calls the settings view's static delete method once the count is
 * full. Language detection stands apart and uses PlayerPrefs to remember that it has run.
 */
#include "Programme/ViewController/Mission/HomeSetting_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/API/Login/LoginRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/SettingUI/SettingControls.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {

// Without a panel there is nothing to animate, so completion is reported at once and the caller is
// not left waiting.
void ScaleInOrNow(Engine::RectTransform* root, std::function<void()> onComplete) {
  if (!root) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleIn(root, std::move(onComplete));
}

void ScaleOutOrNow(Engine::RectTransform* root, std::function<void()> onComplete) {
  if (!root) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleOut(root, std::move(onComplete));
}

// Every active setting control under `root`, in the order of the objects.
void SetupControls(Engine::Transform* root) {
  // An inactive object ends the walk for its whole branch, so controls beneath it are not set up.
  if (!root || !root->gameObject()->activeInHierarchy()) return;
  // An object's own controls come before those of its children. Disabled components are passed
  // over.
  for (const auto& c : root->gameObject()->components())
    if (auto* control = dynamic_cast<IUIGameSetting*>(c.get()); control && c->enabled()) control->Setup();
  for (int i = 0; i < root->childCount(); ++i) SetupControls(root->GetChild(i));
}

// Matches any language name containing "Chinese", including the "Chinese (Hong Kong)" that
// SystemLanguageDetect sets.
bool ChineseLanguage() { return Engine::Localization::CurrentLanguage().find("Chinese") != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------- HomeSetting_View

void HomeSetting_View::Awake() {
  View::Awake();
  Engine::Ref<HomeSetting_View> self(this);
  // Only the loss of focus is recorded; regaining it leaves the flag alone, so OpenPageLink can
  // still read it after the player returns.
  focusToken_ = Engine::Platform::OnFocusChanged() += [self](bool hasFocus) {
    if (self && !hasFocus) self->leftApp = true;
  };
  // The token alone does not tell whether a subscription exists, so this flag does.
  focusListening_ = true;
  // The version line is composed in code, so it follows a language change here.
  localizeToken_ = Engine::Localization::OnLocalizeEvent() += [self] {
    if (self) self->SetVersionText();
  };
  localizeListening_ = true;
}

void HomeSetting_View::OnDestroy() {
  // Unsubscribes only what Awake subscribed, and clearing the flag stops a second call from
  // removing the token again.
  if (focusListening_) Engine::Platform::OnFocusChanged() -= focusToken_;
  focusListening_ = false;
  if (localizeListening_) Engine::Localization::OnLocalizeEvent() -= localizeToken_;
  localizeListening_ = false;
  View::OnDestroy();
}

void HomeSetting_View::Setup(const std::any&) {
  // The device settings are set up only where settingPanelRoot is active at this moment.
  SetupControls(settingPanelRoot.get());
  SetupAccountStatus();
  SetupUserID();
  Engine::Ref<HomeSetting_View> self(this);
  auto close = [self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
  if (backToTitleButton) backToTitleButton->Setup([] { GameFlow::Restart(); });
  if (discordButton) discordButton->Setup([] { DiscordButtonLink(); });
  if (xButton)
    xButton->Setup([self] {
      if (self) self->XButtonLink();
    });
  if (facebookButton)
    facebookButton->Setup([self] {
      if (self) self->FacebookButtonLink();
    });
  if (instagramButton)
    instagramButton->Setup([self] {
      if (self) self->InstagramButtonLink();
    });
  if (logoutButton)
    logoutButton->Setup([self] {
      if (self) self->ShowLogoutDialog();
    });
  if (deleteAccountButton)
    deleteAccountButton->Setup([] { RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::DeleteAccountConfirm_View); });
  if (linkAccountButton)
    linkAccountButton->Setup([self] {
      if (self) self->ShowBindEmailView();
    });
}

void HomeSetting_View::SetupAccountStatus() {
  auto user = RuntimeData::UserData();
  // False without user data as well, so the panel for unlinked accounts is then shown. It also
  // guards the read of user->email below.
  const bool linked = user && user->IsEmailLogin();
  if (linkedAccountPanel) linkedAccountPanel->gameObject()->SetActive(linked);
  if (notLinkedAccountPanel) notLinkedAccountPanel->gameObject()->SetActive(!linked);
  if (linked && emailLabel) emailLabel->SetText(user->email);
}

void HomeSetting_View::SetupUserID() {
  auto user = RuntimeData::UserData();
  // Copied into the button's handler, so the clipboard gets the same id as the label even if the
  // user data changes later. Without a user both use an empty id.
  const std::string id = user ? user->id : std::string();
  if (userIDLabel) userIDLabel->SetText("ID: " + id);
  if (copyIdButton)
    copyIdButton->Setup([id] {
      Engine::Platform::SetClipboard(id);
      GameController::ShowQuickMessage(Translate::T("UI/CopiedToClipboard"));
    });
  SetVersionText();
}

void HomeSetting_View::SetVersionText() {
  // Called by Setup through SetupUserID and again on each language change, because the word for
  // "version" is translated. A version of 1.2 would end in "1.2T" on the testing server and "1.2P"
  // elsewhere.
  if (versionLabel)
    versionLabel->SetText(Translate::T("UI/Version") + ": " + API::kApplicationVersion + (RuntimeData::IsTestingServer ? "T" : "P"));
}

std::string HomeSetting_View::GetUserEmail() {
  auto user = RuntimeData::UserData();
  return user ? user->email : std::string();
}

void HomeSetting_View::ShowBindEmailView() {
  auto user = RuntimeData::UserData();
  // An account that already has an e-mail login gets a notice naming the address instead of the
  // binding pop-up.
  if (user && user->IsEmailLogin()) {
    DialogSystem::DialogSetting setting;
    setting.content = Translate::T("UI/EmailIsAlreadyBinded", user->email);
    setting.AddButton(Translate::T("UI/OK"), {}, true, -1);
    DialogSystem::DialogController::Show(setting);
    return;
  }
  Engine::Ref<HomeSetting_View> self(this);
  // The callback refreshes only the account block; the rest of the pop-up does not depend on the
  // binding.
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::BindEmail_View, BindEmail_View::Param{[self] {
                                               if (self) self->SetupAccountStatus();
                                             }});
}

void HomeSetting_View::ShowLogoutDialog() {
  DialogSystem::DialogSetting setting;
  setting.title = Translate::T("UI/Logout");
  setting.content = Translate::T("UI/LogoutConfirmation");
  setting.haveExitButton = true;
  setting.AddButton(Translate::T("UI/Cancel"), {}, true, -1);
  // Confirming sends no request from here: the restart is the whole action. Cancel has an empty
  // handler.
  setting.AddButton(Translate::T("UI/Confirm"), [] { GameFlow::Restart_ClearPP(); }, true, 2);
  DialogSystem::DialogController::Show(setting);
}

void HomeSetting_View::API_SuspendAccount() {
  std::make_shared<API::API_SuspendAccount>([] { GameFlow::Restart_ClearPP(); })->Request(true);
}

void HomeSetting_View::API_DeleteAccount() {
  // The restart sits in the request's callback, so this method returns without restarting by
  // itself.
  std::make_shared<API::API_DeleteAccount>([] { GameFlow::Restart_ClearPP(); })->Request(true);
}

void HomeSetting_View::XButtonLink() { Engine::Platform::OpenLink(kXLink); }

void HomeSetting_View::DiscordButtonLink() { Engine::Platform::OpenLink(kDiscordLink); }

void HomeSetting_View::FacebookButtonLink() {
  // The app link and the web link are chosen as a pair, so the fallback leads to the page for the
  // same language.
  if (ChineseLanguage()) OpenPageLink(kFacebookAppChinese, kFacebookWebChinese);
  else OpenPageLink(kFacebookApp, kFacebookWeb);
}

void HomeSetting_View::InstagramButtonLink() {
  if (ChineseLanguage()) OpenPageLink(kInstagramAppChinese, kInstagramWebChinese);
  else OpenPageLink(kInstagramApp, kInstagramWeb);
}

void HomeSetting_View::OpenPageLink(const std::string& firstLink, const std::string& backUpLink) {
  // When an app takes over, focus is lost and the handler from Awake sets leftApp; the delayed
  // check then clears it and opens nothing. When nothing opens, leftApp stays false and the web
  // page follows after 1 second.
  Engine::Platform::OpenLink(firstLink);
  Engine::Ref<HomeSetting_View> self(this);
  // The app link left the game when its app is there; else the web page a second later.
  Engine::Tween::DelayedCall(1.0f, [self, backUpLink] {
    // The view may be gone by the time the delay ends; then nothing more is opened.
    if (!self) return;
    if (self->leftApp) {
      // Cleared so that the next link starts from false.
      self->leftApp = false;
      return;
    }
    Engine::Platform::OpenLink(backUpLink);
  });
}

void HomeSetting_View::Show(std::function<void()> onComplete) { ScaleInOrNow(panelRoot.get(), std::move(onComplete)); }

void HomeSetting_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  ScaleOutOrNow(panelRoot.get(), std::move(onComplete));
}

// ---------------------------------------------------------------- DeleteAccountConfirm_View

void DeleteAccountConfirm_View::Setup(const std::any&) {
  Engine::Ref<DeleteAccountConfirm_View> self(this);
  for (size_t i = 0; i < agreeButtons.size(); ++i) {
    RavikCommon::ButtonEx* button = agreeButtons[i].get();
    if (!button) continue;
    // try_emplace leaves an existing entry alone, so ticks survive another Setup and still agree
    // with agreeCount.
    agreeButtonDict.try_emplace(button, false);
    // Button i belongs to mark i. The marks list may be shorter, hence the bounds test before each
    // access.
    if (i < agreedObjs.size() && agreedObjs[i]) agreedObjs[i]->SetActive(agreeButtonDict[button]);
    button->Setup([self, button, i] {
      if (!self) return;
      // A reference into the map, so the toggle below is stored without a second lookup.
      bool& ticked = self->agreeButtonDict[button];
      ticked = !ticked;
      if (i < self->agreedObjs.size() && self->agreedObjs[i]) self->agreedObjs[i]->SetActive(ticked);
      // Keeps the count equal to the ticked entries: tick, tick, untick gives 1, 2, 1.
      self->agreeCount += ticked ? 1 : -1;
    });
  }
  auto close = [self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
  if (confirmButton)
    confirmButton->Setup([self] {
      if (self) self->Confirm();
    });
}

void DeleteAccountConfirm_View::Confirm() {
  // With three agreements, a count of 2 shows the message and 3 goes on to the deletion. The cast
  // keeps the comparison signed.
  if (agreeCount < static_cast<int>(agreeButtons.size())) {
    GameController::ShowQuickMessage(Translate::T("Dialog/AgreeConfirmation"));
    return;
  }
  HomeSetting_View::API_DeleteAccount();
}

void DeleteAccountConfirm_View::Show(std::function<void()> onComplete) { ScaleInOrNow(panelRoot.get(), std::move(onComplete)); }

void DeleteAccountConfirm_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  ScaleOutOrNow(panelRoot.get(), std::move(onComplete));
}

// ---------------------------------------------------------------- SystemLanguageDetect

std::string SystemLanguageDetect::LanguageNameOfDevice(const std::string& code) {
  // Cuts at the first separator: "zh-Hant-TW" gives "zh" and "pt_BR" gives "pt". Without one,
  // find_first_of returns npos and the whole code is kept.
  std::string lead = code.substr(0, code.find_first_of("-_."));
  // Lower case lets "EN" match "en". The unsigned char parameter matters because std::tolower is
  // undefined for negative values other than EOF.
  std::transform(lead.begin(), lead.end(), lead.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  static const std::pair<const char*, const char*> kNames[] = {
      {"zh", "Chinese (Hong Kong)"}, {"en", "English"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"fr", "French"},
      {"de", "German"},              {"es", "Spanish"}, {"it", "Italian"},  {"pt", "Portuguese"}, {"ru", "Russian"},
  };
  // The match must be exact, so "yue" does not count as "zh" and falls through to English, as does
  // an empty code.
  for (const auto& [c, name] : kNames)
    if (lead == c) return name;
  return "English";
}

void SystemLanguageDetect::SetLanguageBySystemLanguage() {
  // A missing key reads as the default "FirstLog", which marks the first run. Once a language name
  // is stored, the method returns here.
  if (Engine::PlayerPrefs::GetString(kKey, "FirstLog") != "FirstLog") return;
  const std::string name = LanguageNameOfDevice(Engine::Localization::DeviceLanguageCode());
  if (!Engine::Localization::SetLanguage(name)) RavikCommon::EditorDebug::LogWarning("SystemLanguageDetect: no terms for " + name);
  // Stored even when SetLanguage failed, so the detection is not repeated on the next start.
  Engine::PlayerPrefs::SetString(kKey, name);
}

}  // namespace Game

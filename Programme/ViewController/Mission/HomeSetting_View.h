/*
 * Declares the settings pop-up, the deletion confirmation it opens and the component that picks
 * the first language. The settings view keeps two event subscriptions beside its scene references:
 * focus changes feed leftApp, which OpenPageLink reads, and language changes rewrite the version
 * line. The confirmation view keeps its ticks in a map with a running count and reaches the
 * account request through a static method, so it needs no pointer to the settings view. Language
 * detection shares no state with either view.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The settings pop-up (view 80): the device settings, the account block, the player id, the
// version, back to the title and the product's pages outside the app.
class HomeSetting_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<HomeSetting_View, RavikCommon::View>;
  // The product's pages: the app link first, the web page when the app did not open.
  static constexpr const char* kXLink = "https://x.com/korvane_game";
  // X and Discord have a single address each, opened directly with no second attempt.
  static constexpr const char* kDiscordLink = "https://discord.gg/korvane";
  // The app links use the apps' own URL schemes, which open only on a device where something
  // handles them; hence the web address paired with each.
  static constexpr const char* kFacebookApp = "fb://page/korvanegame";
  static constexpr const char* kFacebookWeb = "https://www.facebook.com/korvanegame";
  // The Chinese pair is used when the current language name contains "Chinese".
  static constexpr const char* kFacebookAppChinese = "fb://page/korvanegame.tw";
  static constexpr const char* kFacebookWebChinese = "https://www.facebook.com/korvanegame.tw";
  static constexpr const char* kInstagramApp = "instagram://user?username=korvane_game";
  static constexpr const char* kInstagramWeb = "https://www.instagram.com/korvane_game";
  static constexpr const char* kInstagramAppChinese = "instagram://user?username=korvane_game_tw";
  static constexpr const char* kInstagramWebChinese = "https://www.instagram.com/korvane_game_tw";

  Engine::Ref<Engine::RectTransform> panelRoot, settingPanelRoot, linkedAccountPanel, notLinkedAccountPanel;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton, backToTitleButton, discordButton, xButton, facebookButton,
      instagramButton, linkAccountButton, logoutButton, deleteAccountButton, copyIdButton;
  Engine::Ref<Engine::Text> emailLabel, userIDLabel, versionLabel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("settingPanelRoot", settingPanelRoot);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("backToTitleButton", backToTitleButton);
    v("discordButton", discordButton);
    v("xButton", xButton);
    v("facebookButton", facebookButton);
    v("instagramButton", instagramButton);
    v("linkedAccountPanel", linkedAccountPanel);
    v("emailLabel", emailLabel);
    v("notLinkedAccountPanel", notLinkedAccountPanel);
    v("linkAccountButton", linkAccountButton);
    v("logoutButton", logoutButton);
    v("deleteAccountButton", deleteAccountButton);
    v("userIDLabel", userIDLabel);
    v("copyIdButton", copyIdButton);
    v("versionLabel", versionLabel);
  }
  // Set when the app loses focus for whatever reason, and cleared by the delayed check in
  // OpenPageLink.
  bool leftApp = false;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void Awake() override;
  void OnDestroy() override;

  void SetupAccountStatus();
  void SetupUserID();
  // Gives an empty string when there is no user data.
  static std::string GetUserEmail();
  void ShowBindEmailView();
  void ShowLogoutDialog();
  static void API_SuspendAccount();
  // Static so that DeleteAccountConfirm_View can call it without an instance.
  static void API_DeleteAccount();
  void XButtonLink();
  static void DiscordButtonLink();
  void FacebookButtonLink();
  void InstagramButtonLink();
  // Opens the first link at once and the second after a delay, unless focus was lost in between.
  void OpenPageLink(const std::string& firstLink, const std::string& backUpLink);

 private:
  void SetVersionText();
  Engine::Event<bool>::Token focusToken_{};
  // True between Awake and OnDestroy. Each token has its own flag, because a default token does
  // not show whether it was ever subscribed.
  bool focusListening_ = false;
  Engine::Event<>::Token localizeToken_{};
  bool localizeListening_ = false;
};

// The deletion confirmation (view 81): every agreement ticked before the account goes.
class DeleteAccountConfirm_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<DeleteAccountConfirm_View, RavikCommon::View>;
  Engine::Ref<Engine::RectTransform> panelRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton, confirmButton;
  // Paired by index with agreedObjs: entry i there is the mark shown while button i is ticked.
  // Null buttons are skipped in Setup.
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> agreeButtons;
  std::vector<Engine::Ref<Engine::GameObject>> agreedObjs;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("confirmButton", confirmButton);
    v("agreeButtons", agreeButtons);
    v("agreedObjs", agreedObjs);
  }
  // The pointer serves only as a key for the tick state; the map does not own the button.
  std::map<RavikCommon::ButtonEx*, bool> agreeButtonDict;
  // Equals the number of true entries in agreeButtonDict, so both must change together. Confirm
  // compares it with the size of agreeButtons.
  int agreeCount = 0;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void Confirm();
};

// Picks the localization language from the device's language once, on the first run.
class SystemLanguageDetect : public Engine::Component {
 public:
  using Extends = Engine::Extends<SystemLanguageDetect, Engine::Component>;
  // Holds the chosen language name after the first run; while it is absent, detection still has to
  // happen.
  static constexpr const char* kKey = "SystemLanguage";
  void SetLanguageBySystemLanguage();
  // The language name the device's language code gives: the Chinese ones all read
  // "Chinese (Hong Kong)"; unknown codes read "English".
  static std::string LanguageNameOfDevice(const std::string& code);

 protected:
  // The work is done in one explicit call, so the component has nothing to do per frame.
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game

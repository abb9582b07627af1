/*
 * Declares the bar and the banner as views that offer their widget references through VisitFields
 * and take their data as a std::any in Setup. Setup comes first, then Show, and Dismiss or
 * OnDestroy ends the work. The bar pairs its event tokens with flags so that no connection is made
 * or dropped twice; the banner keeps its tweens as members so that later calls can stop them.
 */
#pragma once
#include <any>
#include <functional>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The menus' top bar (static view 101): name, rank and its experience, gems, gold and stamina with
// its countdown; in simple mode its right part slides off.
class PlayerInfo_View : public RavikCommon::View, public RavikCommon::IPlayerInfoBar {
 public:
  using Extends = Engine::Extends<PlayerInfo_View, RavikCommon::View>;
  static constexpr float SimpleModeX = 720, ModeSeconds = 0.2f;
  // Largest total written in full: 99999999 appears as it is, 100000000 as "99999999+".
  // OnGoldUpdate spells that capped text out by itself, so a new limit must be changed in both
  // places.
  static constexpr int GoldShownMax = 99999999;
  static constexpr const char* GemTag = "<sprite name=\"TopPanelGem\">";
  static constexpr const char* GoldTag = "<sprite name=\"TopPanelGold\">";
  static constexpr const char* StaminaTag = "<sprite name=\"stamina\"> ";

  Engine::Ref<Engine::RectTransform> root, bgRoot, leftRoot, rightRoot, announcementButtonRoot;
  Engine::Ref<Engine::Text> nameLabel, lvLabel, rankLabel, gemLabel, goldLabel, staminaLabel, staminaRecoverLabel;
  Engine::Ref<UIProgressBar> expBar;
  Engine::Ref<RavikCommon::ButtonEx> gemButton, goldButton, staminaButton, announcementButton;
  // Base fields come first, then each widget under its own name as key. A widget added to the
  // class stays unknown to the visitor until it has a line here.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("root", root);
    v("bgRoot", bgRoot);
    v("leftRoot", leftRoot);
    v("rightRoot", rightRoot);
    v("announcementButtonRoot", announcementButtonRoot);
    v("nameLabel", nameLabel);
    v("lvLabel", lvLabel);
    v("rankLabel", rankLabel);
    v("gemLabel", gemLabel);
    v("goldLabel", goldLabel);
    v("staminaLabel", staminaLabel);
    v("staminaRecoverLabel", staminaRecoverLabel);
    v("expBar", expBar);
    v("gemButton", gemButton);
    v("goldButton", goldButton);
    v("staminaButton", staminaButton);
    v("announcementButton", announcementButton);
  }
  // Stays null when neither the argument nor the runtime data has given a user; OnRankUpdate then
  // works with the rank it is passed.
  Data::UserDataPtr userData;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;
  void SwitchSimpleMode(bool toSimple) override;
  bool ModeTweening() const { return modeTween_.IsActive(); }

  void OnGoldUpdate(int delta, int newTotal);
  void OnGemUpdate(int delta, int newTotal);
  void OnRankUpdate(int rank, int remainEXP);
  void RefreshStamina(int stamina);
  void AutoRefreshStamina();

 private:
  void Unsubscribe();
  Engine::Event<int, int>::Token paidToken_ = 0, freeToken_ = 0, goldToken_ = 0, rankToken_ = 0;
  Engine::Event<int>::Token staminaToken_ = 0;
  GameBase::Token tick_ = 0;
  // A token means something only while its flag is true; Unsubscribe looks at the flags, not at
  // the token values.
  bool subscribed_ = false, staminaSubscribed_ = false, tickRegistered_ = false;
  // Kept so that a new switch can stop the last slide and ModeTweening can report one in progress.
  Engine::Tweener modeTween_;
};

// The rank-up banner (view 202): the old and new rank and the stamina it brings; closes itself 2 s
// of real time after its set-up.
class PlayerRankUp_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<PlayerRankUp_View, RavikCommon::View>;
  using Param = GameController::RankUpParam;
  // The content fade ends at 0.2 + 0.3 = 0.5 s, which leaves about 1.5 s of CloseTime for reading
  // if Show directly follows Setup.
  static constexpr float BannerScaleAnimTime = 0.1f, BannerSizeAnimTime = 0.15f, ContentFadeStartTime = 0.2f,
                         ContentAnimTime = 0.3f, CloseTime = 2.0f, FadeOutTime = 0.2f;

  Engine::Ref<Engine::CanvasGroup> canvasGroup, contentCanvasGroup;
  Engine::Ref<Engine::RectTransform> bannerT, bannerBG_T;
  Engine::Ref<Engine::Text> label, staminaLabel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("contentCanvasGroup", contentCanvasGroup);
    v("bannerT", bannerT);
    v("bannerBG_T", bannerBG_T);
    v("label", label);
    v("staminaLabel", staminaLabel);
  }
  float BannerHeight = 0;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

 private:
  Engine::Sequence show_;
  Engine::Tweener fade_;
};

}  // namespace Game

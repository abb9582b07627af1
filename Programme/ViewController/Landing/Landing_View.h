/*
 * Declares the landing screen as a View made of scene references, five logo names and a set of
 * setup steps. VisitFields gives a visitor each of those public members under a text name, after
 * the base class has offered its own. Setup, Show and Dismiss replace the View versions, while the
 * steps beneath them are public, non-virtual methods without parameters.
 */
#pragma once
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// The first screen after every start and restart: the title over the landing scene, the
// player's id or an e-mail login button, the version, and one tap anywhere to sign in.
class Landing_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Landing_View, RavikCommon::View>;
  static constexpr const char* kSceneName = "LandingViewScene";
  static constexpr const char* kFirstStartKey = "GA_LandingFirstStart";

  Engine::Ref<RavikCommon::ButtonEx> screenButton;
  Engine::Ref<Engine::Text> startLabel;
  Engine::Ref<Engine::GameObject> addOnRoot;
  Engine::Ref<Engine::Image> loadingCover;
  Engine::Ref<Engine::GameObject> userIDRoot;
  Engine::Ref<Engine::Text> userIDLabel;
  Engine::Ref<RavikCommon::ButtonEx> copyIDButton;
  Engine::Ref<Engine::Text> versionLabel;
  Engine::Ref<RavikCommon::ButtonEx> emailLoginButton;
  Engine::Ref<Engine::Image> logo;
  // Sprite names ("atlas:sprite"); empty keeps the authored logo.
  std::string logo_EN, logo_ZH, logo_ZH_CN, logo_JA, logo_KO;
  Engine::Ref<RavikCommon::ButtonEx> abButton, clearCacheButton;
  Engine::Ref<Engine::CanvasGroup> startLabelCanvasFroup;
  Engine::Ref<Engine::ParticleSystem> fx;
  // Works with any visitor that can be called with a name and a modifiable reference, so one
  // listing can serve reading as well as writing.
  template <class V>
  void VisitFields(V& v) {
    // The base fields go first, so a visitor meets them before the ones declared here.
    View::VisitFields(v);
    v("screenButton", screenButton);
    v("startLabel", startLabel);
    v("addOnRoot", addOnRoot);
    v("loadingCover", loadingCover);
    v("userIDRoot", userIDRoot);
    v("userIDLabel", userIDLabel);
    v("copyIDButton", copyIDButton);
    v("versionLabel", versionLabel);
    v("emailLoginButton", emailLoginButton);
    v("logo", logo);
    // The logo names are plain strings, so the visitor has to accept std::string as well as
    // Engine::Ref.
    v("logo_EN", logo_EN);
    v("logo_ZH", logo_ZH);
    v("logo_ZH_CN", logo_ZH_CN);
    v("logo_JA", logo_JA);
    v("logo_KO", logo_KO);
    v("abButton", abButton);
    v("clearCacheButton", clearCacheButton);
    v("startLabelCanvasFroup", startLabelCanvasFroup);
    v("fx", fx);
  }

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  void SetupLogo();
  void SetupVersion();
  void Prepare();
  void LoadSceneEnd();
  // The whole-screen tap.
  void OnStart();
  void OnDestroy() override;

 private:
  // Kept out of VisitFields, so no visitor sees this handle.
  Engine::Tweener coverFade_;
};

}  // namespace Game

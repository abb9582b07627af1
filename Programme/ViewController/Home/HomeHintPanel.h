#pragma once
#include <any>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

// The menus' next-goal line: the first hint whose theater is not cleared; a tap goes home and
// into the stage catalog at the hint's folder. Once every hint is done it shows the default
// hint and queues the thank-you pop-up once per length of the list.
class HomeHintPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<HomeHintPanel, Engine::Component>;
  static constexpr const char* NEW_THEATER_ID_PLAYERPREF = "NewTheaterID";
  static constexpr const char* EntranceAnimation = "HomeHitPanelMissionStartAnimation";
  static constexpr float AnimationDelay = 1.0f;
  struct HintKeyPair {
    std::string battleRecordKey, hintTermKey, redirectPath;
    template <class V>
    void VisitFields(V& v) {
      v("battleRecordKey", battleRecordKey);
      v("hintTermKey", hintTermKey);
      v("redirectPath", redirectPath);
    }
  };

  Engine::Ref<Engine::Text> label;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::UIClipPlayer> animControl;
  HintKeyPair defaultHintKeyPair;
  std::vector<HintKeyPair> hintKeyPairs;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("label", label);
    v("button", button);
    v("animControl", animControl);
    v("defaultHintKeyPair", defaultHintKeyPair);
    v("hintKeyPairs", hintKeyPairs);
  }
  bool animShowed = false;

  void UpdateNewContent();
  void Setup();
  void UpdateLabel();
  bool ShouldShowAnim() const;
  void PlayAnimationDelay(const std::string& animName);
  void CheckShowThankYouMessage();
  void OnLocalize();
  void AnimationEndCallback();
  void OnDestroy() override;

 private:
  bool Playing() const { return animControl && animControl->isPlaying(); }
  bool localizeSubscribed_ = false;
  Engine::Event<>::Token localizeToken_ = 0;
};

// The thank-you pop-up (view 212): a link to the players' chat server and a close button.
class ThankYouMessage_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ThankYouMessage_View, RavikCommon::View>;
  static constexpr const char* THANK_YOU_MESSAGE_KEY = "ThankYouMessageShown";
  static constexpr const char* DiscordButtonLink = "https://discord.gg/korvane";
  Engine::Ref<RavikCommon::ButtonEx> closeButton, discordButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("discordButton", discordButton);
  }
  void Setup(const std::any& obj) override;
};

}  // namespace Game

#pragma once
#include <memory>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace Data {
class CharacterData;
}

namespace Game {

// How a character plays (view 1009): its name, a tutorial description and a looping preview
// video that runs on unscaled time, so it plays while the battle is paused. The parameter is the
// character's CharacterData.
class TutorialVideo_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<TutorialVideo_View, RavikCommon::View>;
  static constexpr int kViewId = 1009;
  static constexpr const char* ResourceProfile = "tutorVideo";

  Engine::Ref<RavikCommon::ButtonEx> okButton, closeButton;
  Engine::Ref<Engine::Text> nameLabel, descLabel;
  Engine::Ref<Engine::VideoPlayer> videoPlayer;

  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("okButton", okButton);
    v("closeButton", closeButton);
    v("nameLabel", nameLabel);
    v("descLabel", descLabel);
    v("videoPlayer", videoPlayer);
  }

  std::shared_ptr<Engine::VideoClip> videoClip;
  std::shared_ptr<Data::CharacterData> characterData;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void AfterDismiss() override;
  void Kill();
};

}  // namespace Game

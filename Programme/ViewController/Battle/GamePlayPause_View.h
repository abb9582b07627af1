#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/SettingUI/SettingControls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Data {
class RuntimeAbilityData;
}
namespace Ravik::GamePlay {
class GamePlaySystem_Project;
}

namespace Game {

// The battle's pause pop-up (view 1005): the theater's name, a copy of the stage strip, the
// abilities picked so far (their descriptions on tap), the in-battle settings (the graphics
// and post-processing selectors apply to the running battle at once), and Continue, Retry and Give up. It
// pauses the battle at set-up; Continue, Retry and Give up resume it before anything else.
class GamePlayPause_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GamePlayPause_View, RavikCommon::View>;
  static constexpr int kViewId = 1005;
  static constexpr int kSettingView = 80;
  struct Param {
    std::vector<std::shared_ptr<const Data::RuntimeAbilityData>> abilities;
    std::string stageName;
    Engine::Ref<Engine::GameObject> progressIconBarReference;
  };

  Engine::Ref<Engine::Text> theaterNameLabel;
  Engine::Ref<Engine::RectTransform> progressIconRoot;
  Engine::Ref<Engine::Text> stageLabel;
  Engine::Ref<Engine::RectTransform> abilityIconRoot;
  Engine::Ref<Engine::GameObject> abilityDescriptionPanel;
  Engine::Ref<Engine::Text> abilityTitleLabel, abilityDescriptionLabel;
  Engine::Ref<Engine::RectTransform> settingPanelRoot;
  Engine::Ref<SettingSelector> graphicQualitySelector, postProcessingSelector;
  Engine::Ref<RavikCommon::ButtonEx> retryButton, giveUpButton, backButton, settingButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("theaterNameLabel", theaterNameLabel);
    v("progressIconRoot", progressIconRoot);
    v("stageLabel", stageLabel);
    v("abilityIconRoot", abilityIconRoot);
    v("abilityDescriptionPanel", abilityDescriptionPanel);
    v("abilityTitleLabel", abilityTitleLabel);
    v("abilityDescriptionLabel", abilityDescriptionLabel);
    v("settingPanelRoot", settingPanelRoot);
    v("graphicQualitySelector", graphicQualitySelector);
    v("postProcessingSelector", postProcessingSelector);
    v("retryButton", retryButton);
    v("giveUpButton", giveUpButton);
    v("backButton", backButton);
    v("settingButton", settingButton);
  }
  Engine::Ref<Ravik::GamePlay::GamePlaySystem_Project> gpSystem;
  std::map<int, std::string> abilityDescCache;

  void Setup(const std::any& param) override;
  void AbilityDescriptionRefresh(const std::shared_ptr<const Data::RuntimeAbilityData>& data);
  // The description of an ability's buffs, one line each, built once per ability.
  const std::string& AbilityDescription(const Data::RuntimeAbilityData& data);
  void ShowTutorial();
  void Kill();
  void Retry();
  void GiveUp();

 private:
  bool closed_ = false;
};

}  // namespace Game

#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/CutInCover.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Ravik::GamePlay {
class CharacterBase;
}

namespace Game {

// The controlled character's buffs and interrupts as text, refreshed every 0.1 s (view 1003).
class BuffDebug_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<BuffDebug_View, RavikCommon::View>;
  static constexpr int kViewId = 1003;
  Engine::Ref<Ravik::GamePlay::CharacterBase> characterBase;
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("label", label);
  }
  void Setup(const std::any& param) override;
  // One pass of the refresh: the label follows the controlled character's buffs.
  void RefreshOnce();

 private:
  void Schedule();
};

// One button per skill id that makes the controlled character prepare the skill (view 1002).
class SkillSetup_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<SkillSetup_View, RavikCommon::View>;
  static constexpr int kViewId = 1002;
  static constexpr const char* ButtonString = "<size=16>Skill {id}</size>\n{key}";
  Engine::Ref<Engine::Transform> buttonRoot;
  Engine::Ref<Engine::GameObject> buttonTemplate;
  std::vector<int> availableSkillList;
  std::map<int, Engine::Ref<RavikCommon::ButtonEx>> buttonDict;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("buttonRoot", buttonRoot);
    v("buttonTemplate", buttonTemplate);
    v("availableSkillList", availableSkillList);
  }
  void Setup(const std::any& param) override;
  void CreateSkillButton(int skillID);
  void ChangeSkill(int skillID);
};

// The end screen of a development battle (view 1011): Exit quits, Restart reloads the
// development battle.
class TestBuildGameEnd_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<TestBuildGameEnd_View, RavikCommon::View>;
  static constexpr int kViewId = 1011;
  // What Restart does once the cover is in (the development tools set it); empty only logs.
  static std::function<void()>& RestartScene();
  Engine::Ref<CutInCover> cutInCover;
  Engine::Ref<Engine::CanvasGroup> RestartCover;
  Engine::Ref<RavikCommon::ButtonEx> exitButton, restartButton;
  Engine::Ref<Engine::CanvasGroup> exitButtonCanvasGroup, restartButtonCanvasGroup, canvasGroup;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("cutInCover", cutInCover);
    v("RestartCover", RestartCover);
    v("exitButton", exitButton);
    v("restartButton", restartButton);
    v("exitButtonCanvasGroup", exitButtonCanvasGroup);
    v("restartButtonCanvasGroup", restartButtonCanvasGroup);
    v("canvasGroup", canvasGroup);
  }
  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void ExitGame();
  void Restart();
};

}  // namespace Game

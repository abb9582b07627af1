#pragma once
#include "GeneralModule/UIComponent/UIComponent.h"
#include "engine/core/GameObject.h"

namespace Game {

// The battle view's instruction pages of the scripted tutorial and its focus overlay, all
// hidden until the tutorial shows them.
class TutorialView : public RavikCommon::UIComponent {
 public:
  using Extends = Engine::Extends<TutorialView, RavikCommon::UIComponent>;
  enum class TutorialPage : int {
    Attack_Talk = 0,
    Tap = 1,
    Parry = 2,
    Evade = 3,
    Skill = 4,
    Exq_Talk = 5,
    Hold_Talk = 6,
    KillAll_Talk = 7,
  };
  static constexpr int kPageCount = 8;

  Engine::Ref<Engine::GameObject> AttackTutorial, TapTutorial, ParryTutorial, EvadeTutorial, SkillTutorial,
      ExqTutorial, HoldTutorial, KillAllTutorial, TutorialFocus;

  template <class V>
  void VisitFields(V& v) {
    UIComponent::VisitFields(v);
    v("AttackTutorial", AttackTutorial);
    v("TapTutorial", TapTutorial);
    v("ParryTutorial", ParryTutorial);
    v("EvadeTutorial", EvadeTutorial);
    v("SkillTutorial", SkillTutorial);
    v("ExqTutorial", ExqTutorial);
    v("HoldTutorial", HoldTutorial);
    v("KillAllTutorial", KillAllTutorial);
    v("TutorialFocus", TutorialFocus);
  }

  // Nothing for a missing object or one already in that state.
  static void SetActiveSafe(Engine::GameObject* go, bool active);

  void SetTutorialFocus(bool isActive);
  void HideTutorialPages();
  // Only this page shown.
  void ShowTutorialPage(TutorialPage page);
  // This page shown as well.
  void ShowTutorialPageAdditive(TutorialPage page);
  // The page's object; null outside the enumeration.
  Engine::GameObject* PageObject(TutorialPage page) const;

  void Awake() override;
};

}  // namespace Game

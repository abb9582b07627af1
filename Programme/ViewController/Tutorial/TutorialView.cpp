/*
 * Switches a set of tutorial pages and a focus overlay on and off. Awake translates the labels and
 * then hides everything; after that ShowTutorialPage swaps to one page and
 * ShowTutorialPageAdditive puts one on top. PageObject is the one place that maps a page number to
 * its object, and changes go out through SetActiveSafe.
 */
#include "Programme/ViewController/Tutorial/TutorialView.h"

#include "Programme/Core/Scripts/Translate.h"
#include "engine/ui/Text.h"

namespace Game {

void TutorialView::SetActiveSafe(Engine::GameObject* go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

// A new page needs a case here and a higher kPageCount, since the loops cast 0 to kPageCount - 1
// into pages.
Engine::GameObject* TutorialView::PageObject(TutorialPage page) const {
  switch (page) {
    case TutorialPage::Attack_Talk: return AttackTutorial.get();
    case TutorialPage::Tap: return TapTutorial.get();
    case TutorialPage::Parry: return ParryTutorial.get();
    case TutorialPage::Evade: return EvadeTutorial.get();
    case TutorialPage::Skill: return SkillTutorial.get();
    case TutorialPage::Exq_Talk: return ExqTutorial.get();
    case TutorialPage::Hold_Talk: return HoldTutorial.get();
    case TutorialPage::KillAll_Talk: return KillAllTutorial.get();
  }
  return nullptr;
}

void TutorialView::Awake() {
  // The pages' labels are authored as terms.
  for (int i = 0; i < kPageCount; ++i)
    if (Engine::GameObject* page = PageObject(static_cast<TutorialPage>(i)))
      for (Engine::Text* label : page->GetComponentsInChildren<Engine::Text>(true)) label->SetText(Translate::T(label->text()));
  HideTutorialPages();
  SetTutorialFocus(false);
}

void TutorialView::SetTutorialFocus(bool isActive) { SetActiveSafe(TutorialFocus.get(), isActive); }

void TutorialView::HideTutorialPages() {
  for (int i = 0; i < kPageCount; ++i) SetActiveSafe(PageObject(static_cast<TutorialPage>(i)), false);
}

void TutorialView::ShowTutorialPage(TutorialPage page) {
  // Hides the requested page too, so a page already showing is switched off and on again.
  HideTutorialPages();
  SetActiveSafe(PageObject(page), true);
}

void TutorialView::ShowTutorialPageAdditive(TutorialPage page) { SetActiveSafe(PageObject(page), true); }

}  // namespace Game

/*
 * Fills in the pop-up's texts and starts a coroutine that waits, arms the button and then pauses
 * the game. The button leads to OnContinue, which resumes and destroys the pop-up.
 */
#include "Programme/Core/Controller/AutoShowPause.h"

#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/ui/Text.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Game {

namespace {
void SetLabel(Engine::Transform* under, const char* path, const char* term) {
  // A missing node or text component is skipped silently, so a changed layout merely loses its
  // label.
  if (!under) return;
  if (Engine::Transform* t = under->Find(path))
    if (auto* text = t->gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T(term));
}
}  // namespace

void AutoShowPause::Start() {
  SetLabel(transform(), "Panel/Title", "PausePopUp/Title");
  if (ContinueButton) SetLabel(ContinueButton->transform(), "Label", "PausePopUp/Continue");
  StartCoroutine(PauseSequence());
}

Engine::Routine AutoShowPause::PauseSequence() {
  co_await Engine::Seconds{PauseDelay};
  if (ContinueButton) {
    // The button's callback holds a reference that turns null with the pop-up, so a late press
    // does nothing.
    Engine::Ref<AutoShowPause> self(this);
    ContinueButton->Setup([self] {
      if (self) self->OnContinue();
    });
  }
  GameFlow::PauseGame();
}

void AutoShowPause::OnContinue() {
  GameFlow::ResumePauseGame();
  Engine::Destroy(gameObject());
}

}  // namespace Game

#pragma once
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game {

// A pop-up that pauses the game 1.7 s (scaled) after it is shown and only then arms its
// continue button, which resumes the game and removes the pop-up.
class AutoShowPause : public Engine::Component {
 public:
  using Extends = Engine::Extends<AutoShowPause, Engine::Component>;
  static constexpr float PauseDelay = 1.7f;

  Engine::Ref<RavikCommon::ButtonEx> ContinueButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("ContinueButton", ContinueButton);
  }

  void Start() override;
  void OnContinue();

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  Engine::Routine PauseSequence();
};

}  // namespace Game

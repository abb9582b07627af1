/*
 * Declares the bars and panels that mirror a character's HP, MP and posture, along with the
 * low-health overlay. A panel's Setup stores the character and registers the HP and posture bars
 * with it, so events reach those bars without passing through the panel. PostureBar builds on
 * AccumulateStatusBar for its value and adds interrupt events for the break banner.
 * LowHealthEffect stands apart: it knows no character and has to be started and stopped by its
 * caller.
 */
#pragma once
#include <functional>

#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/UI/ProgressBars.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Ravik::GamePlay {
// Held only through a Ref in this header, so the full type is not needed.
class TargetIndicator;
}

namespace Game {

class MPBarCounter;

// A bar driven by one of a character's accumulate statuses; its range is the one set at set-up.
class AccumulateStatusBar : public UIProgressBar_SlicedImage, public Ravik::GamePlay::IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<AccumulateStatusBar, UIProgressBar_SlicedImage>;
  // Both callbacks are optional and are tested before they are called.
  std::function<void(int)> OnTriggerEvent;
  std::function<void(float, float)> OnValueUpdateEvent;
  // max goes to OnValueUpdateEvent only; a status whose maximum changes later does not rescale the
  // bar.
  void OnValueUpdate(float value, float max) override;
  void OnTrigger(int triggerCount) override;
};

// The boss panel's posture bar, with the break banner and the finisher mark.
class PostureBar : public AccumulateStatusBar, public Ravik::GamePlay::IInterruptControlEventListener {
 public:
  using Extends = Engine::Extends<PostureBar, AccumulateStatusBar>;
  // The object switched on and off for the whole banner. breakCanvasGroup fades it, while
  // breakUpRoot and breakDownRoot are its two moving halves.
  Engine::Ref<Engine::RectTransform> breakRoot;
  Engine::Ref<Engine::CanvasGroup> breakCanvasGroup;
  Engine::Ref<Engine::RectTransform> breakUpRoot, breakDownRoot, breakIconRoot;
  // Shown by an extended break and hidden by a plain break or a reset, the opposite of the
  // indicator's kill icon during those two breaks.
  Engine::Ref<Engine::GameObject> comfirmKillImage;
  Engine::Ref<Engine::Image> overlayBar;
  template <class V>
  void VisitFields(V& v) {
    // AccumulateStatusBar declares no visitor of its own, so this reaches the one it inherits; its
    // two callbacks are therefore not visited.
    AccumulateStatusBar::VisitFields(v);
    v("breakRoot", breakRoot);
    v("breakCanvasGroup", breakCanvasGroup);
    v("breakUpRoot", breakUpRoot);
    v("breakDownRoot", breakDownRoot);
    v("breakIconRoot", breakIconRoot);
    v("comfirmKillImage", comfirmKillImage);
    v("overlayBar", overlayBar);
  }
  // The running fade-out of the banner, kept so that the next extended break can kill it.
  Engine::Sequence seq;
  Engine::Tweener overlayBarTweener;
  // Filled by FindIndicator when an interrupt event arrives, so it may be null before that and for
  // characters without an indicator.
  Engine::Ref<Ravik::GamePlay::TargetIndicator> targetIndicator;
  Engine::Ref<Ravik::GamePlay::CharacterBase> character;

  // Called after the bar's Setup and before its events are registered, because it hides the banner
  // and overlay that events may change.
  void Init(Ravik::GamePlay::CharacterBase* character);
  void SetOverlayBarProgress(float t);
  void OnCharacterInterruptControlTrigger(Ravik::GamePlay::CharacterBase* character,
                                          Ravik::GamePlay::InterruptControlBase* interrupt) override;
  void OnCharacterInterruptControlReset(Ravik::GamePlay::CharacterBase* character,
                                        Ravik::GamePlay::InterruptControlBase* interrupt) override;

 private:
  void FindIndicator();
  void SetKillIcon(bool shown);
};

// HP and MP of the controlled character.
class PlayerStatusPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<PlayerStatusPanel, Engine::Component>;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<UIHPBar> hpBar;
  Engine::Ref<MPBarCounter> mpBar;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("hpBar", hpBar);
    v("mpBar", mpBar);
  }
  // Null until Setup has been given a character.
  Ravik::GamePlay::CharacterBase* character() const { return character_.get(); }

  void Setup(Ravik::GamePlay::CharacterBase* character);
  void ForceRefresh();
  // Detaches the HP bar only, and may be called ahead of OnDestroy, which calls it again.
  void UnregisterCharacterEvent();
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Ref<Ravik::GamePlay::CharacterBase> character_;
};

// The boss panel: name, HP and posture with its break marks.
class EnemyStatusPanel : public Engine::Component, public Ravik::GamePlay::ICharacterEventListener {
 public:
  using Extends = Engine::Extends<EnemyStatusPanel, Engine::Component>;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<UIHPBar> hpBar;
  Engine::Ref<PostureBar> postureBar;
  Engine::Ref<Engine::Text> nameLabel, nameLabelSub;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("hpBar", hpBar);
    v("postureBar", postureBar);
    v("nameLabel", nameLabel);
    v("nameLabelSub", nameLabelSub);
  }
  Ravik::GamePlay::CharacterBase* character() const { return character_.get(); }

  // A new boss: the previous one is left first.
  void Setup(Ravik::GamePlay::CharacterBase* character);
  // Reaches the panel because Setup registers it as a character listener alongside its HP bar.
  void OnCharacterDie(Ravik::GamePlay::CharacterBase* character) override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Does nothing without a character, so it can be called before the first Setup. It reads
  // character_, so it must run before that is replaced.
  void Unregister();
  Engine::Ref<Ravik::GamePlay::CharacterBase> character_;
};

// The pulsing low-health overlay.
class LowHealthEffect : public Engine::Component {
 public:
  using Extends = Engine::Extends<LowHealthEffect, Engine::Component>;
  // Also the target of every tween of the effect, which is how StartEffect and StopEffect cancel
  // each other's fades.
  Engine::Ref<Engine::CanvasGroup> lowHealthEffect;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("lowHealthEffect", lowHealthEffect);
  }
  void StartEffect();
  void StopEffect();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game

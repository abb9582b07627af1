#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Game {

// The tutorial's spotlight: darkens the screen, lifts one target above the darkening (its own
// sorting canvas at order 60 on the "UI" layer) and points at it with a bobbing arrow.
class FocusMask : public Engine::Component {
 public:
  using Extends = Engine::Extends<FocusMask, Engine::Component>;
  static constexpr int LiftSortingOrder = 60;
  Engine::Ref<Engine::Image> Mask;
  Engine::Ref<Engine::RectTransform> Arrow;
  Engine::Ref<Engine::Image> ArrowImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("Mask", Mask);
    v("Arrow", Arrow);
  }
  static Engine::Ref<FocusMask> instance;
  Engine::Ref<Engine::GameObject> focusingObject;
  Engine::Ref<Engine::RectTransform> lockedTransform;

  static void SetFocus_Static(Engine::RectTransform* targetPoint);
  void SetFocus(Engine::RectTransform* targetPoint);
  void ShowBlackScreen();
  void Disable();
  // Lifts an object above the mask, once however often it is asked; removal takes back only
  // what the lift changed.
  static void SetObjectFocus(Engine::GameObject* target);
  static void ClearObjectFocus(Engine::GameObject* target);
  static bool IsLifted(const Engine::GameObject* target);
  void UpdateFocus();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  void FadeMask(float alpha, std::function<void()> done);
  Engine::Tweener maskTween_;
};

}  // namespace Game

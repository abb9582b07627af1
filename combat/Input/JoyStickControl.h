#pragma once
#include <functional>
#include <string>

#include "combat/Input/InputController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Canvas;
class Image;
class RectTransform;
}  // namespace Engine

namespace Ravik::InputSystem {

// The on-screen stick: a ring shown where the finger went down and a knob that follows the
// drag within `maxDistance` UI units. Each drag is re-sent to OnDrag with its distance as a
// fraction of the reach. The stick's parent is expected to be centred on the screen.
class JoyStickControl : public Engine::Component {
 public:
  using Extends = Engine::Extends<JoyStickControl, Engine::Component>;
  Engine::Ref<Engine::Image> backgroundImage;
  std::string backgroundSprite;
  Engine::Ref<Engine::Image> controlPointImage;
  std::string controlPointSprite;
  float maxDistance = 150;
  std::function<void(const DragEventData&)> OnDrag;
  std::function<void(float, bool)> OnHold;
  std::function<void(float)> OnHoldRelease;
  Engine::Vector2 startPos;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("backgroundImage", backgroundImage);
    v("backgroundSprite", backgroundSprite);
    v("controlPointImage", controlPointImage);
    v("controlPointSprite", controlPointSprite);
    v("maxDistance", maxDistance);
  }

  // The stick shows and hides itself on the controller's start and end.
  void Setup();
  // The owner shows and hides the stick.
  void Setup_ManualActivation();
  void SetupOnDragCallback(std::function<void(const DragEventData&)> onDrag);
  void SetupOnHold(std::function<void(float, bool)> onHoldUpdate, std::function<void(float)> onHoldRelease);
  void OnHoldHandle(float holdTime, bool isDragged);
  void OnHoldReleaseHandle(float holdTime);

  // `pos` is the touch's start, pixels from the screen centre; only while touch is the input.
  virtual void Activate(Engine::Vector2 pos);
  virtual void Deactivate();
  virtual void OnDragHandle(const DragEventData& onDragParam, bool isHeld);

  // Root canvas size over screen size; 1 on an axis where either is 0.
  Engine::Vector2 GetScreenToUISpaceFactor();
  Engine::Vector2 ConvertToUIPos(Engine::Vector2 screenPos, float onUIScalerX, float onUIScalerY);
  Engine::Canvas* RootCanvas();
  bool IsRunning() const { return isRunning(); }

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
  bool isRunning() const { return _isRunning && InputController::LastInputMethod == InputMethod::Touch; }
  void ApplySprites();
  bool _isRunning = false;
  Engine::Ref<Engine::Canvas> rootCanvas;

 private:
  InputController::Token startToken_ = 0, endToken_ = 0, dragToken_ = 0, holdToken_ = 0, holdReleaseToken_ = 0;
  Engine::Ref<InputController> controller_;
  bool warnedFactor_ = false;
  bool warnedReach_ = false;
};

// The game's stick: pops in when shown and turns an arrow along the drag, fading it in over
// the first 100 pixels.
class JoyStickControl_DragArrow : public JoyStickControl {
 public:
  using Extends = Engine::Extends<JoyStickControl_DragArrow, JoyStickControl>;
  Engine::Ref<Engine::RectTransform> controlPointCenter;
  Engine::Ref<Engine::Image> arrowImage;

  template <class V>
  void VisitFields(V& v) {
    JoyStickControl::VisitFields(v);
    v("controlPointCenter", controlPointCenter);
    v("arrowImage", arrowImage);
  }

  Engine::Image* ArrowImage();
  void Activate(Engine::Vector2 pos) override;
  void Deactivate() override;
  void OnDragHandle(const DragEventData& onDragParam, bool isHeld) override;
  const Engine::TweenHandle& activateTween() const { return activateTween_; }

 private:
  Engine::TweenHandle activateTween_;
};

// Registers the input controller, the hover checker and the sticks.
void RegisterInputClasses();

}  // namespace Ravik::InputSystem

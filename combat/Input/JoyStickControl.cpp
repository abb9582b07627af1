/*
 * Turns the input controller's touch gestures into an on-screen stick. A set-up call subscribes to
 * the controller and keeps the tokens; from then on a start places and shows the stick, drags move
 * its knob and go on to the owner's callback, and an end hides it. Pixels become UI units through
 * the ratio of root canvas to screen. Drags and holds pass just while the stick is running and
 * touch is the latest input. The arrow variant wraps the same calls with a pop, a turning arrow
 * and a fade.
 */
#include "combat/Input/JoyStickControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Ravik::InputSystem {

void JoyStickControl::ApplySprites() {
  if (!backgroundSprite.empty() && backgroundImage) backgroundImage->SetSprite(backgroundSprite);
  if (!controlPointSprite.empty() && controlPointImage) controlPointImage->SetSprite(controlPointSprite);
}

// Run one set-up once per stick: each token field holds a single subscription, and OnDestroy
// unsubscribes just what the fields hold.
void JoyStickControl::Setup() {
  ApplySprites();
  if (InputController* input = InputController::GetInstance()) {
    controller_ = input;
    // The listeners hold a Ref and test it before the call, so one that fires after the stick is
    // gone does nothing.
    const Engine::Ref<JoyStickControl> self(this);
    startToken_ = input->AddListener_OnStart([self](Engine::Vector2 p) {
      if (self) self->Activate(p);
    });
    endToken_ = input->AddListener_OnEnd([self](Engine::Vector2) {
      if (self) self->Deactivate();
    });
    dragToken_ = input->AddListener_OnDrag([self](const DragEventData& d, bool held) {
      if (self) self->OnDragHandle(d, held);
    });
  }
  Deactivate();
}

// Drags are the one gesture taken here, and OnDragHandle drops them until the owner has called
// Activate.
void JoyStickControl::Setup_ManualActivation() {
  ApplySprites();
  if (InputController* input = InputController::GetInstance()) {
    controller_ = input;
    const Engine::Ref<JoyStickControl> self(this);
    dragToken_ = input->AddListener_OnDrag([self](const DragEventData& d, bool held) {
      if (self) self->OnDragHandle(d, held);
    });
  }
  Deactivate();
}

void JoyStickControl::SetupOnDragCallback(std::function<void(const DragEventData&)> onDrag) {
  if (onDrag) OnDrag = std::move(onDrag);
}

void JoyStickControl::SetupOnHold(std::function<void(float, bool)> onHoldUpdate, std::function<void(float)> onHoldRelease) {
  InputController* input = InputController::GetInstance();
  if (input) controller_ = input;
  const Engine::Ref<JoyStickControl> self(this);
  // The callback is stored even without a controller, but then nothing is subscribed to call it.
  // An empty one leaves the earlier callback and subscription alone.
  if (onHoldUpdate) {
    OnHold = std::move(onHoldUpdate);
    if (input)
      holdToken_ = input->AddListener_OnHold([self](float t, bool dragged) {
        if (self) self->OnHoldHandle(t, dragged);
      });
  }
  if (onHoldRelease) {
    OnHoldRelease = std::move(onHoldRelease);
    if (input)
      holdReleaseToken_ = input->AddListener_OnHoldRelease([self](float t) {
        if (self) self->OnHoldReleaseHandle(t);
      });
  }
}

void JoyStickControl::OnHoldHandle(float holdTime, bool isDragged) {
  if (isRunning() && OnHold) OnHold(holdTime, isDragged);
}

void JoyStickControl::OnHoldReleaseHandle(float holdTime) {
  if (isRunning() && OnHoldRelease) OnHoldRelease(holdTime);
}

void JoyStickControl::OnDestroy() {
  if (InputController* input = controller_.get()) {
    input->RemoveListener_OnStart(startToken_);
    input->RemoveListener_OnEnd(endToken_);
    input->RemoveListener_OnDrag(dragToken_);
    input->RemoveListener_OnHold(holdToken_);
    input->RemoveListener_OnHoldRelease(holdReleaseToken_);
  }
}

Engine::Canvas* JoyStickControl::RootCanvas() {
  if (!rootCanvas)
    if (Engine::Canvas* nearest = gameObject()->GetComponentInParent<Engine::Canvas>(true))
      rootCanvas = nearest->rootCanvas();
  return rootCanvas.get();
}

Engine::Vector2 JoyStickControl::GetScreenToUISpaceFactor() {
  Engine::Vector2 canvasSize;
  if (Engine::Canvas* root = RootCanvas())
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(root->transform())) canvasSize = rt->rect().size();
  const float w = static_cast<float>(Engine::Screen::width());
  const float h = static_cast<float>(Engine::Screen::height());
  Engine::Vector2 factor(1, 1);
  bool degenerate = false;
  // A canvas 1920 wide on a 960 pixel screen gives 2 UI units per pixel. An axis without a size
  // keeps 1, which avoids a division by zero.
  if (w > 0 && canvasSize.x > 0)
    factor.x = canvasSize.x / w;
  else
    degenerate = true;
  if (h > 0 && canvasSize.y > 0)
    factor.y = canvasSize.y / h;
  else
    degenerate = true;
  if (degenerate && !warnedFactor_) {
    warnedFactor_ = true;
    Engine::Log::Warning("[JoyStickControl] " + gameObject()->name() +
                         ": no root canvas or screen size; UI units read as pixels");
  }
  return factor;
}

Engine::Vector2 JoyStickControl::ConvertToUIPos(Engine::Vector2 screenPos, float onUIScalerX, float onUIScalerY) {
  // Two zeros ask for the current factor. A single zero is taken as given and flattens that axis
  // to 0.
  if (onUIScalerX == 0 && onUIScalerY == 0) {
    const Engine::Vector2 f = GetScreenToUISpaceFactor();
    onUIScalerX = f.x;
    onUIScalerY = f.y;
  }
  return {screenPos.x * onUIScalerX, screenPos.y * onUIScalerY};
}

void JoyStickControl::Activate(Engine::Vector2 pos) {
  if (InputController::LastInputMethod != InputMethod::Touch) return;
  const Engine::Vector2 f = GetScreenToUISpaceFactor();
  Engine::Transform* t = transform();
  // With a factor of 2, a touch 100 pixels right of the centre puts the stick at x 200; z keeps
  // its value.
  t->SetLocalPosition({pos.x * f.x, pos.y * f.y, t->localPosition().z});
  gameObject()->SetActive(true);
  startPos = pos;
  _isRunning = true;
}

void JoyStickControl::Deactivate() {
  gameObject()->SetActive(false);
  _isRunning = false;
  if (controlPointImage) {
    Engine::Transform* knob = controlPointImage->transform();
    knob->SetLocalPosition({0, 0, knob->localPosition().z});
  }
}

void JoyStickControl::OnDragHandle(const DragEventData& sample, bool) {
  if (!isRunning()) return;
  const Engine::Vector2 f = GetScreenToUISpaceFactor();
  // A limit that is negative, zero or not finite becomes 0, which pins the knob to the centre and
  // keeps the bounds of std::clamp in order.
  const float reach = std::isfinite(maxDistance) && maxDistance > 0 ? maxDistance : 0.0f;
  const float a = sample.angle * Engine::Mathf::Deg2Rad;
  const float d = std::isfinite(sample.distance) ? sample.distance : 0.0f;
  // Angle 0 is screen up, so sine gives x and cosine y. A 200 pixel drag at 45 degrees with factor
  // 1 and reach 150 is cut to 150 and lands at about (106, 106).
  float x = std::sin(a) * std::clamp(d * f.x, -reach, reach);
  float y = std::cos(a) * std::clamp(d * f.y, -reach, reach);
  x = std::clamp(x, -reach, reach);
  y = std::clamp(y, -reach, reach);
  if (controlPointImage) {
    Engine::Transform* knob = controlPointImage->transform();
    knob->SetLocalPosition({x, y, knob->localPosition().z});
  }
  if (!OnDrag) return;
  DragEventData out;
  out.angle = sample.angle;
  if (reach > 0) {
    // A knob 75 units out with a reach of 150 reports 0.5. Both axis lengths were cut to the
    // reach, so the result stays within 0 to 1.
    out.distance = std::sqrt(x * x + y * y) / reach;
  } else if (!warnedReach_) {
    warnedReach_ = true;
    Engine::Log::Warning("[JoyStickControl] " + gameObject()->name() + ": no reach; drags read distance 0");
  }
  out.currentPosition = sample.currentPosition;
  out.screenPosition = sample.screenPosition;
  out.deltaPosition = sample.deltaPosition;
  out.holdTime = 0;
  OnDrag(out);
}

// ------------------------------------------------------------------ the arrow variant

Engine::Image* JoyStickControl_DragArrow::ArrowImage() {
  if (!arrowImage && controlPointCenter) arrowImage = controlPointCenter->gameObject()->GetComponentInChildren<Engine::Image>(true);
  return arrowImage.get();
}

void JoyStickControl_DragArrow::Activate(Engine::Vector2 pos) {
  activateTween_.Kill();
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) {
    // Scale goes back to 1 before the new punch, because a tween killed halfway may leave it off
    // and the next punch would build on that.
    rt->SetLocalScale({1, 1, 1});
    activateTween_ = Engine::Tween::PunchScale(rt, {0.3f, 0.3f, 0.3f}, 0.2f, 10, 1.0f);
  }
  JoyStickControl::Activate(pos);
}

void JoyStickControl_DragArrow::OnDragHandle(const DragEventData& sample, bool isHeld) {
  JoyStickControl::OnDragHandle(sample, isHeld);
  if (!controlPointCenter) return;
  // Clockwise screen angles turn the arrow clockwise: minus the angle about z.
  controlPointCenter->SetLocalEulerAngles({0, 0, -sample.angle});
  if (Engine::Image* arrow = ArrowImage()) {
    // Uses the raw pixel distance, not the knob's limited one: 50 pixels give an alpha of 0.5.
    const float d = std::isfinite(sample.distance) ? sample.distance : 0.0f;
    arrow->SetColor(Engine::Color(1, 1, 1, std::clamp(d / 100.0f, 0.0f, 1.0f)));
  }
}

void JoyStickControl_DragArrow::Deactivate() {
  if (Engine::Image* arrow = ArrowImage()) arrow->SetAlpha(0);
  activateTween_.Kill();
  activateTween_ = Engine::TweenHandle();
  JoyStickControl::Deactivate();
}

}  // namespace Ravik::InputSystem

/*
 * Lets the player drag, pinch and dismiss a large picture. Update passes each frame's touches to
 * HandleTouches, which sends two fingers to ZoomScale and one held finger to
 * MoveCharacterPosition, or closes the view on a tap. Both gestures set the pivot through SetPivot
 * before they measure, so neither relies on the pivot the other left behind.
 */
#include "Programme/ViewController/Character/CharacterFullImage_View.h"

#include <algorithm>
#include <memory>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/templates/ObjectTemplate.h"

namespace Game {

void RectTransformSetPivotExtension::SetPivot(Engine::RectTransform* rt, Engine::Vector2 pivot) {
  if (!rt) return;
  const Engine::Vector2 old = rt->pivot();
  const Engine::Rect r = rt->rect();
  const Engine::Vector3 scale = rt->localScale();
  // The pivot point's shift with its sign reversed, hence the subtraction below. Unrotated, with
  // width 100, scale 2 and a pivot going from 0 to 0.5, offset.x is 2 * 100 * -0.5 = -100, so the
  // local position moves by +100 and the picture stays put.
  const Engine::Vector3 offset =
      rt->localRotation() * Engine::Vector3(scale.x * r.width * (old.x - pivot.x), scale.y * r.height * (old.y - pivot.y), 0);
  rt->SetPivot(pivot);
  rt->SetLocalPosition(rt->localPosition() - offset);
}

void CharacterFullImage_View::Setup(const std::any& param) {
  // The cast matches only this exact type, const included, so a caller must wrap the pointer
  // accordingly.
  const auto* tpl = std::any_cast<std::shared_ptr<const Engine::ObjectTemplate>>(&param);
  if (!tpl || !*tpl || !characterImageRectTrans) return;
  RavikCommon::ResourcesController::Create<LargeView>(*tpl, characterImageRectTrans.get());
}

void CharacterFullImage_View::Update() {
  HandleTouches(Engine::Input::touches(), Engine::Time::time());
}

void CharacterFullImage_View::HandleTouches(std::span<const Engine::Touch> touches, float now) {
  // Closing is requested once; touches in the frames after it are ignored.
  if (closing_) return;
  if (touches.size() == 2) {
    ZoomScale(touches[0], touches[1]);
    return;
  }
  if (touches.size() != 1) return;
  const Engine::Touch& t = touches[0];
  if (t.phase == Engine::TouchPhase::Ended) {
    const bool quick = now - mouseDownTime < kTapSeconds;
    const bool still = Engine::Vector2::Distance(t.position, mouseDownPosition) < kTapPixels;
    if (quick && still) {
      closing_ = true;
      RavikCommon::ViewController::ClosePopupView(viewIdentifier);
    }
    return;
  }
  if (t.phase == Engine::TouchPhase::Began) {
    mouseDownTime = now;
    mouseDownPosition = t.position;
    return;
  }
  MoveCharacterPosition(t);
}

void CharacterFullImage_View::MoveCharacterPosition(const Engine::Touch& touch) {
  Engine::RectTransform* rt = characterImageRectTrans.get();
  if (!rt) return;
  RectTransformSetPivotExtension::SetPivot(rt, {0.5f, 0.5f});
  const float s = rt->localScale().x;
  const Engine::Vector2 a = rt->anchoredPosition();
  // The limits grow with the scale: x stays within 900 either way at scale 1 and within 1400 at
  // scale 2. They are meant for the centre, which is why the pivot was put there.
  const float x = std::clamp(a.x + s * touch.delta.x, -400.0f - 500.0f * s, 400.0f + 500.0f * s);
  const float y = std::clamp(a.y + s * touch.delta.y, -1050.0f - 750.0f * s, 1050.0f + 750.0f * s);
  rt->SetAnchoredPosition({x, y});
}

void CharacterFullImage_View::ZoomScale(const Engine::Touch& t0, const Engine::Touch& t1) {
  Engine::RectTransform* rt = characterImageRectTrans.get();
  if (!rt) return;
  const bool moved = t0.phase == Engine::TouchPhase::Moved || t1.phase == Engine::TouchPhase::Moved;
  if (!moved) return;
  const float d1 = Engine::Vector2::Distance(t0.position, t1.position);
  const float d0 = Engine::Vector2::Distance(t0.position - t0.delta, t1.position - t1.delta);
  if (std::abs(d1 - d0) < 2.0f) return;
  // With the pivot in the bottom-left corner, anchoredPosition gives that corner, which axis needs
  // as its origin.
  RectTransformSetPivotExtension::SetPivot(rt, {0.0f, 0.0f});
  const Engine::Vector2 a = rt->anchoredPosition();
  const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
  const float s = rt->localScale().x;
  const Engine::Rect r = rt->rect();
  const float n = std::clamp(s + (d1 - d0) * kZoomPerPixel, kMinScale, kMaxScale);
  // Turns the fingers' midpoint into a 0 to 1 fraction of the picture. Midpoint 540, corner -540,
  // screen 1080, scale 1, min 0 and size 1080 give (540 - 0) / 1080 = 0.5.
  auto axis = [s](float mid, float anchored, float screen, float min, float size) {
    if (size == 0.0f || s == 0.0f) return 0.0f;
    return std::clamp(((mid - (anchored + screen / 2)) / s - min) / size, 0.0f, 1.0f);
  };
  const Engine::Vector2 pivot{axis((t0.position.x + t1.position.x) / 2, a.x, w, r.x, r.width),
                              axis((t0.position.y + t1.position.y) / 2, a.y, h, r.y, r.height)};
  RectTransformSetPivotExtension::SetPivot(rt, pivot);
  rt->SetLocalScale({n, n, 1});
}

}  // namespace Game

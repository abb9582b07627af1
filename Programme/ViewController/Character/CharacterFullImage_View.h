#pragma once
#include <any>
#include <span>

#include "GeneralModule/View/ViewCore/View.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/RectTransform.h"

namespace Game {

// Moves a rect's pivot without moving the rect on screen.
struct RectTransformSetPivotExtension {
  static void SetPivot(Engine::RectTransform* rectTransform, Engine::Vector2 pivot);
};

// A character's large art over the whole screen (view 209): one finger drags it, two fingers
// zoom it about the point between them, a short tap closes the viewer.
class CharacterFullImage_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<CharacterFullImage_View, RavikCommon::View>;
  static constexpr float kTapSeconds = 0.5f;
  static constexpr float kTapPixels = 3.0f;
  static constexpr float kZoomPerPixel = 0.005f;
  static constexpr float kMinScale = 1.0f, kMaxScale = 5.0f;

  Engine::Ref<Engine::RectTransform> characterImageRectTrans;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("characterImageRectTrans", characterImageRectTrans);
  }
  float mouseDownTime = 0.0f;
  Engine::Vector2 mouseDownPosition;

  void Setup(const std::any& param) override;
  void Update() override;
  // One frame of touches at a game time (seconds).
  void HandleTouches(std::span<const Engine::Touch> touches, float now);
  void MoveCharacterPosition(const Engine::Touch& touch);
  void ZoomScale(const Engine::Touch& t0, const Engine::Touch& t1);

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  bool closing_ = false;
};

}  // namespace Game

/*
 * Maps a pixel rectangle to 0..1 anchors by dividing by the screen size, then writes them to the
 * object's RectTransform; an object with another kind of transform is left alone.
 */
#include "GeneralModule/Scripts/Utils/SafeAreaRect.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace RavikCommon {

void SafeAreaRect::Anchors(const Engine::Rect& area, float W, float H, Engine::Vector2& min, Engine::Vector2& max) {
  min = {0, 0};
  max = {1, 1};
  if (W > 0) {
    // With W = 1000, area.x = 50 and area.width = 900, x runs from 0.05 to 0.95.
    float rw = area.width / W;
    if (rw < 1) {
      min.x = area.x / W;
      max.x = rw + area.x / W;
    }
  }
  if (H > 0) {
    float rh = area.height / H;
    if (rh < 1) {
      min.y = area.y / H;
      max.y = rh + area.y / H;
    }
  }
}

void SafeAreaRect::UpdateRectTransform() {
  auto* rt = dynamic_cast<Engine::RectTransform*>(transform());
  if (!rt) return;
  Engine::Vector2 min, max;
  Anchors(Engine::Screen::safeArea(), static_cast<float>(Engine::Screen::width()),
          static_cast<float>(Engine::Screen::height()), min, max);
  rt->SetAnchorMin(min);
  rt->SetAnchorMax(max);
}

}  // namespace RavikCommon

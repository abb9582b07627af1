/*
 * Scales a UI element by its parent's short side against a reference length, and resizes it to
 * make up for that scale.
 */
#include "Programme/UI/GamePlay/HudScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Game {

float HudScaler::ScaleFor(Engine::Vector2 parentSize, float referenceShortSide) {
  const float shortSide = std::min(parentSize.x, parentSize.y);
  // Falling back to 1 also keeps the division by k in Fit away from zero.
  if (!std::isfinite(shortSide) || !(shortSide > 0) || !std::isfinite(referenceShortSide) || !(referenceShortSide > 0))
    return 1.0f;
  return shortSide / referenceShortSide;
}

void HudScaler::Fit() {
  if (!transform()->IsRectTransform()) return;
  auto* rt = static_cast<Engine::RectTransform*>(transform());
  Engine::Transform* p = rt->parent();
  if (!p || !p->IsRectTransform()) return;
  const Engine::Vector2 ps = static_cast<Engine::RectTransform*>(p)->rect().size();
  const float k = ScaleFor(ps, referenceShortSide);
  const Engine::Vector3 scale{k, k, 1};
  // With anchors stretched over the parent, a 1920x1080 parent and reference 540 give k = 2 and a
  // delta of (-960, -540): 960x540, scaled back to full size.
  const Engine::Vector2 sizeDelta = ps * (1 / k) - ps;
  if (rt->sizeDelta() != sizeDelta) rt->SetSizeDelta(sizeDelta);
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
}

}  // namespace Game

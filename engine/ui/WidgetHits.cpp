/*
 * Finds the screen point at the middle of a widget and asks the current event system what a
 * pointer there would meet. The hit test builds on the centre calculation, and answers false when
 * there is no active event system.
 */
#include "engine/ui/WidgetHits.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Engine {

Vector2 WidgetScreenCentre(const Component& widget) {
  const auto* rect = dynamic_cast<const RectTransform*>(widget.transform());
  if (!rect) return {Screen::width() * 0.5f, Screen::height() * 0.5f};
  const auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 are diagonal, so their midpoint is the centre even for a rotated rect.
  Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  const auto* canvas = widget.gameObject()->GetComponentInParent<Canvas>();
  if (canvas && canvas->rootCanvas() && canvas->rootCanvas()->eventCamera())
    centre = canvas->rootCanvas()->eventCamera()->WorldToScreenPoint(centre);
  return {centre.x, centre.y};
}

bool WidgetIsTopHit(const Component& widget) {
  UISystem* ui = UISystem::Current();
  EventSystem* events = ui ? ui->eventSystem() : nullptr;
  if (!events) return false;
  const std::vector<Graphic*> hits = events->RaycastAll(WidgetScreenCentre(widget));
  // Only the front hit counts: a foreign graphic covering the centre gives false, even if the
  // widget comes next in the list.
  return !hits.empty() && hits.front()->transform()->IsChildOf(widget.transform());
}

}  // namespace Engine

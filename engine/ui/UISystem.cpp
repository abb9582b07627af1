/*
 * Keeps a world's canvases and event systems in registration order and drives them at two points
 * of the frame. PreUpdate hands input to one event system; LateFrame drops dead references, lays
 * out the root canvases and then refreshes the draw lists. DrawOrder flattens those lists into one
 * sequence, so it reflects the last update.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"

namespace Engine {

UISystem& UISystem::Install(World& world) {
  if (auto* s = world.GetSystem<UISystem>()) return *s;
  InputSystem::Install(world);
  return *world.AddSystem<UISystem>();
}

UISystem* UISystem::Current() { return World::Current() ? World::Current()->GetSystem<UISystem>() : nullptr; }

void UISystem::AddCanvas(Canvas* canvas) {
  Prune();
  // A canvas listed twice would be updated and drawn twice.
  for (auto& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

void UISystem::AddEventSystem(EventSystem* es) {
  for (auto& e : eventSystems_)
    if (e.get() == es) return;
  eventSystems_.emplace_back(es);
}

void UISystem::Prune() {
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::erase_if(eventSystems_, [](const Ref<EventSystem>& e) { return !e; });
}

// The first active one in registration order wins; later ones get no input while it stays enabled.
EventSystem* UISystem::eventSystem() const {
  for (auto& e : eventSystems_)
    if (EventSystem* es = e.get(); es && es->isActiveAndEnabled()) return es;
  return nullptr;
}

void UISystem::CollectCanvases(std::vector<Canvas*>& out, bool roots) const {
  out.clear();
  for (auto& c : canvases_)
    if (Canvas* cv = c.get(); cv && cv->isActiveAndEnabled() && (roots ? cv->isRootCanvas() : cv->ownsDrawList()))
      out.push_back(cv);
}

std::vector<Canvas*> UISystem::SortingCanvases() const {
  std::vector<Canvas*> out;
  CollectCanvases(out, false);
  return out;
}

std::vector<Canvas*> UISystem::RootCanvases() const {
  std::vector<Canvas*> out;
  CollectCanvases(out, true);
  return out;
}

void UISystem::PreUpdate() {
  if (EventSystem* es = eventSystem()) es->Process();
}

void UISystem::LateFrame() {
  Prune();
  ForceUpdateCanvases();
}

void UISystem::ForceUpdateCanvases() {
  // Snapshots of the lists, in a buffer kept between frames; a nested call makes its own.
  std::vector<Canvas*> list;
  // The swap leaves the member empty, so a nested call cannot overwrite the list being walked
  // here.
  list.swap(canvasScratch_);
  CollectCanvases(list, true);
  for (Canvas* root : list) {
    root->PlaceOnScreen();
    root->UpdateLayout();
  }
  // Collected again because this pass needs the canvases that own a draw list, not the roots.
  // Every root has finished its layout by now, so no draw list is built between two layouts.
  CollectCanvases(list, false);
  for (Canvas* c : list) c->UpdateCanvas();
  // Clearing keeps the capacity for the next frame but leaves no canvas pointers behind.
  list.clear();
  canvasScratch_.swap(list);
}

std::vector<UISystem::Drawn> UISystem::DrawOrder() const {
  std::vector<Canvas*> cs = SortingCanvases();
  // Canvases seen through a camera first, overlays over them; then by sorting order.
  std::stable_sort(cs.begin(), cs.end(), [](Canvas* a, Canvas* b) {
    bool oa = !a->eventCamera(), ob = !b->eventCamera();
    // When just one of the two is an overlay, a goes first exactly if b is the overlay. Equal
    // sorting orders keep registration order because the sort is stable.
    if (oa != ob) return ob;
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<Drawn> out;
  for (Canvas* c : cs)
    for (size_t i = 0; i < c->drawList().commands.size(); ++i) out.push_back({c, static_cast<int>(i)});
  return out;
}

}  // namespace Engine

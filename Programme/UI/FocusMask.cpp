/*
 * Darkens the screen and raises one object above the darkness with an arrow over it. SetFocus
 * fades the mask in, drops the previous lift and lifts the new target, while Update keeps the
 * arrow on it until Disable. Lifts are kept in a table shared by the whole program, keyed by
 * instance ID, so the static lift and clear calls work without a mask instance.
 */
#include "Programme/UI/FocusMask.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace Game {

Engine::Ref<FocusMask> FocusMask::instance;

namespace {
// What one lift changed on its object.
struct Lift {
  Engine::Ref<Engine::GameObject> object;
  Engine::Ref<Engine::Canvas> addedCanvas;  // null when the object had a canvas of its own
  Engine::Ref<Engine::Canvas> ownCanvas;
  bool ownOverride = false;
  int ownOrder = 0;
};
// The map is created on first use and never deleted; the function registered with Singletons
// empties it instead.
std::map<int, Lift>& Lifts() {
  static auto* lifts = [] {
    Engine::Singletons::Register([] { Lifts().clear(); });
    return new std::map<int, Lift>();
  }();
  return *lifts;
}
}  // namespace

void FocusMask::Awake() {
  instance = this;
  if (Arrow && !ArrowImage) ArrowImage = Arrow->gameObject()->GetComponent<Engine::Image>();
}

void FocusMask::OnDestroy() {
  maskTween_.Kill();
  // A newer mask may have taken over instance in its Awake, and that one must not be cleared.
  if (instance.get() == this) instance = nullptr;
}

void FocusMask::SetFocus_Static(Engine::RectTransform* targetPoint) {
  if (instance) instance->SetFocus(targetPoint);
}

void FocusMask::FadeMask(float alpha, std::function<void()> done) {
  // Stops the running fade so two tweens do not write the same colour; the new one starts from
  // whatever colour the mask has by then.
  maskTween_.Kill();
  if (!Mask) return;
  Engine::Image* m = Mask.get();
  maskTween_ = Engine::Tween::To([m] { return m->color(); }, [m](Engine::Color c) { m->SetColor(c); },
                                 Engine::Color(0, 0, 0, alpha), 0.25f)
                   .SetTarget(m);
  if (done) maskTween_.OnComplete(std::move(done));
}

void FocusMask::SetFocus(Engine::RectTransform* targetPoint) {
  lockedTransform = targetPoint;
  gameObject()->SetActive(true);
  FadeMask(0.7f, {});
  if (Arrow) Arrow->gameObject()->SetActive(true);
  UpdateFocus();
  // The old lift is removed before the new one is made, so focusing the same object again restores
  // it and lifts it afresh.
  if (focusingObject) ClearObjectFocus(focusingObject.get());
  focusingObject = targetPoint ? targetPoint->gameObject() : nullptr;
  if (focusingObject) SetObjectFocus(focusingObject.get());
}

void FocusMask::ShowBlackScreen() {
  gameObject()->SetActive(true);
  FadeMask(0.7f, {});
  if (Arrow) Arrow->gameObject()->SetActive(false);
  // focusingObject stays set here; clearing it again later does nothing, as its record is gone
  // from the table.
  if (focusingObject) ClearObjectFocus(focusingObject.get());
}

void FocusMask::Disable() {
  lockedTransform = nullptr;
  if (Arrow) Arrow->gameObject()->SetActive(false);
  Engine::Ref<Engine::GameObject> self(gameObject());
  FadeMask(0, [self] {
    if (self) self->SetActive(false);
  });
  if (focusingObject) ClearObjectFocus(focusingObject.get());
  focusingObject = nullptr;
}

bool FocusMask::IsLifted(const Engine::GameObject* target) {
  return target && Lifts().count(target->GetInstanceID());
}

namespace {
// Above the layer the target draws in: a dialog's button rises over the dialogs, any other over the
// pages and under the covers, so a cover still holds the taps it is up for.
int LiftOrderFor(const Engine::GameObject& target) {
  // The search starts at the parent, so the target's own canvas does not count, and the nearest
  // ancestor that overrides sorting decides. An ancestor at order 100 gives 102; one at 10 gives
  // 12, which is raised to 60.
  for (Engine::Transform* t = target.transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Engine::Canvas>(); c && c->overrideSorting)
      return std::max(FocusMask::LiftSortingOrder, c->sortingOrder + 2);
  return FocusMask::LiftSortingOrder;
}
}  // namespace

void FocusMask::SetObjectFocus(Engine::GameObject* target) {
  // A second lift would record the lifted order as the original one, and clearing could then no
  // longer restore it.
  if (!target || IsLifted(target)) return;
  Lift lift;
  lift.object = target;
  if (auto* own = target->GetComponent<Engine::Canvas>()) {
    lift.ownCanvas = own;
    lift.ownOverride = own->overrideSorting;
    lift.ownOrder = own->sortingOrder;
  } else {
    lift.addedCanvas = target->AddComponent<Engine::Canvas>();
  }
  Engine::Canvas* c = lift.addedCanvas ? lift.addedCanvas.get() : lift.ownCanvas.get();
  c->overrideSorting = true;
  c->sortingOrder = LiftOrderFor(*target);
  // The max turns a negative lookup result into layer 0.
  target->SetLayer(std::max(0, Engine::LayerMask::NameToLayer("UI")));
  Lifts()[target->GetInstanceID()] = lift;
}

void FocusMask::ClearObjectFocus(Engine::GameObject* target) {
  if (!target) return;
  auto it = Lifts().find(target->GetInstanceID());
  if (it == Lifts().end()) return;
  // Copied out because erasing the entry invalidates the iterator.
  Lift lift = it->second;
  Lifts().erase(it);
  // Removed immediately, so a lift that follows in the same call does not mistake this canvas for
  // the object's own.
  if (lift.addedCanvas) Engine::DestroyImmediate(lift.addedCanvas.get());
  if (lift.ownCanvas) {
    lift.ownCanvas->overrideSorting = lift.ownOverride;
    lift.ownCanvas->sortingOrder = lift.ownOrder;
  }
  target->SetLayer(0);
}

void FocusMask::Update() {
  if (lockedTransform) UpdateFocus();
}

void FocusMask::UpdateFocus() {
  if (!lockedTransform || !Arrow) return;
  float s = std::sin(5.0f * Engine::Time::time());
  Engine::Vector3 p = lockedTransform->position();
  Engine::Rect r = lockedTransform->rect();
  Engine::Vector2 pv = lockedTransform->pivot();
  // Moves from the pivot to the horizontal centre: with width 200 and pivot 0 the arrow goes 100
  // to the right.
  float x = p.x + r.width * (0.5f - pv.x);
  // Aims at the top edge, counting the target as at least 100 high: a height of 60 with pivot 0.5
  // gives 50 above the position, plus a bob of up to 20 either way.
  float y = p.y + std::max(r.height, 100.0f) * (1 - pv.y) + 20 * s;
  Arrow->SetPosition({x, y, p.z});
  // Alpha runs from 0.4 at the top of the bob to 1.0 at the bottom.
  if (ArrowImage) ArrowImage->SetColor({1, 1, 1, 0.7f - 0.3f * s});
}

}  // namespace Game

/*
 * Turns mouse, touch and wheel input into handler calls on UI objects. Process reads the input
 * system once per step and takes each pointer through Press, Move and Release, which raycast
 * through ForEachHit and keep their progress in that pointer's PointerEventData. ForEachHit sorts
 * the canvases, gathers the graphics of each in draw order and tests them backwards. Press must
 * come before Move and Release, because both work from the press, drag and click values it stores.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Ray.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {

// Starts at the graphic's own object, so a mask there limits its hits too. One enabled mask that
// excludes the point is enough to reject it.
bool InsideMasks(const Transform* t, const Vector3& p) {
  for (; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled() && !m->ContainsWorldPoint(p)) return false;
    if (auto* m = go->GetComponent<Mask>(); m && m->enabled() && !m->ContainsWorldPoint(p)) return false;
    if (go->GetComponent<Canvas>() && !t->parent()) break;
  }
  return true;
}

// Graphics of a canvas in draw order (nested overriding canvases left to their own pass).
void CollectGraphics(Transform* t, const Canvas* owner, std::vector<Graphic*>& out) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // The owner is let through: without the `c != owner` test, a canvas that overrides sorting would
  // stop at itself and collect nothing.
  if (auto* c = go->GetComponent<Canvas>(); c && c != owner && c->enabled() && c->overrideSorting) return;
  // A disabled graphic is left out, but its children are still visited; an inactive object above
  // ends the whole branch.
  if (auto* g = go->GetComponent<Graphic>(); g && g->enabled()) out.push_back(g);
  for (int i = 0; i < t->childCount(); ++i) CollectGraphics(t->GetChild(i), owner, out);
}

// Where the pointer meets the graphic's plane: straight down for overlays (screen pixels are
// world units), along the camera's ray otherwise (nothing behind the camera).
bool PointOn(const RectTransform* rt, Vector2 p, const Ray* ray, Vector3& world) {
  if (!ray) {
    world = {p.x, p.y, rt->position().z};
    return true;
  }
  Plane plane(rt->forward(), rt->position());
  float enter = 0;
  if (!plane.Raycast(*ray, enter)) return false;
  world = ray->GetPoint(enter);
  return true;
}

bool Hits(Graphic* g, Vector2 p, const Ray* ray) {
  if (!g->raycastTarget()) return false;
  RectTransform* rt = g->rectTransform();
  Vector3 w;
  // PointOn fills `w`, so it has to run before the rectangle test here and the mask and shape
  // tests below.
  if (!rt || !PointOn(rt, p, ray, w) || !rt->ContainsWorldPoint(w)) return false;
  if (!CanvasGroup::BlocksRaycastsAt(g->transform())) return false;
  if (!InsideMasks(g->transform(), w)) return false;
  return g->IsRaycastLocationValid({w.x, w.y});
}

}  // namespace

EventSystem* EventSystem::current() {
  auto* s = World::Current() ? World::Current()->GetSystem<UISystem>() : nullptr;
  return s ? s->eventSystem() : nullptr;
}

void EventSystem::OnEnable() { UISystem::Install(gameObject()->world()).AddEventSystem(this); }

void EventSystem::OnDisable() {
  // Pointers still held are released as canceled, so their handlers get the up, end-drag and exit
  // calls but no click.
  for (auto& p : pointers_)
    if (p.active) Release(p.data, true);
  pointers_.clear();
  mouseDown_ = false;
}

template <class F>
void EventSystem::ForEachHit(Vector2 p, F&& hit) const {
  auto* sys = gameObject()->world().GetSystem<UISystem>();
  if (!sys) return;
  std::vector<Canvas*>& canvases = canvasScratch_;
  sys->SortingCanvases(canvases);
  // Topmost first: overlays above canvases seen through a camera, then higher sorting order,
  // then later registered, then later drawn. (A stable insertion sort: no buffer.)
  auto above = [](Canvas* a, Canvas* b) {
    bool oa = !a->eventCamera(), ob = !b->eventCamera();
    if (oa != ob) return oa;
    return a->sortingOrder > b->sortingOrder;
  };
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && above(canvases[j], canvases[j - 1]); --j) std::swap(canvases[j], canvases[j - 1]);
  // This list and the canvas list are members reused by every raycast. A `hit` callback must
  // therefore not raycast itself, as the nested call would clear the list being walked.
  std::vector<Graphic*>& graphics = graphicScratch_;
  for (Canvas* c : canvases) {
    Camera* cam = c->eventCamera();
    // A world canvas without any camera, or a camera canvas without one, is not hit.
    if (!cam && c->rootCanvas()->renderMode == RenderMode::WorldSpace) continue;
    Ray ray;
    if (cam) {
      // The ray takes a point relative to the camera's rectangle: if that starts at x 100, a
      // pointer at x 250 is passed as 150. A pointer outside the rectangle skips the whole canvas.
      Rect px = cam->pixelRect();
      if (!px.Contains(p)) continue;
      ray = cam->ScreenPointToRay({p.x - px.x, p.y - px.y, 0});
    }
    graphics.clear();
    CollectGraphics(c->transform(), c, graphics);
    // A true result from `hit` ends the search over the remaining canvases as well, not just this
    // one.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
      if (Hits(*it, p, cam ? &ray : nullptr) && hit(*it)) return;
  }
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 p) const {
  std::vector<Graphic*> hits;
  ForEachHit(p, [&](Graphic* g) {
    hits.push_back(g);
    // Returning false keeps the search going, where Raycast returns true to stop at the first hit.
    return false;
  });
  return hits;
}

GameObject* EventSystem::Raycast(Vector2 p) const {
  GameObject* first = nullptr;
  ForEachHit(p, [&](Graphic* g) {
    first = g->gameObject();
    return true;
  });
  return first;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& p : pointers_)
    if (p.active && p.data.pointerId == pointerId) return p.data.pointerCurrentRaycast.get() != nullptr;
  return false;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (auto& p : pointers_)
    if (p.data.pointerId == id) return p;
  // Growing the vector can move its elements, so a reference returned earlier must not be used
  // after this.
  pointers_.push_back({});
  pointers_.back().data.pointerId = id;
  return pointers_.back();
}

// Compares the parent chains of the old and new objects, so ancestors they share get no event.
// Moving from button A to button B in one panel exits A and enters B, while the panel stays
// entered. Exits run from the deepest object up, enters from the outermost down.
void EventSystem::UpdateEnter(PointerEventData& e, GameObject* now) {
  GameObject* old = e.pointerEnter.get();
  if (old == now) return;
  auto chain = [](GameObject* go) {
    std::vector<GameObject*> v;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) v.push_back(t->gameObject());
    return v;
  };
  std::vector<GameObject*> before = chain(old), after = chain(now);
  for (GameObject* go : before)
    if (std::find(after.begin(), after.end(), go) == after.end())
      ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  // Set between the two loops: exit handlers still see the old object here, enter handlers the new
  // one.
  e.pointerEnter = now;
  for (auto it = after.rbegin(); it != after.rend(); ++it)
    if (std::find(before.begin(), before.end(), *it) == before.end())
      ExecuteEvents::Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::Press(PointerEventData& e) {
  GameObject* hit = Raycast(e.position);
  e.pointerCurrentRaycast = hit;
  e.pressPosition = e.position;
  e.delta = Vector2::zero();
  e.eligibleForClick = true;
  e.dragging = false;
  e.used = false;
  UpdateEnter(e, hit);
  GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) {
    h.OnPointerDown(e);
  });
  // With no down handler, the click handler's object is remembered as pressed, so Release can
  // still match it and send the click.
  if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  e.pointerPress = press;
  e.rawPointerPress = hit;
  // Looked up apart from the press, so a button and the draggable area around it can both be
  // candidates until Move passes the threshold.
  e.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
  if (GameObject* d = e.pointerDrag.get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  // A press that finds no down or click handler leaves the selection as it was.
  if (press && press != selected_.get()) selected_ = press;
}

void EventSystem::Move(PointerEventData& e) {
  GameObject* hit = Raycast(e.position);
  e.pointerCurrentRaycast = hit;
  UpdateEnter(e, hit);
  GameObject* drag = e.pointerDrag.get();
  if (!drag) return;
  if (!e.dragging) {
    Vector2 d = e.position - e.pressPosition;
    float threshold = static_cast<float>(std::max(0, pixelDragThreshold));
    // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100 and starts the
    // drag, while (6, 7) gives 85 and waits.
    if (d.sqrMagnitude() < threshold * threshold) return;
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    e.dragging = true;
    // A drag takes the pointer: the pressed object is released and will not be clicked.
    if (GameObject* press = e.pointerPress.get(); press && press != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
      e.pointerPress = nullptr;
    }
    // Also applies when the pressed object is the dragged one: it keeps its press and gets the up
    // at release, but no click.
    e.eligibleForClick = false;
  }
  if (e.delta != Vector2::zero())
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(PointerEventData& e, bool canceled) {
  GameObject* hit = canceled ? nullptr : Raycast(e.position);
  e.pointerCurrentRaycast = hit;
  if (GameObject* press = e.pointerPress.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The hit is resolved to its click handler before comparing, so a press on a button's label
    // and a release on its background can still click that button.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    if (!canceled && e.eligibleForClick && clickHandler == press) {
      ++e.clickCount;
      ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
  }
  if (e.dragging)
    if (GameObject* drag = e.pointerDrag.get())
      ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  // Cleared only after the up, click and end-drag handlers have run, since they may read these
  // values.
  e.dragging = false;
  e.pointerPress = nullptr;
  e.rawPointerPress = nullptr;
  e.pointerDrag = nullptr;
  e.eligibleForClick = false;
  UpdateEnter(e, nullptr);
}

void EventSystem::Scroll(Vector2 p, Vector2 delta) {
  // A temporary event, so scrolling leaves the press, drag and hover data of the kept pointers
  // untouched.
  PointerEventData e;
  e.pointerId = -100;
  e.position = p;
  e.scrollDelta = delta;
  GameObject* hit = Raycast(p);
  e.pointerCurrentRaycast = hit;
  ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(e); });
}

void EventSystem::Process() {
  InputSystem* input = gameObject()->world().GetSystem<InputSystem>();
  if (!input) return;
  // The wheel scrolls what lies under the mouse, with or without touches.
  if (Vector2 wheel = input->mouseScrollDelta(); wheel != Vector2::zero()) Scroll(input->mousePosition(), wheel);
  if (input->enhancedTouchEnabled()) {
    for (const Touch& t : input->touches()) {
      Pointer& p = PointerFor(t.touchId);
      PointerEventData& e = p.data;
      // Taken before the position is overwritten, because it measures the way from the last step's
      // position.
      e.delta = p.active ? t.position - e.position : Vector2::zero();
      e.position = t.position;
      bool fresh = !p.active;
      // A touch first seen when it is already over is still pressed here and then released below,
      // so a quick tap is not lost.
      if (fresh) {
        p.active = true;
        e.delta = Vector2::zero();
        Press(e);
      } else if (t.phase != TouchPhase::Canceled) {
        Move(e);
      }
      if (t.isOver()) {
        Release(e, t.phase == TouchPhase::Canceled);
        p.active = false;
      }
    }
    // Pointers whose touch vanished (touch switched off) are released.
    for (auto& p : pointers_) {
      if (!p.active) continue;
      if (!input->FindTouch(p.data.pointerId)) {
        Release(p.data, true);
        p.active = false;
      }
    }
    // Erasing waits until both loops are done, as they hold references into the vector.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.active; });
    // While enhanced touch is on, the separate mouse handling below does not run.
    return;
  }
  // Mouse only.
  Pointer& p = PointerFor(InputSystem::kMouseTouchId);
  PointerEventData& e = p.data;
  Vector2 pos = input->mousePosition();
  e.delta = pos - e.position;
  e.position = pos;
  if (input->GetMouseButtonDown(MouseButton::Left)) {
    p.active = true;
    Press(e);
  } else if (p.active) {
    Move(e);
  } else if (e.delta != Vector2::zero() || !hoverChecked_) {
    // Hover follows a moving mouse; a still one keeps what it last entered.
    GameObject* hit = Raycast(pos);
    e.pointerCurrentRaycast = hit;
    UpdateEnter(e, hit);
    // Until this is set, a motionless mouse is checked too, so one already resting on a graphic
    // enters it.
    hoverChecked_ = true;
  }
  // Stands apart from the chain above, so a button that went down and up within one step gets both
  // Press and Release.
  if (p.active && input->GetMouseButtonUp(MouseButton::Left)) {
    Release(e, false);
    p.active = false;
  }
}

}  // namespace Engine

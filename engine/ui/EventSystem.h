#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace Engine {

class Canvas;
class Graphic;

// One pointer (touch or mouse) as the UI sees it.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position, delta, pressPosition;
  Vector2 scrollDelta;
  Ref<GameObject> pointerCurrentRaycast;  // topmost graphic under the pointer
  Ref<GameObject> pointerEnter;           // deepest object entered
  Ref<GameObject> pointerPress;           // receiver of the down (and of the click)
  Ref<GameObject> rawPointerPress;        // what was hit at the down
  Ref<GameObject> pointerDrag;            // receiver of the drag
  bool dragging = false;
  bool eligibleForClick = false;
  bool used = false;  // a handler took it
  int clickCount = 0;
  void Use() { used = true; }
};

// Handlers: components implement the ones they want; events go to the first object up the
// parents that has a handler (enter and exit go to every object entered or left).
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

namespace ExecuteEvents {
// Calls `fn` on every enabled component of `go` implementing H; true when any did.
template <class H, class F>
bool Execute(GameObject* go, F&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  bool any = false;
  std::vector<H*> handlers;
  for (auto& c : go->components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled() && !c->IsDestroyPending()) handlers.push_back(h);
  for (H* h : handlers) {
    fn(*h);
    any = true;
  }
  return any;
}
// The first object from `go` up the parents with an enabled H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (dynamic_cast<H*>(c.get()) && c->enabled() && !c->IsDestroyPending()) return t->gameObject();
  return nullptr;
}
// Execute on GetEventHandler's object; returns that object or null.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
  GameObject* target = GetEventHandler<H>(go);
  if (target) Execute<H>(target, fn);
  return target;
}
}  // namespace ExecuteEvents

// The scene's event system: at the input step of every frame (after the input layer polled,
// before any Update) it raycasts every pointer into the canvases, topmost first, and sends
// enter, exit, down, up, click, drag and scroll events to the handlers.
class EventSystem : public Component {
 public:
  using Extends = Engine::Extends<EventSystem, Component>;
  int pixelDragThreshold = 10;
  bool sendNavigationEvents = false;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("pixelDragThreshold", pixelDragThreshold);
  }

  static EventSystem* current();

  // The raycast hits at a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;
  GameObject* Raycast(Vector2 screenPoint) const;
  bool IsPointerOverGameObject(int pointerId) const;
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go) { selected_ = go; }
  // A scroll (mouse wheel or test) at a screen point in this frame.
  void Scroll(Vector2 screenPoint, Vector2 delta);

  // One input step (the UI system runs it).
  void Process();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  struct Pointer {
    PointerEventData data;
    bool active = false;
  };
  Pointer& PointerFor(int id);
  void UpdateEnter(PointerEventData& e, GameObject* now);
  void Press(PointerEventData& e);
  void Move(PointerEventData& e);
  void Release(PointerEventData& e, bool canceled);

  std::vector<Pointer> pointers_;
  // Calls `hit` for each graphic hit at the point, topmost first, until it returns true; the
  // lists it walks are kept from call to call, so a raycast allocates nothing once warm.
  template <class F>
  void ForEachHit(Vector2 p, F&& hit) const;
  bool hoverChecked_ = false;
  mutable std::vector<Canvas*> canvasScratch_;
  mutable std::vector<Graphic*> graphicScratch_;
  Ref<GameObject> selected_;
  bool mouseDown_ = false;
};

}  // namespace Engine

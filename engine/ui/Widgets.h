#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/templates/EventList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Image;
class Text;

// Base of the interactive widgets: interactable (also through canvas groups), with a colour
// tint on its target graphic for the normal, pressed and disabled states.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  using Extends = Engine::Extends<Selectable, Component>;
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
  }
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData&) override {}
  void OnPointerExit(PointerEventData&) override {}

 protected:
  bool ReceivesUpdates() const override { return false; }
  void ApplyTint();
  bool pressed_ = false;
};

// A click target: `onClick` (template calls and code listeners) runs on a click.
class Button : public Selectable, public IPointerClickHandler {
 public:
  using Extends = Engine::Extends<Button, Selectable>;
  EventList onClick;
  template <class V>
  void VisitFields(V& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick);
  }
  void OnPointerClick(PointerEventData& e) override;
  int clickCount() const { return clicks_; }

 private:
  int clicks_ = 0;
};

// A value between min and max shown by a fill rect, set by pointer down and drag along x.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  using Extends = Engine::Extends<Slider, Selectable>;
  Ref<RectTransform> fillRect;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  EventList onValueChanged;
  template <class V>
  void VisitFields(V& v) {
    Selectable::VisitFields(v);
    v("fillRect", fillRect);
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("value", value_);
    v("onValueChanged", onValueChanged);
  }
  float value() const { return value_; }
  void SetValue(float v, bool notify = true);
  float normalizedValue() const;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override {}
  void Start() override { SetValue(value_, false); }

 private:
  void SetFromPointer(Vector2 p);
  float value_ = 0;
};

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
template <>
struct EnumNames<MovementType> {
  static constexpr std::pair<MovementType, std::string_view> entries[] = {
      {MovementType::Unrestricted, "Unrestricted"}, {MovementType::Elastic, "Elastic"}, {MovementType::Clamped, "Clamped"}};
};

// Scrolls its content inside a viewport by dragging and scrolling, with elastic edges and
// inertia (velocity decays by `decelerationRate` per second).
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  using Extends = Engine::Extends<ScrollRect, Component>;
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: its own rect
  bool horizontal = false, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  EventList onValueChanged;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("scrollSensitivity", scrollSensitivity);
    v("onValueChanged", onValueChanged);
  }
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vector2::zero(); }
  bool dragging() const { return dragging_; }
  // 0 at the top (vertical) / left, 1 at the bottom / right.
  float verticalScroll() const;
  void SetContentPosition(Vector2 anchored);
  RectTransform* viewRect() const;
  // How far the content lies past the viewport's edges (0 inside).
  Vector2 Overshoot(Vector2 contentPos) const;

  void OnInitializePotentialDrag(PointerEventData& e) override { velocity_ = Vector2::zero(); }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;

  std::function<void()> onEndDragHook;  // snapping widgets

 private:
  Vector2 LocalPointer(Vector2 screen) const;
  Vector2 startPointer_, startContent_, velocity_, prevPosition_;
  bool dragging_ = false;
};

// A count of cells over a scroll view, `columns` to a line of `itemHeight`: only the lines in
// view (and one spare) have cells, made from `itemTemplate` (a child kept inactive) and filled by
// `onFill(cell object, index)`. A scroll fills only the cells that came into view.
class VirtualList : public Component {
 public:
  using Extends = Engine::Extends<VirtualList, Component>;
  Ref<ScrollRect> scrollRect;
  Ref<GameObject> itemTemplate;
  float itemHeight = 100;
  float spacing = 0;
  int columns = 1;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("scrollRect", scrollRect);
    v("itemTemplate", itemTemplate);
    v("itemHeight", itemHeight);
    v("spacing", spacing);
    v("columns", columns);
  }
  std::function<void(GameObject*, int)> onFill;
  void SetCount(int count);
  int count() const { return count_; }
  // Index shown by each live row (-1 for a spare).
  std::vector<std::pair<GameObject*, int>> VisibleRows() const;
  void Refresh(bool force = false);
  void LateUpdate() override { Refresh(); }
  int fills() const { return fills_; }

 private:
  float Step() const;
  int Columns() const;
  int count_ = 0;
  std::vector<std::pair<Ref<GameObject>, int>> rows_;
  int fills_ = 0;
  int shownFirst_ = -1, shownCount_ = -1;
  std::vector<int> wanted_;
  std::vector<char> taken_;
  std::vector<size_t> free_;
};

// A horizontal pager over a scroll view that snaps to the nearest page when a drag ends.
class Carousel : public Component {
 public:
  using Extends = Engine::Extends<Carousel, Component>;
  Ref<ScrollRect> scrollRect;
  float pageWidth = 1080;
  int pageCount = 1;
  float snapTime = 0.2f;
  EventList onPageChanged;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("scrollRect", scrollRect);
    v("pageWidth", pageWidth);
    v("pageCount", pageCount);
    v("snapTime", snapTime);
    v("onPageChanged", onPageChanged);
  }
  int currentPage() const { return page_; }
  void GoTo(int page, bool animate = true);
  void Start() override;
  void Update() override;

 private:
  void Snap();
  int page_ = 0;
  float target_ = 0;
  bool moving_ = false;
};

enum class ContentType { Standard = 0, Password = 1, IntegerNumber = 2 };
template <>
struct EnumNames<ContentType> {
  static constexpr std::pair<ContentType, std::string_view> entries[] = {
      {ContentType::Standard, "Standard"}, {ContentType::Password, "Password"}, {ContentType::IntegerNumber, "IntegerNumber"}};
};

// A text entry: typed text (limited to `characterLimit` characters, 0 no limit) shown in its
// text label, masked for passwords.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  using Extends = Engine::Extends<InputField, Selectable>;
  Ref<Text> textComponent;
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  char32_t asteriskChar = U'*';
  EventList onValueChanged, onEndEdit;
  template <class V>
  void VisitFields(V& v) {
    Selectable::VisitFields(v);
    v("textComponent", textComponent);
    v("characterLimit", characterLimit);
    v("contentType", contentType);
    v("text", text_);
    v("onValueChanged", onValueChanged);
    v("onEndEdit", onEndEdit);
  }
  const std::string& text() const { return text_; }
  void SetText(std::string t, bool notify = true);
  // Typed characters (an on-screen keyboard or keys): appended within the limit.
  void Type(std::string_view utf8);
  void Backspace();
  void EndEdit();
  bool isFocused() const { return focused_; }
  // A click focuses the field: the platform's text entry starts and its typed text arrives
  // here; Backspace deletes, Return (or losing focus, disabling) ends the edit.
  void OnPointerClick(PointerEventData& e) override;
  void Start() override { Show(); }
  void Update() override;
  void OnDisable() override;

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  void Show();
  void Unfocus();
  std::string text_;
  bool focused_ = false;
  std::uint64_t textToken_ = 0;
};

}  // namespace Engine

/*
 * Turns pointer, wheel and text input into widget state, visuals and change events. Button, Slider
 * and InputField share Selectable's interactable check, while ScrollRect moves a content rect that
 * two other widgets build on: VirtualList reads its offset to decide which cells to show, and
 * Carousel hooks the end of its drags and then steers the content itself. Setters clean the value,
 * store it and update the visuals before they notify, so listeners see a finished state.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/templates/Templates.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"

namespace Engine {

// ---- Selectable

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(transform());
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // Disabled outranks pressed, so a widget switched off while held takes the disabled colour when
  // it is tinted.
  g->SetColor(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Not gated by IsInteractable: a widget disabled during a press must still leave the pressed
  // state.
  pressed_ = false;
  ApplyTint();
}

// ---- Button

void Button::OnPointerClick(PointerEventData& e) {
  if (!IsInteractable()) return;
  // Counted and marked used before the listeners run, so they see the click as already handled.
  ++clicks_;
  e.Use();
  onClick.Invoke();
}

// ---- Slider

float Slider::normalizedValue() const {
  // Equal bounds would divide by zero. Reversed bounds work: min 10, max 0 and value 4 give -6 /
  // -10 = 0.6.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v, bool notify) {
  if (!std::isfinite(v)) v = minValue;
  // std::clamp needs its low bound first, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  // The fill is placed even when the value is unchanged; Start relies on this to show the initial
  // value without an event. A value of 30 in 0 to 120 puts the right anchor at 0.25.
  if (RectTransform* fill = fillRect.get()) {
    fill->SetAnchorMin({0, fill->anchorMin().y});
    fill->SetAnchorMax({normalizedValue(), fill->anchorMax().y});
  }
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetFromPointer(Vector2 p) {
  if (!transform()->IsRectTransform()) return;
  auto* rt = static_cast<RectTransform*>(transform());
  Vector3 local = rt->InverseTransformPoint({p.x, p.y, 0});
  Rect r = rt->rect();
  // xMin is subtracted because the local origin need not be the left edge. With width 200, xMin
  // -100 and local x -50, t is 0.25, which is 2.5 in a range of 0 to 10.
  float t = r.width > 0 ? std::clamp((local.x - r.xMin()) / r.width, 0.0f, 1.0f) : 0;
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base sets the pressed state and tint first; then the value jumps to the pointer without
  // waiting for a drag.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

// ---- ScrollRect

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return transform()->IsRectTransform() ? static_cast<RectTransform*>(transform()) : nullptr;
}

Vector2 ScrollRect::LocalPointer(Vector2 screen) const {
  // Pointer positions are taken into the view's space, so a drag is measured in its units and not
  // in screen pixels.
  RectTransform* v = viewRect();
  if (!v) return screen;
  Vector3 l = v->InverseTransformPoint({screen.x, screen.y, 0});
  return {l.x, l.y};
}

Vector2 ScrollRect::Overshoot(Vector2 contentPos) const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return Vector2::zero();
  // The result is the correction to add to contentPos. The corners are measured where the content
  // is now and shifted by the difference, so a position can be tested without moving anything.
  Vector2 shift = contentPos - c->anchoredPosition();
  auto corners = c->GetWorldCorners();
  Vector2 cmin{1e30f, 1e30f}, cmax{-1e30f, -1e30f};
  for (const auto& w : corners) {
    Vector3 l = v->InverseTransformPoint(w);
    cmin = {std::min(cmin.x, l.x), std::min(cmin.y, l.y)};
    cmax = {std::max(cmax.x, l.x), std::max(cmax.y, l.y)};
  }
  cmin = cmin + shift;
  cmax = cmax + shift;
  Rect vr = v->rect();
  Vector2 out = Vector2::zero();
  for (int axis = 0; axis < 2; ++axis) {
    float vmin = axis == 0 ? vr.xMin() : vr.yMin(), vmax = axis == 0 ? vr.xMax() : vr.yMax();
    float lo = cmin[axis], hi = cmax[axis];
    // Content smaller than the view is treated as if it filled it. In a view from 0 to 500,
    // content from 100 to 400 becomes -100 to 400, and the top gap then asks for +100, which puts
    // it at the top.
    float diff = (vmax - vmin) - (hi - lo);
    if (diff > 0) {
      // Content smaller than the view stays at its start (left, top).
      if (axis == 0)
        hi += diff;
      else
        lo -= diff;
    }
    // At most one edge is corrected per axis. In a view from 0 to 500, content from -300 to 450
    // leaves a gap of 50 at the high end and gives +50.
    if (lo > vmin)
      out[axis] = vmin - lo;
    else if (hi < vmax)
      out[axis] = vmax - hi;
  }
  if (!horizontal) out.x = 0;
  if (!vertical) out.y = 0;
  return out;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  // No event for a position that does not change; LateUpdate calls this every frame, even at rest.
  if (p == cur) return;
  c->SetAnchoredPosition(p);
  onValueChanged.Invoke();
}

float ScrollRect::verticalScroll() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return 0;
  // The range is the part that does not fit: content 1500 in a view of 500 gives 1000, so y = 250
  // reads 0.25. Content that fits reads 0.
  float range = c->rect().height - v->rect().height;
  return range > 0 ? std::clamp(c->anchoredPosition().y / range, 0.0f, 1.0f) : 0;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content) return;
  dragging_ = true;
  // OnDrag works from these two start points instead of adding up steps, so edge corrections do
  // not pile up during a drag.
  startPointer_ = LocalPointer(e.position);
  startContent_ = content->anchoredPosition();
  prevPosition_ = startContent_;
  velocity_ = Vector2::zero();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 pos = startContent_ + (LocalPointer(e.position) - startPointer_);
  Vector2 fix = Overshoot(pos);
  // 80 units past the edge end up at 0 when Clamped and at 40 when Elastic.
  if (movementType == MovementType::Clamped) pos = pos + fix;
  if (movementType == MovementType::Elastic) pos = pos + fix * 0.5f;  // resist past the edge
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // Cleared before the hook runs, because Carousel::Update holds still while a drag is on.
  dragging_ = false;
  if (onEndDragHook) onEndDragHook();
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vector2 d = e.scrollDelta * scrollSensitivity;
  d.y = -d.y;  // wheel up moves the content down
  Vector2 pos = content->anchoredPosition() + d;
  // A wheel step stops at the edge in Elastic mode too; only Unrestricted lets it go past.
  if (movementType != MovementType::Unrestricted) pos = pos + Overshoot(pos);
  SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  // The velocity below divides by dt.
  if (dt <= 0) return;
  Vector2 pos = c->anchoredPosition();
  if (dragging_) {
    if (inertia) {
      Vector2 v = (pos - prevPosition_) / dt;
      // Blended over several frames so that one jerky frame does not decide the throw: with dt
      // 0.02 the new sample weighs 0.2.
      velocity_ = Vector2::Lerp(velocity_, v, std::min(1.0f, dt * 10));
    }
    prevPosition_ = pos;
    return;
  }
  Vector2 fix = Overshoot(pos);
  Vector2 next = pos;
  for (int axis = 0; axis < 2; ++axis) {
    if (movementType == MovementType::Elastic && fix[axis] != 0) {
      // With dt 0.02 and elasticity 0.1 a fifth of the distance is closed per frame, so 80 past
      // the edge becomes 64. Under half a unit it jumps the rest, since a fraction of the
      // remainder would never arrive.
      float k = std::clamp(dt / std::max(elasticity, 0.001f), 0.0f, 1.0f);
      next[axis] = std::abs(fix[axis]) < 0.5f ? pos[axis] + fix[axis] : pos[axis] + fix[axis] * k;
      velocity_[axis] = 0;
    } else if (inertia) {
      // Raising the rate to the power dt makes the decay independent of frame rate: at 0.135 a
      // velocity of 1000 is 135 after one second. Speeds under 1 become 0 so the motion ends.
      velocity_[axis] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
      if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
      next[axis] += velocity_[axis] * dt;
    } else {
      velocity_[axis] = 0;
    }
  }
  // Tested on the new position, since inertia may have just carried it past an edge.
  if (movementType == MovementType::Clamped) next = next + Overshoot(next);
  SetContentPosition(next);
  prevPosition_ = next;
}

// ---- VirtualList

float VirtualList::Step() const {
  // The fallback of 1 keeps the step above zero, because Refresh divides by it.
  float h = std::isfinite(itemHeight) && itemHeight > 0 ? itemHeight : 1.0f;
  return h + (std::isfinite(spacing) ? std::max(0.0f, spacing) : 0.0f);
}

void VirtualList::SetCount(int count) {
  count_ = std::max(0, count);
  if (ScrollRect* sr = scrollRect.get())
    if (RectTransform* c = sr->content.get()) {
      // Pinned to the top and stretched to the parent's width, so the size delta's y is the full
      // height and Refresh can read the scroll offset straight from y.
      c->SetAnchorMin({0, 1});
      c->SetAnchorMax({1, 1});
      c->SetPivot({0.5f, 1});
      // Rounded up so that a part line counts: 7 cells in 3 columns make 3 lines.
      const int lines = (count_ + Columns() - 1) / Columns();
      // Each step includes a gap, and the last line needs none: 3 lines at height 100 and spacing
      // 10 give 330 - 10 = 320.
      c->SetSizeDelta({0, lines > 0 ? lines * Step() - std::max(0.0f, spacing) : 0});
    }
  // Forced, because the data behind an index may have changed even if the same cells stay in view.
  Refresh(true);
}

int VirtualList::Columns() const { return std::clamp(columns, 1, 64); }

std::vector<std::pair<GameObject*, int>> VirtualList::VisibleRows() const {
  std::vector<std::pair<GameObject*, int>> out;
  for (const auto& [go, index] : rows_)
    if (go) out.emplace_back(go.get(), index);
  return out;
}

void VirtualList::Refresh(bool force) {
  ScrollRect* sr = scrollRect.get();
  GameObject* templ = itemTemplate.get();
  if (!sr || !templ || !sr->content || !sr->viewRect()) return;
  RectTransform* content = sr->content.get();
  const float view = sr->viewRect()->rect().height;
  const float offset = std::max(0.0f, content->anchoredPosition().y);
  const float step = Step();
  const int cols = Columns();
  const int lines = (count_ + cols - 1) / cols;
  const int firstLine = std::clamp(static_cast<int>(std::floor(offset / step)), 0, std::max(0, lines - 1));
  // A view of 500 with a step of 110 needs 5 lines, and one more because the first may be partly
  // scrolled out.
  const int neededLines = lines == 0 ? 0 : std::min(lines, static_cast<int>(std::ceil(view / step)) + 1);
  const int first = firstLine * cols;
  const int needed = std::min(count_ - first, neededLines * cols);
  // LateUpdate asks every frame, so an unchanged window must end here.
  if (!force && first == shownFirst_ && needed == shownCount_) return;
  shownFirst_ = first;
  shownCount_ = needed;
  if (templ->activeSelf()) templ->SetActive(false);
  // Rows whose object was destroyed go first, since the code below uses each remaining object
  // without a check.
  std::erase_if(rows_, [](const auto& r) { return !r.first; });
  while (static_cast<int>(rows_.size()) < needed) {
    GameObject* row = Instantiate(templ, content);
    row->SetName(templ->name());
    rows_.emplace_back(row, -1);
  }
  // Cells keep their index while it stays in view; the rest take the newly shown ones. The
  // scratch lists keep their storage, so a scroll allocates nothing.
  wanted_.clear();
  for (int i = first; i < first + needed && i < count_; ++i) wanted_.push_back(i);
  // One flag per wanted cell. When the window moves from cells 4-6 to 5-7, the rows showing 5 and
  // 6 are kept and the row of 4 is freed to take 7. A forced refresh frees every row, so all
  // visible cells are filled again.
  taken_.assign(wanted_.size(), 0);
  free_.clear();
  for (size_t r = 0; r < rows_.size(); ++r) {
    const int index = rows_[r].second;
    const bool inView = index >= first && index < first + static_cast<int>(wanted_.size());
    const size_t w = inView ? static_cast<size_t>(index - first) : 0;
    if (!force && inView && !taken_[w])
      taken_[w] = 1;
    else
      free_.push_back(r);
  }
  const float width = content->rect().width;
  const float gap = std::max(0.0f, spacing);
  // A width of 320 with 3 columns and a gap of 10 leaves (320 - 20) / 3 = 100 per cell.
  const float cellWidth = cols > 1 ? std::max(0.0f, (width - gap * static_cast<float>(cols - 1)) / static_cast<float>(cols)) : 0;
  size_t f = 0;
  for (size_t w = 0; w < wanted_.size(); ++w) {
    if (taken_[w]) continue;
    // A free row is at hand for every gap: there are at least as many rows as wanted cells, and
    // each kept cell uses up just one row.
    auto& row = rows_[free_[f++]];
    row.second = wanted_[w];
    GameObject* go = row.first.get();
    go->SetActive(true);
    auto* rt = static_cast<RectTransform*>(go->transform());
    const int line = wanted_[w] / cols, col = wanted_[w] % cols;
    if (cols > 1) {
      rt->SetAnchorMin({0, 1});
      rt->SetAnchorMax({0, 1});
      rt->SetPivot({0, 1});
      rt->SetSizeDelta({cellWidth, step - gap});
      rt->SetAnchoredPosition({static_cast<float>(col) * (cellWidth + gap), -static_cast<float>(line) * step});
    } else {
      rt->SetAnchorMin({0, 1});
      rt->SetAnchorMax({1, 1});
      rt->SetPivot({0.5f, 1});
      rt->SetSizeDelta({0, step - gap});
      rt->SetAnchoredPosition({0, -static_cast<float>(line) * step});
    }
    ++fills_;
    if (onFill) onFill(go, wanted_[w]);
  }
  // Surplus rows stay hidden for reuse. Index -1 is never in view, so the next pass counts them as
  // free.
  for (; f < free_.size(); ++f) {
    rows_[free_[f]].second = -1;
    rows_[free_[f]].first->SetActive(false);
  }
}

// ---- Carousel

void Carousel::Start() {
  if (ScrollRect* sr = scrollRect.get()) sr->onEndDragHook = [this] { Snap(); };
}

void Carousel::Snap() {
  ScrollRect* sr = scrollRect.get();
  if (!sr || !sr->content) return;
  float w = std::isfinite(pageWidth) && pageWidth > 0 ? pageWidth : 1.0f;
  // The content moves left as pages advance, so both position and velocity change sign to make
  // forward positive.
  float x = -sr->content->anchoredPosition().x;
  // A flick moves one page in its direction; otherwise the nearest page.
  float v = -sr->velocity().x;
  int page = static_cast<int>(std::lround(x / w));
  // At x = 1600 with pages of 1080 the ratio is 1.48: nearest is page 1, a forward flick gives 2
  // and a backward one gives 1. The speed was read before StopMovement clears it.
  if (std::abs(v) > 500) page = v > 0 ? static_cast<int>(std::floor(x / w)) + 1 : static_cast<int>(std::ceil(x / w)) - 1;
  sr->StopMovement();
  GoTo(page);
}

void Carousel::GoTo(int page, bool animate) {
  page = std::clamp(page, 0, std::max(0, pageCount - 1));
  bool changed = page != page_;
  page_ = page;
  float w = std::isfinite(pageWidth) && pageWidth > 0 ? pageWidth : 1.0f;
  // Page 2 at width 1080 puts the target at -2160. Listeners hear of the page when it is chosen,
  // before an animated move arrives.
  target_ = -page * w;
  moving_ = animate;
  if (!animate)
    if (ScrollRect* sr = scrollRect.get(); sr && sr->content)
      sr->content->SetAnchoredPosition({target_, sr->content->anchoredPosition().y});
  if (changed) onPageChanged.Invoke(page_);
}

void Carousel::Update() {
  ScrollRect* sr = scrollRect.get();
  // A drag holds the animation back without cancelling it, as moving_ stays set.
  if (!moving_ || !sr || !sr->content || sr->dragging()) return;
  // Leftover inertia would otherwise add its own motion in ScrollRect::LateUpdate.
  sr->StopMovement();
  Vector2 p = sr->content->anchoredPosition();
  float dt = Time::unscaledDeltaTime();
  // With dt 0.02 and snapTime 0.2 each frame covers 0.3 of what remains. That only approaches the
  // target, so the last half unit is closed at once.
  float k = snapTime > 0 ? std::clamp(dt / snapTime * 3, 0.0f, 1.0f) : 1.0f;
  float x = p.x + (target_ - p.x) * k;
  if (std::abs(target_ - x) < 0.5f) {
    x = target_;
    moving_ = false;
  }
  sr->content->SetAnchoredPosition({x, p.y});
}

// ---- InputField

void InputField::SetText(std::string t, bool notify) {
  std::u32string cps = DecodeUtf8(t);
  // The limit counts code points, not bytes, so the cut cannot split a UTF-8 sequence.
  if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(characterLimit);
  std::string clean = EncodeUtf8(cps);
  bool changed = clean != text_;
  text_ = std::move(clean);
  Show();
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
  if (!IsInteractable()) return;
  std::u32string cur = DecodeUtf8(text_);
  for (char32_t c : DecodeUtf8(utf8)) {
    if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) break;
    if (c < 0x20 || c == 0x7F) continue;
    // A minus is accepted only as the first character: typing "1-2" into an empty field gives
    // "12".
    if (contentType == ContentType::IntegerNumber && !(c >= U'0' && c <= U'9') && !(c == U'-' && cur.empty())) continue;
    cur.push_back(c);
  }
  // Set once for the whole piece, so several typed characters raise a single change event.
  SetText(EncodeUtf8(cur));
}

void InputField::Backspace() {
  std::u32string cur = DecodeUtf8(text_);
  if (cur.empty()) return;
  // Removes one code point, however many bytes it takes.
  cur.pop_back();
  SetText(EncodeUtf8(cur));
}

void InputField::EndEdit() {
  // Focus goes first, so a listener that disables the field does not end the edit a second time
  // through OnDisable.
  Unfocus();
  onEndEdit.Invoke(text_);
}

void InputField::Unfocus() {
  if (!focused_) return;
  focused_ = false;
  Platform::OnTextInput().Unsubscribe(textToken_);
  textToken_ = 0;
  Platform::StopTextInput();
}

void InputField::OnPointerClick(PointerEventData&) {
  // A second subscription while focused would enter each typed character twice.
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  // The callback holds a Ref and tests it, so text arriving after the field is destroyed is
  // ignored.
  textToken_ = Platform::OnTextInput().Subscribe([self = Ref<InputField>(this)](std::string_view utf8) {
    if (InputField* f = self.get(); f && f->focused_) f->Type(utf8);
  });
  Platform::StartTextInput();
}

void InputField::Update() {
  if (!focused_) return;
  if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
  if (Input::GetKeyDown(KeyCode::Return)) EndEdit();
}

void InputField::OnDisable() {
  // Ending the edit here also unsubscribes and stops the platform's text entry, which a disabled
  // field must not keep open.
  if (focused_) EndEdit();
  Selectable::OnDisable();
}

void InputField::Show() {
  Text* label = textComponent.get();
  if (!label) return;
  if (contentType == ContentType::Password)
    label->SetText(EncodeUtf8(std::u32string(DecodeUtf8(text_).size(), asteriskChar)));
  else
    label->SetText(text_);
}

// ---- registration

void RegisterUIWidgetClasses() {
  ClassRegistry::Register<Text>("Engine.Text");
  ClassRegistry::Register<Selectable>("Engine.Selectable");
  ClassRegistry::Register<Button>("Engine.Button");
  ClassRegistry::Register<Slider>("Engine.Slider");
  ClassRegistry::Register<ScrollRect>("Engine.ScrollRect");
  ClassRegistry::Register<VirtualList>("Engine.VirtualList");
  ClassRegistry::Register<Carousel>("Engine.Carousel");
  ClassRegistry::Register<InputField>("Engine.InputField");
  // Dropdown and animation classes register through functions of their own, so RegisterUIClasses
  // reaches them by way of this one.
  RegisterDropdownClasses();
  RegisterUIAnimationClasses();
}

}  // namespace Engine

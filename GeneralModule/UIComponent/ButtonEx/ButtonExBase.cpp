/*
 * Turns pointer events into clicks, holds and forwarded drags. A press clears the flags, Update
 * times the hold, leaving or dragging spoils the click, and release decides whether to run the
 * OnClick steps before clearing the flags again. One of those steps is marked as default and calls
 * the virtual DefaultEvents, which is how the derived button adds sound to the shared animation
 * and input block.
 */
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/UIHelperClasses.h"

#include <cmath>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/Core/AudioService.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"

namespace RavikCommon {

bool ButtonExBase::DebugUIEvents = false;
Engine::Ref<ButtonExBase> ButtonExBase::RestrictTarget;
std::string ButtonEx::defaultSFX_GUID;

// A target that is gone or about to be destroyed restricts nobody, so a forgotten RestrictTarget
// cannot lock the other buttons.
bool ButtonExBase::CanPassRestrict() const {
  ButtonExBase* target = RestrictTarget.get();
  return bypassRestrictTarget || !target || target->IsDestroyPending() || target == this;
}

Engine::Text* ButtonExBase::Label() {
  // The search runs once and a miss is remembered too, so a label added after the first call is
  // not found.
  if (!labelSearched_) {
    labelSearched_ = true;
    label_ = GetComponentInChildren<Engine::Text>(true);
  }
  return label_.get();
}

void ButtonExBase::Awake() { ResetDefaultClickEvent(); }

// The tween works on a transform that may go away with this object, so it must not outlive it.
void ButtonExBase::OnDestroy() {
  if (scaleTweener.IsActive()) scaleTweener.Kill();
}

// Drops the earlier steps, one-off ones included, so add extras after this call. The scroll view
// is searched again as well, which overwrites one given to ManualSetupScrollRect before.
void ButtonExBase::Setup(std::function<void()> action) {
  OnClick.clear();
  OnClick.push_back({[this] { DefaultEvents(); }, true});
  if (action) OnClick.push_back({std::move(action), false});
  AutoSetupScrollRect();
}

void ButtonExBase::Setup(const std::string& str, std::function<void()> action) {
  if (Engine::Text* l = Label()) l->SetText(str);
  Setup(std::move(action));
}

void ButtonExBase::ResetAllClickEvent(bool keepDefaultEvent) {
  OnClick.clear();
  if (keepDefaultEvent) OnClick.push_back({[this] { DefaultEvents(); }, true});
}

// The default step moves to the end. After a Setup that ran before Awake, the caller's action
// therefore comes first and the default second.
void ButtonExBase::ResetDefaultClickEvent() {
  std::erase_if(OnClick, [](const ClickStep& s) { return s.isDefault; });
  OnClick.push_back({[this] { DefaultEvents(); }, true});
}

void ButtonExBase::SetupExtraOneOffOnClickEvent(std::function<void()> action) {
  ExtraOneOffOnClickEvent = std::move(action);
  OnClick.push_back({[this] {
                       // The action is moved out before it runs, so it can register a successor
                       // without that being erased afterwards. The step itself stays in OnClick
                       // and does nothing on later clicks.
                       auto once = std::move(ExtraOneOffOnClickEvent);
                       ExtraOneOffOnClickEvent = nullptr;
                       if (once) once();
                     },
                     false});
}

void ButtonExBase::SetupOnHoldEvent(std::function<void()> action, float trigger) {
  OnHold = std::move(action);
  // Hold and hold-repeat share this one threshold, so the later of the two setup calls decides it
  // for both.
  holdTriggerTime = trigger;
}

void ButtonExBase::SetupOnHoldRepeatEvent(std::function<void()> action, float trigger) {
  OnHoldRepeat = std::move(action);
  holdTriggerTime = trigger;
}

void ButtonExBase::AutoSetupScrollRect() {
  Engine::Transform* p = transform()->parent();
  // Starting at the parent skips a ScrollRect on the button's own object; without a parent nothing
  // is forwarded.
  scrollRect = p ? p->gameObject()->GetComponentInParent<Engine::ScrollRect>(true) : nullptr;
}

void ButtonExBase::StartInputEvent() {
  if (!CanPassRestrict()) return;
  holdTime = 0;
  isDragged = holdEventTriggered = isExited = false;
  isClicked = true;
}

void ButtonExBase::ResetInputEvent() {
  isDragged = isClicked = holdEventTriggered = isExited = false;
  holdTime = 0;
}

void ButtonExBase::DefaultEvents() {
  if (animate_Scale) ScaleAnimation();
  BlockInputByTime();
}

void ButtonExBase::ScaleAnimation() {
  Engine::Transform* target = alterTarget ? alterTarget.get() : transform();
  // The resting scale is captured once, with zero meaning not captured yet. Reading it on each
  // click would pick up a half-finished animation: from 1 the press goes to 0.9 and back, but a
  // click caught at 0.95 would make 0.95 the new rest.
  if (_originScale == Engine::Vector3(0, 0, 0)) _originScale = target->localScale();
  if (scaleTweener.IsActive()) scaleTweener.Kill();
  target->SetLocalScale(_originScale * 0.9f);
  scaleTweener = Engine::Tween::Scale(target, _originScale, 0.4f)
                     .SetEase(Engine::Ease::EaseOutElastic)
                     .SetDelay(0.1f)
                     .SetUpdate(true)
                     .SetTarget(target);
}

void ButtonExBase::BlockInputByTime() {
  SetEnabled(false);
  // The button can be destroyed before blockTime has passed, so the callback holds a Ref and
  // checks it instead of capturing this.
  Engine::Ref<ButtonExBase> self(this);
  CoroutineReceiver::Register(
      [self] {
        if (ButtonExBase* b = self.get(); b && !b->IsDestroyPending()) b->_EnableInput();
      },
      blockTime, true);
}

void ButtonExBase::_EnableInput() { SetEnabled(true); }

void ButtonExBase::InvokeClick() {
  ++extClicks_;
  // A copy: a step may replace the event (a dialog's block button does).
  auto steps = OnClick;
  for (auto& s : steps)
    if (s.action) s.action();
  onClick.Invoke();
}

void ButtonExBase::Update() {
  float dt = Engine::Time::unscaledDeltaTime();
  if ((OnHold || OnHoldRepeat) && isClicked && !isExited && !isDragged) {
    holdTime += dt;
    // The comparison is strict and steps by frame: with a trigger of 0.5 and frames of 0.2 the
    // hold fires on the third frame, at 0.6.
    if (holdTime > holdTriggerTime) {
      if (OnHold) OnHold();
      // Clearing isClicked stops the timer, so OnHold fires once per press. holdEventTriggered
      // stays set until the release, which keeps OnHoldRepeat running on each update from this one
      // on.
      isDragged = isClicked = isExited = false;
      holdTime = 0;
      holdEventTriggered = true;
    }
  }
  if (OnHoldRepeat && holdEventTriggered) OnHoldRepeat();
}

void ButtonExBase::OnPointerDown(Engine::PointerEventData& e) {
  if (!IsInteractable() || !CanPassRestrict()) return;
  Selectable::OnPointerDown(e);
  StartInputEvent();
}

void ButtonExBase::OnPointerUp(Engine::PointerEventData& e) {
  if (IsInteractable() && CanPassRestrict()) {
    Selectable::OnPointerUp(e);
    // Read before the click and the reset below, because ResetInputEvent clears the flag.
    bool held = OnHold && holdEventTriggered;
    if (!isExited && !isDragged && !held) {
      e.Use();
      InvokeClick();
    }
  }
  // Runs even when the button was disabled or restricted during the press, so no stale flag leaks
  // into the next one.
  ResetInputEvent();
}

void ButtonExBase::OnPointerExit(Engine::PointerEventData& e) {
  if (!IsInteractable() || !CanPassRestrict()) return;
  Selectable::OnPointerExit(e);
  // Coming back over the button does not clear this; only a new press or the reset on release
  // does, so leaving and returning gives no click.
  isExited = true;
}

void ButtonExBase::OnInitializePotentialDrag(Engine::PointerEventData& e) {
  if (scrollRect) scrollRect->OnInitializePotentialDrag(e);
}

void ButtonExBase::OnBeginDrag(Engine::PointerEventData& e) {
  if (!IsInteractable() || !CanPassRestrict()) return;
  // Set even without a scroll view, so a drag cancels both the click and the pending hold.
  isDragged = true;
  if (scrollRect) scrollRect->OnBeginDrag(e);
}

void ButtonExBase::OnDrag(Engine::PointerEventData& e) {
  if (IsInteractable() && CanPassRestrict() && scrollRect) scrollRect->OnDrag(e);
}

void ButtonExBase::OnEndDrag(Engine::PointerEventData& e) {
  // Unlike the start and the moves, the end is passed on without the interactable check: a button
  // disabled in mid-drag must still let the scroll view finish.
  if (scrollRect) scrollRect->OnEndDrag(e);
}

void ButtonEx::DefaultEvents() {
  ButtonExBase::DefaultEvents();
  // Filled on first use, so a value assigned earlier by other code is kept.
  if (defaultSFX_GUID.empty()) defaultSFX_GUID = defaultSFX;
  if (auto* audio = AudioService::GetInstance<IAudioController>())
    audio->PlaySFX(std::any(sfx.empty() ? defaultSFX_GUID : sfx));
}

void ButtonExWithPrice::UpdatePrice(double price) {
  if (!costLabel) return;
  // A NaN or infinite price is shown as 0 between prefix and suffix.
  costLabel->SetText(prefix + Engine::FormatNumber(std::isfinite(price) ? price : 0.0, "0") + suffix);
}

void RegisterButtonExClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ButtonExBase>("RavikCommon.ButtonExBase");
  ClassRegistry::Register<ButtonEx>("RavikCommon.ButtonEx");
  ClassRegistry::Register<ButtonExWithPrice>("RavikCommon.ButtonExWithPrice");
  RegisterUIHelperClasses();
}

}  // namespace RavikCommon

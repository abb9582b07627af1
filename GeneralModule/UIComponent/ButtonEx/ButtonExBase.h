#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"

#include "engine/ui/Text.h"

namespace RavikCommon {

// The game's button: clicks on release (not after leaving, dragging or a fired hold), a press
// animation and a short input block after each click, hold and hold-repeat events, drags passed
// to an enclosing scroll view, and a process-wide restriction to one button (tutorial focus).
class ButtonExBase : public Engine::Button,
                     public Engine::IInitializePotentialDragHandler,
                     public Engine::IBeginDragHandler,
                     public Engine::IDragHandler,
                     public Engine::IEndDragHandler {
 public:
  using Extends = Engine::Extends<ButtonExBase, Engine::Button>;
  static bool DebugUIEvents;
  static Engine::Ref<ButtonExBase> RestrictTarget;

  bool bypassRestrictTarget = false;
  bool animate_Scale = false;
  Engine::Ref<Engine::Transform> alterTarget;
  float blockTime = 0.3f;
  float holdTriggerTime = 0.5f;
  Engine::Ref<Engine::ScrollRect> scrollRect;

  template <class V>
  void VisitFields(V& v) {
    Button::VisitFields(v);
    v("bypassRestrictTarget", bypassRestrictTarget);
    v("animate_Scale", animate_Scale);
    v("alterTarget", alterTarget);
    v("blockTime", blockTime);
    v("holdTriggerTime", holdTriggerTime);
    v("scrollRect", scrollRect);
  }

  // One step of the click event; the default step is marked so it can be kept or moved.
  struct ClickStep {
    std::function<void()> action;
    bool isDefault = false;
  };
  std::vector<ClickStep> OnClick;
  std::function<void()> OnHold, OnHoldRepeat;
  std::function<void()> ExtraOneOffOnClickEvent;
  Engine::Tweener scaleTweener;

  float holdTime = 0;
  bool isClicked = false, holdEventTriggered = false, isExited = false, isDragged = false;

  bool CanPassRestrict() const;
  Engine::Text* Label();

  virtual void DefaultEvents();
  virtual void Setup(const std::string& str, std::function<void()> action);
  virtual void Setup(std::function<void()> action);

  void ResetAllClickEvent(bool keepDefaultEvent = true);
  void ResetDefaultClickEvent();
  void SetupExtraOneOffOnClickEvent(std::function<void()> action);
  void SetupOnHoldEvent(std::function<void()> action, float holdTriggerTime = 0.5f);
  void SetupOnHoldRepeatEvent(std::function<void()> action, float holdTriggerTime = 0.5f);
  void ManualSetupScrollRect(Engine::ScrollRect* rect) { scrollRect = rect; }
  void AutoSetupScrollRect();
  void StartInputEvent();
  void ResetInputEvent();
  void ScaleAnimation();
  void BlockInputByTime();
  void ShowGhost() {}
  // Runs the click event now (as a release over the button would).
  void InvokeClick();
  int extClickCount() const { return extClicks_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnPointerDown(Engine::PointerEventData& e) override;
  void OnPointerUp(Engine::PointerEventData& e) override;
  void OnPointerExit(Engine::PointerEventData& e) override;
  void OnPointerClick(Engine::PointerEventData& e) override {}
  void OnInitializePotentialDrag(Engine::PointerEventData& e) override;
  void OnBeginDrag(Engine::PointerEventData& e) override;
  void OnDrag(Engine::PointerEventData& e) override;
  void OnEndDrag(Engine::PointerEventData& e) override;

 protected:
  bool ReceivesUpdates() const override { return true; }
  void _EnableInput();

 private:
  Engine::Ref<Engine::Text> label_;
  bool labelSearched_ = false;
  Engine::Vector3 _originScale{0, 0, 0};
  int extClicks_ = 0;
};

// The extended button with its click sound (by event path; empty plays the default).
class ButtonEx : public ButtonExBase {
 public:
  using Extends = Engine::Extends<ButtonEx, ButtonExBase>;
  static constexpr const char* defaultSFX = "event:/UI/DefaultClickButton";
  static std::string defaultSFX_GUID;
  std::string sfx;
  template <class V>
  void VisitFields(V& v) {
    ButtonExBase::VisitFields(v);
    v("sfx", sfx);
  }
  void DefaultEvents() override;
};

// A button showing a price: prefix, the whole number, suffix.
class ButtonExWithPrice : public ButtonEx {
 public:
  using Extends = Engine::Extends<ButtonExWithPrice, ButtonEx>;
  Engine::Ref<Engine::Text> costLabel;
  std::string prefix, suffix;
  template <class V>
  void VisitFields(V& v) {
    ButtonEx::VisitFields(v);
    v("costLabel", costLabel);
    v("prefix", prefix);
    v("suffix", suffix);
  }
  void UpdatePrice(double price);
};

void RegisterButtonExClasses();

}  // namespace RavikCommon

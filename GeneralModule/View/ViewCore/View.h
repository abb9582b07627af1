#pragma once
#include <any>
#include <functional>
#include <string_view>
#include <vector>

#include "GeneralModule/UIComponent/UIComponent.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "engine/core/Event.h"

namespace RavikCommon {

class ViewController;

// A screen: the screen manager creates it from its template, gives it its id and runs its
// life-cycle steps in order (PreSetup, Setup, LateSetup, Show, AfterShow; PreDismiss, OnClose,
// Dismiss, AfterDismiss). PreSetup and PreDismiss must call their callback once; Show and
// Dismiss call theirs when their entrance or exit ends (static views may get none).
class View : public UIComponent {
 public:
  using Extends = Engine::Extends<View, UIComponent>;
  ViewIdentifier viewIdentifier;
  Engine::Event<> OnClose;
  static bool isReady;

  // Raised once when the view's object is destroyed (however it ends).
  Engine::Event<> OnDestroyed;

  virtual void PreSetup(std::function<void()> onComplete) {
    if (onComplete) onComplete();
  }
  virtual void Setup(const std::any& param) {}
  virtual void LateSetup() {}
  virtual void Show(std::function<void()> onComplete) {
    if (onComplete) onComplete();
  }
  virtual void AfterShow() { isReady = true; }
  virtual void PreDismiss(std::function<void()> onComplete) {
    if (onComplete) onComplete();
  }
  virtual void Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) {
    if (onComplete) onComplete();
  }
  virtual void AfterDismiss() {}
  virtual void Back() {}

  // The registrations of a view class by its name (empty for none).
  static std::vector<ViewInfoAttribute> GetViewInfo(std::string_view className);

  bool isClosing() const { return closing_; }
  void OnDestroy() override { OnDestroyed.Invoke(); }

 private:
  friend class ViewController;
  bool closing_ = false;
};

}  // namespace RavikCommon

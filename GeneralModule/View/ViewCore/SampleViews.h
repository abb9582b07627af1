/*
 * Declares screens that exercise ViewController without real content. SampleView overrides the
 * life-cycle steps to log them, SlowView keeps the controller waiting, and the two bars add the
 * interfaces through which the controller talks to its static bars. RegisterSampleViewClasses must
 * run before these classes can be found by name.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"

// Sample screens of the screen framework (content under "Samples/Views/"): each writes its
// life-cycle steps to one shared log.
namespace Samples {

using RavikCommon::ViewIdentifier;

std::vector<std::string>& SampleLog();

class SampleView : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<SampleView, RavikCommon::View>;
  // Used by Setup when the screen has a VirtualList among its children; otherwise it has no
  // effect.
  int rowCount = 0;
  int openOnClick = 0;  // pop-up opened by the button (0: none)
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("rowCount", rowCount);
    v("openOnClick", openOnClick);
  }
  void PreSetup(std::function<void()> onComplete) override;
  void Setup(const std::any& param) override;
  void LateSetup() override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void PreDismiss(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) override;
  void AfterDismiss() override;
  void OnButton();

 protected:
  void Log(const std::string& step);
};

// Holds its pre-set-up and its entrance until released (a screen that loads first).
class SlowView : public SampleView {
 public:
  using Extends = Engine::Extends<SlowView, SampleView>;
  // Static, so SlowViews share them: a second one replaces the callbacks held for the first.
  // Invoke the held function to let the controller carry on.
  static std::function<void()> heldPreSetup, heldShow;
  void PreSetup(std::function<void()> onComplete) override;
  void Show(std::function<void()> onComplete) override;
};

// Must derive from both bases: the controller holds it as a View and reaches the interface by
// dynamic_cast.
class PlayerInfoBar : public SampleView, public RavikCommon::IPlayerInfoBar {
 public:
  using Extends = Engine::Extends<PlayerInfoBar, SampleView>;
  void SwitchSimpleMode(bool toSimple) override;
};

class NavigationBar : public SampleView, public RavikCommon::INavigationBar {
 public:
  using Extends = Engine::Extends<NavigationBar, SampleView>;
  void OnSubViewShowed(ViewIdentifier id) override;
  void OnSubviewClosed(ViewIdentifier id) override;
  void SetHomeButtonAvailable(bool isActive) override;
  void OnAllSubviewClosed() override;
  void ForceGoHome(std::function<void()> callback) override;
  void SwitchMainSubPanel(bool toMainMenuOn, bool skipAnimation, bool keepStaminaWhenOff) override;
};

void RegisterSampleViewClasses();

}  // namespace Samples

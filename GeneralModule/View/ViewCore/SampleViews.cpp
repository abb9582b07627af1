/*
 * Writes a line to a shared log for the life-cycle steps of the sample screens, so the order in
 * which ViewController runs them can be read back. SampleView logs a step first and then forwards
 * to View where the base has a callback to run or state to set. SlowView stores its callbacks
 * instead, which halts the chain until someone calls them. The two bars log what the controller
 * tells them.
 */
#include "GeneralModule/View/ViewCore/SampleViews.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Samples {

std::vector<std::string>& SampleLog() {
  // Created on first use, so it does not depend on the order of static initialisation. Callers get
  // a mutable reference and may clear it.
  static std::vector<std::string> log;
  return log;
}

std::function<void()> SlowView::heldPreSetup, SlowView::heldShow;

void SampleView::Log(const std::string& step) { SampleLog().push_back(gameObject()->name() + " " + step); }

void SampleView::PreSetup(std::function<void()> onComplete) {
  // Logged before forwarding, because the base runs the callback at once and Setup would otherwise
  // be logged ahead of PreSetup.
  Log("PreSetup");
  View::PreSetup(std::move(onComplete));
}

void SampleView::Setup(const std::any& param) {
  Log("Setup");
  if (auto* list = gameObject()->GetComponentInChildren<Engine::VirtualList>(true)) {
    // Set before SetCount, so rows filled during that call already have their handler. Index 3
    // gives the label "Row 3".
    list->onFill = [](Engine::GameObject* row, int index) {
      if (auto* label = row->GetComponentInChildren<Engine::Text>(true)) label->SetText("Row " + std::to_string(index));
    };
    list->SetCount(rowCount);
  }
}

void SampleView::LateSetup() { Log("LateSetup"); }

void SampleView::Show(std::function<void()> onComplete) {
  Log("Show");
  View::Show(std::move(onComplete));
}

void SampleView::AfterShow() {
  Log("AfterShow");
  // The base sets View::isReady, which an override must not lose.
  View::AfterShow();
}

void SampleView::PreDismiss(std::function<void()> onComplete) {
  Log("PreDismiss");
  View::PreDismiss(std::move(onComplete));
}

void SampleView::Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) {
  Log("Dismiss " + nextViewID.ToString());
  View::Dismiss(std::move(onComplete), nextViewID);
}

void SampleView::AfterDismiss() { Log("AfterDismiss"); }

void SampleView::OnButton() {
  Log("Button");
  if (openOnClick != 0) RavikCommon::ViewController::ShowPopupView(openOnClick);
}

void SlowView::PreSetup(std::function<void()> onComplete) {
  Log("PreSetup");
  heldPreSetup = std::move(onComplete);
}

void SlowView::Show(std::function<void()> onComplete) {
  Log("Show");
  // View::Show is not called, so AfterShow waits until heldShow is invoked.
  heldShow = std::move(onComplete);
}

void PlayerInfoBar::SwitchSimpleMode(bool toSimple) { Log(std::string("SwitchSimpleMode ") + (toSimple ? "on" : "off")); }

void NavigationBar::OnSubViewShowed(ViewIdentifier id) { Log("OnSubViewShowed " + id.ToString()); }
void NavigationBar::OnSubviewClosed(ViewIdentifier id) { Log("OnSubviewClosed " + id.ToString()); }
void NavigationBar::SetHomeButtonAvailable(bool isActive) { Log(std::string("HomeButton ") + (isActive ? "on" : "off")); }
void NavigationBar::OnAllSubviewClosed() { Log("OnAllSubviewClosed"); }
void NavigationBar::ForceGoHome(std::function<void()> callback) {
  Log("ForceGoHome");
  // CloseSubview passes nullptr here, hence the test.
  if (callback) callback();
}
void NavigationBar::SwitchMainSubPanel(bool toMainMenuOn, bool skipAnimation, bool) {
  // A forced sub-panel arrives as (false, true) and is logged as "SwitchMainSubPanel sub at once";
  // the third argument is ignored.
  Log(std::string("SwitchMainSubPanel ") + (toMainMenuOn ? "main" : "sub") + (skipAnimation ? " at once" : ""));
}

void RegisterSampleViewClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<SampleView>("Samples.SampleView");
  ClassRegistry::Register<SlowView>("Samples.SlowView");
  ClassRegistry::Register<PlayerInfoBar>("Samples.PlayerInfoBar");
  ClassRegistry::Register<NavigationBar>("Samples.NavigationBar");
  // Makes OnButton callable by its name; the message arguments are dropped.
  ClassRegistry::RegisterMethod<SampleView>("OnButton",
                                            [](SampleView& v, std::span<const Engine::MessageArg>) { v.OnButton(); });
}

}  // namespace Samples

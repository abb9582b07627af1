/*
 * Opens pop-ups through the screen manager and joins its close and destroy events into one
 * callback.
 */
#include "Programme/ViewController/ViewPopUpPresenter.h"

#include <memory>

#include "GeneralModule/View/ViewCore/ViewController.h"

namespace Game {

void ViewPopUpPresenter::Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) {
  // Shared by both subscriptions, so whichever event comes first uses up the callback for the
  // other.
  auto once = std::make_shared<std::function<void()>>(std::move(onClosed));
  auto fire = [once] {
    if (!*once) return;
    // Taken out and cleared before the call, so a callback that triggers the other event finds
    // nothing left to run.
    auto f = std::move(*once);
    *once = nullptr;
    f();
  };
  RavikCommon::View* view = RavikCommon::ViewController::ShowPopupView(viewId, std::move(param), waitAFrame);
  if (!view) return fire();
  view->OnClose.Subscribe(fire);
  view->OnDestroyed.Subscribe(fire);
}

void InstallViewPopUpPresenter() { IPopUpPresenter::Set(std::make_shared<ViewPopUpPresenter>()); }

}  // namespace Game

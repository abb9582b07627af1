/*
 * Keeps the installed presenter in one process-wide slot and falls back to a logging one that
 * closes views at once, so flows waiting on a view go on without screens.
 */
#include "Programme/Core/Controller/PopUpPresenter.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Singletons.h"

namespace Game {

namespace {

std::shared_ptr<IPopUpPresenter>& Installed() {
  static std::shared_ptr<IPopUpPresenter> presenter = [] {
    Engine::Singletons::Register([] { Installed().reset(); });
    return std::shared_ptr<IPopUpPresenter>();
  }();
  return presenter;
}

}  // namespace

void IPopUpPresenter::Set(std::shared_ptr<IPopUpPresenter> presenter) { Installed() = std::move(presenter); }

IPopUpPresenter& IPopUpPresenter::Get() {
  static LoggingPopUpPresenter fallback;
  auto& presenter = Installed();
  return presenter ? *presenter : fallback;
}

void LoggingPopUpPresenter::Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) {
  RavikCommon::EditorDebug::Log("PopUp: no screens; view " + std::to_string(viewId) + " closes at once");
  // any_cast on a pointer gives null for another type, so parameters of other kinds skip both
  // blocks. The record's own completion runs before onClosed tells the caller that the view is
  // gone.
  if (auto* result = std::any_cast<GetItemResultPopUpParam>(&param); result && result->OnComplete) {
    result->OnComplete();
  }
  if (auto* narrative = std::any_cast<NarrativePopUpParam>(&param); narrative && narrative->OnComplete) {
    narrative->OnComplete();
  }
  if (onClosed) onClosed();
}

}  // namespace Game

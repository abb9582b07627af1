/*
 * Holds the process-wide account source that the player's records query, with a stateless base
 * object standing in while none is installed.
 */
#include "Programme/Data/AccountSource.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Singletons.h"

namespace Data {

namespace {

std::shared_ptr<const AccountSource>& Installed() {
  static std::shared_ptr<const AccountSource> source = [] {
    Engine::Singletons::Register([] { Installed().reset(); });
    return std::shared_ptr<const AccountSource>();
  }();
  return source;
}

}  // namespace

void AccountSource::AddStackingPopUp(int viewId, std::vector<ItemDataPtr> items, std::function<void()> onComplete,
                                     bool waitAFrame) const {
  RavikCommon::EditorDebug::LogWarning("AddStackingPopUp: no screens to show view " + std::to_string(viewId));
  // Runs the callback even though nothing is shown, so a caller waiting for the pop-up to close
  // carries on.
  if (onComplete) onComplete();
}

void AccountSource::Set(std::shared_ptr<const AccountSource> source) { Installed() = std::move(source); }

// The reference is not owning: a later Set or singleton reset may destroy the source behind it.
const AccountSource& AccountSource::Get() {
  static const AccountSource base;
  const auto& source = Installed();
  return source ? *source : base;
}

}  // namespace Data

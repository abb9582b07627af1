/*
 * Finds the home screen for the mission pop-ups: a source function answers when one is set,
 * otherwise the current view is cast, giving null if it is no host.
 */
#include "Programme/ViewController/Mission/HomeMissionHost.h"

#include "GeneralModule/View/ViewCore/ViewController.h"

namespace Game {

namespace {
std::function<IHomeMissionHost*()>& Source() {
  static std::function<IHomeMissionHost*()> source;
  return source;
}
}  // namespace

IHomeMissionHost* IHomeMissionHost::Current() {
  if (Source()) return Source()();
  return dynamic_cast<IHomeMissionHost*>(RavikCommon::ViewController::GetCurrentView());
}

void IHomeMissionHost::SetSource(std::function<IHomeMissionHost*()> source) { Source() = std::move(source); }

}  // namespace Game

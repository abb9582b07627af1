/*
 * Drives an event icon that leads to the event's stages and can be locked with a message. Setup
 * stores the event, wires the tap and unlocks the icon; CheckStageRankRequirement then compares
 * the player's rank with the event's theaters and locks or unlocks it. Setup must run before that
 * check, which does nothing without an event.
 */
#include "Programme/UI/Event/EventNaviIcon.h"

#include <climits>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

std::string EventNaviIcon::FolderPath(const std::string& theaterPath) {
  if (!theaterPath.empty() && theaterPath.back() == '/') return theaterPath;
  return theaterPath + "/";
}

void EventNaviIcon::Setup(const Data::EventDataPtr& eventData) {
  data = eventData;
  if (data && !data->theaterPath.empty() && button) {
    // The tap captures a copy of the path, so it does not depend on what data holds later.
    const std::string path = data->theaterPath;
    button->Setup([path] {
      auto& runtime = RuntimeData::GetInstance();
      if (runtime.theaterDict.empty()) return;
      const std::string folder = FolderPath(path);
      auto open = [folder] {
        // The current view is looked up when the callback runs, not at the tap, so nothing opens
        // if Home_View is no longer current.
        if (auto* home = RavikCommon::ViewController::GetCurrentView<Home_View>())
          home->ForceGoStageCatalog(RuntimeData::GetInstance().theaterDict, folder);
      };
      if (auto* root = GameBase_Project::Instance())
        root->FadeInOutCover(CoverWait, open);
      else
        open();
    });
  }
  blockMessage.clear();
  DisableBlock();
}

void EventNaviIcon::EnableBlock(const std::string& message) {
  blocked_ = true;
  if (button) button->interactable = false;
  if (lockObject) lockObject->SetActive(true);
  blockMessage = message;
  if (blockMessageLabel) blockMessageLabel->SetText(message);
}

void EventNaviIcon::DisableBlock() {
  blocked_ = false;
  if (button) button->interactable = true;
  if (lockObject) lockObject->SetActive(false);
  blockMessage.clear();
  if (blockMessageLabel) blockMessageLabel->SetText("");
}

void EventNaviIcon::CheckStageRankRequirement(const std::vector<Data::TheaterDataPtr>& theaters) {
  if (!data) return;
  // INT_MAX marks that no theater of this event was found, which leaves the icon unlocked. With
  // requirements 12 and 5 the lowest is 5: rank 4 is locked, rank 5 is not.
  int lowest = INT_MAX;
  for (const auto& t : theaters)
    if (t && t->eventID == data->id) lowest = std::min(lowest, t->rankRequire);
  auto user = RuntimeData::UserData();
  if (lowest != INT_MAX && user && user->rank < lowest)
    EnableBlock(Translate::T("UI/RankRequirement", "\n" + std::to_string(lowest)));
  else
    DisableBlock();
}

}  // namespace Game

/*
 * Fills the achievements pop-up and claims its rewards. Setup takes the missions from the opener
 * and calls RefreshAchievement, which joins the mission, the player's record and the reached
 * theaters into rows built by MissionTaskList. Both claim methods send a request whose callback
 * runs the refresh again, so rows, dots and the claim-all button change together. Dismiss hands
 * the final dot state to the home screen.
 */
#include "Programme/ViewController/Mission/AchievementPanel_View.h"

#include <algorithm>

#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "engine/core/EnumNames.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

void AchievementPanel_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null for another type instead of throwing, so without a
  // Param the dictionary stays as it was.
  if (const auto* given = std::any_cast<Param>(&obj)) missionDataDict = given->missionDataDict;
  if (achievementRoot) achievementRoot->gameObject()->SetActive(true);
  RefreshAchievement(std::string(Data::MissionData::Achievement));
  Engine::Ref<AchievementPanel_View> self(this);
  auto close = [self] {
    GameFlow::ResumePauseGame();
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (blockButton) blockButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
}

void AchievementPanel_View::RefreshAchievement(const std::string& missionID) {
  currentMissionID = missionID;
  const Data::MissionDataPtr* mission = missionDataDict.Find(missionID);
  // Stays null when there is no user or no record for this mission, and is passed on as null.
  Data::MissionRecordDataPtr record;
  if (auto user = RuntimeData::UserData()) {
    auto it = user->missionRecordDict.find(missionID);
    if (it != user->missionRecordDict.end()) record = it->second;
  }
  std::vector<std::string> reached;
  if (IHomeMissionHost* home = IHomeMissionHost::Current()) reached = home->ReachedTheaterIDs();
  Engine::Ref<AchievementPanel_View> self(this);
  bool any = false;
  // Both the lookup result and the stored pointer are tested, because the call below dereferences
  // both.
  if (mission && *mission) {
    any = MissionTaskList::BuildAchievements(
        missionID, **mission, record.get(), achievementTaskUnitDict, achievementTaskUnitPool, achievementUnitRoot.get(),
        [&reached](const Data::TaskData& task) {
          // Other task types are grouped by type name alone; stage clears get one kind per
          // theater. With reached {A, B}, a ClearStage task of theater C gives the kind
          // "ClearStage_C" with listable false.
          if (task.taskType != GameEnum::TaskType::ClearStage) return MissionTaskList::Kind{std::string(Engine::EnumName(task.taskType))};
          const bool listable = std::find(reached.begin(), reached.end(), task.theater) != reached.end();
          return MissionTaskList::Kind{"ClearStage_" + task.theater, listable};
        },
        [self](const std::string& m, const std::string& t) {
          if (self) self->ClaimAchievementTask(m, t);
        });
  } else {
    // Without the mission the page lists nothing.
    MissionTaskList::Recycle(achievementTaskUnitDict, achievementTaskUnitPool);
  }
  if (claimAllButton) {
    claimAllButton->interactable = any;
    // The handler captures its own copy of the id, since the parameter is a reference that may not
    // outlive this call.
    if (any)
      claimAllButton->Setup([self, missionID] {
        if (self) self->ClaimAll(missionID);
      });
    else
      claimAllButton->ResetAllClickEvent();
  }
  ShowDot(achievementDot.get(), any);
  ShowDot(claimDot.get(), any);
}

void AchievementPanel_View::ClaimAchievementTask(const std::string& missionID, const std::string& taskID) {
  Engine::Ref<AchievementPanel_View> self(this);
  std::make_shared<API::API_ClaimMissionTask>(missionID, taskID, [self](auto, auto) {
    // Rebuilds from the runtime user data, so the record is looked up afresh; the callback's
    // arguments are ignored.
    if (self) self->RefreshAchievement(std::string(Data::MissionData::Achievement));
  })->Request(true);
}

void AchievementPanel_View::ClaimAll(const std::string& missionID) {
  Engine::Ref<AchievementPanel_View> self(this);
  std::make_shared<API::API_ClaimAllMissionTask>(missionID, [self, missionID](auto, auto) {
    if (self) self->RefreshAchievement(missionID);
  })->Request(true);
}

void AchievementPanel_View::Show(std::function<void()> onComplete) {
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleIn(panelRoot.get(), std::move(onComplete));
}

void AchievementPanel_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  // A missing dot object counts as off. Without a home host the state is simply not passed on.
  if (IHomeMissionHost* home = IHomeMissionHost::Current())
    home->SetAchievementDot(achievementDot && achievementDot->activeSelf());
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleOut(panelRoot.get(), std::move(onComplete));
}

}  // namespace Game

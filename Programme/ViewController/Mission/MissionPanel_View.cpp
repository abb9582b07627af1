/*
 * Runs the mission panel: three tabs, where daily and weekly share one score page and achievements
 * have their own. OnTab picks the page and rebuilds it from the mission definitions and the
 * player's record, both looked up by mission id. Each rebuild returns its cells to a pool, lays
 * them out again, and sets the claim-all button and the dots. A claim only sends a request; its
 * callback runs the rebuild, which reads the record afresh.
 */
#include "Programme/ViewController/Mission/MissionPanel_View.h"

#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "engine/core/EnumNames.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

namespace {

// Looks the record up on each call rather than keeping it, so a rebuild after a claim sees the
// current one. Null means no user data or no record for this id, and callers have to allow for
// both.
Data::MissionRecordDataPtr PlayerRecord(const std::string& id) {
  auto user = RuntimeData::UserData();
  if (!user) return nullptr;
  auto it = user->missionRecordDict.find(id);
  return it == user->missionRecordDict.end() ? nullptr : it->second;
}

// Some unclaimed milestone is within the record's total.
bool MilestoneReady(const Data::MissionData* mission, const Data::MissionRecordData* record) {
  return mission && record && record->HaveCanClaimScoreReward(*mission);
}

}  // namespace

void ShowDot(Engine::GameObject* dot, bool on) {
  if (dot) dot->SetActive(on);
}

bool MissionPanel_View::CheckDot(const std::string& missionKey) {
  const Data::MissionRecordDataPtr record = PlayerRecord(missionKey);
  if (!record) return false;
  if (record->HaveAnyCanClaimTask()) return true;
  // Being static, this has no panel to ask and reads the shared mission table instead of
  // missionDataDict. It can therefore run while no panel is open.
  const Data::MissionDataPtr* mission = RuntimeData::GetInstance().missionDataDict.Find(missionKey);
  return mission && MilestoneReady(mission->get(), record.get());
}

// Returns null for an unknown id. Refresh then shows no tasks, and RefreshAchievement just
// recycles its cells.
Data::MissionDataPtr MissionPanel_View::Mission(const std::string& id) const {
  const Data::MissionDataPtr* found = missionDataDict.Find(id);
  return found ? *found : nullptr;
}

void MissionPanel_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  missionDataDict = param.missionDataDict;
  Engine::Ref<MissionPanel_View> self(this);
  if (toggleGroup) {
    toggleGroup->Setup(0, [self](int index, bool on) {
      if (self) self->OnTab(index, on);
    });
  }
  // Fills the daily page straight away. missionDataDict must already be set, because the rebuild
  // looks its mission up there.
  OnTab(0, true);
  // The weekly and achievement pages are not built yet, so their dots come from CheckDot. The
  // daily dot was set by the rebuild just above.
  ShowDot(weeklyDot.get(), CheckDot(std::string(Data::MissionData::Weekly)));
  ShowDot(achievementDot.get(), CheckDot(std::string(Data::MissionData::Achievement)));
  auto close = [self] {
    // Kept outside the test on self, so the game resumes even if the view is already gone.
    GameFlow::ResumePauseGame();
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (blockButton) blockButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
}

// A tab switch can report the tab going off as well as the one coming on; only the latter triggers
// a rebuild.
void MissionPanel_View::OnTab(int index, bool on) {
  if (!on) return;
  const bool scorePage = index == 0 || index == 1;
  if (scoreRewardPanelRoot) scoreRewardPanelRoot->gameObject()->SetActive(scorePage);
  if (achievementRoot) achievementRoot->gameObject()->SetActive(!scorePage);
  if (index == 0) Refresh(std::string(Data::MissionData::Daily));
  else if (index == 1) Refresh(std::string(Data::MissionData::Weekly));
  else if (index == 2) RefreshAchievement(std::string(Data::MissionData::Achievement));
}

// An empty action greys the button out and clears its click handler, so no action of a previously
// shown mission stays attached.
void MissionPanel_View::SetClaimAll(std::function<void()> action) {
  if (!claimAllButton) return;
  claimAllButton->interactable = static_cast<bool>(action);
  if (action) claimAllButton->Setup(std::move(action));
  else claimAllButton->ResetAllClickEvent();
}

// Rebuilds the score page for one mission: score bar first, then the task cells in sorted order,
// then their regrouping, and last the claim-all button and dots, which depend on what the cell
// loop found.
void MissionPanel_View::Refresh(const std::string& missionID) {
  currentMissionID = missionID;
  const Data::MissionDataPtr mission = Mission(missionID);
  const Data::MissionRecordDataPtr record = PlayerRecord(missionID);
  Engine::Ref<MissionPanel_View> self(this);
  if (scoreRewardPanel)
    scoreRewardPanel->Setup(mission, record, [self](const std::string& id) {
      if (self) self->ClaimMissionScoreReward(id);
    });

  // Has to come before the pool is topped up. Cells still in use are not in the pool, so its size
  // would fall short and extra cells would be created.
  MissionTaskList::Recycle(missionTaskUnitDict, missionTaskUnitPool);
  const std::vector<Data::TaskDataPtr> tasks = mission ? MissionTaskList::SortedTasks(*mission) : std::vector<Data::TaskDataPtr>{};
  while (missionTaskUnitPool.size() < tasks.size() && unitRoot) {
    MissionTaskUnit* cell = MissionTaskUnit::CreateInstance(unitRoot.get());
    if (!cell) break;
    cell->gameObject()->SetActive(false);
    missionTaskUnitPool.push(cell);
  }
  std::vector<MissionTaskUnit*> claimable, claimed;
  auto onClaim = [self](const std::string& m, const std::string& t) {
    if (self) self->ClaimTask(m, t);
  };
  for (const Data::TaskDataPtr& task : tasks) {
    MissionTaskUnit* cell = MissionTaskList::Take(missionTaskUnitPool, unitRoot.get());
    if (!cell) break;
    cell->transform()->SetAsLastSibling();
    const Data::TaskRecordDataPtr taskRecord = MissionTaskList::RecordOf(record.get(), task->taskID);
    cell->Setup(missionID, task->taskID, task, taskRecord, onClaim);
    missionTaskUnitDict.GetOrAdd(task->taskID) = cell;
    // Claimed is tested first, so a record with both flags set counts as claimed and does not
    // enable claim-all.
    if (taskRecord && taskRecord->claimed) claimed.push_back(cell);
    else if (taskRecord && taskRecord->canClaim) claimable.push_back(cell);
  }
  // Moves claimable cells to the top and claimed ones to the bottom. Walking backwards keeps the
  // sorted order: with A claimed and B and D claimable, A B C D becomes D A B C, then B D A C, and
  // the next loop makes it B D C A.
  for (auto it = claimable.rbegin(); it != claimable.rend(); ++it) (*it)->transform()->SetAsFirstSibling();
  for (MissionTaskUnit* cell : claimed) cell->transform()->SetAsLastSibling();
  MissionTaskList::ScrollToTopSoon(scoreRewardScrollRect.get());

  bool dot = true;
  // Tasks go before milestones. The button claims score rewards only when no task is claimable, so
  // a player with both presses it twice, with the rebuild in between switching its action.
  if (!claimable.empty()) {
    SetClaimAll([self, missionID] {
      if (self) self->ClaimAll(missionID);
    });
  } else if (scoreRewardPanel && scoreRewardPanel->HaveCanClaim) {
    SetClaimAll([self, missionID] {
      if (self) self->ClaimMissionScoreReward(missionID);
    });
  } else {
    SetClaimAll({});
    dot = false;
  }
  ShowDot(claimDot.get(), dot);
  if (missionID == Data::MissionData::Daily) ShowDot(dailyDot.get(), dot);
  if (missionID == Data::MissionData::Weekly) ShowDot(weeklyDot.get(), dot);
}

void MissionPanel_View::RefreshAchievement(const std::string& missionID) {
  currentMissionID = missionID;
  const Data::MissionDataPtr mission = Mission(missionID);
  const Data::MissionRecordDataPtr record = PlayerRecord(missionID);
  Engine::Ref<MissionPanel_View> self(this);
  bool any = false;
  if (mission) {
    // The kind is the name of the task type, so tasks of one type compete for the same slot. The
    // result tells whether anything can be claimed and drives both the button and the dots.
    any = MissionTaskList::BuildAchievements(
        missionID, *mission, record.get(), achievementTaskUnitDict, achievementTaskUnitPool, achievementUnitRoot.get(),
        [](const Data::TaskData& task) { return MissionTaskList::Kind{std::string(Engine::EnumName(task.taskType))}; },
        [self](const std::string& m, const std::string& t) {
          if (self) self->ClaimAchievementTask(m, t);
        });
  } else {
    MissionTaskList::Recycle(achievementTaskUnitDict, achievementTaskUnitPool);
  }
  MissionTaskList::ScrollToTopSoon(achievementScrollRect.get());
  if (any) {
    SetClaimAll([self, missionID] {
      if (self) self->ClaimAll(missionID);
    });
  } else {
    SetClaimAll({});
  }
  ShowDot(achievementDot.get(), any);
  ShowDot(claimDot.get(), any);
}

void MissionPanel_View::ClaimTask(const std::string& missionID, const std::string& taskID) {
  Engine::Ref<MissionPanel_View> self(this);
  std::make_shared<API::API_ClaimMissionTask>(missionID, taskID, [self, missionID](auto, auto) {
    if (self) self->Refresh(missionID);
  })->Request(true);
}

void MissionPanel_View::ClaimAll(const std::string& missionID) {
  Engine::Ref<MissionPanel_View> self(this);
  std::make_shared<API::API_ClaimAllMissionTask>(missionID, [self, missionID](auto, auto) {
    if (!self) return;
    // Achievements have their own cells and scroll view, so the rebuild has to match the mission
    // that was claimed.
    if (missionID == Data::MissionData::Achievement) self->RefreshAchievement(missionID);
    else self->Refresh(missionID);
  })->Request(true);
}

void MissionPanel_View::ClaimAchievementTask(const std::string& missionID, const std::string& taskID) {
  Engine::Ref<MissionPanel_View> self(this);
  std::make_shared<API::API_ClaimMissionTask>(missionID, taskID, [self](auto, auto) {
    if (self) self->RefreshAchievement(std::string(Data::MissionData::Achievement));
  })->Request(true);
}

void MissionPanel_View::ClaimMissionScoreReward(const std::string& missionID) {
  // Checks again at the moment of the tap and sends nothing when no milestone is ready.
  if (!MilestoneReady(Mission(missionID).get(), PlayerRecord(missionID).get())) return;
  Engine::Ref<MissionPanel_View> self(this);
  std::make_shared<API::API_ClaimAllMissionScoreReward>(missionID, [self, missionID](auto, auto) {
    if (self) self->Refresh(missionID);
  })->Request(true);
}

void MissionPanel_View::Show(std::function<void()> onComplete) {
  // With nothing to animate, the callback still has to run, or a caller waiting for the view to
  // appear would never continue. Dismiss does the same.
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleIn(panelRoot.get(), std::move(onComplete));
}

void MissionPanel_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  // Runs as closing starts, before the scale-out, and so does not wait for the animation.
  if (param.OnCloseAction) param.OnCloseAction();
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleOut(panelRoot.get(), std::move(onComplete));
}

}  // namespace Game

/*
 * Turns a task and the player's record of it into the look of a list cell. Setup stores the data,
 * fills text, reward and progress, derives the status from the record and passes it to
 * SetupStatus, which sets the button and the done panel. Only then does it bind or clear the click
 * handler. Cells are reused for other tasks, so each Setup has to overwrite what the previous task
 * left.
 */
#include "Programme/UI/Mission/MissionTaskUnit.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/MissionData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "engine/core/EnumNames.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using TT = GameEnum::TaskType;

MissionTaskUnit* MissionTaskUnit::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<MissionTaskUnit>(ResourceInfoAttributes()[0].ResourceID(), parent, true);
}

MissionTaskUnit::Status MissionTaskUnit::StatusOf(const Data::TaskRecordData* record) {
  // A null record, or one whose canClaim is false, is WIP even if its claimed flag is set.
  if (!record || !record->canClaim) return Status::WIP;
  return record->claimed ? Status::Claimed : Status::CanClaim;
}

std::string MissionTaskUnit::TaskText(const Data::TaskData& task) {
  if (task.taskType == TT::ClearStage && !task.theater.empty())
    return Translate::T("UI/TaskType_ClearStage", Translate::T("Stage/" + task.theater), task.count);
  // A stage clear without its stage stays the plain text; the other kinds' texts take the count.
  if (task.taskType == TT::ClearStage) return GameEnumExtension::TaskTypeName(task.taskType);
  return Translate::T("UI/TaskType_" + std::string(Engine::EnumName(task.taskType)), task.count);
}

void MissionTaskUnit::Setup(const std::string& mission, const std::string& task, const Data::TaskDataPtr& data,
                            const Data::TaskRecordDataPtr& record, ClaimAction onClaim) {
  missionID = mission;
  taskID = task;
  taskData = data;
  recordData = record;
  const int count = data ? data->count : 0;
  if (contentLabel) contentLabel->SetText(data ? TaskText(*data) : std::string());
  if (scoreLabel) scoreLabel->SetText(std::to_string(data ? data->score : 0));
  if (progressBar) progressBar->Setup(0, static_cast<float>(count));
  // SetupStatus swaps these two for Claimed but does not swap them back for the other states.
  // Resetting them here is what lets a cell that last showed a claimed task show an open one.
  Parts::Show(missionDonePanel.get(), false);
  Parts::Show(claimBtnObject.get(), true);
  if (missionDoneLabel)
    missionDoneLabel->SetText(Translate::T(mission == Data::MissionData::Achievement ? "UI/Completed" : "UI/Claimed"));

  // Items and score share the reward area: a task with at least one reward item hides the score
  // root, and a task without data counts as having none.
  const bool items = data && !data->reward.empty();
  Parts::Show(scoreRoot.get(), !items);
  Parts::Show(itemRoot.get(), items);
  if (items) {
    // The icon is created on first need and kept, so later tasks in this cell only refill it.
    if (!itemIcon && itemRoot) {
      itemIcon = ItemIcon_Korvane::CreateInstance(itemRoot.get());
      if (itemIcon) itemIcon->FitToParentRect();
    }
    if (itemIcon) itemIcon->Setup(data->reward);
  }

  const Status state = StatusOf(record.get());
  if (progressBar) progressBar->Refresh(static_cast<float>(record ? record->progress : 0), true, true);
  SetupStatus(state);
  if (claimButton) {
    if (state == Status::CanClaim && onClaim) {
      // The ids are captured by value because the parameters are references that may not outlive
      // this call, while the click comes later.
      claimButton->Setup([onClaim, mission, task] { onClaim(mission, task); });
    } else {
      // Without this a reused cell would keep the click handler of the task it showed before.
      claimButton->ResetAllClickEvent();
    }
  }
}

void MissionTaskUnit::SetupStatus(Status status) {
  status_ = status;
  // Disabled first and enabled again only for CanClaim, so Claimed and WIP cannot be clicked.
  if (claimButton) claimButton->SetEnabled(false);
  if (canvasGroup) canvasGroup->alpha = 1;
  Engine::Graphic* tint = claimButton ? claimButton->targetGraphic.get() : nullptr;
  Engine::Text* label = claimButton ? claimButton->Label() : nullptr;
  switch (status) {
    case Status::Claimed:
      if (tint) tint->SetColor(canClaimColor);
      Parts::Show(missionDonePanel.get(), true);
      Parts::Show(claimBtnObject.get(), false);
      break;
    case Status::CanClaim:
      if (claimButton) claimButton->SetEnabled(true);
      if (tint) tint->SetColor(canClaimColor);
      if (label) label->SetText(Translate::T("UI/Claim"));
      break;
    case Status::WIP:
      if (tint) tint->SetColor(wipColor);
      if (label) label->SetText(Translate::T("UI/Claim"));
      break;
  }
}

}  // namespace Game

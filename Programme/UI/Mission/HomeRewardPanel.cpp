/*
 * Lays out one theater's reward tasks along a progress bar and plays their claim. Setup sorts the
 * tasks by count, gives the highest to the fixed final icon and the others to pooled small icons,
 * and records which rewards can be claimed and where they stand. StartClaimReward relies on those
 * records: it sends the request and starts the bar animation side by side, and the two meet in a
 * shared state that lets the items show once. Positions kept for the claim are fractions of the
 * bar width, the same scale as the fill amount.
 */
#include "Programme/UI/Mission/HomeRewardPanel.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

namespace {
// The hop time is for one direction, so going up and coming back takes 1 second in all.
constexpr float kHopHeight = 20, kHopSeconds = 0.5f, kFadeSeconds = 0.5f;

void ShowObject(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

Engine::RectTransform* RectOf(Engine::Component* c) {
  return c ? dynamic_cast<Engine::RectTransform*>(c->transform()) : nullptr;
}
}  // namespace

// ---- icons

HomeRewardIcon* HomeRewardIcon::CreateInstance(Engine::Transform* parent) {
  auto* icon = RavikCommon::ResourcesController::Create<HomeRewardIcon>(
      HomeRewardIcon::ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (icon) icon->transform()->SetLocalScale({1, 1, 1});
  return icon;
}

void HomeRewardIcon::Setup(const Data::TaskDataPtr& task) {
  if (!task) return;
  // The inner icon is kept across calls, because the panel reuses reward icons for other tasks.
  if (!itemIcon && iconRoot) itemIcon = Engine::Ref<ItemIcon_Korvane>(ItemIcon_Korvane::CreateInstance(iconRoot.get()));
  if (!itemIcon) return;
  itemIcon->Setup(task->reward);
  itemIcon->FitToParentRect();
  // The first reward alone decides whether a tap opens equipment details.
  if (task->reward.empty() || !task->reward.front() ||
      task->reward.front()->itemType != static_cast<int>(GameEnum::ItemType::Equipment) || !itemIcon->button)
    return;
  // The tap handler gets copies of the item pointer and the view number, so it does not need this
  // icon to be alive.
  const Data::ItemDataPtr first = task->reward.front();
  const int view = EquipmentDetailView();
  itemIcon->button->Setup([first, view] {
    auto equipment = Data::EquipmentServerData::CastFromItemData(first);
    if (!equipment) return;
    // The two pop-ups take different parameters: 221 gets the equipment itself, the other its
    // setting data.
    if (view == 221)
      RavikCommon::ViewController::ShowPopupView(view, EquipmentDetailInfoOnlyPopUpParam{nullptr, equipment});
    else
      RavikCommon::ViewController::ShowPopupView(view, EquipmentDetailPopUpParam{equipment->GetSettingData()});
  });
}

// A hop cut short could leave the item raised, so the running tween is stopped first and the
// position then put back to zero. WIP shows neither cover.
void HomeRewardIcon::SetupStatus(Status newStatus) {
  tweener_.Kill();
  status = newStatus;
  if (Engine::RectTransform* rt = RectOf(itemIcon.get())) rt->SetAnchoredPosition3D({0, 0, 0});
  ShowObject(claimedCover.get(), newStatus == Status::Claimed);
  ShowObject(canClaimCover.get(), newStatus == Status::CanClaim);
}

// The status changes only at the end of the sequence. Without a rect the hop is left out and the
// callback still sets Claimed.
void HomeRewardIcon::SetClaimed() {
  tweener_.Kill();
  Engine::RectTransform* rt = RectOf(itemIcon.get());
  Engine::Ref<HomeRewardIcon> self(this);
  tweener_ = Engine::Sequence::Create();
  if (rt) {
    tweener_.Append(Engine::Tween::AnchorPosY(rt, kHopHeight, kHopSeconds).SetEase(Engine::Ease::EaseInBack));
    tweener_.Append(Engine::Tween::AnchorPosY(rt, 0, kHopSeconds).SetEase(Engine::Ease::EaseOutBounce));
  }
  tweener_.AppendCallback([self] {
    if (self) self->SetupStatus(Status::Claimed);
  });
  tweener_.SetTarget(static_cast<const Engine::Object*>(this));
}

void HomeRewardIcon::OnDestroy() { tweener_.Kill(); }

// ---- panel

float HomeRewardPanel::BarWidth() const {
  return scoreProgressBarBaseRoot ? scoreProgressBarBaseRoot->rect().width : 0.0f;
}

float HomeRewardPanel::IconX(int count) const {
  const float usable = BarWidth() - progressBarLeftMargin - progressBarRightMargin;
  // Two tasks leave one small icon and no span: it stands at the left end.
  if (span_ <= 0) return progressBarLeftMargin;
  // With margins 120 and 125 on a bar 1245 wide, 1000 is usable. For tasks at 10, 20, 30 and 50
  // the first count is 10 and the span 20, so count 20 stands at 120 + 1000 * 10 / 20 = 620.
  return progressBarLeftMargin + usable * static_cast<float>(count - firstCount_) / static_cast<float>(span_);
}

void HomeRewardPanel::Setup(const Data::MissionDataPtr& missionData, const Data::MissionRecordDataPtr& recordData,
                            const std::string& currTheaterID, bool canClaim) {
  fade_.Kill();
  tweener_.Kill();
  if (canvasGroup) canvasGroup->alpha = 0;
  tasks_.clear();
  if (missionData)
    for (const auto& [id, task] : missionData->taskDict)
      if (task && task->theater == currTheaterID) tasks_.push_back(task);
  // Equal counts keep the order of the task dictionary. The last task after sorting belongs to the
  // final icon and sets the maximum score.
  std::stable_sort(tasks_.begin(), tasks_.end(), [](const auto& a, const auto& b) { return a->count < b->count; });
  const int n = static_cast<int>(tasks_.size());
  maxScore = n > 0 ? tasks_.back()->count : 0;
  canClaimIconPosInBar.clear();
  iconDict.clear();
  canClaimFinalTaskId.clear();
  // Icons in use go back to the pool before the list is cleared, so the layout below can take them
  // again.
  for (auto& icon : iconList) {
    if (!icon) continue;
    icon->gameObject()->SetActive(false);
    iconListPool.push_back(icon);
  }
  iconList.clear();

  auto user = RuntimeData::UserData();
  progress = 0;
  // A cleared theater counts as full progress; otherwise the best uncleared run counts, or 0 when
  // there is none.
  if (user && user->theaterClearRecordDict.contains(currTheaterID)) {
    progress = maxScore;
  } else if (user) {
    auto it = user->theaterUnClearRecordDict.find(currTheaterID);
    if (it != user->theaterUnClearRecordDict.end() && it->second) progress = it->second->bestProgress;
  }
  // A task without a record entry has not been reached yet.
  auto entryOf = [&](const std::string& taskID) -> Data::TaskRecordDataPtr {
    if (!recordData) return nullptr;
    Data::TaskRecordDataPtr entry;
    recordData->taskRecordDict.TryGetValue(taskID, entry);
    return entry;
  };
  const float width = BarWidth();
  currProgressPosInBar = 0;
  firstCount_ = n > 0 ? tasks_.front()->count : 0;
  // The span ends at the second highest task, as the highest has its own icon outside the row.
  // With two tasks both ends are the same task and the span is 0.
  span_ = n >= 2 ? tasks_[static_cast<size_t>(n - 2)]->count - firstCount_ : 0;
  if (n >= 2 && scoreRewardIconRoot) {
    while (static_cast<int>(iconListPool.size()) < n - 1) {
      HomeRewardIcon* made = HomeRewardIcon::CreateInstance(scoreRewardIconRoot.get());
      // A failed creation has to end the loop, since the pool would not grow; the layout loop then
      // stops when the pool runs out.
      if (!made) break;
      made->gameObject()->SetActive(false);
      iconListPool.emplace_back(made);
    }
    const float usable = width - progressBarLeftMargin - progressBarRightMargin;
    if (progress > 0 && width > 0) {
      float reached = 0;
      // In the example at IconX, progress 15 reaches 1000 * 5 / 20 = 250, and (250 + 120) / 1245
      // fills about 0.30 of the bar. The clamp caps progress beyond the last small icon.
      if (span_ > 0)
        reached = usable * static_cast<float>(std::max(progress - firstCount_, 0)) / static_cast<float>(span_);
      else if (maxScore > firstCount_)  // no span: from the small icon to the right end by the final count
        reached = usable * std::min(1.0f, static_cast<float>(std::max(progress - firstCount_, 0)) /
                                              static_cast<float>(maxScore - firstCount_));
      currProgressPosInBar = std::clamp((reached + progressBarLeftMargin) / width, 0.0f, 1.0f);
    }
    for (int i = 0; i < n - 1 && !iconListPool.empty(); ++i) {
      const Data::TaskDataPtr& task = tasks_[static_cast<size_t>(i)];
      Engine::Ref<HomeRewardIcon> icon = iconListPool.back();
      iconListPool.pop_back();
      // A pooled icon that no longer exists is dropped and the same task tried with the next one.
      // This ends because each pass takes one from the pool.
      if (!icon) {
        --i;
        continue;
      }
      iconList.push_back(icon);
      iconDict[task->taskID] = icon;
      icon->gameObject()->SetActive(true);
      icon->Setup(task);
      // With two tasks the one small icon shares the left end; later ones spread evenly.
      float x = IconX(task->count);
      // More than two tasks without a span means the small ones share one count. With four tasks
      // and 1000 usable they stand at 120, 620 and 1120.
      if (span_ <= 0 && n > 2) x = progressBarLeftMargin + usable * static_cast<float>(i) / static_cast<float>(n - 2);
      if (Engine::RectTransform* rt = RectOf(icon.get())) {
        Engine::Vector3 local = rt->localPosition();
        local.x = x;
        rt->SetLocalPosition(local);
      }
      Data::TaskRecordDataPtr entry = entryOf(task->taskID);
      if (!entry) {
        icon->SetupStatus(HomeRewardIcon::Status::WIP);
      } else if (entry->claimed) {
        icon->SetupStatus(HomeRewardIcon::Status::Claimed);
      } else if (entry->canClaim) {
        icon->SetupStatus(HomeRewardIcon::Status::CanClaim);
        // Stored as a fraction so the claim can compare it with the fill: 620 on a width of 1245
        // gives about 0.50.
        canClaimIconPosInBar[task->taskID] = width > 0 ? x / width : 0.0f;
      } else {
        icon->SetupStatus(HomeRewardIcon::Status::WIP);
      }
      // Reused icons come off the pool in another order, so the sibling order is set again to
      // follow the tasks.
      icon->transform()->SetAsLastSibling();
    }
  } else if (n == 1) {
    // One task: the bar shows how far the run reached towards it.
    currProgressPosInBar = maxScore > 0 ? std::clamp(static_cast<float>(progress) / maxScore, 0.0f, 1.0f) : 0.0f;
  }
  if (n > 0 && finalRewardIcon) {
    const Data::TaskDataPtr& last = tasks_.back();
    finalRewardIcon->Setup(last);
    Data::TaskRecordDataPtr entry = entryOf(last->taskID);
    if (!entry) {
      finalRewardIcon->SetupStatus(HomeRewardIcon::Status::WIP);
    } else if (entry->claimed) {
      finalRewardIcon->SetupStatus(HomeRewardIcon::Status::Claimed);
      // A reached final task fills the bar whatever the score worked out above.
      currProgressPosInBar = 1;
    } else if (entry->canClaim) {
      finalRewardIcon->SetupStatus(HomeRewardIcon::Status::CanClaim);
      canClaimFinalTaskId = last->taskID;
      currProgressPosInBar = 1;
    } else {
      finalRewardIcon->SetupStatus(HomeRewardIcon::Status::WIP);
    }
  }
  if (titleLabel) titleLabel->SetText(std::to_string(progress) + "/" + std::to_string(maxScore));
  // When a claim is to follow, the bar starts empty because StartClaimReward fills it from 0.
  if (scoreProgressBarImage) scoreProgressBarImage->SetFillAmount(canClaim ? 0.0f : currProgressPosInBar);
  if (canvasGroup) {
    Engine::Ref<Engine::CanvasGroup> group = canvasGroup;
    // The fade has a tweener of its own, so starting a claim does not stop it.
    fade_ = Engine::Tween::Value(0, 1, kFadeSeconds, [group](float a) {
              if (group) group->alpha = a;
            }).SetTarget(static_cast<const Engine::Object*>(this));
  }
}

// Needs a Setup before it, which fills the claimable tasks and the target of the bar.
void HomeRewardPanel::StartClaimReward(std::function<void()> onClaimed) {
  std::vector<std::string> taskIDs;
  for (const auto& [id, pos] : canClaimIconPosInBar) taskIDs.push_back(id);
  if (!canClaimFinalTaskId.empty()) taskIDs.push_back(canClaimFinalTaskId);

  // The item pop-up opens once the answer is in, during the steps after the fill or at the
  // answer when it comes later; its close runs `onClaimed`.
  struct Claim {
    // Shared by the request's answer and the animation, which can finish in either order and after
    // this method has returned.
    bool answered = false, shown = false, sequenceDone = false, gotItems = false;
    std::function<void()> onClaimed;
  };
  auto claim = std::make_shared<Claim>();
  claim->onClaimed = std::move(onClaimed);
  auto showItems = [claim] {
    // Lets one call through, and only after the answer, however often the tweens call it.
    if (!claim->answered || claim->shown) return;
    claim->shown = true;
    if (auto* root = GameBase_Project::Instance()) root->CloseProgressBlock();
    if (claim->gotItems)
      GameController::ShowLastAddedItem(true, claim->onClaimed);
    else if (claim->onClaimed)
      claim->onClaimed();
  };
  std::make_shared<API::API_ClaimMultipleMissionTask>(HomeMissionID, taskIDs,
                                                      [claim, showItems](Data::MissionRecordDataPtr, API::Items items) {
                                                        claim->answered = true;
                                                        claim->gotItems = !items.empty();
                                                        // An answer during the animation is left for the
                                                        // steps to pick up; one that comes after its end
                                                        // shows the items itself.
                                                        if (claim->sequenceDone) showItems();
                                                      })
      ->Request(true);

  tweener_.Kill();
  const bool finalClaimable = !canClaimFinalTaskId.empty();
  // The fill callback runs many times, so these marks keep an icon from starting its hop again.
  // They are shared pointers because the callback outlives this method.
  auto hopped = std::make_shared<std::map<std::string, bool>>();
  auto finalHopped = std::make_shared<bool>(false);
  Engine::Ref<HomeRewardPanel> self(this);
  tweener_ = Engine::Sequence::Create();
  tweener_.Append(Engine::Tween::Value(0, currProgressPosInBar, FillSeconds, [self, hopped, finalHopped, finalClaimable](float t) {
                    if (!self) return;
                    if (self->scoreProgressBarImage) self->scoreProgressBarImage->SetFillAmount(t);
                    for (const auto& [id, pos] : self->canClaimIconPosInBar) {
                      // An icon hops at the first update whose fill has reached its position.
                      if (pos > t || (*hopped)[id]) continue;
                      (*hopped)[id] = true;
                      auto icon = self->iconDict.find(id);
                      if (icon != self->iconDict.end() && icon->second) icon->second->SetClaimed();
                    }
                    // Setup makes the fill target 1 when the final task is claimable, so this
                    // threshold is passed just before the end.
                    if (finalClaimable && t > 0.98f && !*finalHopped && self->finalRewardIcon) {
                      *finalHopped = true;
                      self->finalRewardIcon->SetClaimed();
                    }
                  }).SetEase(Engine::Ease::EaseOutSine));
  // The steps only give time and keep asking for the items; their value is unused. With the fill
  // they keep Claiming true for 0.7 + 1.5 = 2.2 seconds, or 3.7 with the final reward.
  const int steps = finalClaimable ? 2 : 1;
  for (int i = 0; i < steps; ++i)
    tweener_.Append(Engine::Tween::Value(0, 1, PopUpStepSeconds, [showItems](float) { showItems(); }));
  tweener_.AppendCallback([claim, showItems] {
    claim->sequenceDone = true;
    showItems();
  });
  tweener_.SetTarget(static_cast<const Engine::Object*>(this));
}

void HomeRewardPanel::OnDestroy() {
  tweener_.Kill();
  fade_.Kill();
}

}  // namespace Game

/*
 * Runs the mission pass panel: a reward track with one row per level, and a task page whose tasks
 * raise the score. Setup reads the level, opens the reward tab and starts the countdown; Show then
 * scrolls to the row that Setup found. Claims and purchases send requests whose callbacks rebuild
 * what changed from the player's record. lastLevel carries the level from before such a request to
 * RefreshLevelPanel, which announces a rise. While the track scrolls, LateUpdate keeps the preview
 * on a matching highlight level.
 */
#include "Programme/ViewController/Mission/MissionPassPanel_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/URLImageLoader.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"

namespace Game {

using PassClass = GameEnum::MissionPassClass;
using CellStatus = MissionPassRewardCell::Status;

// Looked up afresh each time, so refreshes after a request see the current state. Null means no
// user data, no pass or no record for this pass; the level then stays as it was.
Data::MissionRecordDataPtr MissionPassPanel_View::Record() const {
  auto user = RuntimeData::UserData();
  if (!user || !missionPassData) return nullptr;
  auto it = user->missionRecordDict.find(missionPassData->id);
  return it == user->missionRecordDict.end() ? nullptr : it->second;
}

void MissionPassPanel_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) missionPassData = given->missionPassData;
  if (!missionPassData) {
    RavikCommon::EditorDebug::LogWarning("MissionPassPanel_View: no pass to show");
    // An empty pass stands in, so the rest of the class can dereference missionPassData without a
    // null check.
    missionPassData = std::make_shared<Data::MissionPassData>();
  }
  highlightRewardIndexes = Data::MissionPassData::GetHighlightRewardList();
  if (progressBar) progressBar->Setup(0, static_cast<float>(std::max(missionPassData->levelScore, 0)));
  // Must run before the reward tab is opened: it sets missionPassMaxLevel, which bounds the row
  // loop in RefreshReward.
  RefreshLevelPanel();
  Engine::Ref<MissionPassPanel_View> self(this);
  if (toggleGroup)
    toggleGroup->Setup(0, [self](int index, bool on) {
      if (self) self->OnTab(index, on);
    });
  OnTab(0, true);
  const auto record = Record();
  // Only the reward page has been built so far, so the task dot is read from the record.
  // RefreshTask takes it over once that page is opened.
  ShowDot(taskDot.get(), record && record->HaveAnyCanClaimTask());

  if (bannerRawImage && !missionPassData->bannerURL.empty()) {
    // Fully transparent until the download arrives, so no untextured box shows in the meantime.
    bannerRawImage->SetColor({1, 1, 1, 0});
    Engine::Ref<Engine::RawImage> banner(bannerRawImage.get());
    URLImageLoader::Load(
        missionPassData->bannerURL,
        [banner](std::shared_ptr<Engine::Texture2D> texture) {
          if (!banner) return;
          // A failed download keeps the banner hidden rather than a blank opaque box.
          if (!texture) return;
          banner->texture = texture->name;
          banner->SetColor({1, 1, 1, 1});
        },
        true);
  }

  endTime = missionPassData->endTime;
  if (remainTimeLabel) {
    remainTimeLabel->gameObject()->SetActive(endTime > 0);
    if (endTime > 0) {
      auto update = [self] {
        if (!self || !self->remainTimeLabel) return;
        self->remainTimeLabel->SetText(Common::RemainTime_DHM(self->endTime, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                                                              Translate::T("UI/time_minute")));
        // Once the end is reached the text no longer needs refreshing, so the event unregisters
        // itself. On the direct call below the timer is not yet on, and this does nothing.
        if (Common::timestamp() >= self->endTime) self->StopTimer();
      };
      update();
      // A pass that is already over gets its label filled once by the call above, but no timer.
      if (GameBase* base = GameBase::Instance(); base && Common::timestamp() < endTime) {
        timerToken_ = base->RegisterPerSecondEvent(update);
        timerOn_ = true;
      }
    }
  }
  auto close = [self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (blockButton) blockButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
}

void MissionPassPanel_View::OnTab(int index, bool on) {
  if (!on) return;
  if (rewardPanelRoot) rewardPanelRoot->gameObject()->SetActive(index == 0);
  if (taskPanelRoot) taskPanelRoot->gameObject()->SetActive(index != 0);
  // Each page is rebuilt when its tab is opened, so changes made while it was hidden appear then.
  if (index == 0) RefreshReward();
  else RefreshTask();
}

// Updates the level number and the bar from the total score, then compares with lastLevel. If a
// claim saved 3 and the record now gives 4, the message reports 3 to 4. On first opening lastLevel
// is empty and nothing is announced.
void MissionPassPanel_View::RefreshLevelPanel() {
  missionPassMaxLevel = missionPassData->GetMaxLevel();
  if (const auto record = Record()) {
    int level = 0, score = 0;
    missionPassData->GetLevelAndScore(record->totalScore, level, score);
    currentLevel = level;
    if (currentLevelLabel) currentLevelLabel->SetText(std::to_string(level));
    if (progressBar) progressBar->Refresh(static_cast<float>(score));
  }
  if (lastLevel) {
    if (*lastLevel < currentLevel) GameController::ShowQuickMessage(Translate::T("UI/MissionPassLvUp", *lastLevel, currentLevel));
    // Cleared even when the level did not rise, so an old value cannot trigger a message on a
    // later refresh.
    lastLevel.reset();
  }
}

// Unlike the mission panel, this leaves the cells in sorted order and does not move claimable or
// claimed ones.
void MissionPassPanel_View::RefreshTask() {
  const auto record = Record();
  // Returns the cells first, so the pool size compared below counts all of them and only missing
  // ones are created.
  MissionTaskList::Recycle(taskUnitDict, taskUnitPool);
  const auto tasks = MissionTaskList::SortedTasks(missionPassData->taskDict);
  while (taskUnitPool.size() < tasks.size() && taskUnitRoot) {
    MissionTaskUnit* cell = MissionTaskUnit::CreateInstance(taskUnitRoot.get());
    if (!cell) break;
    cell->gameObject()->SetActive(false);
    taskUnitPool.push(cell);
  }
  Engine::Ref<MissionPassPanel_View> self(this);
  bool any = false;
  for (const auto& task : tasks) {
    MissionTaskUnit* cell = MissionTaskList::Take(taskUnitPool, taskUnitRoot.get());
    if (!cell) break;
    cell->transform()->SetAsLastSibling();
    const auto taskRecord = MissionTaskList::RecordOf(record.get(), task->taskID);
    cell->Setup(missionPassData->id, task->taskID, task, taskRecord, [self](const std::string& m, const std::string& t) {
      if (self) self->ClaimTask(m, t);
    });
    taskUnitDict.GetOrAdd(task->taskID) = cell;
    // A task already claimed does not count, even if its canClaim flag is still set.
    any = any || (taskRecord && taskRecord->canClaim && !taskRecord->claimed);
  }
  if (claimAllButton) {
    claimAllButton->interactable = any;
    const std::string id = missionPassData->id;
    if (any)
      claimAllButton->Setup([self, id] {
        if (self) self->ClaimAll(id);
      });
    else
      claimAllButton->ResetAllClickEvent();
  }
  ShowDot(taskDot.get(), any);
  ShowDot(claimDot.get(), any);
}

// Rebuilds the whole track: rows go back to the pool and are laid out again from level 1 to the
// maximum, then the buttons, the dots and the list of highlight positions follow. The highlight
// step needs the finished rows, because it reads the status of their cells.
void MissionPassPanel_View::RefreshReward() {
  const auto record = Record();
  for (auto& [lv, unit] : rewardUnitDict)
    if (unit) {
      unit->gameObject()->SetActive(false);
      rewardUnitPool.push(unit);
    }
  rewardUnitDict.clear();
  const bool ready = Data::MissionPassData::HaveAnyCanClaim(*missionPassData, record.get());
  if (unlockLineTrans) unlockLineTrans->gameObject()->SetActive(false);
  const auto byLevel = missionPassData->GetLevelToRewardDataDict();
  Engine::Ref<MissionPassPanel_View> self(this);
  const std::string id = missionPassData->id;
  // Tapping a single reward claims everything claimable on the pass; the tapped reward itself is
  // ignored.
  auto onTap = [self](const std::string& passID, const Data::MissionPassLevelRewardDataPtr&) {
    if (self) self->ClaimAllReward(passID);
  };
  for (int lv = 1; lv <= missionPassMaxLevel; ++lv) {
    MissionPassRewardUnit* unit = nullptr;
    // Skips pooled references that have become null, and creates a row only when the pool has none
    // left to give.
    while (!unit && !rewardUnitPool.empty()) {
      unit = rewardUnitPool.top().get();
      rewardUnitPool.pop();
    }
    if (!unit && rewardUnitRoot) unit = MissionPassRewardUnit::CreateInstance(rewardUnitRoot.get());
    if (!unit) break;
    unit->gameObject()->SetActive(true);
    std::vector<Data::MissionPassLevelRewardDataPtr> rewards;
    // A level without rewards still gets a row, with an empty list.
    if (auto it = byLevel.find(lv); it != byLevel.end()) rewards = it->second;
    // Orders the rewards by class. The stable sort keeps rewards of the same class in the order
    // they came in.
    std::stable_sort(rewards.begin(), rewards.end(), [](const auto& a, const auto& b) { return a->classID < b->classID; });
    unit->Setup(*missionPassData, lv, rewards, record.get(), onTap, [self] {
      if (self) self->PurchaseLevelUp();
    });
    // Takes the first matching level and keeps it through later rebuilds. Show turns it into the
    // opening scroll position.
    if (autoScrollUnitIndex == 0 && unit->IsAutoScrollUnit()) autoScrollUnitIndex = lv;
    if (unit->PurchaseShown() && unlockLineTrans) {
      unlockLineTrans->gameObject()->SetActive(true);
      // Goes last before the row itself does, which puts the line directly ahead of that row if
      // they share a parent. With the purchase shown on level 3 of 5, the order is 1, 2, line, 3,
      // 4, 5.
      unlockLineTrans->SetAsLastSibling();
    }
    rewardUnitDict[lv] = unit;
    unit->transform()->SetAsLastSibling();
  }
  if (claimAllButton) {
    claimAllButton->interactable = ready;
    if (ready)
      claimAllButton->Setup([self, id] {
        if (self) self->ClaimAllReward(id);
      });
    else
      claimAllButton->ResetAllClickEvent();
  }
  ShowDot(rewardDot.get(), ready);
  ShowDot(claimDot.get(), ready);
  SetupClassButton(vipButton.get(), PassClass::VIP, missionPassData->vipGem, "UI/VIP", [self] {
    if (self) self->JoinVIP();
  });
  SetupClassButton(vvipButton.get(), PassClass::VVIP, missionPassData->vvipGem, "UI/VVIP", [self] {
    if (self) self->JoinVVIP();
  });

  // Records, for each highlight level that has a row, the scroll position at which it counts as
  // passed. The first active cell in progress or claimable gives the status, and the break limits
  // a level to one entry. Levels without such a cell are left out.
  highlightRewardPositionDatas.clear();
  for (int lv : highlightRewardIndexes) {
    auto it = rewardUnitDict.find(lv);
    if (it == rewardUnitDict.end() || !it->second) continue;
    for (const auto& cell : it->second->cells) {
      if (!cell || !cell->gameObject()->activeSelf()) continue;
      if (cell->status() == CellStatus::WIP || cell->status() == CellStatus::CanClaim) {
        // Same formula as the opening scroll in Show. A level whose row offset is below 300 gets 0
        // instead of a negative position.
        highlightRewardPositionDatas.push_back({lv, std::max(0.0f, lv * kRowSpacing - 300.0f), it->second, cell->status()});
        break;
      }
    }
  }
  if (highlightRewardPositionDatas.empty()) {
    if (highlightRewardUnit) highlightRewardUnit->gameObject()->SetActive(false);
  } else {
    ShowLevelInPreview(highlightRewardPositionDatas.front().level);
    scrollHooked_ = true;
    // Differs from any normal scroll position, so the next LateUpdate picks the preview again from
    // where the track really stands. Until then the first entry is shown.
    lastScrollY_ = -1;
  }
}

// An owned class shows just its name on a disabled button. Otherwise the price goes above the
// name: a quantity of 500 gives the icon text, a space and 500, then the name on the next line.
// Without a price the upper line is empty, and Join does nothing when pressed.
void MissionPassPanel_View::SetupClassButton(RavikCommon::ButtonEx* button, PassClass cls, const Data::ItemDataPtr& price,
                                             const char* term, std::function<void()> join) {
  if (!button) return;
  const auto record = Record();
  if (record && record->OwnsPassClass(static_cast<int>(cls))) {
    button->interactable = false;
    if (auto* label = button->Label()) label->SetText(Translate::T(term));
    button->ResetAllClickEvent();
    return;
  }
  button->interactable = true;
  const std::string priceText =
      price ? GameCommon::GetItemIconText(static_cast<GameEnum::ItemType>(price->itemType), price->subID) + " " + std::to_string(price->quantity) : std::string();
  button->Setup(priceText + "\n" + Translate::T(term), std::move(join));
}

// Picks the first entry not yet scrolled past. With entries at 100 and 500, a scroll of 50 gives
// index 0, 200 gives 1 and 500 gives -1, since the comparison is strict. If the first entry is
// claimable it stays chosen wherever the track stands.
int MissionPassPanel_View::HighlightIndexAt(float y) const {
  if (highlightRewardPositionDatas.empty()) return -1;
  if (highlightRewardPositionDatas.front().status == CellStatus::CanClaim) return 0;
  for (size_t i = 0; i < highlightRewardPositionDatas.size(); ++i)
    if (highlightRewardPositionDatas[i].yPos > y) return static_cast<int>(i);
  return -1;
}

void MissionPassPanel_View::UpdateHighlight() {
  if (!rewardUnitRoot) return;
  const float y = rewardUnitRoot->anchoredPosition().y;
  // Stored before the early return, so LateUpdate does not repeat the search each frame while the
  // track is at rest.
  lastScrollY_ = y;
  const int index = HighlightIndexAt(y);
  if (index < 0) {
    if (highlightRewardUnit) highlightRewardUnit->gameObject()->SetActive(false);
    return;
  }
  ShowLevelInPreview(highlightRewardPositionDatas[static_cast<size_t>(index)].level);
}

// The preview is filled from the level's row, so a level without one hides it.
void MissionPassPanel_View::ShowLevelInPreview(int level) {
  if (!highlightRewardUnit) return;
  auto it = rewardUnitDict.find(level);
  if (it == rewardUnitDict.end() || !it->second) {
    highlightRewardUnit->gameObject()->SetActive(false);
    return;
  }
  highlightRewardUnit->gameObject()->SetActive(true);
  highlightRewardUnit->Setup(*it->second);
}

// RefreshLevelPanel uses up the lastLevel saved by the claim. The reward dot is worked out
// separately, because the new score may have unlocked rewards while the reward page, which
// normally sets it, is not rebuilt here.
void MissionPassPanel_View::AfterTaskClaim() {
  RefreshTask();
  RefreshLevelPanel();
  const auto record = Record();
  ShowDot(rewardDot.get(), Data::MissionPassData::HaveAnyCanClaim(*missionPassData, record.get()));
}

void MissionPassPanel_View::ClaimTask(const std::string& missionPassID, const std::string& taskID) {
  // Has to be saved before the request; by the time the callback runs, the record may already hold
  // the new score.
  lastLevel = currentLevel;
  Engine::Ref<MissionPassPanel_View> self(this);
  std::make_shared<API::API_ClaimMissionPassTask>(missionPassID, taskID, [self](auto, auto) {
    if (self) self->AfterTaskClaim();
  })->Request(true);
}

void MissionPassPanel_View::ClaimAll(const std::string& missionPassID) {
  lastLevel = currentLevel;
  Engine::Ref<MissionPassPanel_View> self(this);
  std::make_shared<API::API_ClaimAllMissionPassTask>(missionPassID, [self](auto, auto) {
    if (self) self->AfterTaskClaim();
  })->Request(true);
}

void MissionPassPanel_View::ClaimAllReward(const std::string& missionPassID) {
  // Reward taps and the claim-all button both end up here, so this one check keeps a tap with
  // nothing to claim from sending a request.
  if (!Data::MissionPassData::HaveAnyCanClaim(*missionPassData, Record().get())) return;
  Engine::Ref<MissionPassPanel_View> self(this);
  std::make_shared<API::API_ClaimAllMissionPassReward>(missionPassID, [self](auto, auto) {
    if (self) self->RefreshReward();
  })->Request(true);
}

void MissionPassPanel_View::Join(bool vvip) {
  const Data::ItemDataPtr price = vvip ? missionPassData->vvipGem : missionPassData->vipGem;
  if (!price) return;
  Engine::Ref<MissionPassPanel_View> self(this);
  const std::string id = missionPassData->id;
  // The join request is sent only from the purchase callback. The rebuild afterwards reads
  // ownership from the record, which disables the button of a class now owned.
  GameController::PurchaseItem(*price, [self, id, vvip] {
    auto done = [self](auto, auto) {
      if (self) self->RefreshReward();
    };
    if (vvip) std::make_shared<API::API_JoinMissionPassVVIP>(id, done)->Request(true);
    else std::make_shared<API::API_JoinMissionPassVIP>(id, done)->Request(true);
  });
}

void MissionPassPanel_View::JoinVIP() { Join(false); }
void MissionPassPanel_View::JoinVVIP() { Join(true); }

void MissionPassPanel_View::PurchaseLevelUp() {
  if (!missionPassData->levelUpGem) return;
  Engine::Ref<MissionPassPanel_View> self(this);
  const std::string id = missionPassData->id;
  GameController::PurchaseItem(*missionPassData->levelUpGem, [self, id] {
    if (!self) return;
    // Saved inside the purchase callback, not before it. A purchase that never calls back
    // therefore leaves no old level behind for the next refresh to compare.
    self->lastLevel = self->currentLevel;
    std::make_shared<API::API_LevelUpMissionPass>(id, [self] {
      if (!self) return;
      // A hidden reward page is skipped, since OnTab rebuilds it when it is opened again.
      if (self->rewardPanelRoot && self->rewardPanelRoot->gameObject()->activeSelf()) self->RefreshReward();
      self->RefreshLevelPanel();
    })->Request(true);
  });
}

void MissionPassPanel_View::Show(std::function<void()> onComplete) {
  // Scrolling stays off during the scale-in, so the track holds the position set next; the
  // completion callback turns it back on.
  if (rewardScrollRect) rewardScrollRect->SetEnabled(false);
  // Depends on Setup having built the rows. An index of 0 gives -300, which is raised to 0, the
  // start of the track.
  if (rewardUnitRoot) rewardUnitRoot->SetAnchoredPosition({0, std::max(0.0f, autoScrollUnitIndex * kRowSpacing - 300.0f)});
  Engine::Ref<MissionPassPanel_View> self(this);
  ScaleIn([self, onComplete] {
    if (onComplete) onComplete();
    if (self && self->rewardScrollRect) self->rewardScrollRect->SetEnabled(true);
  });
}

void MissionPassPanel_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  // Passes the combined state on to the home screen. This is why both dots have to be right even
  // for a page that was never opened.
  if (IHomeMissionHost* home = IHomeMissionHost::Current())
    home->SetMissionPassDot((rewardDot && rewardDot->activeSelf()) || (taskDot && taskDot->activeSelf()));
  ScaleOut(std::move(onComplete));
}

// Costs one comparison per frame while the track rests, and does nothing until a rebuild has found
// a highlight.
void MissionPassPanel_View::LateUpdate() {
  // The preview follows the track's scrolling.
  if (scrollHooked_ && rewardUnitRoot && rewardUnitRoot->anchoredPosition().y != lastScrollY_) UpdateHighlight();
}

// Called by the countdown itself at the end time and again by OnDestroy; the flag makes the second
// call do nothing.
void MissionPassPanel_View::StopTimer() {
  if (!timerOn_) return;
  timerOn_ = false;
  if (GameBase* base = GameBase::Instance()) base->UnregisterPerSecondEvent(timerToken_);
}

void MissionPassPanel_View::OnDestroy() {
  // Dismiss does not stop the countdown, so this is where it ends when the view goes away before
  // the pass is over.
  StopTimer();
  View::OnDestroy();
}

}  // namespace Game

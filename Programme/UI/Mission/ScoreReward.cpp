/*
 * Draws a mission's score bar with its milestones and runs its countdown. The panel's Setup
 * returns the icons and separators in use to their pools, sorts the milestones by score, tops the
 * pools up and takes one icon per milestone, giving each its status from the record and the total
 * score. It then restarts the per-second timer that refreshes the remaining time. Each icon
 * manages its own bounce, which runs only while its reward can be claimed.
 */
#include "Programme/UI/Mission/ScoreReward.h"

#include <algorithm>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Game {

namespace Parts = ItemWidgetParts;

// ---------------------------------------------------------------- ScoreRewardIcon

ScoreRewardIcon* ScoreRewardIcon::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<ScoreRewardIcon>(ResourceInfoAttributes()[0].ResourceID(), parent, true);
}

void ScoreRewardIcon::Setup(const Data::MissionScoreRewardData& data, IconStyle, std::function<void()> onTap) {
  if (!itemIcon && iconRoot) {
    itemIcon = ItemIcon_Korvane::CreateInstance(iconRoot.get());
    if (itemIcon) itemIcon->FitToParentRect();
  }
  if (itemIcon) {
    itemIcon->Setup(data.itemList);
    // The item icon sits on top of this widget and would catch the pointer itself; with
    // blocksRaycasts off the press can reach what lies behind it. The group is added only if the
    // icon has none, so repeated Setup calls reuse it.
    if (auto* group = itemIcon->gameObject()->GetComponent<Engine::CanvasGroup>()) group->blocksRaycasts = false;
    else itemIcon->gameObject()->AddComponent<Engine::CanvasGroup>()->blocksRaycasts = false;
  }
  if (label) label->SetText(std::to_string(data.score) + "P");
  if (button) {
    // An empty callback disables the button, which is how the panel uses its icons.
    button->SetEnabled(static_cast<bool>(onTap));
    if (onTap) button->Setup(std::move(onTap));
  }
}

void ScoreRewardIcon::SetupStatus(Status status) {
  status_ = status;
  // A killed bounce can leave the icon partway up, so the position is put back to 0 before the new
  // status is applied.
  tweener.Kill();
  auto* iconRect = itemIcon ? dynamic_cast<Engine::RectTransform*>(itemIcon->transform()) : nullptr;
  if (iconRect) iconRect->SetAnchoredPosition({0, 0});
  Parts::Show(claimedCover.get(), status == Status::Claimed);
  if (status == Status::CanClaim && iconRect) {
    tweener = Engine::Sequence::Create();
    // One round takes 2 s: 0.5 s up by 20, 0.5 s down with a bounce, then a 1 s rest. It repeats
    // until killed, hence the kills in SetupStatus and OnDestroy.
    tweener.Append(Engine::Tween::AnchorPosY(iconRect, 20, 0.5f).SetEase(Engine::Ease::EaseInBack))
        .Append(Engine::Tween::AnchorPosY(iconRect, 0, 0.5f).SetEase(Engine::Ease::EaseOutBounce))
        .AppendInterval(1.0f);
    tweener.SetLoops(-1).SetTarget(this);
  }
}

void ScoreRewardIcon::OnDestroy() { tweener.Kill(); }

// ---------------------------------------------------------------- ScoreRewardPanel

void ScoreRewardPanel::Setup(const Data::MissionDataPtr& mission, const Data::MissionRecordDataPtr& record,
                             std::function<void(const std::string&)> onTap) {
  missionData = mission;
  missionRecordData = record;
  if (titleLabel) titleLabel->SetText(mission ? mission->GetName() : std::string());
  if (panelButton && onTap && mission) {
    // The id is copied so that the click handler does not depend on the mission object.
    const std::string id = mission->id;
    panelButton->Setup([onTap, id] { onTap(id); });
  }

  // Everything in use goes back to the pools first, because the loops that create new icons and
  // lines compare only the pool sizes with the number needed.
  for (auto& icon : iconList)
    if (icon) {
      icon->gameObject()->SetActive(false);
      iconListPool.push(icon);
    }
  iconList.clear();
  for (auto& line : progressBarSeparaterList)
    if (line) {
      line->gameObject()->SetActive(false);
      progressBarSeparaterPool.push(line);
    }
  progressBarSeparaterList.clear();

  std::vector<std::pair<std::string, Data::MissionScoreRewardDataPtr>> milestones;
  if (mission)
    for (const auto& [id, reward] : mission->scoreRewardDict)
      if (reward) milestones.emplace_back(id, reward);
  // Ascending order makes the last entry the top score, which scales both the fill and the
  // separator positions. Equal scores keep the mission's order.
  std::stable_sort(milestones.begin(), milestones.end(), [](const auto& a, const auto& b) { return a.second->score < b.second->score; });
  while (iconListPool.size() < milestones.size() && scoreRewardIconRoot) {
    ScoreRewardIcon* icon = ScoreRewardIcon::CreateInstance(scoreRewardIconRoot.get());
    // If creation fails the pool stays short, and the layout loop below stops when it runs out.
    if (!icon) break;
    icon->gameObject()->SetActive(false);
    iconListPool.push(icon);
  }
  // The top milestone gets no separator, so three milestones need two; the check for empty avoids
  // wrapping below zero.
  const size_t lines = milestones.empty() ? 0 : milestones.size() - 1;
  while (progressBarSeparaterPool.size() < lines && separateLineObject && scoreProgressBarBaseRoot) {
    auto* rect = RavikCommon::ResourcesController::Create<Engine::RectTransform>(separateLineObject->gameObject(),
                                                                                 scoreProgressBarBaseRoot.get());
    if (!rect) break;
    rect->gameObject()->SetActive(false);
    progressBarSeparaterPool.push(rect);
  }

  HaveCanClaim = false;
  const int total = record ? record->totalScore : 0;
  const int top = milestones.empty() ? 0 : milestones.back().second->score;
  // A total of 45 against a top score of 60 fills 0.75. Totals above the top are clamped to 1, and
  // a top of 0 gives an empty bar instead of a division by zero.
  if (scoreProgressBarImage)
    scoreProgressBarImage->SetFillAmount(top > 0 ? std::clamp(static_cast<float>(total) / static_cast<float>(top), 0.0f, 1.0f) : 0.0f);
  const float width = scoreProgressBarBaseRoot ? scoreProgressBarBaseRoot->rect().width : 0.0f;
  for (const auto& [id, reward] : milestones) {
    if (iconListPool.empty()) break;
    Engine::Ref<ScoreRewardIcon> icon = iconListPool.top();
    iconListPool.pop();
    iconList.push_back(icon);
    icon->gameObject()->SetActive(true);
    icon->Setup(*reward, ScoreRewardIcon::IconStyle::Normal, {});
    ScoreRewardIcon::Status status = ScoreRewardIcon::Status::CanClaim;
    // Claimed is tested before the score, so a claimed reward stays claimed whatever the total is.
    // HaveCanClaim is set only when a milestone is reached and unclaimed.
    if (record && record->IsRewardClaimed(id)) status = ScoreRewardIcon::Status::Claimed;
    else if (total < reward->score) status = ScoreRewardIcon::Status::WIP;
    else HaveCanClaim = true;
    icon->SetupStatus(status);
    // Icons leave the pool in stack order, so each is moved to the end to make the sibling order
    // follow the scores.
    icon->transform()->SetAsLastSibling();
    if (reward->score != top && !progressBarSeparaterPool.empty()) {
      Engine::Ref<Engine::RectTransform> line = progressBarSeparaterPool.top();
      progressBarSeparaterPool.pop();
      progressBarSeparaterList.push_back(line);
      line->gameObject()->SetActive(true);
      // On a bar 600 wide with a top score of 60, a milestone at 20 puts its line at x = 200.
      line->SetAnchoredPosition({width * static_cast<float>(reward->score) / static_cast<float>(top), 0});
    }
  }
  if (totalScoreLabel) totalScoreLabel->SetText(std::to_string(total));

  // The old registration has to go before a new one is made, since only one token is kept.
  StopTimer();
  if (!remainTimeLabel) return;
  // A positive end time in the record wins over the mission's; a missing or negative one becomes
  // 0, which hides the label.
  endTime = record && record->endTime > 0 ? record->endTime : std::max(mission ? mission->endTime : 0, 0);
  if (endTime == 0) {
    remainTimeLabel->gameObject()->SetActive(false);
    return;
  }
  remainTimeLabel->gameObject()->SetActive(true);
  UpdateRemainTimeLabel();
  if (Common::timestamp() >= endTime) return;
  if (GameBase* base = GameBase::Instance()) {
    // The callback can fire after the panel is gone, so it holds a Ref and checks it before each
    // use.
    Engine::Ref<ScoreRewardPanel> self(this);
    timerToken_ = base->RegisterPerSecondEvent([self] {
      if (!self) return;
      self->UpdateRemainTimeLabel();
      if (Common::timestamp() >= self->endTime) self->StopTimer();
    });
    timerOn_ = true;
  }
}

void ScoreRewardPanel::UpdateRemainTimeLabel() {
  if (!remainTimeLabel) return;
  remainTimeLabel->SetText(Common::RemainTime_DHM(endTime, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                                                  Translate::T("UI/time_minute")));
}

void ScoreRewardPanel::StopTimer() {
  // The flag makes repeated calls harmless: Setup, the expiring callback and OnDestroy can each
  // call this without unregistering twice.
  if (!timerOn_) return;
  timerOn_ = false;
  if (GameBase* base = GameBase::Instance()) base->UnregisterPerSecondEvent(timerToken_);
}

void ScoreRewardPanel::OnDestroy() { StopTimer(); }

}  // namespace Game

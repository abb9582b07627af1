/*
 * Declares a score bar panel and the milestone icons it creates and reuses. The panel owns the
 * sorting, the pooling and the countdown, and tells each icon what to show through Setup and then
 * SetupStatus. Icons and separators move between an in-use list and a pool instead of being
 * destroyed, so a refresh creates objects only when a mission needs more than before.
 */
#pragma once
#include <functional>
#include <stack>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/MissionScoreRewardData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// A forward declaration is enough for the Ref members; the source file includes the full type.
class ItemIcon_Korvane;

// One milestone of a mission's score bar: its items, the score that unlocks them, a claimed
// cover and a bounce while it waits to be claimed.
class ScoreRewardIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<ScoreRewardIcon, Engine::Component>;
  GAME_RESOURCE_INFO(ScoreRewardIcon)
  enum class Status : int { WIP = 0, CanClaim = 1, Claimed = 2 };
  enum class IconStyle : int { Normal = 0, Deluxe = 1 };

  Engine::Ref<Engine::RectTransform> iconRoot, claimedCover;
  Engine::Ref<Engine::Text> label;
  Engine::Ref<RavikCommon::ButtonEx> button;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("iconRoot", iconRoot);
    v("label", label);
    v("button", button);
    v("claimedCover", claimedCover);
  }
  // Created by the first Setup under iconRoot and reused afterwards, so it is not among the
  // visited fields.
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Engine::Sequence tweener;

  static ScoreRewardIcon* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::MissionScoreRewardData& data, IconStyle iconStyle, std::function<void()> onTap);
  // Call after Setup: the bounce moves the item icon, and without one no sequence starts.
  void SetupStatus(Status status);
  Status status() const { return status_; }
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Status status_ = Status::WIP;
};

// The score bar of a daily or weekly mission: the milestones along a fill, separators between
// them, the total and the time left in the period.
class ScoreRewardPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<ScoreRewardPanel, Engine::Component>;
  Engine::Ref<Engine::Text> titleLabel, remainTimeLabel, totalScoreLabel;
  Engine::Ref<RavikCommon::ButtonEx> panelButton;
  Engine::Ref<Engine::RectTransform> scoreRewardIconRoot, scoreProgressBarBaseRoot, separateLineObject;
  Engine::Ref<Engine::Image> scoreProgressBarImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("titleLabel", titleLabel);
    v("panelButton", panelButton);
    v("remainTimeLabel", remainTimeLabel);
    v("scoreRewardIconRoot", scoreRewardIconRoot);
    v("totalScoreLabel", totalScoreLabel);
    v("scoreProgressBarImage", scoreProgressBarImage);
    v("scoreProgressBarBaseRoot", scoreProgressBarBaseRoot);
    v("separateLineObject", separateLineObject);
  }

  // An icon or separator is either in its list, active and on the bar, or in its pool, inactive
  // and waiting. Setup keeps the two apart by emptying the lists into the pools before it takes
  // anything out.
  std::vector<Engine::Ref<ScoreRewardIcon>> iconList;
  std::stack<Engine::Ref<ScoreRewardIcon>> iconListPool;
  std::vector<Engine::Ref<Engine::RectTransform>> progressBarSeparaterList;
  std::stack<Engine::Ref<Engine::RectTransform>> progressBarSeparaterPool;
  Data::MissionDataPtr missionData;
  Data::MissionRecordDataPtr missionRecordData;
  // Compared with Common::timestamp(). 0 means there is no end time, so the label is hidden and no
  // timer runs.
  std::int64_t endTime = 0;
  // Recomputed by each Setup, and true when at least one milestone shown is reached but not yet
  // claimed.
  bool HaveCanClaim = false;

  void Setup(const Data::MissionDataPtr& missionData, const Data::MissionRecordDataPtr& recordData,
             std::function<void(const std::string&)> onTap);
  void UpdateRemainTimeLabel();
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void StopTimer();
  // Meaningful only while timerOn_ is true; StopTimer checks the flag before it passes the token
  // on.
  Engine::Event<>::Token timerToken_{};
  bool timerOn_ = false;
};

}  // namespace Game

/*
 * Declares the mission panel's widgets, parameters and state. Setup takes the mission definitions
 * from Param, and the refresh methods turn them into cells that move between a dictionary of those
 * on show and a pool of idle ones. The score page and the achievement page each have their own
 * pair, so rebuilding one leaves the other's cells alone.
 */
#pragma once
#include <any>
#include <functional>
#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/Mission/MissionTaskList.h"
#include "Programme/UI/Mission/ScoreReward.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The repeating missions (view 15): the daily and weekly tasks under their score bars, and the
// achievements, one open task per kind.
class MissionPanel_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<MissionPanel_View, RavikCommon::View>;
  struct Param {
    Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
    // Optional; called on every dismissal, whichever way the panel was closed.
    std::function<void()> OnCloseAction;
  };

  Engine::Ref<Engine::RectTransform> panelRoot, scoreRewardPanelRoot, unitRoot, achievementRoot, achievementUnitRoot;
  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton, claimAllButton;
  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<ScoreRewardPanel> scoreRewardPanel;
  Engine::Ref<Engine::ScrollRect> scoreRewardScrollRect, achievementScrollRect;
  // The first three belong to the tabs. claimDot belongs to the claim-all button and follows the
  // page that was rebuilt last.
  Engine::Ref<Engine::GameObject> dailyDot, weeklyDot, achievementDot, claimDot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("toggleGroup", toggleGroup);
    v("scoreRewardPanelRoot", scoreRewardPanelRoot);
    v("scoreRewardPanel", scoreRewardPanel);
    v("unitRoot", unitRoot);
    v("scoreRewardScrollRect", scoreRewardScrollRect);
    v("achievementRoot", achievementRoot);
    v("achievementUnitRoot", achievementUnitRoot);
    v("achievementScrollRect", achievementScrollRect);
    v("claimAllButton", claimAllButton);
    v("dailyDot", dailyDot);
    v("weeklyDot", weeklyDot);
    v("achievementDot", achievementDot);
    v("claimDot", claimDot);
  }

  // Taken from param in Setup, and the source for Mission(). CheckDot does not use it.
  Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
  Param param;
  std::string currentMissionID;
  // Cells on show, keyed by task id. Each is a cell taken from the pool below and goes back there
  // at the next rebuild.
  MissionTaskList::CellDict missionTaskUnitDict, achievementTaskUnitDict;
  MissionTaskList::CellPool missionTaskUnitPool, achievementTaskUnitPool;

  // A claimable task, or else a reached unclaimed milestone of a mission the player has.
  static bool CheckDot(const std::string& missionKey);

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  // Serves both daily and weekly, which share the same cells and score bar; the id decides which
  // tab dot is updated.
  void Refresh(const std::string& missionID);
  void RefreshAchievement(const std::string& missionID);
  void ClaimTask(const std::string& missionID, const std::string& taskID);
  void ClaimAll(const std::string& missionID);
  void ClaimAchievementTask(const std::string& missionID, const std::string& taskID);
  void ClaimMissionScoreReward(const std::string& missionID);

 private:
  void OnTab(int index, bool on);
  Data::MissionDataPtr Mission(const std::string& id) const;
  // Pass an empty function to disable the button.
  void SetClaimAll(std::function<void()> action);
};

// A dot object shown or hidden; nothing without one.
void ShowDot(Engine::GameObject* dot, bool on);

}  // namespace Game

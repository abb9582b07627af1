/*
 * Declares the achievements pop-up and the state that lasts between its refreshes. Missions arrive
 * in Param at Setup and stay in the view, so a refresh after a claim needs no new input from the
 * opener. The row dictionary and the pool go together to MissionTaskList on each refresh, whether
 * it builds rows or recycles them.
 */
#pragma once
#include <any>
#include <functional>
#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/Mission/MissionTaskList.h"

namespace Game {

// The home screen's achievements (view 10012): the next open task of every kind, stage clears
// per theater and only for the chapters reached, and every claimed task.
class AchievementPanel_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<AchievementPanel_View, RavikCommon::View>;
  // The opener wraps this in the std::any given to Setup; another type there is ignored.
  struct Param {
    Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
  };

  Engine::Ref<Engine::RectTransform> panelRoot, achievementRoot, achievementUnitRoot;
  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton, claimAllButton;
  Engine::Ref<Engine::GameObject> achievementDot, claimDot;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("achievementRoot", achievementRoot);
    v("achievementUnitRoot", achievementUnitRoot);
    v("claimAllButton", claimAllButton);
    v("achievementDot", achievementDot);
    v("claimDot", claimDot);
  }

  Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
  std::string currentMissionID;
  // Rows in use and spare rows belong together: recycling takes both, so neither should be cleared
  // alone.
  MissionTaskList::CellDict achievementTaskUnitDict;
  MissionTaskList::CellPool achievementTaskUnitPool;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  void RefreshAchievement(const std::string& missionID);
  void ClaimAchievementTask(const std::string& missionID, const std::string& taskID);
  void ClaimAll(const std::string& missionID);
};

}  // namespace Game

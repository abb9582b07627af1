/*
 * Declares a panel that shows a reward track, a task list and buttons for two paid classes,
 * together with the state it keeps between refreshes. The template references are handed out by
 * name through VisitFields, while the data from missionPassData on is left out of that and belongs
 * to the running view. Param brings in the pass data, and separate refresh calls cover the levels,
 * the tasks and the rewards. The highlight entries tie a level to a height on the track, which is
 * what the preview lookup by scroll position works from.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <stack>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/Mission/MissionTaskList.h"
#include "Programme/UI/MissionPass/MissionPassRewardUnit.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The mission pass (view 16): the season's level track with a reward per class and level, a
// pinned preview of the next highlighted level, the pass tasks, and the paid classes.
class MissionPassPanel_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<MissionPassPanel_View, RavikCommon::View>;
  // At 170 per row, two rows three levels apart lie 510 apart.
  static constexpr float kRowSpacing = 170;  // level rows are this far apart
  struct Param {
    Data::MissionPassDataPtr missionPassData;
  };
  // A default entry has level 0, height 0, an unfinished status and no unit, so the unit needs a
  // null check before use.
  struct HighlightEntry {
    int level = 0;
    float yPos = 0;
    Engine::Ref<MissionPassRewardUnit> unit;
    MissionPassRewardCell::Status status = MissionPassRewardCell::Status::WIP;
  };

  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton, claimAllButton, vipButton, vvipButton;
  Engine::Ref<Engine::RawImage> bannerRawImage;
  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<UIProgressBar> progressBar;
  Engine::Ref<Engine::Text> currentLevelLabel, remainTimeLabel;
  Engine::Ref<Engine::RectTransform> rewardPanelRoot, rewardUnitRoot, unlockLineTrans, taskPanelRoot, taskUnitRoot;
  Engine::Ref<Engine::ScrollRect> rewardScrollRect;
  Engine::Ref<MissionPassRewardUnit> highlightRewardUnit;
  Engine::Ref<Engine::GameObject> rewardDot, taskDot, claimDot;
  // A new template reference needs its own line here, or the visitor never sees it.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("bannerRawImage", bannerRawImage);
    v("toggleGroup", toggleGroup);
    v("claimAllButton", claimAllButton);
    v("vipButton", vipButton);
    v("vvipButton", vvipButton);
    v("progressBar", progressBar);
    v("currentLevelLabel", currentLevelLabel);
    v("remainTimeLabel", remainTimeLabel);
    v("rewardPanelRoot", rewardPanelRoot);
    v("rewardUnitRoot", rewardUnitRoot);
    v("rewardScrollRect", rewardScrollRect);
    v("unlockLineTrans", unlockLineTrans);
    v("highlightRewardUnit", highlightRewardUnit);
    v("taskPanelRoot", taskPanelRoot);
    v("taskUnitRoot", taskUnitRoot);
    v("rewardDot", rewardDot);
    v("taskDot", taskDot);
    v("claimDot", claimDot);
  }

  Data::MissionPassDataPtr missionPassData;
  // Filled while the view is being constructed, before Setup has run, so it cannot depend on
  // missionPassData.
  std::vector<int> highlightRewardIndexes = Data::MissionPassData::GetHighlightRewardList();
  std::vector<HighlightEntry> highlightRewardPositionDatas;
  std::map<int, Engine::Ref<MissionPassRewardUnit>> rewardUnitDict;
  std::stack<Engine::Ref<MissionPassRewardUnit>> rewardUnitPool;
  MissionTaskList::CellDict taskUnitDict;
  MissionTaskList::CellPool taskUnitPool;
  int missionPassMaxLevel = 0, currentLevel = 0, autoScrollUnitIndex = 0;
  // Empty until a level is stored, which keeps "no level yet" apart from level 0; currentLevel,
  // starting at 0, cannot tell the two apart.
  std::optional<int> lastLevel;
  std::int64_t endTime = 0;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;
  void LateUpdate() override;

  void RefreshLevelPanel();
  void RefreshTask();
  void RefreshReward();
  // The preview entry for the track's content at `y`: -1 for none.
  int HighlightIndexAt(float y) const;
  void UpdateHighlight();
  void ClaimTask(const std::string& missionPassID, const std::string& taskID);
  void ClaimAll(const std::string& missionPassID);
  void ClaimAllReward(const std::string& missionPassID);
  void JoinVIP();
  void JoinVVIP();
  void PurchaseLevelUp();

 protected:
  // The view has to take part in updates for LateUpdate to be of use.
  bool ReceivesUpdates() const override { return true; }

 private:
  Data::MissionRecordDataPtr Record() const;
  void OnTab(int index, bool on);
  void ShowLevelInPreview(int level);
  // The class, price, term and join action all come in as arguments, so one method can serve both
  // paid buttons.
  void SetupClassButton(RavikCommon::ButtonEx* button, GameEnum::MissionPassClass cls, const Data::ItemDataPtr& price,
                        const char* term, std::function<void()> join);
  void Join(bool vvip);
  void AfterTaskClaim();
  void StopTimer();
  // A default token does not tell whether a subscription is live, so timerOn_ records that beside
  // it.
  Engine::Event<>::Token timerToken_{};
  bool timerOn_ = false;
  bool scrollHooked_ = false;
  // Starts at -1 rather than 0, so a first scroll position of 0 still differs from the stored
  // value.
  float lastScrollY_ = -1;
};

}  // namespace Game

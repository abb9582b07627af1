#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TaskData.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemIcon_Korvane;

// A chapter reward on the home reward bar: the task's items with a claimed or claimable cover.
class HomeRewardIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<HomeRewardIcon, Engine::Component>;
  GAME_RESOURCE_INFO(HomeRewardIcon)
  enum class Status { WIP = 0, CanClaim = 1, Claimed = 2 };

  Engine::Ref<Engine::RectTransform> iconRoot;
  Engine::Ref<Engine::GameObject> claimedCover, canClaimCover;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("iconRoot", iconRoot);
    v("claimedCover", claimedCover);
    v("canClaimCover", canClaimCover);
  }
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Status status = Status::WIP;

  static HomeRewardIcon* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::TaskDataPtr& task);
  void SetupStatus(Status newStatus);
  // The claimed hop: up 20 and back with a bounce, then claimed.
  void SetClaimed();
  void OnDestroy() override;

 protected:
  // The equipment detail pop-up a tap on an equipment reward opens (30 small, 221 final).
  virtual int EquipmentDetailView() const { return 30; }
  Engine::Sequence tweener_;
};

// The larger icon of the chapter's highest task, a fixed child of the panel.
class HomeRewardFinalIcon : public HomeRewardIcon {
 public:
  using Extends = Engine::Extends<HomeRewardFinalIcon, HomeRewardIcon>;

 protected:
  int EquipmentDetailView() const override { return 221; }
};

// The chapter rewards of the home page: the "Home" tasks of one theater along a progress bar,
// and their claim with the bar filling and the icons hopping as it passes them.
class HomeRewardPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<HomeRewardPanel, Engine::Component>;
  static constexpr const char* HomeMissionID = "Home";
  static constexpr float FillSeconds = 0.7f, PopUpStepSeconds = 1.5f;

  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<Engine::Text> titleLabel;
  Engine::Ref<Engine::RectTransform> scoreRewardIconRoot, scoreProgressBarBaseRoot;
  Engine::Ref<Engine::Image> scoreProgressBarImage;
  Engine::Ref<HomeRewardFinalIcon> finalRewardIcon;
  float progressBarLeftMargin = 120, progressBarRightMargin = 125;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("titleLabel", titleLabel);
    v("scoreRewardIconRoot", scoreRewardIconRoot);
    v("scoreProgressBarBaseRoot", scoreProgressBarBaseRoot);
    v("scoreProgressBarImage", scoreProgressBarImage);
    v("finalRewardIcon", finalRewardIcon);
    v("progressBarLeftMargin", progressBarLeftMargin);
    v("progressBarRightMargin", progressBarRightMargin);
  }

  std::vector<Engine::Ref<HomeRewardIcon>> iconList;
  std::vector<Engine::Ref<HomeRewardIcon>> iconListPool;  // a stack
  std::map<std::string, Engine::Ref<HomeRewardIcon>> iconDict;
  int maxScore = 0;
  int progress = 0;
  float currProgressPosInBar = 0;
  std::map<std::string, float> canClaimIconPosInBar;
  std::string canClaimFinalTaskId;

  void Setup(const Data::MissionDataPtr& missionData, const Data::MissionRecordDataPtr& recordData,
             const std::string& currTheaterID, bool canClaim);
  void StartClaimReward(std::function<void()> onClaimed);
  // The local x of a task's icon on the bar (the bar's left end is 0).
  float IconX(int count) const;
  bool Claiming() const { return tweener_.IsActive(); }
  void OnDestroy() override;

 private:
  float BarWidth() const;
  std::vector<Data::TaskDataPtr> tasks_;
  int firstCount_ = 0, span_ = 0;
  Engine::Sequence tweener_;
  Engine::Tweener fade_;
};

}  // namespace Game

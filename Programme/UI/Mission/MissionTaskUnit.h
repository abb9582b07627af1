#pragma once
#include <functional>
#include <string>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/TaskData.h"
#include "Programme/Data/TaskRecordData.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemIcon_Korvane;

// The list cell of one mission task: its text, its reward (items or score), its progress and a
// claim button whose look follows the task's state. The owner sends the claim.
class MissionTaskUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<MissionTaskUnit, Engine::Component>;
  GAME_RESOURCE_INFO(MissionTaskUnit)
  enum class Status : int { WIP = 0, CanClaim = 1, Claimed = 2 };
  using ClaimAction = std::function<void(const std::string& missionID, const std::string& taskID)>;

  Engine::Ref<Engine::Text> contentLabel, scoreLabel, missionDoneLabel;
  Engine::Ref<Engine::RectTransform> claimBtnObject, missionDonePanel, missionDoneDeco, missionDoneText, scoreRoot, itemRoot;
  Engine::Ref<RavikCommon::ButtonEx> claimButton;
  Engine::Ref<UIProgressBar> progressBar;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Color wipColor{0.6f, 0.6f, 0.6f, 1.0f};
  Engine::Color canClaimColor{1.0f, 0.8f, 0.3f, 1.0f};
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("contentLabel", contentLabel);
    v("scoreLabel", scoreLabel);
    v("claimBtnObject", claimBtnObject);
    v("claimButton", claimButton);
    v("progressBar", progressBar);
    v("canvasGroup", canvasGroup);
    v("missionDonePanel", missionDonePanel);
    v("missionDoneLabel", missionDoneLabel);
    v("missionDoneDeco", missionDoneDeco);
    v("missionDoneText", missionDoneText);
    v("scoreRoot", scoreRoot);
    v("itemRoot", itemRoot);
    v("wipColor", wipColor);
    v("canClaimColor", canClaimColor);
  }

  std::string missionID, taskID;
  Data::TaskDataPtr taskData;
  Data::TaskRecordDataPtr recordData;
  Engine::Ref<ItemIcon_Korvane> itemIcon;

  static MissionTaskUnit* CreateInstance(Engine::Transform* parent);
  // `recordData` may be null (a task never started).
  void Setup(const std::string& missionID, const std::string& taskID, const Data::TaskDataPtr& taskData,
             const Data::TaskRecordDataPtr& recordData, ClaimAction onClaim);
  void SetupStatus(Status status);
  Status status() const { return status_; }

  // The state a record gives: claimed only when it is also claimable.
  static Status StatusOf(const Data::TaskRecordData* record);
  // The task's text: a stage-clear task with a theater names the stage and the count.
  static std::string TaskText(const Data::TaskData& task);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Status status_ = Status::WIP;
};

}  // namespace Game

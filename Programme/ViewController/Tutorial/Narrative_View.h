#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "Programme/ViewController/Tutorial/NarrativeCollection.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/core/EnumNames.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// The speech-bubble overlay (view 205): a speaker portrait and a line of text, entry by entry
// from a collection. An entry moves on by a tap, by a time-out in a running battle, or by the
// battle or input event its end condition names; tracked sub-tasks count their own events.
class Narrative_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Narrative_View, RavikCommon::View>;
  static constexpr int kViewId = 205;
  static constexpr float kHoldTime = 0.2f;
  static constexpr float kFreezeTimeScale = 0.5f;

  struct Param {
    enum class EndCondition : int {
      Manual = 0,
      TimeOut = 1,
      OnWaveStartEvent = 2,
      OnBossFightBegin = 3,
      OnBossFightEnd = 4,
      OnKillEnemy = 5,
      OnDamageDealed = 6,
      OnBlock = 7,
      OnParry = 8,
      OnEvadeBlock = 9,
      OnBreakPosture = 10,
      OnHold = 11,
      OnHoldFreezed = 12,
      OnDragFreezed = 13,
      OnClickFreezed = 14,
      OnSwipeFreezed = 15,
      OnUseSkill = 16,
    };
    // One tracked sub-task.
    struct TaskTrackingData {
      int finishCount = 1;
      int currentCount = 0;
      std::function<void()> OnComplete;  // once, when currentCount reaches finishCount
      std::string overrideDisplayName;   // term suffix used instead of the condition's name
      bool display = false;              // listed under the text
      int targetSkillID = -1;
    };

    NarrativeCollectionPtr collection;  // required
    bool pauseGame = false;
    bool display = true;
    std::function<void()> OnComplete;
    bool disableButton = false;
    float timeOut = 4.0f;
    bool finishAnimation = false;
    bool startAnimation = false;
    int finishCount = -1;  // -1: no counter
    float preDelay = 0.3f;
    EndCondition endCondition = EndCondition::TimeOut;
    OrderedDictionary<EndCondition, TaskTrackingData> taskTrackingDataList;
    int targetSkillID = -1;
  };
  using EndCondition = Param::EndCondition;

  Engine::Ref<Engine::RectTransform> narrativePopUpRectTrans;
  std::vector<float> popUpYPosList;
  Engine::Ref<Engine::Text> contentLabel;
  std::vector<Engine::Ref<Engine::Text>> subContentLabel;
  Engine::Ref<Engine::Image> speakerIcon;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> finishImage;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;

  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("narrativePopUpRectTrans", narrativePopUpRectTrans);
    v("popUpYPosList", popUpYPosList);
    v("contentLabel", contentLabel);
    v("subContentLabel", subContentLabel);
    v("speakerIcon", speakerIcon);
    v("button", button);
    v("finishImage", finishImage);
    v("canvasGroup", canvasGroup);
  }

  Param param;
  NarrativeCollectionPtr collection;
  std::function<void()> OnComplete;
  int finishCounter = 0;
  // Removal actions of every listener the set-up subscribed.
  std::vector<std::function<void()>> skillUseUnsubscribers;

  // Takes a Param, or the dialogue pop-up's NarrativePopUpParam (one entry per line).
  void Setup(const std::any& param) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

  void OnUpdate(NarrativeEntry& entry);
  void UpdateContent(const std::string& content);
  void OnClick();
  void PlayStartAnimation(std::function<void()> onComplete = {});
  void PlayFinishAnimation(std::function<void()> onComplete);
  void Kill();
  void CleanupSkillUseListeners();

  // The open narrative overlay the screen manager finds first, or null.
  static Narrative_View* Open();
  static void CompleteStep(EndCondition endCondition);
  static void OnCompleteTaskTrackingData(EndCondition endCondition);
  static void DismissAll();
  // Chooses one character dialogue for the battle moment and shows it; otherwise (setting off,
  // nothing eligible) runs `callbackAction`.
  static void CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming triggerTiming,
                                   std::function<void()> callbackAction);

  // The condition's name ("OnEvadeBlock"), as the task terms use it.
  static std::string_view ConditionName(EndCondition condition);

 private:
  void SubscribeEndCondition(EndCondition condition);
  void SubscribeTask(EndCondition condition);
  void Listen(EndCondition condition, bool asTask, std::function<void()> action);
  void KillTimers();
  void ShowButtonObject(bool shown);
  bool killed_ = false;
  bool paused_ = false;  // this view paused the game
  Engine::Ref<RavikCommon::CoroutineReceiver> timeOut_, buttonDelay_;
};

}  // namespace Game

template <>
struct Engine::EnumNames<Game::Narrative_View::EndCondition> {
  using E = Game::Narrative_View::EndCondition;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Manual, "Manual"},
      {E::TimeOut, "TimeOut"},
      {E::OnWaveStartEvent, "OnWaveStartEvent"},
      {E::OnBossFightBegin, "OnBossFightBegin"},
      {E::OnBossFightEnd, "OnBossFightEnd"},
      {E::OnKillEnemy, "OnKillEnemy"},
      {E::OnDamageDealed, "OnDamageDealed"},
      {E::OnBlock, "OnBlock"},
      {E::OnParry, "OnParry"},
      {E::OnEvadeBlock, "OnEvadeBlock"},
      {E::OnBreakPosture, "OnBreakPosture"},
      {E::OnHold, "OnHold"},
      {E::OnHoldFreezed, "OnHoldFreezed"},
      {E::OnDragFreezed, "OnDragFreezed"},
      {E::OnClickFreezed, "OnClickFreezed"},
      {E::OnSwipeFreezed, "OnSwipeFreezed"},
      {E::OnUseSkill, "OnUseSkill"},
  };
};

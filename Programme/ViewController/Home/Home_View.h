/*
 * Declares the state and calls of the home page: references to its on-screen objects, a list of
 * chapters with the index of the one shown, and a record of finished set-up steps beside the flag
 * that SetupComplete reads. The references are offered by name through VisitFields, after those of
 * the base View. A caller may hand over a Param holding one action for after set-up, which is how
 * the navigation bar passes its own follow-up to this page. Mission pop-ups reach the page through
 * the IHomeMissionHost overrides instead of its concrete type.
 */
#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/UI/Mission/HomeRewardPanel.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "engine/core/Routine.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// Named here only inside Engine::Ref, so a forward declaration is enough; code that touches the
// icon's members needs its full type.
class EventNaviIcon;

// The home page (view 2): a browser over the "Main" chapters with their landmark scenes, the
// chapter rewards, the entries to the gift box, missions, passes, settings and shop, and the event
// icon. It lifts the loading cover only once every set-up step has reported.
class Home_View : public RavikCommon::View, public IHomeMissionHost {
 public:
  using Extends = Engine::Extends<Home_View, RavikCommon::View>;
  // The navigation bar fills this when its Home tab is chosen and moves its pending action in. The
  // function is empty when nothing was pending, so test it before calling.
  struct Param {
    std::function<void()> callbackAfterSetup;
  };
  // The values run from 0 to 10 without a gap, one for each part of the set-up that reports
  // through RegisterLoadStep.
  enum class HomeViewLoadStep {
    ButtonSetUp = 0,
    GetTheaterData = 1,
    LoadLandmark = 2,
    UpdateChapterInfo = 3,
    CheckChapterReward = 4,
    SetUpHomeChapterReward = 5,
    RegisterCallback = 6,
    SetUpTutorial = 7,
    SetupEventNaviButton = 8,
    GetProductList = 9,
    HideRedDots = 10,
  };
  // One more than the last step, HideRedDots: 10 + 1 = 11. Nothing derives it from the enum, so
  // adding or removing a step means changing this number by hand as well.
  static constexpr int kLoadStepCount = 11;
  static constexpr const char* MainPath = "Main";
  static constexpr float StartSetUpWait = 1.0f, ChangeChapterCoverWait = 0.2f, ChapterFadeSeconds = 0.5f;

  Engine::Ref<Engine::RectTransform> bottomRoot, eventNaviIconRoot;
  Engine::Ref<RavikCommon::ButtonExWithPrice> battleButton;
  Engine::Ref<RavikCommon::ButtonEx> shopButton, loginRewardButton, giftBoxButton, missionButton, missionPassButton,
      settingButton, achievementButton, announcementButton, NextStage, PrevStage;
  Engine::Ref<Engine::GameObject> battleButtonRedDot, shopButtonRedDot, giftBoxDot, missionDot, missionPassDot,
      achievementDot, ChapterClearRoot;
  Engine::Ref<Engine::Text> ChapterLabel, ChapterNameLabel;
  Engine::Ref<Engine::CanvasGroup> ChapterTitleCanavsGroup, NextPrevChapterCanvasGroup;
  Engine::Ref<HomeRewardPanel> homeRewardPanel;
  // A reference declared above is reachable by name only if it also has a line here, so add both
  // together. The string is the name a visitor sees, while the member is passed by reference and
  // can be filled in.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("bottomRoot", bottomRoot);
    v("eventNaviIconRoot", eventNaviIconRoot);
    v("battleButton", battleButton);
    v("shopButton", shopButton);
    v("loginRewardButton", loginRewardButton);
    v("giftBoxButton", giftBoxButton);
    v("missionButton", missionButton);
    v("missionPassButton", missionPassButton);
    v("settingButton", settingButton);
    v("achievementButton", achievementButton);
    v("announcementButton", announcementButton);
    v("NextStage", NextStage);
    v("PrevStage", PrevStage);
    v("battleButtonRedDot", battleButtonRedDot);
    v("shopButtonRedDot", shopButtonRedDot);
    v("giftBoxDot", giftBoxDot);
    v("missionDot", missionDot);
    v("missionPassDot", missionPassDot);
    v("achievementDot", achievementDot);
    v("ChapterClearRoot", ChapterClearRoot);
    v("ChapterLabel", ChapterLabel);
    v("ChapterNameLabel", ChapterNameLabel);
    // The key repeats the member's spelling exactly; altering the string alone changes the name
    // under which visitors meet this field.
    v("ChapterTitleCanavsGroup", ChapterTitleCanavsGroup);
    v("NextPrevChapterCanvasGroup", NextPrevChapterCanvasGroup);
    v("homeRewardPanel", homeRewardPanel);
  }

  // Kept as a list rather than a counter, so it can show which steps have reported as well as how
  // many.
  std::vector<HomeViewLoadStep> completedLoadSteps;
  // Being a const member, it also stops one Home_View from being assigned to another.
  const int totalLoadSteps = kLoadStepCount;
  std::vector<Data::TheaterDataPtr> theaterList;
  // Starts at -1, which is no valid position in theaterList, so check the range before indexing
  // with it.
  int currentChapter = -1;
  std::vector<int> rewardUnclaimedTheaterIndexList;
  bool canSkillTreeTutorial = false;
  std::vector<Engine::Ref<EventNaviIcon>> eventNaviIconList;
  Param param;
  // The follow-ups in the order they ran, for diagnosis: "cover", "afterSetup", "claim",
  // "rating", "skillTree", "enterHome".
  std::vector<std::string> followUps;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

  void RegisterLoadStep(HomeViewLoadStep step);
  // Reads the stored flag and doesn't compare completedLoadSteps with totalLoadSteps, so a full
  // list alone doesn't make this true.
  bool SetupComplete() const { return setupDone_; }
  Data::TheaterDataPtr CurrentTheater() const;

  void GoStageCatalog();
  // Takes a dictionary with a path, while the overload below takes one theater directly and needs
  // no lookup data.
  void ForceGoStageCatalog(const Game::OrderedDictionary<std::string, Data::TheaterDataPtr>& dataDict,
                           const std::string& theaterPath);
  void ForceGoStageCatalog(const Data::TheaterDataPtr& theater);
  void ShowGeneralMissionPanel();
  // The item sources' links to the stage catalog and the mission panel.
  static void InstallItemSourceEntries();
  void ShowGiftBox();
  void ShowAchievementPanel();
  void ShowMissionPass();
  void AfterShowAction();
  void RefreshMissionDot();
  void CheckRedDot();
  void NextChapter();
  void PrevChapter();
  void DirectStartStage();
  void SwitchGoBattleButton(bool toOn);

  // The mission pop-ups' link: the chapters up to the one shown, and the entry dots.
  std::vector<std::string> ReachedTheaterIDs() const override;
  void SetGiftDot(bool on) override;
  void SetAchievementDot(bool on) override;
  void SetMissionPassDot(bool on) override;

 private:
  void GenTheaterList();
  void OnTheaterList();
  void CheckUnclaimedChapterReward();
  void UpdateChapterDisplay(bool isSetup);
  void SetUpHomeChapterReward();
  void LoadLanding(bool isSetup);
  void UpdateChapterInfo();
  void SetupEventNaviButton();
  void WaitClaimHomeChapterReward();
  void JumpToNextClaimableChapter();
  void StartSkillTreeTutorial();
  void ChangeChapter();
  void QueueRating();
  void SendDirectStart();
  void OnSubViewOn();
  void OnSubViewOff();
  Engine::Routine WaitSetUp();
  Engine::Routine SetupTutorial();

  bool setupDone_ = false, startBurst_ = false;
  // Tokens start at 0 and are needed again to unsubscribe, so they have to live as long as the
  // subscriptions do.
  Engine::Event<>::Token subViewOnToken_ = 0, subViewOffToken_ = 0;
  bool callbacksRegistered_ = false;
  Engine::Tweener chapterFade_, bottomTween_;
};

}  // namespace Game

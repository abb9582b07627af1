/*
 * Runs the game's home page: it picks the main chapter to show, loads that chapter's landing
 * scene, and leads from there into battle and the other screens. Set-up starts several
 * asynchronous steps that report as they finish, and a coroutine holds the loading cover until
 * enough of them have. After the cover come the follow-ups, one at a time: claiming chapter
 * rewards, the rating request, then the skill-tree guide or the normal home entry. Changing
 * chapter goes through the same display code behind a fresh cover. The shared state is
 * currentChapter, an index into the sorted theaterList or -1 for none, and the list of chapter
 * indexes with unclaimed rewards.
 */
#include "Programme/ViewController/Home/Home_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/DLCManager.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Controller/WebViewController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/Items/ItemSources.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "Programme/ViewController/Home/HomeRequests.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"

namespace Game {

using RavikCommon::ViewController;
using Step = TutorialManager::TutorialStep;
using LoadStep = Home_View::HomeViewLoadStep;

namespace {

// The x offset the bottom block slides to when hidden, and the length of the slide; its shown
// position is x = 0.
constexpr float kBottomOffX = 400, kBottomSeconds = 0.2f;

// Accepts null, so a field left unassigned in the scene is simply skipped.
void ShowObject(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void ShowObject(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

GameBase_Project* Root() { return GameBase_Project::Instance(); }

// The root's own controller wins over the static instance. Both can be missing, so callers test
// the result.
BackgroundController* Background() {
  if (auto* root = Root(); root && root->bgController) return root->bgController.get();
  return BackgroundController::instance.get();
}

// The device's once-only analytics flag: sent while the key reads below 0.
void OncePerDevice(const std::string& key, const std::string& event) {
  if (Engine::PlayerPrefs::GetInt(key, -1) >= 0) return;
  // The flag is stored and saved before the event goes out, so an interruption in between loses
  // the event instead of sending it twice.
  Engine::PlayerPrefs::SetInt(key, 1);
  Engine::PlayerPrefs::Save();
  Ravik::GAEvents::Design(event);
}

int StepNumber() { return static_cast<int>(TutorialManager::CurrentStep()); }

Data::MissionDataPtr Mission(const std::string& id) {
  Data::MissionDataPtr m;
  RuntimeData::GetInstance().missionDataDict.TryGetValue(id, m);
  return m;
}

// Null stands both for no user data and for no record under this id; callers treat the two alike.
Data::MissionRecordDataPtr Record(const std::string& id) {
  auto user = RuntimeData::UserData();
  if (!user) return nullptr;
  auto it = user->missionRecordDict.find(id);
  return it == user->missionRecordDict.end() ? nullptr : it->second;
}

// The presence of a clear record is enough, whatever it holds. Without user data no theater counts
// as cleared.
bool Cleared(const std::string& theaterID) {
  auto user = RuntimeData::UserData();
  return user && user->theaterClearRecordDict.contains(theaterID);
}

// Keeps the table's own order and copies null entries too, so receivers get the table as it
// stands.
std::vector<Data::TheaterDataPtr> AllTheaters(const Game::OrderedDictionary<std::string, Data::TheaterDataPtr>& dict) {
  std::vector<Data::TheaterDataPtr> out;
  for (const auto& [id, t] : dict) out.push_back(t);
  return out;
}

// The runtime theater table, fetched first when it is missing; a failed fetch asks to retry.
void GetTheaterList(Engine::Ref<Home_View> self, std::function<void()> then) {
  // With the table already present, the callback runs at once, before this function returns.
  // Callers must therefore be ready for it when they make the call.
  if (!RuntimeData::GetInstance().theaterDict.empty()) {
    then();
    return;
  }
  // The view is tested when the request is built and again when the answer arrives, so a Retry
  // pressed after the view has gone builds nothing.
  SendRetrying([self, then](std::function<void()> retry) -> std::shared_ptr<HomeRetrying<API::API_TheaterList>> {
    if (!self) return nullptr;
    return std::make_shared<HomeRetrying<API::API_TheaterList>>(std::move(retry), [self, then](const auto&) {
      if (self) then();
    }, nullptr);
  });
}

}  // namespace

// Null for -1 or an index past the end, which callers read as "no chapter". This is the case when
// the theater table holds no main chapter.
Data::TheaterDataPtr Home_View::CurrentTheater() const {
  if (currentChapter < 0 || currentChapter >= static_cast<int>(theaterList.size())) return nullptr;
  return theaterList[static_cast<size_t>(currentChapter)];
}

// Records a step once, however often it reports. This matters because WaitSetUp compares the size
// of the list with totalLoadSteps, and the chapter steps report again on each chapter change.
void Home_View::RegisterLoadStep(HomeViewLoadStep step) {
  if (std::find(completedLoadSteps.begin(), completedLoadSteps.end(), step) == completedLoadSteps.end())
    completedLoadSteps.push_back(step);
}

// ---- set-up

void Home_View::Setup(const std::any& obj) {
  // Sent on the first return home after a skill-tree level-up. A missing level-up key reads as -1,
  // so nothing is sent before that.
  if (!Engine::PlayerPrefs::HasKey("GA_SkillTreeTutorialCompleted_FirstBackToMain") &&
      Engine::PlayerPrefs::GetInt("GA_SkillTree_FirstLevelUp", -1) > 0)
    OncePerDevice("GA_SkillTreeTutorialCompleted_FirstBackToMain", "SkillTreeTutorialCompleted_FirstBackToMain");
  // Safe to start before any step has reported, since the coroutine polls the list frame by frame.
  StartCoroutine(WaitSetUp());
  // The hint line waits for the cover to lift (it may play its entrance then).
  if (HomeHintPanel* hint = GetComponentInChildren<HomeHintPanel>(true)) hint->gameObject()->SetActive(false);
  // Callbacks hold this Ref and test it before use, because an answer or a tap can arrive after
  // the view has gone.
  Engine::Ref<Home_View> self(this);
  auto bind = [self](RavikCommon::ButtonExBase* button, void (Home_View::*method)()) {
    if (button) button->Setup([self, method] {
        if (self) ((*self).*method)();
      });
  };
  if (battleButton) {
    battleButton->Setup([self] {
      if (self) self->DirectStartStage();
    });
    if (battleButton->Label()) battleButton->Label()->SetText(Translate::T("UI/LandingStart"));
  }
  auto caption = [](RavikCommon::ButtonExBase* button, const char* term) {
    if (button && button->Label()) button->Label()->SetText(Translate::T(term));
  };
  caption(giftBoxButton.get(), "UI/GiftBox");
  caption(missionButton.get(), "UI/Mission");
  caption(achievementButton.get(), "UI/Achievement");
  caption(missionPassButton.get(), "UI/MissionPass");
  caption(settingButton.get(), "UI/Setting");
  caption(announcementButton.get(), "UI/Announcement");
  caption(loginRewardButton.get(), "UI/LoginReward");
  caption(shopButton.get(), "UI/Shop");
  if (ChapterClearRoot)
    if (auto* cleared = ChapterClearRoot->GetComponentInChildren<Engine::Text>(true))
      cleared->SetText(Translate::T("UI/ChapterCleared"));
  if (shopButton) shopButton->Setup([] { GameFlow::GoShop(1); });
  bind(NextStage.get(), &Home_View::NextChapter);
  bind(PrevStage.get(), &Home_View::PrevChapter);
  // May run OnTheaterList straight away when the theater table is cached, so the chapter steps can
  // begin before the rest of Setup has run.
  GenTheaterList();
  if (loginRewardButton) loginRewardButton->Setup([] { GameController::ShowLoginRewardPopUp(false, true); });
  if (ViewController::IsPopupViewExist(HomeLinks::PlayerRankUp)) ViewController::ClosePopupView(HomeLinks::PlayerRankUp);
  if (settingButton) settingButton->Setup([] { ViewController::ShowPopupView(HomeLinks::Settings); });
  bind(giftBoxButton.get(), &Home_View::ShowGiftBox);
  bind(missionButton.get(), &Home_View::ShowGeneralMissionPanel);
  bind(achievementButton.get(), &Home_View::ShowAchievementPanel);
  auto setting = RuntimeData::Setting();
  // Without settings the announcement button stays hidden, the same as when the setting is off.
  const bool announce = setting && setting->showAnnouncement;
  ShowObject(announcementButton.get(), announce);
  if (announce && announcementButton)
    announcementButton->Setup([] { WebViewController::Show(GameCommon::GetAnnouncementURL(), nullptr); });
  const bool pass = !RuntimeData::GetInstance().missionPassDataDict.empty();
  ShowObject(missionPassButton.get(), pass);
  bind(missionPassButton.get(), &Home_View::ShowMissionPass);
  RegisterLoadStep(LoadStep::ButtonSetUp);

  subViewOnToken_ = ViewController::RegisterOnSubviewShowedCallback([self] {
    if (self) self->OnSubViewOn();
  });
  subViewOffToken_ = ViewController::RegisterOnAllSubviewDismissedCallback([self] {
    if (self) self->OnSubViewOff();
  });
  // The two tokens are valid while this flag is set. Dismiss and OnDestroy both release them, and
  // the flag turns the second release into a no-op.
  callbacksRegistered_ = true;
  RegisterLoadStep(LoadStep::RegisterCallback);

  SetupEventNaviButton();

  // The dots start hidden and are decided after the view is shown. CheckRedDot switches the battle
  // button's dot on but not off, so it relies on this starting state.
  for (auto* dot : {giftBoxDot.get(), missionDot.get(), missionPassDot.get(), battleButtonRedDot.get(),
                    shopButtonRedDot.get(), achievementDot.get()})
    ShowObject(dot, false);
  RegisterLoadStep(LoadStep::HideRedDots);

  // A store that cannot start has no list to wait for: the step reports as well.
  if (!IAPManager::IsInitialized())
    IAPManager::Instance().onInitializedFailTasks.push_back([self] {
      if (self) self->RegisterLoadStep(LoadStep::GetProductList);
    });
  // The failure task above and this callback report the same step; if both run, the second report
  // is ignored.
  IAPManager::GetProductList([self](const auto&) {
    if (self) self->RegisterLoadStep(LoadStep::GetProductList);
  });

  // Any payload of another type, an empty one included, resets param to its defaults, so no
  // callback from an earlier set-up is left in it.
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
}

void Home_View::GenTheaterList() {
  Engine::Ref<Home_View> self(this);
  GetTheaterList(self, [self] {
    if (self) self->OnTheaterList();
  });
}

// Rebuilds the chapter list from the runtime table and picks the first chapter not yet cleared, or
// the last when they all are. With three chapters and the first cleared, currentChapter becomes 1;
// with all three cleared it becomes 2; with an empty list it stays -1.
void Home_View::OnTheaterList() {
  theaterList.clear();
  for (const auto& [id, t] : RuntimeData::GetInstance().theaterDict)
    if (t && t->path == MainPath) theaterList.push_back(t);
  // A stable sort, so chapters of equal weight keep their order from the table. The chapter
  // numbers shown to the player are positions in this list.
  std::stable_sort(theaterList.begin(), theaterList.end(),
                   [](const auto& a, const auto& b) { return a->inGroupWeight < b->inGroupWeight; });
  currentChapter = theaterList.empty() ? -1 : static_cast<int>(theaterList.size()) - 1;
  for (size_t i = 0; i < theaterList.size(); ++i)
    if (!Cleared(theaterList[i]->id)) {
      currentChapter = static_cast<int>(i);
      break;
    }
  if (theaterList.empty()) RavikCommon::EditorDebug::LogWarning("Home_View: the theater table has no \"Main\" chapter");
  RegisterLoadStep(LoadStep::GetTheaterData);
  CheckUnclaimedChapterReward();
  // The coroutine may wait for the CheckChapterReward step, which the request just sent reports
  // when it is answered.
  StartCoroutine(SetupTutorial());
}

// Fetches the mission records, lists the chapters whose home task can be claimed, and moves the
// page to the first of them. The progress block raised here is lifted in the set-up pass of
// UpdateChapterDisplay, unless the chapter shown has a reward to claim.
void Home_View::CheckUnclaimedChapterReward() {
  if (auto* root = Root()) root->ShowProgressBlock();
  Engine::Ref<Home_View> self(this);
  SendRetrying([self](std::function<void()> retry) -> std::shared_ptr<HomeRetrying<API::API_GetMissionRecord>> {
    if (!self) return nullptr;
    return std::make_shared<HomeRetrying<API::API_GetMissionRecord>>(std::move(retry), [self] {
      if (!self) return;
      Home_View& home = *self;
      auto mission = Mission(HomeRewardPanel::HomeMissionID);
      auto record = Record(HomeRewardPanel::HomeMissionID);
      home.rewardUnclaimedTheaterIndexList.clear();
      if (mission) {
        for (size_t i = 0; i < home.theaterList.size(); ++i) {
          for (const auto& [taskID, task] : mission->taskDict) {
            // Without a record no task passes, so the list of unclaimed chapters stays empty.
            if (!task || task->theater != home.theaterList[i]->id || !record) continue;
            Data::TaskRecordDataPtr entry;
            if (!record->taskRecordDict.TryGetValue(taskID, entry) || !entry || !entry->canClaim || entry->claimed)
              continue;
            // The first claimable chapter replaces the one OnTheaterList chose. If chapters 0 and
            // 2 have rewards and currentChapter was 3, the list becomes 0, 2 and currentChapter
            // becomes 0.
            if (home.rewardUnclaimedTheaterIndexList.empty()) home.currentChapter = static_cast<int>(i);
            home.rewardUnclaimedTheaterIndexList.push_back(static_cast<int>(i));
            // One claimable task is enough; stopping here keeps each index in the list once and in
            // ascending order.
            break;
          }
        }
      } else if (AskForRating_View::CheckIfAskForRating(true)) {
        home.QueueRating();
      }
      home.UpdateChapterDisplay(true);
      home.RegisterLoadStep(LoadStep::CheckChapterReward);
    });
  });
}

// Makes sure the chapter's content is downloaded, then refreshes the reward panel and loads the
// landing scene. isSetup is true for the first pass, where WaitSetUp lifts the cover, and false
// for a chapter change, where LoadLanding lifts it.
void Home_View::UpdateChapterDisplay(bool isSetup) {
  Data::TheaterDataPtr chapter = CurrentTheater();
  Engine::Ref<Home_View> self(this);
  auto done = [self, isSetup] {
    if (!self) return;
    Home_View& home = *self;
    home.SetUpHomeChapterReward();
    home.LoadLanding(isSetup);
    home.RegisterLoadStep(LoadStep::UpdateChapterInfo);
    // What follows belongs to the first pass: lifting the progress block and fading in the chapter
    // title and the arrows.
    if (!isSetup) return;
    const bool claimable = std::find(home.rewardUnclaimedTheaterIndexList.begin(), home.rewardUnclaimedTheaterIndexList.end(),
                                     home.currentChapter) != home.rewardUnclaimedTheaterIndexList.end();
    if (!claimable)
      if (auto* root = Root()) root->CloseProgressBlock();
    Engine::Ref<Engine::CanvasGroup> a = home.ChapterTitleCanavsGroup, b = home.NextPrevChapterCanvasGroup;
    home.chapterFade_.Kill();
    // The tween holds Refs to the two canvas groups and tests them on each update, so losing
    // either of them does not stop the other's fade.
    home.chapterFade_ = Engine::Tween::Value(0, 1, ChapterFadeSeconds, [a, b](float v) {
                          if (a) a->alpha = v;
                          if (b) b->alpha = v;
                        }).SetTarget(static_cast<const Engine::Object*>(self.get()));
  };
  if (!chapter) {
    done();
    return;
  }
  // A chapter with an empty downloadLabel is checked under its own id.
  const std::string label = chapter->downloadLabel.empty() ? chapter->id : chapter->downloadLabel;
  // A failed check shows the download's own dialog; its button runs the check again.
  auto dlc = DLCManager::GetInstance();
  // Without a download manager there is nothing to check, and the display goes ahead so that its
  // load steps still report.
  if (!dlc) {
    done();
    return;
  }
  dlc->CheckLabelDownload({label}, done, nullptr, [self, isSetup] {
    if (self) self->UpdateChapterDisplay(isSetup);
  });
}

// The panel needs a mission with tasks and a current chapter; otherwise it is hidden. The step is
// reported in either case, and also when there is no panel, so the set-up barrier is not held up.
void Home_View::SetUpHomeChapterReward() {
  auto mission = Mission(HomeRewardPanel::HomeMissionID);
  Data::TheaterDataPtr chapter = CurrentTheater();
  if (homeRewardPanel) {
    const bool show = mission && !mission->taskDict.empty() && chapter;
    homeRewardPanel->gameObject()->SetActive(show);
    if (show) {
      const bool canClaim = std::find(rewardUnclaimedTheaterIndexList.begin(), rewardUnclaimedTheaterIndexList.end(),
                                      currentChapter) != rewardUnclaimedTheaterIndexList.end();
      homeRewardPanel->Setup(mission, Record(HomeRewardPanel::HomeMissionID), chapter->id, canClaim);
    }
  }
  RegisterLoadStep(LoadStep::SetUpHomeChapterReward);
}

// Loads the landing scene of the current chapter, or goes straight on when the chapter has no
// landmark key. The texts are filled in once the scene is there, still under the cover.
void Home_View::LoadLanding(bool isSetup) {
  Data::TheaterDataPtr chapter = CurrentTheater();
  Engine::Ref<Home_View> self(this);
  auto loaded = [self, isSetup] {
    if (!self) return;
    self->UpdateChapterInfo();
    self->RegisterLoadStep(LoadStep::LoadLandmark);
    // During set-up WaitSetUp lifts the cover and starts the follow-ups itself. Doing it here as
    // well would run the chain twice.
    if (isSetup) return;
    auto followUp = [self] {
      if (self) self->WaitClaimHomeChapterReward();
    };
    if (auto* root = Root())
      root->FadeOutLoadingCover(followUp, ChangeChapterCoverWait);
    else
      followUp();
  };
  if (!chapter || chapter->landmarkKey.empty()) {
    loaded();
    return;
  }
  GameFlow::LoadLandingScene(chapter->landmarkKey, loaded);
}

// Fills in the chapter's texts, price and arrows. With no chapter it hides the battle button and
// both arrows, so neither a start nor a chapter change can be tapped.
void Home_View::UpdateChapterInfo() {
  Data::TheaterDataPtr chapter = CurrentTheater();
  const bool any = chapter != nullptr;
  ShowObject(ChapterLabel.get(), any);
  ShowObject(ChapterNameLabel.get(), any);
  ShowObject(battleButton.get(), any);
  if (!any) {
    ShowObject(PrevStage.get(), false);
    ShowObject(NextStage.get(), false);
    ShowObject(ChapterClearRoot.get(), false);
    return;
  }
  // The index counts from 0 and the label from 1, so index 0 is shown as chapter 1.
  if (ChapterLabel) ChapterLabel->SetText(Translate::T("UI/Chapter") + " " + std::to_string(currentChapter + 1));
  if (battleButton) battleButton->UpdatePrice(chapter->stamina);
  if (ChapterNameLabel) ChapterNameLabel->SetText(Translate::T("Stage/" + chapter->nameKey));
  ShowObject(PrevStage.get(), currentChapter != 0);
  // Both arrows follow the position first; the cleared test below can still hide this one. Of five
  // chapters, index 2 shows both arrows if cleared and just the previous arrow if not, and index 4
  // has no next arrow either way.
  ShowObject(NextStage.get(), currentChapter < static_cast<int>(theaterList.size()) - 1);
  if (Cleared(chapter->id)) {
    ShowObject(ChapterClearRoot.get(), true);
  } else {
    ShowObject(ChapterClearRoot.get(), false);
    ShowObject(NextStage.get(), false);
  }
}

// ---- barrier and follow-ups

Engine::Routine Home_View::WaitSetUp() {
  while (static_cast<int>(completedLoadSteps.size()) < totalLoadSteps) co_await Engine::NextFrame{};
  // Reached once the number of distinct steps equals totalLoadSteps. A new step must be added to
  // that total and must report on every path: a counted step that never reports keeps the cover
  // down, and an uncounted one lets it lift too early.
  co_await Engine::Seconds{StartSetUpWait};
  Engine::Ref<Home_View> self(this);
  auto faded = [self] {
    if (!self) return;
    self->setupDone_ = true;
    // followUps keeps the names of the follow-ups in the order they started.
    self->followUps.push_back("cover");
    if (HomeHintPanel* hint = self->GetComponentInChildren<HomeHintPanel>(true)) hint->UpdateNewContent();
    if (self->param.callbackAfterSetup) {
      self->followUps.push_back("afterSetup");
      // The callback is copied before the call because it may close this view, and param with it.
      // The test of self after the call covers the same case.
      auto cb = self->param.callbackAfterSetup;
      cb();
    }
    if (self) self->WaitClaimHomeChapterReward();
  };
  if (auto* root = Root())
    root->FadeOutLoadingCover(faded, 0);
  else
    faded();
}

// Decides what comes after the cover, one follow-up at a time, each starting the next from its own
// callback. With rewards in chapters 0 and 2, it claims 0, jumps to 2 behind a new cover, returns
// here through LoadLanding, claims 2, and then moves on to the rating request or the skill-tree
// guide.
void Home_View::WaitClaimHomeChapterReward() {
  const bool claimable = std::find(rewardUnclaimedTheaterIndexList.begin(), rewardUnclaimedTheaterIndexList.end(),
                                   currentChapter) != rewardUnclaimedTheaterIndexList.end();
  // Without a reward panel the claim is skipped, so the chain still goes on to the later
  // follow-ups.
  if (claimable && homeRewardPanel) {
    followUps.push_back("claim");
    Engine::Ref<Home_View> self(this);
    homeRewardPanel->StartClaimReward([self] {
      if (self) self->JumpToNextClaimableChapter();
    });
    return;
  }
  if (!AskForRating_View::CheckIfAskForRating(true))
    StartSkillTreeTutorial();
  else
    QueueRating();
}

// Queues the rating pop-up and hands it the rest of the chain: its callback starts the skill-tree
// step.
void Home_View::QueueRating() {
  followUps.push_back("rating");
  Engine::Ref<Home_View> self(this);
  GameController::AddStackingPopUp(HomeLinks::AskForRating, AskForRating_View::Param{[self] {
                                     if (self) self->StartSkillTreeTutorial();
                                   }},
                                   true);
}

// Runs after a claim. It drops the claimed chapter from the list and goes to the next one with a
// reward or, when none is left, to the first uncleared chapter or the last one, the same choice
// OnTheaterList makes.
void Home_View::JumpToNextClaimableChapter() {
  const int claimed = currentChapter;
  rewardUnclaimedTheaterIndexList.erase(
      std::remove(rewardUnclaimedTheaterIndexList.begin(), rewardUnclaimedTheaterIndexList.end(), claimed),
      rewardUnclaimedTheaterIndexList.end());
  int next;
  if (!rewardUnclaimedTheaterIndexList.empty()) {
    next = rewardUnclaimedTheaterIndexList.front();
  } else {
    next = theaterList.empty() ? -1 : static_cast<int>(theaterList.size()) - 1;
    for (size_t i = 0; i < theaterList.size(); ++i)
      if (!Cleared(theaterList[i]->id)) {
        next = static_cast<int>(i);
        break;
      }
  }
  // This can happen just in the fallback above, since the claimed index has already been erased
  // from the list. An example is a claim made in the last chapter when every chapter is cleared.
  if (next == claimed) {
    // The same chapter: its panel shows the claimed rewards.
    SetUpHomeChapterReward();
    StartSkillTreeTutorial();
    return;
  }
  currentChapter = next;
  ChangeChapter();
}

// The end of the follow-up chain. SetupTutorial sets canSkillTreeTutorial; while it is set, the
// guide takes the place of the normal home entry and OnEnterHomeView is not called from here.
void Home_View::StartSkillTreeTutorial() {
  if (canSkillTreeTutorial) {
    followUps.push_back("skillTree");
    if (auto* bar = ViewController::GetStaticView<NavigationBar_View>(HomeLinks::NavigationBar))
      TutorialManager::FocusButton(bar->skillTreeButton.get());
    return;
  }
  followUps.push_back("enterHome");
  GameController::OnEnterHomeView();
}

// Points the finger guide at the button the current tutorial step needs, or decides whether the
// skill-tree guide is due. Each exit reports SetUpTutorial, since WaitSetUp would otherwise wait
// on without end.
Engine::Routine Home_View::SetupTutorial() {
  co_await Engine::NextFrame{};
  auto waitReady = [] { return RavikCommon::View::isReady; };
  auto bar = [] { return ViewController::GetStaticView<NavigationBar_View>(HomeLinks::NavigationBar); };
  if (TutorialManager::IsInTutorial()) {
    const Step step = TutorialManager::CurrentStep();
    if (step == Step::LeaveStageAndStartGacha) {
      // The guide needs its target laid out, so each of these branches waits until the views are
      // ready before it focuses a button.
      co_await Engine::Until{waitReady};
      if (auto* b = bar()) TutorialManager::FocusButton(b->shopButton.get());
      TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(
          TutorialManager::LeaveStageAndStartGachaSubStep::EnterSummonView);
      OncePerDevice("GA_NavigationButton_Shop_FingerGuideShown", "NavigationButton_Shop_FingerGuideShown");
      RegisterLoadStep(LoadStep::SetUpTutorial);
      co_return;
    }
    if (step == Step::GotoEquipment) {
      co_await Engine::Until{waitReady};
      if (auto* b = bar()) TutorialManager::FocusButton(b->teamEditButton.get());
      RegisterLoadStep(LoadStep::SetUpTutorial);
      co_return;
    }
    if (step == Step::DirectEnterStage) {
      co_await Engine::Until{waitReady};
      TutorialManager::FocusButton(battleButton.get());
      RegisterLoadStep(LoadStep::SetUpTutorial);
      co_return;
    }
  }
  auto user = RuntimeData::UserData();
  // Due from rank 2 onwards, until the skill-tree tutorial has been completed.
  if (user && user->rank > 1 && !TutorialManager::isSkillTreeTutorialCompleted()) canSkillTreeTutorial = true;
  // The skill-tree focus itself waits for the follow-up after the cover, where it runs in turn.
  if (!AskForRating_View::CheckIfAskForRating(false))
    co_await Engine::Until{[this, waitReady] {
      return waitReady() && std::find(completedLoadSteps.begin(), completedLoadSteps.end(),
                                      LoadStep::CheckChapterReward) != completedLoadSteps.end();
    }};
  RegisterLoadStep(LoadStep::SetUpTutorial);
}

// ---- chapters

void Home_View::NextChapter() {
  // At the last chapter the index stays put, yet the chapter is still reloaded. Whether the
  // current chapter is cleared is not tested here; UpdateChapterInfo keeps to that rule by hiding
  // the arrow.
  if (currentChapter < static_cast<int>(theaterList.size()) - 1) ++currentChapter;
  ChangeChapter();
}

void Home_View::PrevChapter() {
  if (currentChapter > 0) --currentChapter;
  ChangeChapter();
}

// Expects currentChapter to be set already. The refresh starts once the cover is down, so the
// scene change is not seen, and LoadLanding lifts the cover again at the end.
void Home_View::ChangeChapter() {
  Engine::Ref<Home_View> self(this);
  auto covered = [self] {
    if (self) self->UpdateChapterDisplay(false);
  };
  if (auto* root = Root())
    root->FadeInLoadingCover(covered, ChangeChapterCoverWait);
  else
    covered();
}

// ---- the battle button

void Home_View::DirectStartStage() {
  if (startBurst_) return;  // one start per burst of taps
  Data::TheaterDataPtr chapter = CurrentTheater();
  if (!chapter) return;
  if (TutorialManager::IsInTutorial() && TutorialManager::CurrentStep() == Step::DirectEnterStage) {
    TutorialManager::LostFocus();
    TutorialManager::SetCurrentStep(Step::SkillTutorial);
  }
  // Stamina equal to the price is enough: with a price of 5, a player with 5 goes in, and one with
  // 4 is asked to recover.
  if (GameCommon::GetCurrentStamina(GameController::CalculateUserStamina()) < chapter->stamina) {
    GameController::AskRecoverStamina();
    return;
  }
  // Set after the stamina check, so a tap that led to the recovery prompt does not block the next
  // one.
  startBurst_ = true;
  // The cover comes down before the pop-ups, subviews and bars are closed, so the page is not seen
  // being taken apart.
  if (auto* root = Root()) root->FadeInLoadingCover();
  ViewController::CloseAllPopUpView();
  ViewController::CloseAllSubview();
  ViewController::CloseStaticView(HomeLinks::PlayerInfo);
  ViewController::CloseStaticView(HomeLinks::NavigationBar);
  OncePerDevice("GA_FirstPushStartButton", "GameStartButton_Pressed");
  if (!Engine::PlayerPrefs::HasKey("GA_SkillTreeTutorialCompleted_FirstGameStart") &&
      Engine::PlayerPrefs::GetInt("GA_SkillTree_FirstLevelUp", -1) > 0)
    OncePerDevice("GA_SkillTreeTutorialCompleted_FirstGameStart", "SkillTreeTutorialCompleted_FirstGameStart");
  GameController::StopBGM();
  SendDirectStart();
}

// Requests the theater list again and enters with the fresh entry for the chapter's id, not with
// the cached one. Battle starts if that entry, the user data and the team set are all found.
void Home_View::SendDirectStart() {
  Data::TheaterDataPtr chapter = CurrentTheater();
  const std::string id = chapter ? chapter->id : std::string();
  Engine::Ref<Home_View> self(this);
  // The id is captured by value, so a Retry asks for the same chapter whatever happens to
  // currentChapter or the view in the meantime.
  SendRetrying([id](std::function<void()> retry) {
    return std::make_shared<HomeRetrying<API::API_TheaterList>>(std::move(retry), [id](const auto& table) {
      Data::TheaterDataPtr theater;
      auto user = RuntimeData::UserData();
      if (!table.TryGetValue(id, theater) || !theater || !user) {
        RavikCommon::EditorDebug::LogError("Home_View: theater " + id + " is not in the theater list");
        return;
      }
      // The team taken into battle is the one stored under key "0".
      auto team = user->teamSetDict.find("0");
      if (team == user->teamSetDict.end() || !team->second) {
        RavikCommon::EditorDebug::LogError("Home_View: no active team set");
        return;
      }
      GameFlow::EnterGamePlay(*team->second, theater);
    }, nullptr);
  });
}

// ---- entries

void Home_View::GoStageCatalog() {
  // Requests the list even when the runtime table is filled, and gives the catalog the table from
  // the answer.
  std::make_shared<API::API_TheaterList>([](const auto& table) {
    ViewController::ShowSubview(HomeLinks::StageCatalog, StageCatalogViewParam{AllTheaters(table), ""});
  }, nullptr)->Request(true);
}

void Home_View::ForceGoStageCatalog(const Game::OrderedDictionary<std::string, Data::TheaterDataPtr>& dataDict,
                                    const std::string& theaterPath) {
  // Opens at once from the table it is given, without a request.
  ViewController::ShowSubview(HomeLinks::StageCatalog, StageCatalogViewParam{AllTheaters(dataDict), theaterPath});
}

void Home_View::ForceGoStageCatalog(const Data::TheaterDataPtr& theater) {
  // Opens the catalog at the theater's own folder; a null theater gives an empty path, the
  // catalog's root.
  ForceGoStageCatalog(RuntimeData::GetInstance().theaterDict, theater ? theater->path : std::string());
}

void Home_View::ShowGeneralMissionPanel() {
  MissionPanelViewParam p;
  // A mission missing from the runtime table is left out, so the panel may get fewer than three.
  for (const char* id : {"Daily", "Weekly", "Achievement"})
    if (auto m = Mission(id)) p.missionDataDict.TryAdd(id, m);
  Engine::Ref<Home_View> self(this);
  // Rewards may have been claimed in the panel, so the dot is worked out again when it closes.
  p.OnCloseAction = [self] {
    if (self) self->RefreshMissionDot();
  };
  ViewController::ShowPopupView(HomeLinks::MissionPanel, p);
}

// Fills in the destinations that item-source entries jump to. The lambdas look the view up when
// they are called and hold no pointer to a page, so they can outlive any one Home_View; if the
// view they need is not there, they do nothing.
void Home_View::InstallItemSourceEntries() {
  auto& to = ItemSourceUnit::destinations();
  to.goStageCatalog = [] {
    if (auto* home = ViewController::GetCurrentView<Home_View>()) home->GoStageCatalog();
  };
  to.showStageCatalog = [](const std::string& path) {
    ViewController::ShowSubview(HomeLinks::StageCatalog,
                                StageCatalogViewParam{AllTheaters(RuntimeData::GetInstance().theaterDict), path});
  };
  to.openStageFolder = [](const std::string& path) {
    if (auto* catalog = ViewController::GetPopupView<StageCatalog_View>(HomeLinks::StageCatalog))
      catalog->OnFolderSelected(path);
  };
  to.showGeneralMissionPanel = [] {
    if (auto* home = ViewController::GetCurrentView<Home_View>()) home->ShowGeneralMissionPanel();
  };
}

void Home_View::ShowGiftBox() {
  std::make_shared<API::API_GetGiftList>([](std::vector<Data::GiftDataPtr> gifts) {
    ViewController::ShowPopupView(HomeLinks::GiftBox, GiftBoxViewParam{std::move(gifts)});
  }, nullptr)->Request(true);
}

void Home_View::ShowAchievementPanel() {
  AchievementPanelViewParam p;
  if (auto m = Mission("Achievement")) p.missionDataDict.TryAdd("Achievement", m);
  ViewController::ShowPopupView(HomeLinks::Achievement, p);
}

void Home_View::ShowMissionPass() {
  auto& passes = RuntimeData::GetInstance().missionPassDataDict;
  if (passes.empty()) return;
  // Shows the first pass in the table, the same one CheckRedDot uses for the dot.
  ViewController::ShowPopupView(HomeLinks::MissionPass, MissionPassPanelViewParam{passes.begin()->second});
}

void Home_View::SetupEventNaviButton() {
  auto& events = RuntimeData::GetInstance().eventDataDict;
  // Builds at most one event icon, and skips the work when one already exists. The step below is
  // reported either way, so a game without events still gets past the set-up barrier.
  if (eventNaviIconList.empty() && !events.empty()) {
    std::vector<Data::EventDataPtr> ordered;
    for (const auto& [id, e] : events)
      if (e) ordered.push_back(e);
    // The event that ends last comes first, and the loop stops at the first icon that can be
    // built. If events end at 30, 20 and 10 and the first has no icon path, the icon for 20 is
    // made and 10 is not tried.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a->endTime > b->endTime; });
    for (const auto& e : ordered) {
      if (e->eventIconPath.empty()) continue;
      Engine::GameObject* made =
          RavikCommon::ResourcesController::Create(e->eventIconPath, eventNaviIconRoot ? eventNaviIconRoot.get() : transform());
      if (!made) continue;
      auto* icon = made->GetComponent<EventNaviIcon>();
      if (!icon) {
        RavikCommon::EditorDebug::LogWarning("Home_View: the event icon " + e->eventIconPath + " has no EventNaviIcon");
        // The object has already been created, so it must be destroyed or it would stay behind
        // under the icon root.
        Engine::Destroy(made);
        continue;
      }
      icon->Setup(e);
      // Position and scale are reset so that the icon sits on its root whatever values it was
      // created with.
      if (auto* rt = dynamic_cast<Engine::RectTransform*>(made->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
      made->transform()->SetLocalScale({1, 1, 1});
      eventNaviIconList.emplace_back(icon);
      break;
    }
  }
  RegisterLoadStep(LoadStep::SetupEventNaviButton);
}

// ---- red dots

void Home_View::AfterShowAction() {
  const int step = StepNumber();
  // In tutorial steps 1 to 8 the event icons are blocked and the battle button's dot is lit to
  // lead the player there; the usual dot checks are skipped.
  if (TutorialManager::IsInTutorial() && step >= 1 && step <= 8) {
    for (auto& icon : eventNaviIconList)
      if (icon) icon->EnableBlock("");
    ShowObject(battleButtonRedDot.get(), true);
    return;
  }
  Engine::Ref<Home_View> self(this);
  // The rank check and the dots both read the theater table, so they wait until it is loaded.
  GetTheaterList(self, [self] {
    if (!self) return;
    auto all = AllTheaters(RuntimeData::GetInstance().theaterDict);
    for (auto& icon : self->eventNaviIconList)
      if (icon) icon->CheckStageRankRequirement(all);
    self->CheckRedDot();
  });
}

// The ids from the first chapter up to and including the one on display: with currentChapter 2 the
// first three, with -1 none. Paging back therefore shortens the result.
std::vector<std::string> Home_View::ReachedTheaterIDs() const {
  std::vector<std::string> ids;
  const int last = std::min(currentChapter, static_cast<int>(theaterList.size()) - 1);
  for (int i = 0; i <= last; ++i)
    if (theaterList[static_cast<size_t>(i)]) ids.push_back(theaterList[static_cast<size_t>(i)]->id);
  return ids;
}

void Home_View::SetGiftDot(bool on) { ShowObject(giftBoxDot.get(), on); }
void Home_View::SetAchievementDot(bool on) { ShowObject(achievementDot.get(), on); }
void Home_View::SetMissionPassDot(bool on) { ShowObject(missionPassDot.get(), on); }

// Works out the dots from the runtime tables and the user's records. It sends no request, so the
// dots are as fresh as the data last fetched.
void Home_View::CheckRedDot() {
  auto& runtime = RuntimeData::GetInstance();
  auto user = RuntimeData::UserData();
  ShowObject(giftBoxDot.get(), !runtime.giftDataDict.empty());
  RefreshMissionDot();
  {
    auto record = Record("Achievement");
    auto mission = Mission("Achievement");
    ShowObject(achievementDot.get(),
               record && (record->HaveAnyCanClaimTask() || (mission && record->HaveCanClaimScoreReward(*mission))));
  }
  if (!runtime.missionPassDataDict.empty()) {
    auto pass = runtime.missionPassDataDict.begin()->second;
    auto record = pass ? Record(pass->id) : nullptr;
    // Either a claimable task or a claimable reward of the pass lights the dot; without a record
    // for this pass it stays off.
    ShowObject(missionPassDot.get(), record && (record->HaveAnyCanClaimTask() ||
                                                Data::MissionPassData::HaveAnyCanClaim(*pass, record.get())));
  }
  for (const auto& [id, t] : runtime.theaterDict)
    if (t && t->IsNewMainStage()) {
      ShowObject(battleButtonRedDot.get(), true);
      break;
    }
  // The shop's dot stays lit until a FreeBundle purchase with a count above 0 is on record. A
  // missing entry or missing user data counts as not bought.
  bool freeBundleBought = false;
  if (user) {
    auto it = user->bundlePurchaseRecordDict.find("FreeBundle");
    freeBundleBought = it != user->bundlePurchaseRecordDict.end() && it->second > 0;
  }
  ShowObject(shopButtonRedDot.get(), !freeBundleBought);
}

// Looks at the daily mission alone. Once its top score is reached the dot goes out, even if a task
// could still be claimed.
void Home_View::RefreshMissionDot() {
  auto record = Record("Daily");
  auto mission = Mission("Daily");
  ShowObject(missionDot.get(), record && mission && record->MaxScoreNotReached(*mission) &&
                                   (record->HaveAnyCanClaimTask() || record->HaveCanClaimScoreReward(*mission)));
}

// ---- showing and leaving

void Home_View::Show(std::function<void()> onComplete) {
  // Dismiss switches the bar back to simple mode. The cast gives null when the bar is not open,
  // and the switch is then skipped.
  if (auto* bar = dynamic_cast<RavikCommon::IPlayerInfoBar*>(ViewController::GetStaticView(HomeLinks::PlayerInfo)))
    bar->SwitchSimpleMode(false);
  if (BackgroundController* bg = Background()) bg->DismissCover();
  View::Show(std::move(onComplete));
}

void Home_View::AfterShow() { AfterShowAction(); }

void Home_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  if (auto* bar = dynamic_cast<RavikCommon::IPlayerInfoBar*>(ViewController::GetStaticView(HomeLinks::PlayerInfo)))
    bar->SwitchSimpleMode(true);
  // Released on leaving, so that subviews opened over the next view do not move this page's button
  // or its background cover.
  if (callbacksRegistered_) {
    ViewController::UnregisterOnSubviewShowedCallback(subViewOnToken_);
    ViewController::UnregisterOnAllSubviewDismissedCallback(subViewOffToken_);
    callbacksRegistered_ = false;
  }
  const int next = static_cast<int>(nextViewID);
  // The background is covered for the next view, except for Landing, Equipment or an id of 0 or
  // below. Going to Inventory (3) covers it, going to Equipment (4) does not.
  if (next > 0 && next != HomeLinks::Landing && next != HomeLinks::Equipment)
    if (BackgroundController* bg = Background()) bg->ShowCover();
  View::Dismiss(std::move(onComplete), nextViewID);
}

void Home_View::OnDestroy() {
  // Covers a view destroyed without having been dismissed; after a Dismiss the flag is already
  // cleared.
  if (callbacksRegistered_) {
    ViewController::UnregisterOnSubviewShowedCallback(subViewOnToken_);
    ViewController::UnregisterOnAllSubviewDismissedCallback(subViewOffToken_);
    callbacksRegistered_ = false;
  }
  // Both tweens are stopped before the base class tears the view down, so neither goes on updating
  // afterwards.
  chapterFade_.Kill();
  bottomTween_.Kill();
  View::OnDestroy();
}

// With a subview open, the bottom block slides away and the background is covered; OnSubViewOff
// undoes both once all subviews are gone.
void Home_View::OnSubViewOn() {
  SwitchGoBattleButton(false);
  if (BackgroundController* bg = Background()) bg->ShowCover();
}

void Home_View::OnSubViewOff() {
  SwitchGoBattleButton(true);
  if (BackgroundController* bg = Background()) bg->DismissCover();
}

void Home_View::SwitchGoBattleButton(bool toOn) {
  if (!bottomRoot) return;
  // The running slide must be stopped before the position test. If hide and show come in the same
  // frame, x is still 0 and the test returns early, and a slide left running would carry on to
  // 400.
  bottomTween_.Kill();
  const float target = toOn ? 0.0f : kBottomOffX;
  // Skips a slide to where the block already is. Stopped halfway, say at 150, it matches neither
  // end, and the new slide starts from there.
  if (bottomRoot->anchoredPosition().x == target) return;
  bottomTween_ = Engine::Tween::AnchorPosX(bottomRoot.get(), target, kBottomSeconds)
                     .SetEase(Engine::Ease::EaseOutQuint)
                     .SetTarget(static_cast<const Engine::Object*>(bottomRoot.get()));
}

}  // namespace Game

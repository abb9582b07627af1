#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GeneralModule/View/ViewCore/SampleViews.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/json/JSONNode.h"
#include "tests/Programme/GameRootFixture.h"

using namespace Game;
using Korvane::Testing::GameRootTest;
using RavikCommon::ViewController;
using TStep = TutorialRecord::TutorialStep;

namespace {

// The flow on the game's scene root, offline; the menus' bars and the landing stand in as the
// sample screens.
class GameFlowTest : public GameRootTest {
 protected:
  void SetUp() override {
    GameRootTest::SetUp();
    for (auto& [id, path] : std::map<int, std::string>{{1, "Samples/Views/SamplePage"},
                                                       {101, "Samples/Views/SamplePlayerInfoBar"},
                                                       {102, "Samples/Views/SampleNavigationBar"},
                                                       {1001, "Samples/Views/SamplePageTwo"}}) {
      saved_[id] = ViewController::TemplateMapping[id];
      ViewController::TemplateMapping[id] = path;
    }
    Samples::SampleLog().clear();
  }
  void TearDown() override {
    for (auto& [id, path] : saved_) ViewController::TemplateMapping[id] = path;
    Ravik::GamePlay::TimeScaleController::ResumeGame();
    GameRootTest::TearDown();
  }
  static int StaticViews(int id) {
    int n = 0;
    for (auto& v : ViewController::GetAllStaticView())
      if (v && v->viewIdentifier == id) ++n;
    return n;
  }
  static void Tutorial(TStep step) {
    TutorialRecord r;
    r.step = step;
    r.isCompleted = false;
    TutorialManager::ReplaceTutorialRecord(r);
  }
  std::map<int, std::string> saved_;
};

TEST_F(GameFlowTest, InitialLandmarkIsTakenAsLoaded) {
  EXPECT_EQ(GameFlow::LandmarkScene(), "Landmark_0");
  bool called = false;
  GameFlow::LoadLandingScene("Landmark_0", [&] { called = true; });
  EXPECT_TRUE(called);  // at once, nothing loaded
  EXPECT_FALSE(Logged("no background scene controller"));
}

TEST_F(GameFlowTest, BackToTheMenusAtTheLevelUpStepShowsEachBarOnce) {
  Tutorial(TStep::LevelUpCharacter);
  GameFlow::BackGameMenu();
  // The cover's own 0.2 s, no wait: the bars; the tutorial's home entry covers again (0.2 s +
  // 0.5 s) and shows them once more, onto the same two views.
  Step(3);  // 0.1875 s
  EXPECT_FALSE(ViewController::IsStaticViewExist(101));
  Step(2);
  EXPECT_TRUE(ViewController::IsStaticViewExist(101));
  Step(30);
  EXPECT_EQ(StaticViews(101), 1);
  EXPECT_EQ(StaticViews(102), 1);
  int setups = 0;
  for (const auto& line : Samples::SampleLog()) setups += line == "SamplePlayerInfoBar Setup";
  EXPECT_EQ(setups, 2);  // by the return's last step, then by the tutorial's home entry behind its cover
}

TEST_F(GameFlowTest, NewLoginRewardsWaitForTheHomeAfterTheDirectStageStep) {
  struct Row {
    TStep step;
    bool subscribes;
  } rows[] = {{TStep::DirectEnterStage, false}, {TStep::SkillTutorial, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.step));
    Tutorial(r.step);
    RuntimeData::GetInstance().isNewLogin = true;
    const size_t before = GameController::OnHomeViewLoadedOnce().Count();
    GameFlow::OnEnterHomeView();
    EXPECT_EQ(GameController::OnHomeViewLoadedOnce().Count(), before + (r.subscribes ? 1 : 0));
    EXPECT_EQ(RuntimeData::GetInstance().isNewLogin, !r.subscribes);
    GameFlow::OnEnterHomeView();  // a second home entry adds nothing
    EXPECT_EQ(GameController::OnHomeViewLoadedOnce().Count(), before + (r.subscribes ? 1 : 0));
    if (r.subscribes) {
      GameController::OnHomeViewLoadedOnce().Invoke();
      EXPECT_EQ(GameController::OnHomeViewLoadedOnce().Count(), before);  // once only
    }
  }
}

TEST_F(GameFlowTest, RestartOnTheLandingReplaysItAndRunsTimeAgain) {
  ViewController::Show(1);
  Step(4);
  ASSERT_EQ(ViewController::CurrentViewId(), 1);
  RavikCommon::View* landing = ViewController::GetCurrentView();
  Samples::SampleLog().clear();
  GameFlow::PauseGame();
  EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
  GameFlow::Restart();
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
  Step(11);  // 0.6875 s: the cover's 0.2 s and 0.5 s wait not yet over
  EXPECT_TRUE(Samples::SampleLog().empty());
  Step(2);
  EXPECT_EQ(ViewController::GetCurrentView(), landing);
  EXPECT_EQ(Samples::SampleLog(), (std::vector<std::string>{"SamplePage Show"}));
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Landing);
  EXPECT_TRUE(GameFlow::LandmarkScene().empty());
}

TEST_F(GameFlowTest, BattleEntryTakesTheTeamsSlotsInOrderBehindTheCover) {
  std::ifstream in(Engine::Assets::ContentRoot() / "tables" / "TheaterList.json");
  std::stringstream text;
  text << in.rdbuf();
  Engine::JSONNode list;
  ASSERT_TRUE(Engine::JSONNode::TryParse(text.str(), list));
  Game::InstallRuntimeAccountSource();  // theaters find their stages in the table registry, as in the game
  Data::TheaterDataPtr theater;
  for (const Engine::JSONNode& e : list["theaterList"].Children())
    if (auto t = Data::TheaterData::DecodeFromJson(e.ToString()); t && t->id == "Sample_1") theater = t;
  ASSERT_TRUE(theater);
  ::TeamSetData team;
  team.memberDict = {{"0", "11_1001"}, {"2", "11_1002"}};  // slot 1 empty
  // The tutorial's state when the battle is ready: at its battle step nothing completes it; past
  // it, a theater of the main line does.
  struct Row {
    TStep step;
    bool completes;
  } rows[] = {{TStep::EnterBattle, false}, {TStep::SkillTutorial, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.step));
    Tutorial(r.step);
    GameFlow::EnterGamePlay_Core(team, theater, "b-test");
    EXPECT_EQ(RuntimeData::GetInstance().lastTheater, theater);
    Step(4);  // 0.25 s: the cover's 0.2 s, not yet its 0.1 s wait
    EXPECT_FALSE(Ravik::GamePlay::GamePlaySystem::GetInstance());
    Step(1);
    Engine::Ref<Ravik::GamePlay::GamePlaySystem_Project> battle(
        Ravik::GamePlay::GamePlaySystem_Project::GetProjectInstance());
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->GameSetting()->characterIDList, (std::vector<int>{1001, 1002}));
    EXPECT_EQ(battle->GameSetting()->battleID, "b-test");
    EXPECT_EQ(battle->GameSetting()->baseCamera.get(), root_->baseCamera.get());
    EXPECT_TRUE(GameFlow::LandmarkScene().empty());
    EXPECT_FALSE(Logged("Setup needs at least one stage"));
    EXPECT_FALSE(TutorialManager::IsTutorialCompleted());
    for (int i = 0; i < 320 && ViewController::CurrentViewId() != 1001; ++i) Step(1);
    ASSERT_EQ(ViewController::CurrentViewId(), 1001);  // the battle view, once the battle is ready
    EXPECT_EQ(TutorialManager::IsTutorialCompleted(), r.completes);
    battle->Kill();
    ViewController::Show(0);
    Step(4);
    ASSERT_FALSE(battle);
  }
}

}  // namespace

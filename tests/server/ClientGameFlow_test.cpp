#include <map>
#include <string>

#include "GeneralModule/View/ViewCore/SampleViews.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/ScreenCovers.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/render/Camera.h"
#include "tests/server/ClientFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using RavikCommon::ViewController;

// The game from its own scene root against the local server: a device past the tutorial signs in
// and goes home, into a battle and back, and restarts. The bars and the home page are the real
// ones; the pages that come with later work stand in as the sample screens.
class ClientGameFlow : public ClientTest {
 public:
  bool UseGameRoot() const override { return true; }
  void SetUp() override {
    ClientTest::SetUp();
    Game::InstallRuntimeAccountSource();
    for (auto& [id, path] : std::map<int, std::string>{{1, "Samples/Views/SamplePage"},
                                                       {1001, "Samples/Views/SamplePageTwo"},
                                                       {10002, "Samples/Views/SamplePageTwo"}}) {
      saved_[id] = ViewController::TemplateMapping[id];
      ViewController::TemplateMapping[id] = path;
    }
    ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/BackgroundRoot"));
    root_ = Game::GameBase_Project::Instance();
    ASSERT_TRUE(root_ && root_->korvaneLoadingCover);
    Samples::SampleLog().clear();
  }
  void TearDown() override {
    for (auto& [id, path] : saved_) ViewController::TemplateMapping[id] = path;
    Ravik::GamePlay::TimeScaleController::ResumeGame();
    ClientTest::TearDown();
  }
  bool Covered() const { return root_->korvaneLoadingCover->blocking(); }
  static int StaticViews(int id) {
    int n = 0;
    for (auto& v : ViewController::GetAllStaticView())
      if (v && v->viewIdentifier == id) ++n;
    return n;
  }
  // Ticks until `done`; the unscaled seconds it took.
  float Until(const std::function<bool()>& done) {
    const float from = Engine::Time::unscaledTime();
    EXPECT_TRUE(Pump(done));
    return Engine::Time::unscaledTime() - from;
  }

  Game::GameBase_Project* root_ = nullptr;
  std::map<int, std::string> saved_;
};

TEST_F(ClientGameFlow, HomeBattleBackAndRestartGoThroughTheCoverAndTheScreens) {
  Account acc = NewAccount();
  ASSERT_EQ(Authed("/updateTutorialRecord", acc.jwt, {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}}).code(), 0);
  StoreGuest(acc);

  // Sign-in leads home: the cover comes in, and 0.2 s + 0.5 s after it the bars are shown.
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() == GameFlow::Place::Home; }));
  EXPECT_TRUE(Covered());
  const float barsAfter = Until([] { return ViewController::IsStaticViewExist(101); });
  EXPECT_GE(barsAfter, 0.7f - 0.021f);
  EXPECT_LE(barsAfter, 0.7f + 0.061f);
  ASSERT_TRUE(Pump([] { return ViewController::IsStaticViewExist(102); }));
  ASSERT_TRUE(Settle());
  // The bar opens the home page, which loads its chapter's landmark and lifts the cover.
  ASSERT_TRUE(Pump([&] {
    auto* home = ViewController::GetCurrentView<Game::Home_View>();
    return home && home->SetupComplete() && !Covered();
  }));

  // The home screen loads its landmark through the flow and fades the cover out.
  bool landmarkIn = false;
  GameFlow::LoadLandingScene("Landmark_Harbor", [&] { landmarkIn = true; });
  ASSERT_TRUE(Pump([&] { return landmarkIn; }));
  EXPECT_EQ(GameFlow::LandmarkScene(), "Landmark_Harbor");
  auto* bg = Game::BackgroundController::instance.get();
  ASSERT_TRUE(bg);
  EXPECT_TRUE(bg->loadedSceneAdapter.contains("Landmark_Harbor"));
  root_->FadeOutLoadingCover();
  ASSERT_TRUE(Pump([&] { return !Covered(); }));

  // The theater list, then the stage start: "/enterBattle", the cover for 0.2 s + 0.1 s, the
  // menus left and the battle set up; the battle layer fades the cover out when its field is ready.
  Data::TheaterDataPtr theater;
  std::make_shared<API::API_TheaterList>([&](const auto& t) { t.TryGetValue("Sample_1", theater); }, nullptr)
      ->Request(true);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(theater);
  auto user = Game::RuntimeData::UserData();
  ASSERT_TRUE(user->teamSetDict.contains("0"));
  GameFlow::EnterGamePlay(*user->teamSetDict["0"], theater);
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() == GameFlow::Place::Battle; }));
  EXPECT_EQ(SentPaths().back(), "/enterBattle");
  EXPECT_TRUE(Covered());
  const float battleAfter = Until([] { return Ravik::GamePlay::GamePlaySystem::GetInstance() != nullptr; });
  EXPECT_GE(battleAfter, 0.3f - 0.021f);
  EXPECT_LE(battleAfter, 0.3f + 0.061f);
  EXPECT_TRUE(GameFlow::LandmarkScene().empty());
  ASSERT_TRUE(Pump([] { return ViewController::CurrentViewId() == 1001; }));
  ASSERT_TRUE(Pump([&] { return !Covered(); }));
  auto* battle = Ravik::GamePlay::GamePlaySystem_Project::GetProjectInstance();
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->GameSetting()->theaterID, "Sample_1");
  EXPECT_FALSE(battle->GameSetting()->battleID.empty());
  EXPECT_EQ(Game::RuntimeData::GetInstance().lastTheater, theater);
  // The battle draws into the root's picture on the root's base camera.
  Engine::Camera* base = root_->baseCamera.get();
  ASSERT_TRUE(base && root_->rawImage);
  EXPECT_TRUE(root_->rawImage->gameObject()->activeSelf());
  EXPECT_TRUE(root_->renderTexture);
  EXPECT_EQ(base->clearFlags, Engine::CameraClearFlags::Skybox);

  // Giving up: the battle layer ends the battle behind the cover and goes back to the menus, where
  // each bar is shown once; the battle's picture no longer lies over the screens.
  battle->GiveUp();
  ASSERT_TRUE(Pump([] { return Ravik::GamePlay::GamePlaySystem::GetInstance() == nullptr; }));
  EXPECT_FALSE(root_->rawImage->gameObject()->activeSelf());
  EXPECT_FALSE(root_->renderTexture);
  EXPECT_EQ(base->clearFlags, Engine::CameraClearFlags::SolidColor);
  ASSERT_TRUE(Pump([] { return StaticViews(101) == 1 && StaticViews(102) == 1 && !Samples::SampleLog().empty(); }));
  Frames(30);
  EXPECT_EQ(StaticViews(101), 1);
  EXPECT_EQ(StaticViews(102), 1);
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Home);
  // The bar set up again opens the home page once more.
  ASSERT_TRUE(Pump([&] {
    auto* home = ViewController::GetCurrentView<Game::Home_View>();
    return home && home->SetupComplete() && !Covered();
  }));
  ASSERT_TRUE(Settle());

  // A shop link: the bar's Shop tab opens the shop page with the bar's bundles.
  GameFlow::GoShop(2);
  ASSERT_TRUE(Pump([] { return ViewController::CurrentViewId() == 10002; }));
  ASSERT_TRUE(Settle());
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(102);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->lastToggleIndex, Game::NavigationBar_View::Shop);

  // Restart from a paused game: time runs again, the records are dropped, the landing comes.
  GameFlow::PauseGame();
  const int restarts = GameFlow::RestartCount();
  GameFlow::Restart();
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(GameFlow::RestartCount(), restarts + 1);
  const float landingAfter = Until([] { return ViewController::CurrentViewId() == 1; });
  EXPECT_GE(landingAfter, 0.7f - 0.021f);
  EXPECT_LE(landingAfter, 0.7f + 0.061f);
  EXPECT_FALSE(ViewController::IsStaticViewExist(101));
  ASSERT_TRUE(Pump([&] { return !Covered(); }));

  // And home again.
  StoreGuest(acc);
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() == GameFlow::Place::Home; }));
  ASSERT_TRUE(Pump([] { return ViewController::IsStaticViewExist(101) && ViewController::IsStaticViewExist(102); }));
  EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(ClientGameFlow, HomeEntryReportsTheUnreportedRecordFirstAndKeepsTheCurrentOne) {
  Account acc = NewAccount();
  ASSERT_EQ(Authed("/updateTutorialRecord", acc.jwt, {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}}).code(), 0);
  // Two joined battles: the first cleared and set aside, the second stored and not cleared.
  auto join = [&] {
    auto r = Authed("/enterBattle", acc.jwt, {{"theaterID", "Sample_1"}});
    return r.data().value("battleID", std::string());
  };
  Ravik::GamePlay::BattleRecord cleared;
  cleared.theaterID = "Sample_1";
  cleared.battleID = join();
  cleared.totalStageAmount = 3;
  cleared.completedStageIDList = {101, 102, 103};
  Engine::PlayerPrefs::SetString(Ravik::GamePlay::BattleRecord::UnreportedPrefKey,
                                 Ravik::GamePlay::BattleRecord::EncodeToJson(cleared).ToString());
  Ravik::GamePlay::BattleRecord current = cleared;
  current.battleID = join();
  current.completedStageIDList = {101};
  current.SaveToLocal();
  StoreGuest(acc);
  now_ += 128;  // as late as a played battle

  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() == GameFlow::Place::Home; }));
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(Ravik::GamePlay::BattleRecord::UnreportedPrefKey));
  // The current record was not cleared: it stays on the device, unreported.
  auto kept = Ravik::GamePlay::BattleRecord::LoadFromLocal();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->battleID, current.battleID);
  // One report, the set-aside record's; home's own loads may go out before or after it.
  std::vector<std::string> reported;
  for (auto* r : RavikCommon::API::ApiRequest::Kept())
    if (r->fullPath.ends_with("/battleReport")) reported.push_back(r->requestJson);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(cleared.battleID), std::string::npos);
  EXPECT_EQ(reported[0].find(current.battleID), std::string::npos);
}

}  // namespace

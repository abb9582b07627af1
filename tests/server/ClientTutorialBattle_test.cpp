// A fresh device's first start through the tutorial battle: the first scene, the landing, the
// registration and sign-in, the tutorial battle played on the shipped input script
// "content/input/tutorial.json" (times from the battle view's appearance, one frame a 1/60 s),
// and home. The lessons' sub-steps, the tutorial record on the server and the battle report.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "Programme/UI/PickAbility/PickAbilityWidgets.h"
#include "engine/ui/WidgetHits.h"
#include "engine/ui/Canvas.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/net/HttpContentSource.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Game::TutorialManager;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Sub = TutorialManager::BattleSubStep;
using Step = TutorialManager::TutorialStep;

constexpr float kStep = 1.0f / 60.0f;

int FrameOf(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

// The battle input script's screen gestures as touches from poll `base` on: a tap, a hold for
// its time, a drag reaching its far point over its first fifth, a swipe over two frames; angles
// clockwise from screen up, distances as fractions of the screen's diagonal, from the centre.
int ScheduleGestures(const Json& script, Engine::ScriptedInputSource& source, int base, int width, int height) {
  const Engine::Vector2 centre{width * 0.5f, height * 0.5f};
  const float diagonal = std::sqrt(float(width * width + height * height));
  int id = 0, scheduled = 0;
  for (const Json& g : script.at("gestures")) {
    const std::string kind = g.at("gesture").get<std::string>();
    const int start = base + FrameOf(g.at("at").get<double>());
    const float rad = g.value("angle", 0.0f) * 3.14159265f / 180.0f;
    const Engine::Vector2 end = centre + Engine::Vector2{std::sin(rad), std::cos(rad)} * (g.value("distance", 0.15f) * diagonal);
    const int touch = id++ % 8;
    if (kind == "tap") {
      source.At(start).Tap(touch, centre);
    } else if (kind == "hold") {
      source.At(start).TouchDown(touch, centre);
      source.At(start + std::max(1, FrameOf(g.value("time", 0.0)))).TouchUp(touch, centre);
    } else if (kind == "drag") {
      const int frames = std::max(2, FrameOf(g.value("time", 0.0)));
      const int reach = std::max(1, frames / 5);
      source.At(start).TouchDown(touch, centre);
      for (int f = 1; f <= reach; ++f) source.At(start + f).TouchMove(touch, centre + (end - centre) * (float(f) / reach));
      source.At(start + frames).TouchUp(touch, end);
    } else if (kind == "swipe") {
      source.At(start).TouchDown(touch, centre);
      source.At(start + 1).TouchMove(touch, end);
      source.At(start + 2).TouchUp(touch, end);
    } else {
      continue;  // the tutorial plays on the screen only
    }
    ++scheduled;
  }
  return scheduled;
}

using Engine::WidgetIsTopHit;
using Engine::WidgetScreenCentre;

class ClientTutorialBattle : public ClientTest {
 public:
  bool CreatesRoot() const override { return false; }
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ClientTest::ServerOptions();
    o.contentKeyFile = (dir_->path() / "keys" / "content.key").string();
    return o;
  }
  void SetUp() override {
    ClientTest::SetUp();
    Game::BootLoader::DefaultServerAddress = server_->url();
    Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(server_->url()));
    std::ifstream in(dir_->path() / "keys" / "content.key.pub");
    std::stringstream pem;
    pem << in.rdbuf();
    Engine::Assets::SetTrustedContentKey(pem.str());
    auto& input = Engine::InputSystem::Install(world());
    source_ = &input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
  }
  void TearDown() override {
    Engine::Assets::SetContentSource(nullptr);
    ClientTest::TearDown();
  }
  // One frame of the game's own step; every transfer under way ends first, so each answer lands
  // in the frame after its request and the run comes out the same whatever the threads take.
  void Frame() {
    ASSERT_TRUE(Engine::Net::HttpClient::Of(world()).WaitForAnswers(10.0)) << "a transfer still under way";
    world().Tick(kStep);
  }
  // Frames until `done`, at most `limit` of them.
  bool Play(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  Json ServerRow(const std::string& id, const char* column) {
    Rows rows(accountFile());
    auto r = rows.Query(std::string("SELECT ") + column + " FROM accounts WHERE id = ?", id);
    return r.size() == 1 && !r[0][0].empty() ? Json::parse(r[0][0]) : Json();
  }

  // A click on the widget from the next poll, as the mouse gives it.
  void Click(const Engine::Component& widget) {
    source_->At(source_->polls()).MouseMove(WidgetScreenCentre(widget)).MouseDown();
    source_->At(source_->polls() + 1).MouseUp();
  }
  // The ability offers between waves: the player takes the offer in front (the script's
  // "picks" name none other) with a tap on its card, then on the confirm button. One step a call.
  void AnswerAbilityPick() {
    auto* pick = ViewController::GetPopupView<Game::PickAbility_View>(ViewIdentifier(1004));
    if (!pick) {
      if (pickShownFor_ > 0) ++picks_;
      pickShownFor_ = 0;
      pickClicks_ = 0;
      return;
    }
    if (++pickShownFor_ < 40 || (pickShownFor_ % 20) != 0) return;
    // The card first; once it is chosen, the confirm button.
    if (pickClicks_++ % 2 == 1 && pick->confirmButton && WidgetIsTopHit(*pick->confirmButton)) {
      Click(*pick->confirmButton);
      return;
    }
    for (auto& arc : pick->unitList)
      if (arc && arc->button && arc->button->gameObject()->activeInHierarchy() && WidgetIsTopHit(*arc->button)) {
        Click(*arc->button);
        return;
      }
  }

  Engine::ScriptedInputSource* source_ = nullptr;
  int pickShownFor_ = 0, pickClicks_ = 0, picks_ = 0;
};

TEST_F(ClientTutorialBattle, AFreshDevicePlaysTheTutorialBattleOnTheShippedScriptAndGoesHome) {
  std::ifstream file(std::string(KORVANE_TEST_CONTENT) + "/input/tutorial.json");
  ASSERT_TRUE(file) << "content/input/tutorial.json";
  const Json script = Json::parse(file);

  // The first scene, the landing once its first content check is over, a tap on it.
  Engine::AssetHandle scene = Engine::SceneLoader::LoadSceneAsync("GameStart", true);
  ASSERT_TRUE(Play([&] { return scene.IsDone(); }, 60 * 30));
  ASSERT_EQ(scene.Status(), Engine::AsyncOperationStatus::Succeeded);
  Game::Landing_View* landing = nullptr;
  ASSERT_TRUE(Play([&] {
    landing = ViewController::GetCurrentView<Game::Landing_View>();
    return landing && landing->screenButton && landing->screenButton->interactable &&
           !ViewController::IsPopupViewExist(ViewIdentifier::DLC_View) && Engine::Assets::PendingOperationCount() == 0;
  }, 60 * 60));
  landing->screenButton->InvokeClick();

  // Registration and sign-in lead to the tutorial battle; its view comes once the field is in.
  ASSERT_TRUE(Play([] { return GameFlow::CurrentPlace() == GameFlow::Place::TutorialBattle; }, 60 * 30));
  const auto user = Game::RuntimeData::UserData();
  ASSERT_TRUE(user && !user->id.empty());
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::EnterBattle);
  EXPECT_EQ(TutorialManager::CurrentBattleSubStep(), Sub::KorvaneTap_Instruct);
  ASSERT_TRUE(Play([] { return ViewController::CurrentViewId() == ViewIdentifier::GamePlay_View; }, 60 * 30));
  auto* battle = Ravik::GamePlay::GamePlaySystem_Project::GetProjectInstance();
  ASSERT_TRUE(battle && battle->GameSetting());
  EXPECT_EQ(battle->GameSetting()->battleID, "tutorial");
  EXPECT_EQ(battle->GameSetting()->characterIDList, std::vector<int>{2001});
  EXPECT_EQ(battle->stageDataList().size(), 2u) << "the stages of the setting \"tutorialStage\"";

  // The script from here, frame by frame, until home; the sub-steps as they come.
  const int base = source_->polls() + 1;
  ASSERT_GT(ScheduleGestures(script, *source_, base, Engine::Screen::width(), Engine::Screen::height()), 0);
  std::vector<int> subSteps{static_cast<int>(TutorialManager::CurrentBattleSubStep())};
  std::vector<int> steps{static_cast<int>(TutorialManager::CurrentStep())};
  for (int frame = 0; frame < 60 * 240; ++frame) {
    AnswerAbilityPick();
    Frame();
    const int sub = static_cast<int>(TutorialManager::CurrentBattleSubStep());
    const int step = static_cast<int>(TutorialManager::CurrentStep());
    if (sub != 0 && sub != subSteps.back()) subSteps.push_back(sub);
    if (step != steps.back()) steps.push_back(step);
    if (GameFlow::CurrentPlace() == GameFlow::Place::Home && ViewController::IsStaticViewExist(102) &&
        !Ravik::GamePlay::GamePlaySystem::GetInstance())
      break;
  }
  // The lessons in order; once the guard is counted the next guard cue moves on to the boss line
  // (17), which the second stage opens with, and whose kill ends the battle's step.
  EXPECT_EQ(subSteps, (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(steps, (std::vector<int>{1, 4}));
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Home);
  EXPECT_TRUE(ViewController::IsStaticViewExist(101) && ViewController::IsStaticViewExist(102));
  EXPECT_FALSE(Ravik::GamePlay::GamePlaySystem::GetInstance()) << "the battle system is gone";
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) ADD_FAILURE() << "dialog: " << Text(d);

  EXPECT_GT(TutorialManager::DeflectTutorialCount(), 0) << "the deflect lesson counted the player's guard";
  EXPECT_TRUE(TutorialManager::IsPurpleDeflectTutorialStarted()) << "the enemies' purple-light cue reached the view";
  EXPECT_GE(picks_, 2) << "the offers between the first stage's waves were answered";

  // The server keeps the record at the step after the battle and the battle's report.
  EXPECT_EQ(ServerRow(user->id, "tutorial_record"),
            Json::parse(R"({"step":4,"isCompleted":false,"isSkillTreeTutorialCompleted":false})"));
  EXPECT_EQ(ServerRow(user->id, "tutorial_reported"), Json(1));
  const std::vector<std::string> sent = SentPaths();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "/battleReport"), sent.end()) << ::testing::PrintToString(sent);
}

}  // namespace

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/ScreenCovers.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "engine/net/HttpClient.h"
#include "server/GameServer.h"
#include "tests/window/WindowFixture.h"

namespace {

using Json = nlohmann::json;
using RavikCommon::ViewController;

// The client's temporary token before sign-in: 19 letters with the digits 7, 2, 3, 4, 0 (the
// agreed lead digit, then four adding up to 9) put before the last character.
std::string TempToken() { return std::string("abcdefghijklmnopqrs").insert(18, "72340"); }

// The home page in the window after a real sign-in on a local server of its own: a device past
// the tutorial lands on the "Main" chapters with both bars, the hint line and the event icon.
class HomeWindowTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The sample account's window and terms, with the game's whole scene root (its covers) in
    // place of the bare screen root: the sign-in below fills the records.
#ifdef KORVANE_SOURCE_CONTENT
    Engine::Assets::SetContentRoot(KORVANE_SOURCE_CONTENT);
#endif
    Game::RegisterAllClasses();
    window_->SetSize(540, 960);
    for (int i = 0; i < 200 && Engine::Screen::width() != 540; ++i) {
      SDL_Delay(5);
      window_->PumpEvents();
    }
    ASSERT_EQ(Engine::Screen::width(), 540);
    Render();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", Read("i2/en.json")));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/GameRoot"));
    Game::InstallRuntimeAccountSource();
    Game::InstallViewPopUpPresenter();
    ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/BackgroundRoot"));
    dir_ = std::make_unique<Korvane::Testing::TempDir>();
    Korvane::Server::Options o;
    o.accountFile = (dir_->path() / "accounts.sqlite").string();
    o.contentRoot = Engine::Assets::ContentRoot().string();
    o.hashIterations = 1000;
    o.logSink = [](std::string_view) {};
    server_ = std::make_unique<Korvane::Server::GameServer>(o);
    ASSERT_TRUE(server_->Start());
    RavikCommon::API::ApiURL::ApiServerAddress = server_->url();
    Game::TutorialManager::InstallStateSource();
    Game::AskForRating_View::isLastBattleWin = false;
  }
  void TearDown() override {
    WindowTest::TearDown();
    if (server_) server_->Stop();
    server_.reset();
    dir_.reset();
  }
  // One request to the server with the client's own transport.
  Json Send(const std::string& path, const Json& body, const std::string& authorization) {
    Engine::Net::HttpRequest req;
    req.url = server_->url() + path;
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"},
                   {"authorization", authorization}, {"x-request-id", "home-window-request-" + std::to_string(++requests_)}};
    req.body = body.dump();
    std::optional<Engine::Net::HttpResult> got;
    Engine::Net::HttpClient::Of(world()).Send(std::move(req), [&](const Engine::Net::HttpResult& r) { got = r; });
    Until([&] { return got.has_value(); }, 15);
    EXPECT_TRUE(got.has_value()) << path;
    return got ? Json::parse(got->body, nullptr, false) : Json();
  }
  // A guest past the tutorial, stored on the device as the sign-in finds it.
  void RegisterGuestPastTheTutorial() {
    const std::string temp = "Bearer " + TempToken();
    Json reg = Send("/register", {{"name", "Window"}, {"version", 100000000}, {"platform", 2}}, temp);
    ASSERT_EQ(reg.value("code", -1), 0) << reg.dump();
    const std::string id = reg["data"].value("id", ""), token = reg["data"].value("guessToken", "");
    Json login = Send("/loginGuess",
                      {{"deviceToken", "3f0c5a4e-1111-4222-8333-944445555666"}, {"version", 100000000}, {"platform", 2},
                       {"id", id}, {"guessToken", token}},
                      "Bearer " + TempToken());
    ASSERT_EQ(login.value("code", -1), 0) << login.dump();
    Json tutorial = Send("/updateTutorialRecord", {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}},
                         "Bearer " + login["data"].value("jwt", ""));
    ASSERT_EQ(tutorial.value("code", -1), 0) << tutorial.dump();
    Engine::PlayerPrefs::SetString("id", id);
    Engine::PlayerPrefs::SetString("guessToken", token);
  }
  // Frames with the window pumped until `done` or `seconds` of real time.
  bool Until(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Run(1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  static Game::Home_View* Home() { return ViewController::GetCurrentView<Game::Home_View>(); }
  static bool Covered() {
    auto* root = Game::GameBase_Project::Instance();
    return root && root->korvaneLoadingCover && root->korvaneLoadingCover->blocking();
  }

  int requests_ = 0;
  std::unique_ptr<Korvane::Testing::TempDir> dir_;
  std::unique_ptr<Korvane::Server::GameServer> server_;
};

TEST_F(HomeWindowTest, HomeWithItsBarsHintAndEventIcon) {
  RegisterGuestPastTheTutorial();
  if (HasFatalFailure()) return;
  Game::LoginManager::StartLogin();
  const bool ready = Until([] { return Home() && Home()->SetupComplete() && !Covered(); }, 40);
  ASSERT_TRUE(ready) << "view " << ViewController::CurrentViewId();
  Game::Home_View* home = Home();
  EXPECT_EQ(home->currentChapter, 0);
  ASSERT_TRUE(home->ChapterLabel);
  EXPECT_EQ(home->ChapterLabel->text(), "Chapter 1");
  EXPECT_TRUE(ViewController::GetStaticView<Game::PlayerInfo_View>(101));
  EXPECT_TRUE(ViewController::GetStaticView<Game::NavigationBar_View>(102));
  // The running event from the server's own table gets the icon.
  ASSERT_EQ(home->eventNaviIconList.size(), 1u);
  ASSERT_TRUE(home->eventNaviIconList[0] && home->eventNaviIconList[0]->data);
  EXPECT_EQ(home->eventNaviIconList[0]->data->id, "Frost");
  // The hint names the first goal not yet cleared.
  auto* hint = home->GetComponentInChildren<Game::HomeHintPanel>(true);
  ASSERT_TRUE(hint && hint->label);
  Shoot("home", 150);
  EXPECT_TRUE(hint->gameObject()->activeInHierarchy());
  EXPECT_EQ(hint->label->text(), "Next goal: clear the first stage of Chapter 1");
}

}  // namespace

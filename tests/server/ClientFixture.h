#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/ProjectApiBase.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/server/ServerFixture.h"

namespace Korvane::Testing {

// The game client against a server of its own: the screen root (for dialogs), the scene root's
// API overlay, English terms, requests addressed to the test's server, every log line kept.
class ClientTest : public ServerTest {
 public:
  void SetUp() override {
    ServerTest::SetUp();
    Engine::Log::SetDiagnosticsEnabled(true);
    Engine::Log::SetConsoleEnabled(false);
    logToken_ = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    if (!CreatesRoot()) {
      // The test brings its own first scene.
    } else if (UseGameRoot()) {
      Engine::GameObject* root = RavikCommon::ResourcesController::Create("UI/GameRoot");
      ASSERT_TRUE(root);
      ASSERT_TRUE(DialogSystem::DialogController::GetInstance());
      overlay_ = root->GetComponent<Game::GameBase_Project>()->ApiLoadingRoot.get();
    } else {
      ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/ScreenRoot"));
      ASSERT_TRUE(DialogSystem::DialogController::GetInstance());
      Engine::GameObject* root = world().CreateGameObject("GameBase");
      overlay_ = world().CreateGameObject("ApiLoadingRoot", root->transform());
      overlay_->SetActive(false);
      root->AddComponent<Game::GameBase_Project>()->ApiLoadingRoot = overlay_;
    }
    ASSERT_EQ(Engine::Localization::LoadLanguageFolder(std::string(KORVANE_TEST_CONTENT) + "/i2") > 0, true);
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    RavikCommon::API::ApiURL::ApiServerAddress = server_->url();
    Game::TutorialManager::InstallStateSource();
  }
  // The game's whole scene root from its template (covers with their timing) in place of the
  // screen root and a bare scene root whose covers pass at once.
  virtual bool UseGameRoot() const { return false; }
  // False: no root at all (a test that loads the game's first scene).
  virtual bool CreatesRoot() const { return true; }
  void TearDown() override {
    Engine::Log::RemoveSink(logToken_);
    Engine::Log::SetConsoleEnabled(true);
    Engine::Time::SetTimeScale(1);
    RavikCommon::ButtonExBase::RestrictTarget = nullptr;
    Engine::Screen::SetSize(1920, 1080);
    ServerTest::TearDown();
  }

  // Ticks (dt of world time each) until `done` holds or `seconds` of real time pass.
  bool Pump(const std::function<bool()>& done, double seconds = 15.0, float dt = 0.02f) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world().Tick(dt);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Until every transfer has been handled and no automatic retry waits.
  bool Settle(double seconds = 15.0) {
    return Pump(
        [&] { return Engine::Net::HttpClient::Of(world()).pending() == 0 && !Game::GameBase_Project::IsApiLoadingShown(); },
        seconds);
  }

  // Ticks until `done`, pressing Retry on every connection or 503 dialog on the way; stops at
  // any other dialog.
  bool PumpRetrying(const std::function<bool()>& done) {
    return Pump([&] {
      for (auto* d : OpenDialogs()) {
        auto buttons = Buttons(d);
        if (buttons.size() != 2 || buttons[1] != T("Dialog/Retry")) return true;
        d->buttonList[1]->InvokeClick();
        ++retriesPressed;
      }
      return done();
    });
  }
  int retriesPressed = 0;

  static std::vector<DialogSystem::Dialog*> OpenDialogs() {
    std::vector<DialogSystem::Dialog*> out;
    if (auto* c = DialogSystem::DialogController::GetInstance())
      for (auto& d : c->dialogList)
        if (d && !d->dismissing()) out.push_back(d.get());
    return out;
  }
  static std::string Text(DialogSystem::Dialog* d) { return d->contentText ? d->contentText->text() : ""; }
  static std::vector<std::string> Buttons(DialogSystem::Dialog* d) {
    std::vector<std::string> out;
    for (auto& b : d->buttonList)
      if (b) out.push_back(b->Label() ? b->Label()->text() : "");
    return out;
  }
  void Press(DialogSystem::Dialog* d, int i) {
    d->buttonList.at(i)->InvokeClick();
    Frames(30);  // the dialog's exit
  }
  static std::string T(const std::string& term) { return Game::Translate::T(term); }

  // Paths of the kept request objects, oldest first.
  std::vector<std::string> SentPaths() const {
    std::vector<std::string> out;
    for (auto* r : RavikCommon::API::ApiRequest::Kept()) out.push_back(r->fullPath.substr(server_->url().size()));
    return out;
  }

  // Makes the device hold an existing account's identity, as after an earlier run.
  void StoreGuest(const Account& acc) {
    Engine::PlayerPrefs::SetString("id", acc.id);
    Engine::PlayerPrefs::SetString("guessToken", acc.guessToken);
  }

  std::vector<std::string> log_;
  int logToken_ = 0;
  Engine::GameObject* overlay_ = nullptr;
};

}  // namespace Korvane::Testing

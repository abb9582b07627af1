/*
 * Starts the whole game root for a test and puts global state back afterwards. SetUp loads the
 * English terms and attaches the log sink before it creates the root, so lines logged during
 * creation are caught too. Tests then advance time with Step and search the collected lines with
 * Logged.
 */
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

// The game's scene root from its template on a 1080 x 1920 screen, English terms, frames of
// 1/16 s (exact in binary, so elapsed times compare exactly) and long frames allowed.
class GameRootTest : public WorldTest {
 protected:
  // Sixteen such frames make exactly one second.
  static constexpr float kFrame = 0.0625f;
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions o;
    o.maximumDeltaTime = 2.0f;
    return o;
  }
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "en.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", text.str()));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    Engine::Log::SetDiagnosticsEnabled(true);
    logToken_ = Engine::Log::AddSink([this](Engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
    rootObject_ = RavikCommon::ResourcesController::Create("UI/GameRoot");
    ASSERT_TRUE(rootObject_);
    root_ = rootObject_->GetComponent<Game::GameBase_Project>();
    ASSERT_TRUE(root_);
    ASSERT_EQ(Game::GameBase_Project::Instance(), root_);
    // One frame has already run when a test body begins, so elapsed times start from there.
    Step(1);  // start hooks
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed, or a
    // later log line would write into a dead object.
    Engine::Log::RemoveSink(logToken_);
    // Time scale and screen size outlive the fixture, so they are reset for the tests that follow.
    Engine::Time::SetTimeScale(1);
    Engine::Screen::SetSize(1920, 1080);
    WorldTest::TearDown();
  }
  void Step(int frames) { Frames(frames, kFrame); }
  bool Logged(const std::string& part) const {
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  Engine::GameObject* rootObject_ = nullptr;
  Game::GameBase_Project* root_ = nullptr;
  std::vector<std::string> log_;
  int logToken_ = 0;
};

}  // namespace Korvane::Testing

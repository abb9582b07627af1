/*
 * Gives screen tests a running world with the game's classes registered, the screen root created,
 * the English terms loaded and a pointer that tests script frame by frame. Tests look up objects
 * by path under a root, write a tap into the frame about to be polled, then run frames so that it
 * is read. Screen size, safe area and time scale outlive a test, so teardown puts them back.
 */
#pragma once
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

// The screen root on a 1080 x 1920 screen with a scripted pointer and the English terms.
class ScreenTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    auto& input = Engine::InputSystem::Install(world());
    // The input system takes ownership of the source; script_ only borrows it.
    script_ = &input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
    input.SetEnhancedTouchEnabled(true);
    root_ = RavikCommon::ResourcesController::Create("UI/ScreenRoot");
    ASSERT_TRUE(root_);
    std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "en.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", text.str()));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  }
  void TearDown() override {
    Engine::Time::SetTimeScale(1);
    Engine::Screen::SetSize(1920, 1080);
    Engine::Screen::ResetSafeArea();
    WorldTest::TearDown();
  }
  Engine::Transform* Find(Engine::GameObject* under, const std::string& path) {
    Engine::Transform* t = under->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t;
  }
  template <class T>
  T* Get(Engine::GameObject* under, const std::string& path) {
    Engine::Transform* t = Find(under, path);
    // Find reports a missing path without stopping the test, so null has to be passed on here.
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  Engine::Vector2 Centre(Engine::Transform* t) {
    return Engine::WorldBounds(*static_cast<Engine::RectTransform*>(t)).center();
  }
  // The poll count is the index of the next frame to be read, so what is written here is seen by
  // the following Frames call.
  Engine::ScriptedInputSource::Frame& Now() { return script_->At(script_->polls()); }
  void Tap(Engine::Transform* t) {
    Now().Tap(1, Centre(t));
    Frames(1);
  }
  // Seconds as whole frames of 1/60 s.
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  // Unlike Find, a missing layer gives null without a test failure.
  Engine::Transform* Layer(const char* name) { return root_->transform()->Find(name); }

  Engine::ScriptedInputSource* script_ = nullptr;
  Engine::GameObject* root_ = nullptr;
};

}  // namespace Korvane::Testing

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/WindowFrontEnd.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSource.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowFixture.h"

namespace Korvane::App {
namespace {

// The window's own front end, noting where the battle camera projects each fighter in the frame
// it writes.
class Watch final : public RunFrontEnd {
 public:
  Watch(std::shared_ptr<RunFrontEnd> inner, double at) : inner_(std::move(inner)), at_(at) {}
  void Attach(Engine::World& world) override { inner_->Attach(world); }
  std::unique_ptr<Engine::InputSource> TakeInputSource() override { return inner_->TakeInputSource(); }
  bool AfterFrame() override {
    Engine::Camera* camera = nullptr;
    for (Engine::Camera* c : Engine::Camera::allCameras())
      if (c->gameObject()->name() == "BattleCamera") camera = c;
    auto* system = Ravik::GamePlay::GamePlaySystem::GetInstance();
    // In the shot's frame the first enemy stands beside the player, in the camera's view.
    if (camera && system && system->character && Engine::Time::time() + 1e-6 >= at_)
      for (const auto& [id, ref] : system->enemyDict)
        if (ref && ref->gameObject()->activeInHierarchy() && !ref->IsDead()) {
          ref->transform()->SetPosition(system->character->transform()->position() + camera->transform()->right() * 2.5f);
          break;
        }
    if (inner_->AfterFrame()) return true;
    if (!camera || !system) return false;
    auto note = [&](const auto& dict, std::vector<Engine::Vector3>& out) {
      for (const auto& [id, ref] : dict)
        if (ref && ref->gameObject()->activeInHierarchy() && !ref->IsDead())
          // The capsule's middle: 0.9 up on a 1.8 tall shape.
          out.push_back(camera->WorldToScreenPoint(ref->transform()->position() + Engine::Vector3{0, 0.9f, 0}));
    };
    note(system->playerDict, players);
    note(system->enemyDict, enemies);
    onStage = camera->WorldToScreenPoint(system->character->transform()->position() + Engine::Vector3{0, 0.9f, 0});
    return false;
  }
  std::vector<Engine::Vector3> players, enemies;
  Engine::Vector3 onStage;

 private:
  std::shared_ptr<RunFrontEnd> inner_;
  double at_;
};

TEST(WindowBattleTest, FrameShowsFightersWhereTheCameraProjectsThem) {
  if (const std::string& why = Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
  Testing::TempDir dir;
  const std::string png = (dir.path() / "battle.png").string();
  WindowRunOptions w;
  w.width = 640;
  w.height = 360;
  w.screenshot = png;
  w.at = 6.0;  // the first wave is on the field
  std::string why;
  auto window = OpenWindowFrontEnd(w, why);
  ASSERT_TRUE(window) << why;
  auto watch = std::make_shared<Watch>(window, w.at);
  RunOptions options;
  options.frontEnd = watch;
  options.screenWidth = w.width;
  options.screenHeight = w.height;
  const RunResult result = RunHeadlessBattle(options);
  window.reset();
  EXPECT_EQ(result.outcome, "closed");
  ASSERT_FALSE(watch->players.empty());
  ASSERT_FALSE(watch->enemies.empty());

  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> image(stbi_load(png.c_str(), &width, &height, &channels, 3), stbi_image_free);
  ASSERT_TRUE(image) << "no PNG at " << png;
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 360);
  auto at = [&](const Engine::Vector3& p) {
    const int x = static_cast<int>(std::floor(p.x)), y = height - 1 - static_cast<int>(std::floor(p.y));
    const stbi_uc* px = image.get() + (static_cast<size_t>(y) * width + x) * 3;
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  auto onScreen = [&](const Engine::Vector3& p) { return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; };
  // The character on stage is in view and drawn in the players' blue.
  ASSERT_TRUE(onScreen(watch->onStage));
  const auto c = at(watch->onStage);
  EXPECT_GT(c[2], c[0] + 60) << "blue at the player's projection: " << c[0] << "," << c[1] << "," << c[2];
  // Enemies in view are drawn in red (one may stand behind another fighter).
  int seen = 0;
  for (const Engine::Vector3& p : watch->enemies) {
    if (!onScreen(p)) continue;
    const auto e = at(p);
    if (e[0] > e[2] + 60) ++seen;
  }
  EXPECT_GE(seen, 1) << "no enemy drawn red where the camera projects one";
}

}  // namespace
}  // namespace Korvane::App

namespace Korvane::App {
namespace {

// Pushes a mouse drag into SDL's queue, as a person would make it in the window, and notes where
// the player stood before and after.
class Drag final : public RunFrontEnd {
 public:
  Drag(std::shared_ptr<RunFrontEnd> inner, bool push) : inner_(std::move(inner)), push_(push) {}
  void Attach(Engine::World& world) override { inner_->Attach(world); }
  std::unique_ptr<Engine::InputSource> TakeInputSource() override { return inner_->TakeInputSource(); }
  bool AfterFrame() override {
    ++frame_;
    auto* system = Ravik::GamePlay::GamePlaySystem::GetInstance();
    const bool ready = system && system->character;
    auto mouse = [this](Uint32 type, int x, int y) {
      if (!push_) return;
      SDL_Event e{};
      e.type = type;
      if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
      } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
      }
      SDL_PushEvent(&e);
    };
    // Window points from the top left; the drag goes right from the centre (320, 180).
    if (frame_ == 240 && ready) {
      before = system->character->transform()->position();
      mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
    }
    if (frame_ > 240 && frame_ <= 250) mouse(SDL_MOUSEMOTION, 320 + (frame_ - 240) * 15, 180);
    if (frame_ == 330) mouse(SDL_MOUSEBUTTONUP, 470, 180);
    if (frame_ == 340 && ready) {
      after = system->character->transform()->position();
      return false;
    }
    return inner_->AfterFrame();
  }
  Engine::Vector3 before, after;

 private:
  std::shared_ptr<RunFrontEnd> inner_;
  bool push_;
  int frame_ = 0;
};

TEST(WindowBattleTest, MouseDragInTheWindowMovesThePlayer) {
  if (const std::string& why = Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
  // Without the drag the player stands where it was: the move is the mouse's.
  for (const bool push : {false, true}) {
    WindowRunOptions w;
    w.width = 640;
    w.height = 360;
    std::string why;
    auto window = OpenWindowFrontEnd(w, why);
    ASSERT_TRUE(window) << why;
    auto drag = std::make_shared<Drag>(window, push);
    RunOptions options;
    options.frontEnd = drag;
    options.screenWidth = w.width;
    options.screenHeight = w.height;
    RunHeadlessBattle(options);
    window.reset();
    const Engine::Vector3 moved = drag->after - drag->before;
    const float distance = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    if (push)
      EXPECT_GT(distance, 1.0f) << "the drag moved the player only " << distance;
    else
      EXPECT_LT(distance, 0.2f) << "without input the player moved " << distance;
  }
}

}  // namespace
}  // namespace Korvane::App

namespace Korvane::App {
namespace {

// The window's own front end, its frames played as fast as they are drawn.
class Unpaced final : public RunFrontEnd {
 public:
  explicit Unpaced(std::shared_ptr<RunFrontEnd> inner) : inner_(std::move(inner)) {}
  void Attach(Engine::World& world) override { inner_->Attach(world); }
  std::unique_ptr<Engine::InputSource> TakeInputSource() override { return inner_->TakeInputSource(); }
  bool AfterFrame() override {
    ++frames;
    return inner_->AfterFrame();
  }
  bool KeepsWallClock() const override { return false; }
  int frames = 0;

 private:
  std::shared_ptr<RunFrontEnd> inner_;
};

// Drawing changes nothing: the shipped victory reports byte for byte the same in the window
// (its frames drawn as the window draws them, its devices read) as headless on a screen of the
// same size.
TEST(WindowBattleTest, TheShippedVictoryReportsTheSameInTheWindow) {
  if (const std::string& why = Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
  std::ifstream in(std::string(KORVANE_SOURCE_CONTENT) + "/input/victory.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::string why;
  std::optional<InputScript> script = ParseInputScript(std::string{std::istreambuf_iterator<char>(in), {}}, why);
  ASSERT_TRUE(script) << why;
  RunOptions options;
  options.script = *script;
  // A small screen (software GL draws it quickly); the gestures are placed on it alike.
  options.screenWidth = 240;
  options.screenHeight = 135;
  const RunResult headless = RunHeadlessBattle(options);
  ASSERT_EQ(headless.outcome, "victory") << headless.report << headless.error;

  WindowRunOptions w;
  w.width = options.screenWidth;
  w.height = options.screenHeight;
  auto window = OpenWindowFrontEnd(w, why);
  ASSERT_TRUE(window) << why;
  auto unpaced = std::make_shared<Unpaced>(window);
  options.frontEnd = unpaced;
  const RunResult shown = RunHeadlessBattle(options);
  window.reset();
  EXPECT_GT(unpaced->frames, 60 * 170) << "every frame of the battle went through the window";
  EXPECT_EQ(shown.report, headless.report);
}

}  // namespace
}  // namespace Korvane::App

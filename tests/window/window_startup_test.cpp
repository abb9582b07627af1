// The start-up road in the window: a person's click on the landing (a mouse click in SDL's
// queue) walks it to the tutorial battle's entry, with the report of the headless road.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "apps/korvane/SignIn.h"
#include "apps/korvane/WindowFrontEnd.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "tests/window/WindowFixture.h"

namespace Korvane::App {
namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// A person at the window: once the download screen has come and gone, clicks the middle of the
// landing's button every half second until the sign-in starts.
class Person final : public RunFrontEnd {
 public:
  explicit Person(std::shared_ptr<RunFrontEnd> inner) : inner_(std::move(inner)) {}
  void Attach(Engine::World& world) override { inner_->Attach(world); }
  std::unique_ptr<Engine::InputSource> TakeInputSource() override { return inner_->TakeInputSource(); }
  bool AfterFrame() override {
    ++frame_;
    if (ViewController::IsPopupViewExist(ViewIdentifier::DLC_View)) sawDownload = true;
    auto* landing = ViewController::GetCurrentView<Game::Landing_View>();
    const bool started = Game::LoginManager::IsLoginInProgress() ||
                         Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing;
    if (up_) {
      Push(false);
      up_ = false;
    } else if (sawDownload && !started && landing && landing->screenButton && frame_ % 30 == 0 &&
               !ViewController::IsPopupViewExist(ViewIdentifier::DLC_View)) {
      const auto corners = static_cast<const Engine::RectTransform*>(landing->screenButton->transform())->GetWorldCorners();
      x_ = static_cast<int>((corners[0].x + corners[2].x) * 0.5f);
      // Window points run from the top.
      y_ = Engine::Screen::height() - 1 - static_cast<int>((corners[0].y + corners[2].y) * 0.5f);
      Push(true);
      up_ = true;
      ++clicks;
    }
    return inner_->AfterFrame();
  }
  bool sawDownload = false;
  int clicks = 0;

 private:
  void Push(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x_;
    e.button.y = y_;
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  std::shared_ptr<RunFrontEnd> inner_;
  int frame_ = 0, x_ = 0, y_ = 0;
  bool up_ = false;
};

TEST(WindowStartUpTest, AClickOnTheLandingWalksTheRoadWithTheHeadlessReport) {
  if (const std::string& why = Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
  StartUpOptions headless;
  headless.screenWidth = 270;
  headless.screenHeight = 480;
  const StartUpResult expected = RunStartUpRoad(headless);
  ASSERT_EQ(expected.exitCode, 0) << expected.report << expected.error;

  WindowRunOptions w;
  w.width = 270;
  w.height = 480;
  std::string why;
  auto window = OpenWindowFrontEnd(w, why);
  ASSERT_TRUE(window) << why;
  auto person = std::make_shared<Person>(window);
  StartUpOptions options = headless;
  options.frontEnd = person;
  const StartUpResult result = RunStartUpRoad(options);
  window.reset();
  EXPECT_TRUE(person->sawDownload);
  EXPECT_GE(person->clicks, 1);
  EXPECT_EQ(result.exitCode, 0) << result.error;
  EXPECT_EQ(result.entry, "tutorial battle");
  EXPECT_EQ(result.report, expected.report);
}

}  // namespace
}  // namespace Korvane::App

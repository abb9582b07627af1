// The tutorial video pop-up drawn in the desktop window (builds with the window only).
#if KORVANE_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"
#include "engine/window/DesktopWindow.h"
#include "engine/window/GlRenderer.h"
#include "tests/ui/tutorial/TutorialFixture.h"
#include "tests/window/WindowFixture.h"

namespace {

// Adds a real window and an OpenGL renderer to the tutorial screen, so a test can read back the
// pixels that were drawn.
class TutorialVideoWindowTest : public Korvane::Testing::TutorialScreenTest {
 protected:
  void SetUp() override {
    TutorialScreenTest::SetUp();
    // Without a display the test is skipped, not failed. TearDown still runs then, with both
    // pointers null, which reset accepts.
    if (const std::string& why = Korvane::Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    Engine::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    window_ = Engine::DesktopWindow::Open(options, why);
    ASSERT_TRUE(window_) << why;
    // The renderer needs the window's OpenGL context, so it is created after the window.
    renderer_ = Engine::GlRenderer::Create(why);
    ASSERT_TRUE(renderer_) << why;
    window_->PumpEvents();
  }
  void TearDown() override {
    // The renderer goes first because its OpenGL objects have to be freed while the window's
    // context still exists.
    renderer_.reset();
    window_.reset();
    TutorialScreenTest::TearDown();
  }
  std::unique_ptr<Engine::DesktopWindow> window_;
  std::unique_ptr<Engine::GlRenderer> renderer_;
};

// The preview plays on the paused game and its frames reach the window: the video area changes
// between two frames and is neither the backdrop nor white. KORVANE_SCREENSHOT_DIR keeps the PNG.
TEST_F(TutorialVideoWindowTest, ThePreviewPlaysInTheWindow) {
  Ravik::GamePlay::TimeScaleController::PauseGame();
  std::shared_ptr<Data::CharacterData> kaede;
  ASSERT_TRUE(Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()->TryGetCharacterData(1001, kaede));
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(Game::TutorialVideo_View::kViewId),
                                             std::any(kaede), false);
  auto* view = RavikCommon::ViewController::GetPopupView<Game::TutorialVideo_View>(
      RavikCommon::ViewIdentifier(Game::TutorialVideo_View::kViewId));
  ASSERT_TRUE(view);
  auto frame = [&] {
    window_->PumpEvents();
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), {});
    // The pixels are read before the swap, since OpenGL leaves the back buffer's content undefined
    // after it.
    auto pixels = window_->ReadPixels();
    window_->Swap();
    return pixels;
  };
  Wait(0.7f);
  const auto first = frame();
  // At the sample's 15 frames a second, 0.6 s is 9 frames, well short of the 30-frame loop, so the
  // two pictures come from different places in the clip.
  Wait(0.6f);
  const auto second = frame();
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());

  // The video's rect on the screen, from its world bounds (pixels from the bottom left).
  const auto bounds = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(view->videoPlayer->transform()));
  const int w = window_->drawableWidth(), h = window_->drawableHeight();
  int changed = 0, coloured = 0, samples = 0;
  // Samples a 7 by 7 grid at the inner eighths of the video area, which keeps the points off its
  // edges.
  for (int sy = 1; sy < 8; ++sy)
    for (int sx = 1; sx < 8; ++sx) {
      const int x = static_cast<int>(bounds.xMin() + bounds.width * sx / 8);
      const int y = static_cast<int>(bounds.yMin() + bounds.height * sy / 8);
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      // The bounds count from the bottom but the pixel rows from the top, so y is flipped. With a
      // 1280 by 720 drawable, x 10 and y 700 give row 19 and byte (19 * 1280 + 10) * 4 = 97320.
      const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
      ++samples;
      changed += first[i] != second[i] || first[i + 1] != second[i + 1] || first[i + 2] != second[i + 2];
      const int lo = std::min({second[i], second[i + 1], second[i + 2]});
      const int hi = std::max({second[i], second[i + 1], second[i + 2]});
      // Black, white and grey have equal channels and a spread of 0, so a spread above 40 marks a
      // real colour.
      coloured += hi - lo > 40;
    }
  // At least 41 of the 49 points have to be on the screen, or the shares below would rest on too
  // few samples. With all 49, a quarter is 12, so 13 points must pass.
  ASSERT_GT(samples, 40);
  EXPECT_GT(changed, samples / 4) << "the picture moves";
  EXPECT_GT(coloured, samples / 4) << "the test pattern's colours, not a white or black rect";

  if (const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(Engine::WritePng(std::string(dir) + "/tutorial_video.png", w, h, second));
  }
}

}  // namespace
#endif

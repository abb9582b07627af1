/*
 * Gives tests a real window to draw in and read back. The display is found or started once per
 * process; SetUp then opens the window before the renderer, and TearDown releases them in reverse.
 * Render stores the frame's size and pixels, and Pixel, Panel, Dimmed and Shoot work from that
 * stored copy, so they describe the last frame drawn. The sample account setup resizes the same
 * window and loads content, language and sign-in data into it, so it needs a SetUp that finished.
 */
#include "tests/window/WindowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"

namespace Korvane::Testing {
namespace {

// Zero means no server to stop. A failed fork leaves -1 here, which the > 0 test keeps away from
// kill, where -1 would address other processes.
pid_t xvfb = 0;

void StopXvfb() {
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    xvfb = 0;
  }
}

std::string StartXvfb() {
  std::string binary;
  // There is no break, so when both directories hold the binary, /usr/local/bin wins.
  for (const char* dir : {"/usr/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::string(dir) + "/Xvfb")) binary = std::string(dir) + "/Xvfb";
  if (binary.empty()) return "no display: DISPLAY is not set and Xvfb is not installed (scripts/deps installs it)";
  int fds[2];
  if (pipe(fds) != 0) return "no display: pipe failed";
  xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    // No reset when the last client leaves: a test that closes its window and opens another
    // would otherwise reach the server while it resets.
    execl(binary.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers copied from
    // the test process.
    _exit(127);
  }
  // With the parent's copy closed, the read below meets end of file if the child dies, instead of
  // blocking.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    StopXvfb();
    return "no display: Xvfb did not start";
  }
  // The server writes its number and a newline, so "99\n" becomes ":99". Overwriting matters
  // because DISPLAY may be set but empty.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  std::atexit(StopXvfb);
  return {};
}

}  // namespace

const std::string& EnsureDisplay() {
  // The static runs the search once. A failure is kept too, so later tests skip with the same
  // reason and do not try again.
  static const std::string why = [] {
    const char* d = std::getenv("DISPLAY");
    return d && *d ? std::string() : StartXvfb();
  }();
  return why;
}

void WindowTest::SetUp() {
  WorldTest::SetUp();
  // The skip returns from this SetUp only; a derived SetUp still goes on and must check IsSkipped
  // itself.
  if (const std::string& why = EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
  std::string why;
  Engine::WindowOptions options;
  options.width = 320;
  options.height = 240;
  window_ = Engine::DesktopWindow::Open(options, why);
  ASSERT_TRUE(window_) << why;
  renderer_ = Engine::GlRenderer::Create(why);
  ASSERT_TRUE(renderer_) << why;
  window_->PumpEvents();
}

void WindowTest::TearDown() {
  // GoogleTest runs TearDown after a skipped or failed SetUp too, so either pointer may be null
  // here; reset accepts that.
  renderer_.reset();
  window_.reset();
  WorldTest::TearDown();
}

void WindowTest::Render() {
  width_ = window_->drawableWidth();
  height_ = window_->drawableHeight();
  renderer_->RenderFrame(width_, height_, {});
  // Read before the swap, because GL leaves the back buffer undefined after it.
  pixels_ = window_->ReadPixels();
  window_->Swap();  // as a frame ends (a resized window takes its new buffers at a swap)
}

std::array<int, 3> WindowTest::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  // The stored rows run from the top, four bytes a pixel. In a frame 240 high, y = 0 is row 239.
  const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void WindowTest::Push(SDL_Event e) {
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
  window_->PumpEvents();
}


std::string SampleAccountWindowTest::Read(const std::string& relative) {
  std::ifstream in(Engine::Assets::ContentRoot() / relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void SampleAccountWindowTest::SetUpSampleAccount(bool userFromPayload) {
#ifdef KORVANE_SOURCE_CONTENT
  Engine::Assets::SetContentRoot(KORVANE_SOURCE_CONTENT);
#endif
  Game::RegisterAllClasses();
  window_->SetSize(540, 960);
  // The resize arrives as an event some time after the request; this waits up to 200 x 5 ms, about
  // a second.
  for (int i = 0; i < 200 && Engine::Screen::width() != 540; ++i) {
    SDL_Delay(5);
    window_->PumpEvents();
  }
  ASSERT_EQ(Engine::Screen::width(), 540);
  Render();  // the resized window takes its new buffers at a swap
  ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", Read("i2/en.json")));
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/ScreenRoot"));
  Game::InstallRuntimeAccountSource();
  Engine::JSONNode payload = Engine::JSONNode::Parse(Read("payload/SignInPayload.json"));
  payload["setting"] = Engine::JSONNode::Parse(Read("server/settings.json"))["setting"];
  payload["equipmentSetting"] = Engine::JSONNode::Parse(Read("server/equipment.json"));
  payload["characterSetting"] = Engine::JSONNode::Parse(Read("server/characters.json"));
  Game::RuntimeData& data = Game::RuntimeData::GetInstance();
  data.SetupOverrideDatabase("Game.RuntimeDB_Project");
  data._userData = userFromPayload ? Data::UserData::FromJson(payload["user"]) : std::make_shared<Data::UserData>();
  data.LoadLoginJson(payload);
}

void SampleAccountWindowTest::Run(int frames, const std::function<void()>& eachFrame) {
  for (int i = 0; i < frames; ++i) {
    window_->PumpEvents();
    Frames(1);
    if (eachFrame) eachFrame();
  }
}

void SampleAccountWindowTest::Shoot(const std::string& name, int frames, const std::function<void()>& eachFrame) {
  Run(frames, eachFrame);
  Render();
  // The second drawing replaces pixels_, so the picture is of a frame drawn after a swap.
  Render();
  const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
  const std::string path = (dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / (name + ".png");
  EXPECT_TRUE(Engine::WritePng(path, width_, height_, pixels_)) << path;
}

// A point outside the frame reads as -1 and is no panel. Values from 70 to 150 count as neither
// light nor dimmed.
bool SampleAccountWindowTest::Panel(int x, int y) const {
  const auto p = Pixel(x, y);
  return p[0] > 150 && p[1] > 150 && p[2] > 150;
}

bool SampleAccountWindowTest::Dimmed(int x, int y) const {
  const auto p = Pixel(x, y);
  return p[0] < 70 && p[1] < 70 && p[2] < 70;
}

}  // namespace Korvane::Testing

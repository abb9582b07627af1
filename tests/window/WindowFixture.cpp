#include "tests/window/WindowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Screen.h"

namespace Korvane::Testing {
namespace {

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
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    StopXvfb();
    return "no display: Xvfb did not start";
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  std::atexit(StopXvfb);
  return {};
}

}  // namespace

const std::string& EnsureDisplay() {
  static const std::string why = [] {
    const char* d = std::getenv("DISPLAY");
    return d && *d ? std::string() : StartXvfb();
  }();
  return why;
}

void WindowTest::SetUp() {
  WorldTest::SetUp();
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
  renderer_.reset();
  window_.reset();
  WorldTest::TearDown();
}

void WindowTest::Render() {
  width_ = window_->drawableWidth();
  height_ = window_->drawableHeight();
  renderer_->RenderFrame(width_, height_, {});
  pixels_ = window_->ReadPixels();
  window_->Swap();  // as a frame ends (a resized window takes its new buffers at a swap)
}

std::array<int, 3> WindowTest::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
  const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void WindowTest::Push(SDL_Event e) {
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
  window_->PumpEvents();
}

}  // namespace Korvane::Testing

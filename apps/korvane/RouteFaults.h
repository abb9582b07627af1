#pragma once
#include <string>

namespace Engine {
class Component;
class ScriptedInputSource;
class World;
}

namespace Korvane::App {

struct RouteStep;

// The player at a connection-failure dialog ("Dialog/ServerError_503" or
// "Dialog/ServerError_Timeout" with a "Dialog/Retry" button, or "Dialog/DownloadFail" with its
// "UI/OK"): reads it for half a second of game time and presses Retry (or OK) through the input
// layer, as a finger would. A dialog that comes back at
// once (the server still away) is read a little longer each time, on the wall clock too, up to
// 2 s; past `kMaxPressesInARow` presses with no step done in between, or when the button takes
// no tap for `kGiveUpFrames`, the player gives up and the step's own limit ends the route. A `dialog` step answers dialogs itself: the player stays out.
class RetryDialogPlayer {
 public:
  RetryDialogPlayer(Engine::World& world, Engine::ScriptedInputSource& taps, int width, int height);

  // Before each frame: true while such a dialog is open (or a press of it is on its way); the
  // step then waits, its frames not counted against its limit.
  bool Busy(const RouteStep& step);
  // The presses since the last call, for the line of the step that was done; resets the run of
  // presses in a row.
  int TakeStepPresses();
  int presses() const { return presses_; }

  static constexpr int kMaxPressesInARow = 30;
  static constexpr int kReadFrames = 30;
  static constexpr int kGiveUpFrames = 600;  // a Retry that takes no tap for 10 s of game time

 private:
  Engine::Component* RetryButton();

  Engine::World& world_;
  Engine::ScriptedInputSource& taps_;
  int width_, height_;
  int presses_ = 0, stepPresses_ = 0, inARow_ = 0;
  int shownFrames_ = 0, busyUntil_ = -1, steady_ = 0;
  const Engine::Component* last_ = nullptr;
  float lastX_ = 0, lastY_ = 0;
};

// Headless, a download still going after `kQuickDownloadFrames` frames holds the step (its
// frames not counted against its limit) and goes on at 1/60 s of the wall clock a frame, for
// `kSlowDownloadSeconds` at most: the download takes wall time, past the transfer's own time-out
// of 60 s when a connection was lost, while a step's limit counts game time.
constexpr int kQuickDownloadFrames = 600;
constexpr int kSlowDownloadSeconds = 90;
bool HoldForSlowDownload();

// The end of a route against an outside server: the signed-in account as that server's answers
// left it on the device, in the form of the local server's lines ("server: the device's account:
// gold ..., gems P paid + F free, stone, stamina, rank, N item rows (M in all)").
std::string DeviceAccountLine();

}  // namespace Korvane::App

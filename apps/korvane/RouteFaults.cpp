/*
 * Two waits hold a route step while the network is slow, and one line sums up the account at the
 * end. `Busy` finds the topmost connection dialog, reads it, waits for its button to stand still,
 * then queues a press in the scripted input and stays busy until that input has played.
 * `TakeStepPresses` closes a step and starts a fresh run of presses. `HoldForSlowDownload` keeps
 * its counters in function statics, so the whole process shares one hold.
 */
#include "apps/korvane/RouteFaults.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/Route.h"
#include "apps/korvane/SignIn.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Korvane::App {

RetryDialogPlayer::RetryDialogPlayer(Engine::World& world, Engine::ScriptedInputSource& taps, int width, int height)
    : world_(world), taps_(taps), width_(width), height_(height) {}

// The topmost open dialog's Retry button when that dialog tells of a lost connection or a
// server away (its "OK" when a content download failed, which starts the flow again); null for
// any other dialog or none.
Engine::Component* RetryDialogPlayer::RetryButton() {
  auto* controller = DialogSystem::DialogController::GetInstance();
  if (!controller) return nullptr;
  // The topmost: two requests that failed at once show two dialogs, one over the other.
  for (auto it = controller->dialogList.rbegin(); it != controller->dialogList.rend(); ++it) {
    auto& d = *it;
    // Null and dismissing dialogs are skipped, and the first live one decides alone. When its text
    // is none of the three, the answer is null even if a connection dialog lies beneath it.
    if (!d || d->dismissing()) continue;
    const std::string text = d->contentText ? d->contentText->text() : std::string();
    std::string retry;
    // Both the dialog's text and the button's label are compared with the translation in use, so
    // the match holds in whichever language is loaded.
    if (text == Game::Translate::T("Dialog/ServerError_503") || text == Game::Translate::T("Dialog/ServerError_Timeout"))
      retry = Game::Translate::T("Dialog/Retry");
    else if (text == Game::Translate::T("Dialog/DownloadFail"))
      retry = Game::Translate::T("UI/OK");
    else
      return nullptr;
    for (auto& b : d->buttonList) {
      if (!b) continue;
      auto* label = b->gameObject()->GetComponentInChildren<Engine::Text>();
      if (label && label->text() == retry) return b.get();
    }
    return nullptr;
  }
  return nullptr;
}

bool RetryDialogPlayer::Busy(const RouteStep& step) {
  if (busyUntil_ >= taps_.polls()) return true;  // the finger still on its way
  // Giving up lasts: once `inARow_` is 30, this returns false on each call until `TakeStepPresses`
  // sets it back to zero.
  if (step.kind == RouteStep::Kind::Dialog || inARow_ >= kMaxPressesInARow) return false;
  Engine::Component* button = RetryButton();
  if (!button) {
    // `inARow_` is kept here, so a dialog that closes and comes back still counts towards the same
    // run.
    shownFrames_ = steady_ = 0;
    last_ = nullptr;
    return false;
  }
  // Read it first; a dialog back at once is read longer, on the wall clock as well, so that a
  // server on its way back has the time.
  if (++shownFrames_ < kReadFrames) return true;
  auto* selectable = button->gameObject()->GetComponent<Engine::Selectable>();
  auto* ex = button->gameObject()->GetComponent<RavikCommon::ButtonExBase>();
  if ((selectable && !selectable->IsInteractable()) || (ex && !ex->CanPassRestrict()) || !OnTop(*button)) {
    // A button nobody can press: the player gives up, and the step's limit tells.
    if (shownFrames_ > kGiveUpFrames) inARow_ = kMaxPressesInARow;
    return true;
  }
  const Engine::Vector2 at = ScreenCentre(*button);
  const bool still = button == last_ && std::abs(at.x - lastX_) < 0.5f && std::abs(at.y - lastY_) < 0.5f;
  steady_ = still ? steady_ + 1 : 0;
  // Only compared, never dereferenced, so it may outlast the button it points to.
  last_ = button;
  lastX_ = at.x, lastY_ = at.y;
  // The first sighting gives 0, so the earliest press falls on the 33rd call: calls 30 to 33 give
  // 0, 1, 2, 3. A button still sliding in starts the count again.
  if (steady_ < 3) return true;
  if (inARow_ > 0) {
    // The waits before the second press onwards are 0.1, 0.2, 0.4, 0.8 and 1.6 s, then 2 s, where
    // 3.2 is capped.
    const double seconds = std::min(2.0, 0.1 * std::pow(2.0, std::min(inARow_ - 1, 5)));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  auto* input = world_.GetSystem<Engine::InputSystem>();
  if (input && input->enhancedTouchEnabled()) {
    ScriptedGesture press;
    press.kind = ScriptedGesture::Kind::Hold;
    press.time = 1.0 / 60.0;
    PlayTouchGesture(press, at, taps_, width_, height_);
  } else {
    const int start = taps_.polls();
    taps_.At(start).MouseMove(at).MouseDown();
    taps_.At(start + 1).MouseMove(at).MouseUp();
  }
  busyUntil_ = taps_.lastFrame();
  ++presses_, ++stepPresses_, ++inARow_;
  shownFrames_ = steady_ = 0;
  last_ = nullptr;
  return true;
}

int RetryDialogPlayer::TakeStepPresses() {
  const int n = stepPresses_;
  stepPresses_ = 0;
  inARow_ = 0;
  return n;
}

bool HoldForSlowDownload() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last, since;
  static int frames = 0;
  frames = Engine::Assets::PendingOperationCount() > 0 ? frames + 1 : 0;
  const Clock::time_point now = Clock::now();
  // Both times move along while the download is quick, so the 90 s run from the last quick frame.
  // Once they are used up, the step is held again only after the pending count has dropped to
  // zero.
  if (frames <= kQuickDownloadFrames) {
    since = now;
    last = now;
    return false;
  }
  if (now - since > std::chrono::seconds(kSlowDownloadSeconds)) return false;
  std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
  // Taken from the clock rather than advanced by a fixed step, so a slow frame is not made up for
  // by faster ones.
  last = Clock::now();
  return true;
}

std::string DeviceAccountLine() {
  auto user = Game::RuntimeData::UserData();
  if (!user || user->jsonWebToken.empty()) return "server: the device holds no signed-in account\n";
  long long rows = 0, all = 0;
  if (auto inv = Game::RuntimeData::Inventory())
    for (const auto& [type, items] : inv->inventoryDict)
      for (const auto& [id, item] : items)
        if (item && item->quantity != 0) ++rows, all += item->quantity;
  char line[256];
  std::snprintf(line, sizeof line,
                "server: the device's account: gold %lld, gems %lld paid + %lld free, stone %lld, stamina %lld, rank %lld, "
                "%lld item rows (%lld in all)\n",
                static_cast<long long>(user->gold), static_cast<long long>(user->gem_Paid),
                static_cast<long long>(user->gem_Free), static_cast<long long>(user->stone),
                static_cast<long long>(user->stamina), static_cast<long long>(user->rank), rows, all);
  return line;
}

}  // namespace Korvane::App

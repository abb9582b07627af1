#include "apps/korvane/RouteShots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/Route.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/UI/ScreenCovers.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Korvane::App {

namespace {

// The loading cover's panel over any part of the screen: a fade-out lets touches through at once
// but slides the panel away only after its wait.
bool PanelInSight(const Game::KorvaneLoadingCover& cover) {
  const Engine::Image* panel = cover.LandmarkCoverImage.get();
  if (!panel || !panel->enabled() || !panel->gameObject()->activeInHierarchy() || !(panel->alpha() > 0)) return false;
  const auto corners = panel->rectTransform()->GetWorldCorners();
  const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
  return corners[0].x < w && corners[2].x > 0 && corners[0].y < h && corners[2].y > 0;
}

// No cover over the screen: the loading cover gone, no request's or download's cover.
bool Uncovered() {
  if (Game::GameBase_Project::IsApiLoadingShown() || Engine::Assets::PendingOperationCount() > 0) return false;
  auto* root = Game::GameBase_Project::Instance();
  const Game::KorvaneLoadingCover* cover = root ? root->korvaneLoadingCover.get() : nullptr;
  return !cover || !cover->gameObject()->activeInHierarchy() || (!cover->blocking() && !PanelInSight(*cover));
}

}  // namespace

RouteShots::RouteShots(RunFrontEnd* frontEnd, std::string folder) : frontEnd_(frontEnd), folder_(std::move(folder)) {
  if (!frontEnd_) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
}

bool RouteShots::Busy() {
  if (!frontEnd_) return false;
  const std::vector<std::string> shown = ShownScreens();
  if (!pending_.empty()) {
    if (std::find(shown.begin(), shown.end(), pending_) == shown.end()) {
      pending_.clear();  // gone before it settled
      return false;
    }
    // Its walk-in and the covers' fade over (a screen that keeps a cover is shot as it stands).
    ++waited_;
    if (!Uncovered() && waited_ < kMaxSettleFrames) frames_ = 0;
    if (++frames_ < kSettleFrames) return true;
    char name[160];
    std::snprintf(name, sizeof name, "route_%02d_%s.png", written_ + 1, pending_.c_str());
    const std::string file = (std::filesystem::path(folder_) / name).string();
    if (frontEnd_->WriteScreenshot(file))
      ++written_;
    else
      Engine::Log::Error("korvane: the screenshot " + file + " was not written");
    pending_.clear();
    return false;
  }
  for (const std::string& s : shown)
    if (seen_.insert(s).second) {
      pending_ = s;
      frames_ = waited_ = 0;
      return true;
    }
  return false;
}

}  // namespace Korvane::App

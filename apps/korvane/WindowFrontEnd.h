#pragma once
#include <memory>
#include <string>
#include <vector>

#include "apps/korvane/HeadlessRun.h"

#ifdef KORVANE_HAVE_WINDOW
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/window/GlRenderer.h"
#endif

namespace Korvane::App {

struct WindowRunOptions {
  int width = 1280, height = 720;
  std::string screenshot;  // a PNG written at `at` seconds of game time, then the run ends
  double at = 0;
};

#ifdef KORVANE_HAVE_WINDOW
// What of the battle the window draws without meshes: each fighter as a capsule in its team's
// colour (players blue, allies green, enemies red; darker when down) and the battlefield's
// solid boxes, leaving out a wall faded out of the camera's way. The boxes are looked up once a
// second; the list is reused, so a steady frame allocates nothing.
class BattleScene {
 public:
  void Collect(Engine::World& world, std::vector<Engine::ScenePrimitive>& out);

 private:
  std::vector<Engine::Ref<Engine::BoxCollider>> colliders_;
  std::vector<Engine::BoxCollider*> found_;  // the scan's list, kept
  long long frames_ = 0, nextScan_ = 0;
};
#endif

// The desktop window as the run's front end: the battle drawn from its cameras (BattleScene),
// the canvases over it, the mouse, keys and controllers as input. Null with one line in `why`
// when no window or GL context can be had (or the build has no window).
std::shared_ptr<RunFrontEnd> OpenWindowFrontEnd(const WindowRunOptions& options, std::string& why);

}  // namespace Korvane::App

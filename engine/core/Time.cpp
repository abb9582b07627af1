/*
 * Reads and sets the clock of the current World. The getters go through C(), which falls back to a
 * constant default clock when no world exists; the two setters then do nothing.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/World.h"

namespace Engine {
namespace {
const World::Clock& C() {
  static const World::Clock none{};
  World* w = World::Current();
  return w ? w->clock() : none;
}
}  // namespace

float Time::deltaTime() { return C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(C().time); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
double Time::timeAsDouble() { return C().time; }
double Time::unscaledTimeAsDouble() { return C().unscaledTime; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) {
  // NaN, infinite, zero and negative scales all become 0, which halts scaled time.
  if (World* w = World::Current()) w->clock().timeScale = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
}
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float step) {
  // A zero, negative or NaN step is ignored and the old one stays.
  if (World* w = World::Current(); w && step > 0) w->clock().fixedDeltaTime = step;
}
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
int Time::frameCount() { return C().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtime); }
double Time::realtimeSinceStartupAsDouble() { return C().realtime; }
bool Time::inFixedTimeStep() { return C().inFixedStep; }
double Time::UnixTimeAsDouble() { return C().startUnixTime + C().realtime; }
// Rounds down even before 1970: -0.5 gives -1, where a plain cast would give 0.
std::int64_t Time::UnixTime() { return static_cast<std::int64_t>(std::floor(UnixTimeAsDouble())); }

}  // namespace Engine

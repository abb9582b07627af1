/*
 * Keeps one generator for visual effects, handed out by reference, and registers a callback that
 * reseeds it with the default seed.
 */
#include "combat/GamePlay/Scripts/Presentation/PresentationRandom.h"

#include "engine/core/Singletons.h"

namespace Ravik::GamePlay {

namespace {
Engine::RandomSource g_random;
const bool g_registered = [] {
  Engine::Singletons::Register([] { g_random.InitState(Engine::RandomSource::kDefaultSeed); });
  return true;
}();
}  // namespace

Engine::RandomSource& PresentationRandom() { return g_random; }

}  // namespace Ravik::GamePlay

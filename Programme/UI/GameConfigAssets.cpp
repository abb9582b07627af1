/*
 * Loads the colour and sprite tables on demand and answers lookups on them. Both Get methods go
 * through LoadConfig, which fills a per-type slot from a JSON resource once and then returns the
 * same object. Evaluate and CharacterGradeSprite are pure lookups on data already loaded.
 */
#include "Programme/UI/GameConfigAssets.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/templates/Fields.h"

namespace Game {

namespace {
template <class T>
const T& LoadConfig(std::unique_ptr<T>& slot) {
  if (slot) return *slot;
  // The slot is filled before loading, so after a failure later calls return this default object
  // without trying or logging again.
  slot = std::make_unique<T>();
  auto json = Engine::Resources::Load<Engine::JsonAsset>(T::ResourcePath);
  if (!json) {
    Engine::Log::Error(std::string("Configuration not found: ") + T::ResourcePath);
    return *slot;
  }
  std::vector<std::string> problems;
  Engine::Fields::FromJson(*slot, json->root, nullptr, &problems);
  for (const std::string& p : problems) Engine::Log::Warning(std::string(T::ResourcePath) + ": " + p);
  return *slot;
}
// The slot itself is never deleted; the registered callback only empties it. References obtained
// before that reset dangle, and the next Get loads afresh.
std::unique_ptr<ColorConfig>& ColorSlot() {
  static auto* slot = [] {
    Engine::Singletons::Register([] { ColorSlot().reset(); });
    return new std::unique_ptr<ColorConfig>();
  }();
  return *slot;
}
std::unique_ptr<SpriteConfig>& SpriteSlot() {
  static auto* slot = [] {
    Engine::Singletons::Register([] { SpriteSlot().reset(); });
    return new std::unique_ptr<SpriteConfig>();
  }();
  return *slot;
}
}  // namespace

Engine::Color ColorGradient::Evaluate(float t) const {
  if (colorKeys.empty()) return Engine::Color::white();
  if (colorKeys.size() == 1 || !std::isfinite(t)) return colorKeys.front();
  t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(colorKeys.size() - 1);
  // With 3 keys, t 0.75 becomes 1.5: keys 1 and 2 blend by 0.5. At t 1 the cap keeps i at 1, so i
  // + 1 stays in range.
  size_t i = std::min(static_cast<size_t>(t), colorKeys.size() - 2);
  return Engine::Color::Lerp(colorKeys[i], colorKeys[i + 1], t - static_cast<float>(i));
}

const ColorConfig& ColorConfig::Get() { return LoadConfig(ColorSlot()); }
const SpriteConfig& SpriteConfig::Get() { return LoadConfig(SpriteSlot()); }

const std::string* SpriteConfig::CharacterGradeSprite(GameEnum::CharacterGradeType grade) const {
  const std::string* const table[6][3] = {
      {&characterGrade_Fire_S, &characterGrade_Fire_M, &characterGrade_Fire_L},
      {&characterGrade_Water_S, &characterGrade_Water_M, &characterGrade_Water_L},
      {&characterGrade_Wind_S, &characterGrade_Wind_M, &characterGrade_Wind_L},
      {&characterGrade_Earth_S, &characterGrade_Earth_M, &characterGrade_Earth_L},
      {&characterGrade_Light_S, &characterGrade_Light_M, &characterGrade_Light_L},
      {&characterGrade_Chaos_S, &characterGrade_Chaos_M, &characterGrade_Chaos_L},
  };
  // Element value times 100 plus the size value.
  const int v = static_cast<int>(grade);
  // For example, 203 splits into element 2 and size 3, giving characterGrade_Water_L.
  const int element = v / 100, size = v % 100;
  if (v < 0 || element < 1 || element > 6 || size < 1 || size > 3) return nullptr;
  return table[element - 1][size - 1];
}

}  // namespace Game

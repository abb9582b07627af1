/*
 * Turns JSON into range-checked vibration clips and logs play requests in one process-wide state.
 * Clip, emphasis and enable requests each build a Call and pass it to Record, which bounds the
 * log. Playing checks the enabled flag first, while a change of the flag is logged either way.
 */
#include "engine/services/Haptics.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/json/JSONNode.h"

namespace Engine {

namespace {
constexpr std::size_t kCapacity = 1024;

struct HapticsState {
  bool enabled = true;
  std::vector<Haptics::Call> calls;
  HapticsState() { calls.reserve(kCapacity); }
};
HapticsState& S() {
  static HapticsState s;
  return s;
}
// The initializer runs during static initialization, so the reset is registered without waiting
// for a first call to S(). Clearing the vector keeps its reserved capacity.
const bool g_registered = [] {
  Singletons::Register([] {
    S().enabled = true;
    S().calls.clear();
  });
  return true;
}();

void Record(const Haptics::Call& call) {
  auto& calls = S().calls;
  // At 1024 entries the oldest 512 go and the push makes 513, so the vector never outgrows its
  // reservation.
  if (calls.size() >= kCapacity) calls.erase(calls.begin(), calls.begin() + kCapacity / 2);
  calls.push_back(call);
}

// NaN would pass through clamp, so non-finite input becomes 0: 1.7 gives 1, but infinity gives 0.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

std::shared_ptr<HapticClip> HapticClip::FromJson(const JSONNode& root, std::string_view name, std::string* error) {
  if (!root.IsObject()) {
    if (error) *error = "haptic clip \"" + std::string(name) + "\" is not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<HapticClip>();
  clip->name = std::string(name);
  const float d = root["duration"].AsFloat();
  // Settled before the points, whose times are clamped to it; a negative upper bound would make
  // clamp undefined. With duration 2, time 3.5 becomes 2.
  clip->duration = std::isfinite(d) && d > 0 ? d : 0.0f;
  const JSONNode points = root["points"];
  for (int i = 0; i < points.Count(); ++i) {
    const JSONNode p = points[i];
    const float t = p["time"].AsFloat();
    clip->points.push_back({std::isfinite(t) ? std::clamp(t, 0.0f, clip->duration) : 0.0f, Unit(p["amplitude"].AsFloat()),
                            Unit(p["frequency"].AsFloat())});
  }
  return clip;
}

std::shared_ptr<const HapticClip> HapticClip::Load(std::string_view path) {
  auto json = Resources::Load<JsonAsset>(path);
  if (!json) {
    Log::Warning("Haptic clip \"" + std::string(path) + "\" not found");
    return nullptr;
  }
  std::string error;
  auto clip = FromJson(json->root, path, &error);
  if (!clip) Log::Warning(error);
  return clip;
}

void Haptics::PlayClip(const HapticClip* clip) {
  if (!clip || !S().enabled) return;
  Call c;
  c.kind = Call::Kind::Clip;
  // Only the pointer is kept, so the clip must outlive its entry in the log.
  c.clip = clip;
  Record(c);
}

void Haptics::PlayEmphasis(float amplitude, float frequency) {
  if (!S().enabled) return;
  Call c;
  c.kind = Call::Kind::Emphasis;
  c.amplitude = Unit(amplitude);
  c.frequency = Unit(frequency);
  Record(c);
}

void Haptics::SetEnabled(bool enabled) {
  S().enabled = enabled;
  Call c;
  c.kind = Call::Kind::Enable;
  c.enabled = enabled;
  Record(c);
}

bool Haptics::IsEnabled() { return S().enabled; }
const std::vector<Haptics::Call>& Haptics::Calls() { return S().calls; }
void Haptics::ClearCalls() { S().calls.clear(); }

}  // namespace Engine

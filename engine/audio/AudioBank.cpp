/*
 * Turns the JSON of a sound bank into event, bus and parameter descriptions, and works out the
 * gain and pitch a parameter gives at a value. FromJson fills one description at a time, tests it
 * and then moves it into the bank, so a refused bus or event leaves nothing behind but its
 * warning. Numbers pass through small helpers that replace non-finite input, so one bad figure
 * costs its own field and not the whole bank.
 */
#include "engine/audio/AudioBank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace Engine::Audio {

// The result points into this event's own list, so it lasts no longer than the event does.
const ParameterDescription* EventDescription::FindParameter(std::string_view n) const {
  for (const ParameterDescription& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

namespace {
float Along(float value, float lo, float hi, float atLo, float atHi) {
  // An empty range or a NaN bound gives atLo, so the division below never sees a zero width. For a
  // range of 0..10 with factors 1 and 0.5, value 4 gives t = 0.4 and a factor of 1 - 0.5 * 0.4 =
  // 0.8.
  if (!(hi > lo)) return atLo;
  const float t = std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f);
  return atLo + (atHi - atLo) * t;
}
}  // namespace

float ParameterDescription::VolumeAt(float value) const { return Along(value, minimum, maximum, volumeAtMin, volumeAtMax); }
float ParameterDescription::PitchAt(float value) const { return Along(value, minimum, maximum, pitchAtMin, pitchAtMax); }

namespace {
// A finite, non-negative number of seconds, else 0.
float Seconds(const JSONNode& node) {
  const float v = node.AsFloat();
  return std::isfinite(v) && v > 0 ? v : 0.0f;
}
float Finite(const JSONNode& node, float fallback) {
  if (!node.IsNumber()) return fallback;
  const float v = node.AsFloat();
  return std::isfinite(v) ? v : fallback;
}
// A [atMin, atMax] pair of finite factors, volumes 0..4 and pitches 1/8..8; absent or bad: 1, 1.
bool Factors(const JSONNode& node, float lo, float hi, float& a, float& b) {
  // The count is tested before the elements are read, and both must be numbers.
  if (!node.IsArray() || node.Count() != 2 || !node[0].IsNumber() || !node[1].IsNumber()) return false;
  const float x = node[0].AsFloat(), y = node[1].AsFloat();
  // The comparisons are written so that NaN fails them. Both figures must pass before either is
  // stored: a volume pair of 0.5 and 5 is refused whole and the caller keeps its 1, 1.
  if (!(x >= lo && x <= hi && y >= lo && y <= hi)) return false;
  a = x, b = y;
  return true;
}
}  // namespace

std::shared_ptr<AudioBank> AudioBank::FromJson(const JSONNode& root, std::string_view source, std::string* error) {
  if (!root.IsObject()) {
    if (error) *error = "audio bank \"" + std::string(source) + "\" is not a JSON object";
    return nullptr;
  }
  auto bank = std::make_shared<AudioBank>();
  bank->name = root.HasKey("name") ? root["name"].AsString() : std::string(source);
  const std::string where = "Audio bank \"" + std::string(source) + "\": ";

  const JSONNode buses = root["buses"];
  for (int i = 0; i < buses.Count(); ++i) {
    const JSONNode b = buses[i];
    BusDescription bus;
    bus.path = b["path"].AsString();
    if (bus.path.empty()) {
      Log::Warning(where + "bus " + std::to_string(i) + " has no path; dropped");
      continue;
    }
    bus.volume = Finite(b["volume"], 1.0f);
    bank->buses.push_back(std::move(bus));
  }

  const JSONNode events = root["events"];
  for (int i = 0; i < events.Count(); ++i) {
    const JSONNode e = events[i];
    EventDescription ev;
    ev.path = e["path"].AsString();
    // The all-zero id is refused too, because FindEvent treats it as no event at all.
    if (ev.path.empty() || !Guid::TryParse(e["id"].AsString(), ev.id) || ev.id.IsNull()) {
      Log::Warning(where + "event " + std::to_string(i) + " needs a path and a 16-byte id; dropped");
      continue;
    }
    ev.bus = e["bus"].AsString();
    ev.loop = e["loop"].AsBool();
    ev.length = Seconds(e["length"]);
    ev.release = Seconds(e["release"]);
    ev.spatial = e["spatial"].AsBool();
    // Distances are finite and non-negative (as seconds are); the far one lies past the near one.
    if (e.HasKey("minDistance")) ev.minDistance = Seconds(e["minDistance"]);
    // The key test keeps the struct's default when the bank gives no distance.
    if (e.HasKey("maxDistance")) ev.maxDistance = Seconds(e["maxDistance"]);
    // A near distance of 30 with no far one meets the default of 20 and moves it to 31, so the
    // fade always has some width for ordinary distances.
    if (!(ev.maxDistance > ev.minDistance)) ev.maxDistance = ev.minDistance + 1;
    const JSONNode params = e["parameters"];
    for (int k = 0; k < params.Count(); ++k) {
      const JSONNode p = params[k];
      ParameterDescription pd;
      pd.name = p["name"].AsString();
      if (pd.name.empty()) continue;
      pd.minimum = Finite(p["min"], 0.0f);
      pd.maximum = Finite(p["max"], 1.0f);
      // std::clamp needs its lower bound first, and setParameterByName clamps to this pair: 5 and
      // 2 become 2..5.
      if (pd.maximum < pd.minimum) std::swap(pd.minimum, pd.maximum);
      // Read after the swap, so a missing default is the lower end of the range.
      pd.defaultValue = Finite(p["default"], pd.minimum);
      if (p.HasKey("volume") && !Factors(p["volume"], 0.0f, 4.0f, pd.volumeAtMin, pd.volumeAtMax))
        Log::Warning(where + "event \"" + ev.path + "\" parameter \"" + pd.name + "\": \"volume\" needs two factors in 0..4; ignored");
      if (p.HasKey("pitch") && !Factors(p["pitch"], 0.125f, 8.0f, pd.pitchAtMin, pd.pitchAtMax))
        Log::Warning(where + "event \"" + ev.path + "\" parameter \"" + pd.name + "\": \"pitch\" needs two factors in 0.125..8; ignored");
      // Order counts here: an instance stores its values by this index, and has room for the first
      // kMaxParameters of them.
      ev.parameters.push_back(std::move(pd));
    }
    const JSONNode samples = e["samples"];
    for (int k = 0; k < samples.Count(); ++k) ev.samples.push_back(samples[k].AsString());
    bank->events.push_back(std::move(ev));
  }
  return bank;
}

}  // namespace Engine::Audio

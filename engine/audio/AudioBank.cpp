#include "engine/audio/AudioBank.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace Engine::Audio {

const ParameterDescription* EventDescription::FindParameter(std::string_view n) const {
  for (const ParameterDescription& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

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
    if (ev.path.empty() || !Guid::TryParse(e["id"].AsString(), ev.id) || ev.id.IsNull()) {
      Log::Warning(where + "event " + std::to_string(i) + " needs a path and a 16-byte id; dropped");
      continue;
    }
    ev.bus = e["bus"].AsString();
    ev.loop = e["loop"].AsBool();
    ev.length = Seconds(e["length"]);
    ev.release = Seconds(e["release"]);
    const JSONNode params = e["parameters"];
    for (int k = 0; k < params.Count(); ++k) {
      const JSONNode p = params[k];
      ParameterDescription pd;
      pd.name = p["name"].AsString();
      if (pd.name.empty()) continue;
      pd.minimum = Finite(p["min"], 0.0f);
      pd.maximum = Finite(p["max"], 1.0f);
      if (pd.maximum < pd.minimum) std::swap(pd.minimum, pd.maximum);
      pd.defaultValue = Finite(p["default"], pd.minimum);
      ev.parameters.push_back(std::move(pd));
    }
    const JSONNode samples = e["samples"];
    for (int k = 0; k < samples.Count(); ++k) ev.samples.push_back(samples[k].AsString());
    bank->events.push_back(std::move(ev));
  }
  return bank;
}

}  // namespace Engine::Audio

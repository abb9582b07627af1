#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioGuid.h"

namespace Engine {
class JSONNode;
}

namespace Engine::Audio {

struct ParameterDescription {
  std::string name;
  float minimum = 0;
  float maximum = 1;
  float defaultValue = 0;
  // What the value does to the sound: a gain and a pitch factor, each running linearly from
  // its first figure at `minimum` to its second at `maximum` (1, 1: nothing).
  float volumeAtMin = 1, volumeAtMax = 1;
  float pitchAtMin = 1, pitchAtMax = 1;

  // The gain and pitch factors at `value` (held to the range).
  float VolumeAt(float value) const;
  float PitchAt(float value) const;
};

// One sound event of a bank.
struct EventDescription {
  std::string path;  // "event:/Combat/Slash"
  Guid id;
  std::string bus;   // the bus it plays on ("bus:/SFX"); empty: the master bus
  bool loop = false;
  float length = 0;   // seconds of a one-shot; 0 with no loop: ends only when stopped
  float release = 0;  // seconds a fade-out stop takes
  // A spatial event pans and fades with its distance from the listener: full gain up to
  // `minDistance`, silent from `maxDistance`, linear between.
  bool spatial = false;
  float minDistance = 1, maxDistance = 20;
  std::vector<ParameterDescription> parameters;
  std::vector<std::string> samples;  // sample files, content-relative; the headless backend reads none

  const ParameterDescription* FindParameter(std::string_view name) const;
};

struct BusDescription {
  std::string path;  // "bus:/BGM"
  float volume = 1;
};

// A bank as shipped in content: a JSON object
//   {"name", "buses": [{"path", "volume"}], "events": [{"path", "id", "bus", "loop", "length",
//    "release", "spatial", "minDistance", "maxDistance",
//    "parameters": [{"name", "min", "max", "default", "volume": [atMin, atMax], "pitch": [atMin, atMax]}],
//    "samples": [...]}]}
// Malformed entries are dropped with one warning each; an event needs a path and a non-empty id.
struct AudioBank {
  std::string name;
  std::vector<EventDescription> events;
  std::vector<BusDescription> buses;

  // Null (with `error` set) when `root` is not an object.
  static std::shared_ptr<AudioBank> FromJson(const JSONNode& root, std::string_view source, std::string* error = nullptr);
};

}  // namespace Engine::Audio

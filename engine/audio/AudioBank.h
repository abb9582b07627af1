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
};

// One sound event of a bank.
struct EventDescription {
  std::string path;  // "event:/Combat/Slash"
  Guid id;
  std::string bus;   // the bus it plays on ("bus:/SFX"); empty: the master bus
  bool loop = false;
  float length = 0;   // seconds of a one-shot; 0 with no loop: ends only when stopped
  float release = 0;  // seconds a fade-out stop takes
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
//    "release", "parameters": [{"name", "min", "max", "default"}], "samples": [...]}]}
// Malformed entries are dropped with one warning each; an event needs a path and a non-empty id.
struct AudioBank {
  std::string name;
  std::vector<EventDescription> events;
  std::vector<BusDescription> buses;

  // Null (with `error` set) when `root` is not an object.
  static std::shared_ptr<AudioBank> FromJson(const JSONNode& root, std::string_view source, std::string* error = nullptr);
};

}  // namespace Engine::Audio

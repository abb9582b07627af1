#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JSONNode;

// A vibration pattern: amplitude and frequency (0..1) at times from its start.
struct HapticClip {
  struct Point {
    float time = 0;
    float amplitude = 0;
    float frequency = 0;
  };
  std::string name;
  float duration = 0;
  std::vector<Point> points;

  // {"duration": s, "points": [{"time", "amplitude", "frequency"}]}; values are held to their
  // ranges. Null with `error` set when `root` is not an object.
  static std::shared_ptr<HapticClip> FromJson(const JSONNode& root, std::string_view name, std::string* error = nullptr);
  // The clip stored as the built-in JSON resource `path`; null with a warning when missing or malformed.
  static std::shared_ptr<const HapticClip> Load(std::string_view path);
};

// The phone's vibration motor. Headless it plays nothing and records what reached it; while
// switched off, clips and pulses are dropped (not recorded). The record is reserved once and
// keeps the newest calls (when full, the older half goes), so playing allocates nothing.
class Haptics {
 public:
  struct Call {
    enum class Kind { Clip, Emphasis, Enable };
    Kind kind = Kind::Clip;
    const HapticClip* clip = nullptr;  // Clip
    float amplitude = 0;               // Emphasis, 0..1
    float frequency = 0;               // Emphasis, 0..1
    bool enabled = false;              // Enable
  };

  static void PlayClip(const HapticClip* clip);
  static void PlayEmphasis(float amplitude, float frequency);
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  static const std::vector<Call>& Calls();
  static void ClearCalls();
};

}  // namespace Engine

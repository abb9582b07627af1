#pragma once
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/JSONNode.h"

namespace Engine {

// How a curve continues before its first key and after its last one. The numbers are the
// ones animation data commonly stores (Default and ClampForever behave as Clamp here).
enum class WrapMode { Default = 0, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// Which tangents of a key carry a weight (a weighted side is a Bezier handle of that length).
enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

// One key of a curve. Tangents are slopes (value per second); an infinite tangent makes the
// segment on that side a step (the value holds until the next key).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  // Handle lengths as a fraction of the segment's duration; used only by weighted sides.
  float inWeight = 1.0f / 3.0f;
  float outWeight = 1.0f / 3.0f;
  WeightedMode weightedMode = WeightedMode::None;

  Keyframe() = default;
  Keyframe(float time, float value) : time(time), value(value) {}
  Keyframe(float time, float value, float inTangent, float outTangent)
      : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
  Keyframe(float time, float value, float inTangent, float outTangent, float inWeight,
           float outWeight)
      : time(time), value(value), inTangent(inTangent), outTangent(outTangent),
        inWeight(inWeight), outWeight(outWeight), weightedMode(WeightedMode::Both) {}

  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A keyed float curve: cubic Hermite segments between keys from the keys' tangents (Bezier
// segments where keys are weighted), as animation curves are stored. Keys are kept sorted by
// time; two keys never share a time.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }
  AnimationCurve(std::initializer_list<Keyframe> keys) { SetKeys(std::vector<Keyframe>(keys)); }

  // The value at `time`; 0 for a curve without keys, the key's value for a single key.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  void SetKeys(std::vector<Keyframe> keys);  // sorts; of keys at one time the last one stays
  int length() const { return static_cast<int>(keys_.size()); }  // number of keys
  const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

  // Adds a key; -1 (and nothing changes) when a key at that time exists, else its index.
  int AddKey(const Keyframe& key);
  // Adds a key whose tangents follow its neighbours (the slope between them; flat at the ends).
  int AddKey(float time, float value);
  // Replaces key `index` (re-sorting); the new index, or `index` unchanged when the new time
  // clashes with another key. Out of range: -1 with a warning.
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);  // out of range: a warning
  void ClearKeys() { keys_.clear(); }
  // Sets both tangents of key `index` to the slope between its neighbours scaled by
  // (1 - weight) (weight 0: smooth, 1: flat).
  void SmoothTangents(int index, float weight);

  // Time of the first and the last key (0 without keys).
  float firstTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

  // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // The value `value` from timeStart to timeEnd (two flat keys).
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // An S-shaped curve with flat tangents at both ends.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // JSON form: {"keys":[{"time":0,"value":0,"inTangent":0,"outTangent":0}, ...],
  // "preWrapMode":"Clamp","postWrapMode":"Loop"}. Weights and "weightedMode" are written only
  // for weighted keys; infinite tangents as the texts "Infinity"/"-Infinity". A key may also be
  // an array [time, value] or [time, value, inTangent, outTangent]. Wrap modes read by name or
  // number. Missing parts read as their defaults; malformed keys are skipped with a warning.
  static AnimationCurve FromJson(const JSONNode& node);
  JSONNode ToJson() const;

  static std::string_view WrapModeName(WrapMode mode);
  // By name (any letter case) or by number; unknown: Clamp.
  static WrapMode ParseWrapMode(const JSONNode& node);

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  float EvaluateInside(float time) const;  // time within [first, last]
  float WrapTime(float time) const;

  std::vector<Keyframe> keys_;
};

}  // namespace Engine

/*
 * Turns a list of keys into a continuous function of time, and reads and writes it as JSON.
 * Evaluate maps the time into the keyed range with WrapTime, then EvaluateInside finds the two
 * keys around it and joins them by a step, a weighted Bezier or a Hermite cubic. This relies on
 * keys_ holding finite, strictly increasing times: the binary searches need the order, and the
 * divisions by a segment's duration need the gap. SetKeys and AddKey establish that rule, and the
 * factories, FromJson and MoveKey store their keys through them.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Mathf.h"

namespace Engine {
namespace {

bool HasOut(WeightedMode m) { return m == WeightedMode::Out || m == WeightedMode::Both; }
bool HasIn(WeightedMode m) { return m == WeightedMode::In || m == WeightedMode::Both; }

// Here s runs from 0 to 1, and m0 and m1 are value changes over the whole segment, so callers
// multiply slopes by its duration. At s = 0 the result is v0 and at s = 1 it is v1; at s = 0.5 the
// four factors are 0.5, 0.125, 0.5 and -0.125.
float Hermite(float s, float v0, float m0, float v1, float m1) {
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * v0 + h10 * m0 + h01 * v1 + h11 * m1;
}

float Bezier(float u, float p0, float p1, float p2, float p3) {
  float r = 1.0f - u;
  return r * r * r * p0 + 3.0f * r * r * u * p1 + 3.0f * r * u * u * p2 + u * u * u * p3;
}

// Segment between two keys where at least one side is weighted: the Bezier whose handles are
// the tangents stretched over the weights. The time axis is solved for its parameter by
// bisection (it is monotonic for weights in 0..1).
float WeightedSegment(const Keyframe& a, const Keyframe& b, float time) {
  float dt = b.time - a.time;
  // An unweighted side gets a third, the handle length at which a Bezier equals the Hermite cubic.
  // Weights are clamped because the bisection needs a time axis that does not run backwards.
  float wa = HasOut(a.weightedMode) ? Mathf::Clamp01(a.outWeight) : 1.0f / 3.0f;
  float wb = HasIn(b.weightedMode) ? Mathf::Clamp01(b.inWeight) : 1.0f / 3.0f;
  float s = (time - a.time) / dt;
  float lo = 0.0f, hi = 1.0f, u = s;
  for (int i = 0; i < 32; ++i) {
    u = 0.5f * (lo + hi);
    // The time axis is scaled to 0..1, with the in-handle measured back from the end. Each pass
    // halves the bracket around the parameter whose time is s.
    float x = Bezier(u, 0.0f, wa, 1.0f - wb, 1.0f);
    if (x < s)
      lo = u;
    else
      hi = u;
  }
  u = 0.5f * (lo + hi);
  // A handle's height is its slope times its length in time: weight 0.5, duration 2 and slope 3
  // put p1 at 3 above the first key.
  float p1 = a.value + wa * dt * a.outTangent;
  float p2 = b.value - wb * dt * b.inTangent;
  return Bezier(u, a.value, p1, p2, b.value);
}

// Compares without regard to letter case. The casts matter because std::tower is undefined for
// negative char values.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

float ReadTangent(const JSONNode& n) {
  if (n.IsString()) {
    std::string text = n.Value();
    if (SameText(text, "Infinity") || SameText(text, "+Infinity") || SameText(text, "inf"))
      return std::numeric_limits<float>::infinity();
    if (SameText(text, "-Infinity") || SameText(text, "-inf"))
      return -std::numeric_limits<float>::infinity();
  }
  return n.AsFloat();
}

JSONNode WriteTangent(float t) {
  // JSON numbers cannot express infinity, so step tangents are written as the texts that
  // ReadTangent accepts.
  if (std::isinf(t)) return JSONNode(t > 0 ? "Infinity" : "-Infinity");
  return JSONNode(t);
}

}  // namespace

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // Must come before the sort: a NaN time would break the ordering std::stable_sort requires.
  // Infinite times are dropped too.
  std::erase_if(keys, [](const Keyframe& k) {
    if (std::isfinite(k.time)) return false;
    Log::Warning("AnimationCurve: dropped a key with a time that is not a number");
    return true;
  });
  // Stable, so keys with equal times keep their given order and the loop below lets the last one
  // win.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_.clear();
  keys_.reserve(keys.size());
  for (const Keyframe& k : keys) {
    if (!keys_.empty() && keys_.back().time == k.time)
      keys_.back() = k;
    else
      keys_.push_back(k);
  }
}

int AnimationCurve::AddKey(const Keyframe& key) {
  if (!std::isfinite(key.time)) {
    Log::Warning("AnimationCurve: AddKey with a time that is not a number");
    return -1;
  }
  // Finds the first key that is not earlier than the new one, which is both where a clash would be
  // and where to insert. Keys from there on move up by one index.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  int index = static_cast<int>(it - keys_.begin());
  keys_.insert(it, key);
  return index;
}

int AnimationCurve::AddKey(float time, float value) {
  int index = AddKey(Keyframe(time, value));
  // Only the new key's tangents are set; those of its neighbours stay as they were.
  if (index >= 0) SmoothTangents(index, 0.0f);
  return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) {
    Log::Warning("AnimationCurve: MoveKey index " + std::to_string(index) + " out of range");
    return -1;
  }
  // Clashes are looked for before the erase, so a refused move leaves the curve as it was. The key
  // itself is skipped, which lets its value or tangents change at the same time.
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<size_t>(i)].time == key.time) return index;
  keys_.erase(keys_.begin() + index);
  // The index can change: with keys at 0, 1 and 2, moving key 0 to time 1.5 returns 1.
  int added = AddKey(key);
  return added;
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) {
    Log::Warning("AnimationCurve: RemoveKey index " + std::to_string(index) + " out of range");
    return;
  }
  keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  if (index < 0 || index >= length()) {
    Log::Warning("AnimationCurve: SmoothTangents index " + std::to_string(index) + " out of range");
    return;
  }
  float slope = 0.0f;
  if (index > 0 && index + 1 < length()) {
    const Keyframe& prev = keys_[static_cast<size_t>(index - 1)];
    const Keyframe& next = keys_[static_cast<size_t>(index + 1)];
    // The key's own value plays no part. Neighbours at (0, 0) and (2, 6) give slope 3, and a
    // weight of 0.5 then sets both tangents to 1.5.
    slope = (next.value - prev.value) / (next.time - prev.time);
  }
  Keyframe& k = keys_[static_cast<size_t>(index)];
  k.inTangent = k.outTangent = slope * (1.0f - Mathf::Clamp01(weight));
}

// Needs at least one key. Times inside the range, both ends included, come back unchanged, so a
// looping curve still gives its last key's value exactly at the last key's time.
float AnimationCurve::WrapTime(float time) const {
  float first = keys_.front().time, last = keys_.back().time;
  float span = last - first;
  if (time >= first && time <= last) return time;
  WrapMode mode = time < first ? preWrapMode : postWrapMode;
  if (span <= 0.0f) return first;
  switch (mode) {
    // The offset from the first key is wrapped, not the time itself, as the first key need not lie
    // at 0.
    case WrapMode::Loop: return first + Mathf::Repeat(time - first, span);
    case WrapMode::PingPong: return first + Mathf::PingPong(time - first, span);
    default: return time < first ? first : last;
  }
}

float AnimationCurve::EvaluateInside(float time) const {
  // These two returns leave a time strictly between the end keys, so the search below finds a key
  // that has another before it.
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // A time equal to a key's makes that key `a`, so after a step the new value applies from the
  // key's own time.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  // Tested before any arithmetic, since an infinite slope times a zero factor would give NaN.
  // Either sign holds the first key's value.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // Only the two sides facing this segment count; a weight on the far side of either key has no
  // effect here.
  if (HasOut(a.weightedMode) || HasIn(b.weightedMode)) return WeightedSegment(a, b, time);
  float dt = b.time - a.time;
  float s = (time - a.time) / dt;
  // Between (0, 0) and (2, 10) with both slopes 5, time 0.5 gives s = 0.25 and scaled tangents of
  // 10, and the result is 2.5, on the straight line.
  return Hermite(s, a.value, a.outTangent * dt, b.value, b.inTangent * dt);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
  return EvaluateInside(WrapTime(time));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
  // Equal times would divide by zero, so the curve becomes one key and valueEnd is ignored.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
  float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  // Both tangents facing the segment equal its slope, which reduces the cubic to a line. The outer
  // ones can be 0, as Evaluate does not read them.
  return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope),
                         Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
  // With zero slopes the blend is 3s² - 2s³: going from 0 to 10, a quarter of the way gives
  // 1.5625.
  return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, 0.0f),
                         Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)});
}

// ToJson writes these names and ParseWrapMode matches against them, so changing one stops stored
// curves from reading back.
std::string_view AnimationCurve::WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default: return "Default";
    case WrapMode::Clamp: return "Clamp";
    case WrapMode::Loop: return "Loop";
    case WrapMode::PingPong: return "PingPong";
    case WrapMode::ClampForever: return "ClampForever";
  }
  return "Clamp";
}

WrapMode AnimationCurve::ParseWrapMode(const JSONNode& node) {
  // A missing or null mode is normal and gives Clamp silently; unknown names and numbers get the
  // warning below.
  if (!node.Exists() || node.IsNull()) return WrapMode::Clamp;
  if (node.IsNumber()) {
    switch (node.AsInt()) {
      case 0: return WrapMode::Default;
      case 1: return WrapMode::Clamp;
      case 2: return WrapMode::Loop;
      case 4: return WrapMode::PingPong;
      case 8: return WrapMode::ClampForever;
      default: break;
    }
  } else {
    std::string name = node.Value();
    for (WrapMode m : {WrapMode::Default, WrapMode::Clamp, WrapMode::Loop, WrapMode::PingPong,
                       WrapMode::ClampForever})
      if (SameText(name, WrapModeName(m))) return m;
    // Accepted on reading as another name for Clamp; ToJson writes it back as "Clamp".
    if (SameText(name, "Once")) return WrapMode::Clamp;
  }
  Log::Warning("AnimationCurve: unknown wrap mode " + node.ToString() + ", using Clamp");
  return WrapMode::Clamp;
}

AnimationCurve AnimationCurve::FromJson(const JSONNode& node) {
  AnimationCurve curve;
  JSONNode keys = node.IsArray() ? node : node["keys"];
  std::vector<Keyframe> list;
  // Counts malformed keys too, so a warning gives the key's position in the input.
  int index = 0;
  for (const JSONNode& k : keys.Children()) {
    Keyframe key;
    if (k.IsArray() && (k.Count() == 2 || k.Count() == 4)) {
      key.time = k[0].AsFloat();
      key.value = k[1].AsFloat();
      if (k.Count() == 4) {
        key.inTangent = ReadTangent(k[2]);
        key.outTangent = ReadTangent(k[3]);
      }
    } else if (k.IsObject()) {
      key.time = k["time"].AsFloat();
      key.value = k["value"].AsFloat();
      key.inTangent = ReadTangent(k["inTangent"]);
      key.outTangent = ReadTangent(k["outTangent"]);
      // The weights are read only when present, so that the default of a third stays otherwise. A
      // weightedMode outside 0..3 leaves the key unweighted.
      if (k.HasKey("inWeight")) key.inWeight = k["inWeight"].AsFloat();
      if (k.HasKey("outWeight")) key.outWeight = k["outWeight"].AsFloat();
      int mode = k["weightedMode"].AsInt();
      if (mode >= 0 && mode <= 3) key.weightedMode = static_cast<WeightedMode>(mode);
    } else {
      Log::Warning("AnimationCurve: key " + std::to_string(index) + " is malformed: " +
                   k.ToString());
      ++index;
      continue;
    }
    list.push_back(key);
    ++index;
  }
  // Sorts the keys and removes duplicates, so the input may list them in any order.
  curve.SetKeys(std::move(list));
  if (node.IsObject()) {
    if (node.HasKey("preWrapMode")) curve.preWrapMode = ParseWrapMode(node["preWrapMode"]);
    if (node.HasKey("postWrapMode")) curve.postWrapMode = ParseWrapMode(node["postWrapMode"]);
  }
  return curve;
}

JSONNode AnimationCurve::ToJson() const {
  JSONNode root = JSONNode::Object();
  JSONNode list = JSONNode::Array();
  for (const Keyframe& k : keys_) {
    JSONNode o = JSONNode::Object();
    o["time"] = k.time;
    o["value"] = k.value;
    o["inTangent"] = WriteTangent(k.inTangent);
    o["outTangent"] = WriteTangent(k.outTangent);
    // The weights of an unweighted key are not stored, so it reads back with the default ones.
    if (k.weightedMode != WeightedMode::None) {
      o["inWeight"] = k.inWeight;
      o["outWeight"] = k.outWeight;
      o["weightedMode"] = static_cast<int>(k.weightedMode);
    }
    list.Add(o);
  }
  root["keys"] = list;
  root["preWrapMode"] = WrapModeName(preWrapMode);
  root["postWrapMode"] = WrapModeName(postWrapMode);
  return root;
}

}  // namespace Engine

#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/Avatar.h"
#include "engine/core/EnumNames.h"
#include "engine/json/JSONNode.h"
#include "engine/math/AnimationCurve.h"

namespace Engine {

// The animator's name hash: CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320, initial value
// and final xor 0xFFFFFFFF) of the name's UTF-8 bytes, read as a signed 32-bit number. Stable
// across runs and builds, so hashes may be stored in data.
constexpr std::int32_t AnimatorNameHash(std::string_view name) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : name) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return static_cast<std::int32_t>(crc ^ 0xFFFFFFFFu);
}

// Parameter kinds, numbered as animation data commonly stores them.
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

template <>
struct EnumNames<AnimatorControllerParameterType> {
  static constexpr std::pair<AnimatorControllerParameterType, std::string_view> entries[] = {
      {AnimatorControllerParameterType::Float, "Float"},
      {AnimatorControllerParameterType::Int, "Int"},
      {AnimatorControllerParameterType::Bool, "Bool"},
      {AnimatorControllerParameterType::Trigger, "Trigger"}};
};
template <>
struct EnumNames<AnimatorConditionMode> {
  static constexpr std::pair<AnimatorConditionMode, std::string_view> entries[] = {
      {AnimatorConditionMode::If, "If"},           {AnimatorConditionMode::IfNot, "IfNot"},
      {AnimatorConditionMode::Greater, "Greater"}, {AnimatorConditionMode::Less, "Less"},
      {AnimatorConditionMode::Equals, "Equals"},   {AnimatorConditionMode::NotEqual, "NotEqual"}};
};

struct AnimatorControllerParameter {
  std::string name;
  std::int32_t nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// A named call at a normalized time of a clip. Which of the three values the by-name call
// receives is `argument` (none: the call has no argument).
struct AnimationEvent {
  enum class Argument { None, String, Float, Int };
  std::string functionName;
  float time = 0.0f;  // normalized: 0 = start of the clip, 1 = its end
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
  Argument argument = Argument::None;
};

// Root motion of a clip: displacement (x, y, z, in the object's own axes) and turn about y
// (degrees) as curves over clip time in seconds. An absent curve moves nothing.
struct RootMotionCurves {
  AnimationCurve positionX, positionY, positionZ, rotationY;
  bool hasPosition = false, hasRotation = false;
  bool any() const { return hasPosition || hasRotation; }
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<AnimationEvent> events;  // sorted by time
  RootMotionCurves rootMotion;
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  int parameterIndex = -1;  // into the controller's parameters; -1: unknown (never true)
  float threshold = 0.0f;
};

struct AnimatorStateTransition {
  int destinationState = -1;  // index in the layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalized; below 1 it recurs every loop
  float duration = 0.0f;  // cross-fade length
  bool hasFixedDuration = true;  // duration in seconds, else in lengths of the source state
  float offset = 0.0f;  // normalized start time of the destination
  bool canTransitionToSelf = true;  // any-state transitions only
};

struct StateBehaviourEntry {
  std::string className;
  JSONNode fields;  // read into the instance through its field list (VisitFields)
};

struct AnimatorState {
  std::string name;
  std::int32_t nameHash = 0;      // AnimatorNameHash(name)
  std::int32_t fullPathHash = 0;  // AnimatorNameHash("Layer.State")
  std::string tag;
  std::int32_t tagHash = 0;
  float speed = 1.0f;
  int speedParameterIndex = -1;  // float parameter multiplying the speed; -1: none
  int clip = -1;                 // index in the controller's clips; -1: an empty state
  std::vector<AnimatorStateTransition> transitions;
  std::vector<StateBehaviourEntry> behaviours;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1.0f;
  int defaultState = -1;  // -1 only for a layer without states
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;
  std::unordered_map<std::int32_t, int> stateByHash;  // short-name and full-path hashes

  int FindState(std::int32_t hash) const {
    auto it = stateByHash.find(hash);
    return it == stateByHash.end() ? -1 : it->second;
  }
};

// A state machine description shared by the animators that play it. Read from JSON:
//
// {
//   "name": "Hero",
//   "parameters": [ {"name": "Attack", "type": "Trigger"},
//                   {"name": "MovementSpeed", "type": "Float", "default": 0},
//                   {"name": "Combo", "type": "Int", "default": 0},
//                   {"name": "IsInBattle", "type": "Bool", "default": false} ],
//   "clips": [ {"name": "Idle", "length": 2, "loop": true},
//              {"name": "Attack", "length": 1, "loop": false,
//               "events": [ {"function": "Hit", "time": 0.5, "int": 1} ],
//               "rootMotion": {"z": <curve>, "rotationY": <curve>}} ],
//   "avatar": {"humanBones": {"Head": "Armature/Hips/Spine/Head"}},
//   "layers": [ {"name": "Base Layer", "weight": 1, "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "Idle", "tag": "Calm"},
//                 {"name": "Attack", "clip": "Attack", "speed": 1,
//                  "speedParameter": "AttackAnimSpeed",
//                  "behaviours": [ {"type": "Game.SomeBehaviour", "fields": {...}} ]} ],
//     "transitions": [
//       {"from": "AnyState", "to": "Attack", "canTransitionToSelf": false,
//        "conditions": [ {"parameter": "Attack", "mode": "If"} ]},
//       {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1,
//        "duration": 0.1, "fixedDuration": true, "offset": 0,
//        "conditions": [ {"parameter": "MovementSpeed", "mode": "Less", "threshold": 0.1} ]} ]} ]
// }
//
// - Parameter types: Float, Int, Bool, Trigger (or their numbers 1, 3, 4, 9); "default" per type.
// - A state's "clip" names an entry of "clips" or is a clip object of its own; a state without a
//   clip is empty: it lasts 1 s and does not loop. A clip's "length" must be above 0 (else 1 s).
// - Events: "function", "time" (normalized), and at most one argument among "string", "float"
//   and "int" (several: the first of those in that order; "argument" may name the one to pass).
// - Root-motion curves ("x", "y", "z", "rotationY") use the curve JSON of AnimationCurve, with
//   time in clip seconds; positions in the object's own axes, rotation in degrees.
// - Transitions: "from" is a state name or "AnyState"; conditions use the modes Greater, Less,
//   Equals, NotEqual (numbers), If, IfNot (bools and triggers; on numbers: non-zero). A
//   transition with neither exit time nor conditions is dropped with a warning. Any-state
//   transitions are tried before the current state's own, each list in its order.
// - "defaultState" missing: the layer's first state. Unknown names are logged and skipped;
//   the first of two equal names wins.
class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorControllerLayer> layers;
  std::shared_ptr<const Avatar> avatar;  // null when the controller names no bones

  // Index of the parameter with this name hash, or -1.
  int FindParameter(std::int32_t hash) const {
    auto it = parameterByHash_.find(hash);
    return it == parameterByHash_.end() ? -1 : it->second;
  }
  int FindLayer(std::string_view layerName) const;
  const AnimationClip* ClipOf(const AnimatorState& state) const {
    return state.clip >= 0 ? &clips[static_cast<size_t>(state.clip)] : nullptr;
  }

  // Malformed parts are logged and skipped; never null.
  static std::shared_ptr<AnimatorController> FromJson(const JSONNode& root);
  // Null (with an error line) for malformed text.
  static std::shared_ptr<AnimatorController> Parse(std::string_view text);
  // Null (with an error line) for a missing or malformed file.
  static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& path);

  // How an animator's authored "controller" field becomes a controller: the asset layer installs
  // a resolver (address -> controller). Without one, Resolve logs a warning and gives null.
  using Resolver = std::function<std::shared_ptr<const AnimatorController>(std::string_view)>;
  static void SetResolver(Resolver resolver);
  static std::shared_ptr<const AnimatorController> Resolve(std::string_view address);

 private:
  std::unordered_map<std::int32_t, int> parameterByHash_;
};

}  // namespace Engine

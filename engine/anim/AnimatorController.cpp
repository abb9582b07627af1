/*
 * Builds a controller from JSON: LoadFile reads the text, Parse turns it into a node tree, and
 * FromJson walks that tree. Names become indices into the controller's or layer's vectors, so the
 * order matters: parameters and clips come before the layers, and a layer's states before its
 * transitions. Bad entries found on the way are logged, then dropped or given a fallback, while an
 * unreadable file or malformed text gives null. Apart from this, one process-wide resolver maps
 * addresses to controllers.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine {

namespace {

void Warn(const AnimatorController& c, const std::string& what) {
  Log::Warning("AnimatorController \"" + c.name + "\": " + what);
}

// By name (any case) or by number.
template <class E>
std::optional<E> ParseEnum(const JSONNode& node) {
  // A number must equal a listed value, so for parameter types 9 gives Trigger while 2 gives
  // nothing, rather than an enum value with no name.
  if (node.IsNumber()) {
    int n = node.AsInt();
    for (const auto& [value, name] : EnumNames<E>::entries)
      if (static_cast<int>(value) == n) return value;
    return std::nullopt;
  }
  std::string text = node.AsString();
  for (const auto& [value, name] : EnumNames<E>::entries) {
    // Equal sizes are required first because std::equal runs over the whole of name and would read
    // past the end of a shorter text.
    if (name.size() != text.size()) continue;
    bool same = std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (same) return value;
  }
  return std::nullopt;
}

float ReadFloat(const JSONNode& node, std::string_view key, float fallback) {
  return node.HasKey(key) ? node[key].AsFloat() : fallback;
}
bool ReadBool(const JSONNode& node, std::string_view key, bool fallback) {
  return node.HasKey(key) ? node[key].AsBool() : fallback;
}

AnimationClip ReadClip(const AnimatorController& c, const JSONNode& node, std::string fallbackName) {
  AnimationClip clip;
  clip.name = node.HasKey("name") ? node["name"].AsString() : std::move(fallbackName);
  clip.length = ReadFloat(node, "length", 1.0f);
  // The negated test also catches NaN, which a plain length <= 0 would let through.
  if (!(clip.length > 0.0f)) {
    Warn(c, "clip \"" + clip.name + "\" has length " + node["length"].AsString() + "; 1 s used");
    clip.length = 1.0f;
  }
  clip.loop = node["loop"].AsBool();
  for (JSONNode e : node["events"].AsArray().Children()) {
    AnimationEvent ev;
    ev.functionName = e["function"].AsString();
    if (ev.functionName.empty()) {
      Warn(c, "event without a function in clip \"" + clip.name + "\" skipped");
      continue;
    }
    ev.time = e["time"].AsFloat();
    ev.stringParameter = e["string"].AsString();
    ev.floatParameter = e["float"].AsFloat();
    ev.intParameter = e["int"].AsInt();
    // The payload is inferred from the keys present: {"float": 0.5, "int": 2} picks Float, though
    // both values are stored. An explicit "argument" below overrides this, and an unknown word
    // there leaves the inferred choice.
    if (e.HasKey("string"))
      ev.argument = AnimationEvent::Argument::String;
    else if (e.HasKey("float"))
      ev.argument = AnimationEvent::Argument::Float;
    else if (e.HasKey("int"))
      ev.argument = AnimationEvent::Argument::Int;
    if (e.HasKey("argument")) {
      std::string a = e["argument"].AsString();
      if (a == "none") ev.argument = AnimationEvent::Argument::None;
      else if (a == "string") ev.argument = AnimationEvent::Argument::String;
      else if (a == "float") ev.argument = AnimationEvent::Argument::Float;
      else if (a == "int") ev.argument = AnimationEvent::Argument::Int;
      else Warn(c, "event \"" + ev.functionName + "\": unknown argument \"" + a + "\"");
    }
    clip.events.push_back(std::move(ev));
  }
  // Stable, so events at the same time keep their authored order.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  JSONNode rm = node["rootMotion"];
  auto curve = [&](const char* key, AnimationCurve& out) {
    if (!rm.HasKey(key)) return false;
    out = AnimationCurve::FromJson(rm[key]);
    return true;
  };
  // Called one by one before the || below, whose short circuit would otherwise leave y and z
  // unread once x was found.
  bool x = curve("x", clip.rootMotion.positionX);
  bool y = curve("y", clip.rootMotion.positionY);
  bool z = curve("z", clip.rootMotion.positionZ);
  clip.rootMotion.hasPosition = x || y || z;
  clip.rootMotion.hasRotation = curve("rotationY", clip.rootMotion.rotationY);
  return clip;
}

// Reads one transition with its destination and parameters resolved to indices, so the layer must
// already hold all its states. The caller must discard the result when ok is false.
AnimatorStateTransition ReadTransition(const AnimatorController& c, const AnimatorControllerLayer& layer,
                                       const JSONNode& node, bool& ok) {
  AnimatorStateTransition t;
  ok = false;
  std::string to = node["to"].AsString();
  t.destinationState = layer.FindState(AnimatorNameHash(to));
  if (t.destinationState < 0) {
    Warn(c, "transition to unknown state \"" + to + "\" in layer \"" + layer.name + "\" skipped");
    return t;
  }
  t.hasExitTime = node["hasExitTime"].AsBool();
  t.exitTime = ReadFloat(node, "exitTime", 1.0f);
  t.duration = std::max(0.0f, node["duration"].AsFloat());
  t.hasFixedDuration = ReadBool(node, "fixedDuration", true);
  t.offset = node["offset"].AsFloat();
  t.canTransitionToSelf = ReadBool(node, "canTransitionToSelf", true);
  for (JSONNode cn : node["conditions"].AsArray().Children()) {
    AnimatorCondition cond;
    cond.parameter = cn["parameter"].AsString();
    cond.parameterIndex = c.FindParameter(AnimatorNameHash(cond.parameter));
    // The condition is kept with index -1 instead of being dropped: a transition with two
    // conditions would otherwise fire on the remaining one alone.
    if (cond.parameterIndex < 0) Warn(c, "condition on unknown parameter \"" + cond.parameter + "\" never holds");
    auto mode = ParseEnum<AnimatorConditionMode>(cn["mode"]);
    if (!mode) {
      Warn(c, "condition with unknown mode \"" + cn["mode"].AsString() + "\" never holds");
      // Reuses the unknown-parameter mark, because mode still holds its default If and would be
      // tested as such.
      cond.parameterIndex = -1;
    } else {
      cond.mode = *mode;
    }
    cond.threshold = cn["threshold"].AsFloat();
    t.conditions.push_back(std::move(cond));
  }
  if (!t.hasExitTime && t.conditions.empty()) {
    Warn(c, "transition to \"" + to + "\" has neither exit time nor conditions; skipped");
    return t;
  }
  ok = true;
  return t;
}

}  // namespace

int AnimatorController::FindLayer(std::string_view layerName) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

// Fills a new controller in order of dependency. An index is the vector's size just before the
// push, so lookup entries are written first and the move into the vector comes last.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const JSONNode& root) {
  auto c = std::make_shared<AnimatorController>();
  c->name = root["name"].AsString();

  for (JSONNode p : root["parameters"].AsArray().Children()) {
    AnimatorControllerParameter param;
    param.name = p["name"].AsString();
    param.nameHash = AnimatorNameHash(param.name);
    if (param.name.empty()) {
      Warn(*c, "parameter without a name skipped");
      continue;
    }
    auto type = ParseEnum<AnimatorControllerParameterType>(p["type"]);
    if (!type) {
      Warn(*c, "parameter \"" + param.name + "\" has unknown type \"" + p["type"].AsString() + "\"; skipped");
      continue;
    }
    if (c->parameterByHash_.count(param.nameHash)) {
      Warn(*c, "parameter \"" + param.name + "\" listed twice; the first stays");
      continue;
    }
    param.type = *type;
    // The default is read in all three forms whatever the type; type tells which one counts.
    param.defaultFloat = p["default"].AsFloat();
    param.defaultInt = p["default"].AsInt();
    param.defaultBool = p["default"].AsBool();
    if (param.type == AnimatorControllerParameterType::Trigger) param.defaultBool = false;
    c->parameterByHash_.emplace(param.nameHash, static_cast<int>(c->parameters.size()));
    c->parameters.push_back(std::move(param));
  }

  // Holds only the entries of "clips"; clips written inside a state are not added, so no other
  // state can refer to them by name.
  std::unordered_map<std::string, int> clipByName;
  for (JSONNode cn : root["clips"].AsArray().Children()) {
    AnimationClip clip = ReadClip(*c, cn, "");
    if (clipByName.count(clip.name)) {
      Warn(*c, "clip \"" + clip.name + "\" listed twice; the first stays");
      continue;
    }
    clipByName.emplace(clip.name, static_cast<int>(c->clips.size()));
    c->clips.push_back(std::move(clip));
  }

  if (root.HasKey("avatar")) c->avatar = Avatar::FromJson(root["avatar"]);

  for (JSONNode ln : root["layers"].AsArray().Children()) {
    AnimatorControllerLayer layer;
    layer.name = ln["name"].AsString();
    layer.defaultWeight = ReadFloat(ln, "weight", 1.0f);
    for (JSONNode sn : ln["states"].AsArray().Children()) {
      AnimatorState st;
      st.name = sn["name"].AsString();
      if (st.name.empty()) {
        Warn(*c, "state without a name in layer \"" + layer.name + "\" skipped");
        continue;
      }
      st.nameHash = AnimatorNameHash(st.name);
      st.fullPathHash = AnimatorNameHash(layer.name + "." + st.name);
      if (layer.stateByHash.count(st.nameHash)) {
        Warn(*c, "state \"" + st.name + "\" listed twice in layer \"" + layer.name + "\"; the first stays");
        continue;
      }
      st.tag = sn["tag"].AsString();
      st.tagHash = AnimatorNameHash(st.tag);
      st.speed = ReadFloat(sn, "speed", 1.0f);
      if (sn.HasKey("speedParameter")) {
        std::string pn = sn["speedParameter"].AsString();
        int idx = c->FindParameter(AnimatorNameHash(pn));
        if (idx < 0 || c->parameters[static_cast<size_t>(idx)].type != AnimatorControllerParameterType::Float)
          Warn(*c, "state \"" + st.name + "\": speed parameter \"" + pn + "\" is not a float parameter; ignored");
        else
          st.speedParameterIndex = idx;
      }
      // An object is the state's own clip and goes to the end of the controller's clips: after two
      // listed clips, the first such clip gets index 2. Any other value that exists is taken as a
      // name. Without one the index stays -1 and nothing is logged.
      JSONNode clipNode = sn["clip"];
      if (clipNode.IsObject()) {
        st.clip = static_cast<int>(c->clips.size());
        c->clips.push_back(ReadClip(*c, clipNode, st.name));
      } else if (clipNode.Exists()) {
        auto it = clipByName.find(clipNode.AsString());
        if (it == clipByName.end())
          Warn(*c, "state \"" + st.name + "\": unknown clip \"" + clipNode.AsString() + "\"; the state is empty");
        else
          st.clip = it->second;
      }
      for (JSONNode bn : sn["behaviours"].AsArray().Children()) {
        StateBehaviourEntry entry;
        entry.className = bn["type"].AsString();
        entry.fields = bn["fields"].Clone();
        st.behaviours.push_back(std::move(entry));
      }
      int index = static_cast<int>(layer.states.size());
      // Both hashes lead to one index, which is how FindState accepts the short name and the full
      // path. emplace never replaces an entry, so an earlier state keeps its key.
      layer.stateByHash.emplace(st.nameHash, index);
      layer.stateByHash.emplace(st.fullPathHash, index);
      layer.states.push_back(std::move(st));
    }
    // Runs after all states are in, so "defaultState" may name any of them. A layer without states
    // keeps -1.
    if (!layer.states.empty()) {
      layer.defaultState = 0;
      if (ln.HasKey("defaultState")) {
        std::string def = ln["defaultState"].AsString();
        int idx = layer.FindState(AnimatorNameHash(def));
        if (idx < 0)
          Warn(*c, "layer \"" + layer.name + "\": unknown default state \"" + def + "\"; the first state is used");
        else
          layer.defaultState = idx;
      }
    }
    // A second pass, because a transition may lead to a state listed later than its source.
    // Appending keeps the file's order, which decides what is tried first.
    for (JSONNode tn : ln["transitions"].AsArray().Children()) {
      std::string from = tn["from"].AsString();
      bool ok = false;
      AnimatorStateTransition t = ReadTransition(*c, layer, tn, ok);
      if (!ok) continue;
      // Tested before the state lookup and with exact case, so the short name "AnyState" never
      // reaches a state of that name.
      if (from == "AnyState") {
        layer.anyStateTransitions.push_back(std::move(t));
        continue;
      }
      int src = layer.FindState(AnimatorNameHash(from));
      if (src < 0) {
        Warn(*c, "transition from unknown state \"" + from + "\" in layer \"" + layer.name + "\" skipped");
        continue;
      }
      layer.states[static_cast<size_t>(src)].transitions.push_back(std::move(t));
    }
    c->layers.push_back(std::move(layer));
  }
  return c;
}

// Valid JSON whose top level is not an object, such as an array, is refused too; the parser's
// message is added only when there is one.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text) {
  JSONNode root;
  if (!JSONNode::TryParse(text, root) || !root.IsObject()) {
    Log::Error("AnimatorController: malformed controller JSON" +
               (root.IsError() ? ": " + root.Error() : std::string()));
    return nullptr;
  }
  return FromJson(root);
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("AnimatorController: cannot read " + path.string());
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto c = Parse(text.str());
  // Parse has logged the cause already but does not know the path, so this line adds it.
  if (!c) Log::Error("AnimatorController: " + path.string() + " not loaded");
  return c;
}

namespace {
// A function-local static is built on first use, so a resolver can be installed during static
// initialization of another source file, whatever the order.
AnimatorController::Resolver& ResolverSlot() {
  static AnimatorController::Resolver resolver;
  return resolver;
}
}  // namespace

void AnimatorController::SetResolver(Resolver resolver) { ResolverSlot() = std::move(resolver); }

// Nothing is cached here: the resolver runs on every call, so it decides whether equal addresses
// share one controller.
std::shared_ptr<const AnimatorController> AnimatorController::Resolve(std::string_view address) {
  if (!ResolverSlot()) {
    Log::Warning("AnimatorController: no resolver for \"" + std::string(address) + "\"");
    return nullptr;
  }
  auto c = ResolverSlot()(address);
  if (!c) Log::Warning("AnimatorController: \"" + std::string(address) + "\" not found");
  return c;
}

}  // namespace Engine

#pragma once
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

// One loosely typed argument of an interrupt or a gauge change.
using ObjectParam = std::variant<std::monostate, int, float, double, bool, std::string, Engine::Vector3,
                                 Engine::Ref<Engine::Object>>;
using ObjectParams = std::vector<ObjectParam>;

// The float at `index`: a float, double or int argument; `fallback` otherwise.
inline float ParamFloat(const ObjectParams& params, size_t index, float fallback) {
  if (index >= params.size()) return fallback;
  const ObjectParam& p = params[index];
  if (auto* f = std::get_if<float>(&p)) return *f;
  if (auto* d = std::get_if<double>(&p)) return static_cast<float>(*d);
  if (auto* i = std::get_if<int>(&p)) return static_cast<float>(*i);
  return fallback;
}

inline Engine::Vector3 ParamVector(const ObjectParams& params, size_t index, Engine::Vector3 fallback) {
  if (index >= params.size()) return fallback;
  if (auto* v = std::get_if<Engine::Vector3>(&params[index])) return *v;
  return fallback;
}

// A value for an animator parameter: its type picks the parameter kind.
using AnimatorValue = std::variant<std::monostate, int, float, double, bool, std::string>;

}  // namespace Ravik::GamePlay

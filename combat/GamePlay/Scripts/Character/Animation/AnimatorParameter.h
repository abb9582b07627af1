#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/anim/AnimatorController.h"

namespace Ravik::GamePlay {

// One animator parameter with a typed value, authored on skills and action events.
struct AnimatorParameter {
  std::string animatorKey;
  Engine::AnimatorControllerParameterType keyType = Engine::AnimatorControllerParameterType::Trigger;
  int paramInt = 0;
  float paramFloat = 0;
  bool paramBool = false;
  std::int32_t _hash = 0;  // 0 until first computed

  std::int32_t Hash() {
    if (_hash == 0 && !animatorKey.empty()) _hash = Engine::AnimatorNameHash(animatorKey);
    return _hash;
  }
  std::int32_t hash() { return Hash(); }
  bool IsNoAnimation() const { return animatorKey.empty(); }
  // The value of the parameter's kind: float, bool or int; none for a trigger.
  std::optional<std::variant<float, bool, int>> GetKeyTypedValue() const {
    using K = Engine::AnimatorControllerParameterType;
    switch (keyType) {
      case K::Float: return paramFloat;
      case K::Bool: return paramBool;
      case K::Int: return paramInt;
      default: return std::nullopt;
    }
  }

  template <class V>
  void VisitFields(V& v) {
    v("animatorKey", animatorKey);
    v("keyType", keyType);
    v("paramInt", paramInt);
    v("paramFloat", paramFloat);
    v("paramBool", paramBool);
  }
};

}  // namespace Ravik::GamePlay

#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "combat/GamePlay/Scripts/Character/Animation/AnimatorParameter.h"
#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;

// The one door through which battle code sets a character's animator parameters.
class CharacterAnimationControl : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterAnimationControl, Engine::Component>;
  using ParameterKind = Engine::AnimatorControllerParameterType;

  Engine::Ref<Engine::Animator> animator;
  float originSpeed = 1;
  Engine::Ref<CharacterBase> character;

  void Setup(CharacterBase* characterBase);

  // The engine hash of `key`, computed once per name and kept.
  std::int32_t GetKeyToHash(std::string_view key);

  // The value's type picks the parameter kind: none a trigger, int an int, float a float, bool a
  // bool; a double or a text sets nothing.
  void Play(std::string_view key, const AnimatorValue& param = {});
  void Play(std::int32_t hash, const AnimatorValue& param = {});
  // Float and int take a text as a number, bool a text as "True"/"False" (any case).
  void ResolveKeyHashInfo(std::int32_t hash, ParameterKind keyType, const AnimatorValue& param);
  void Play(AnimatorParameter& info);
  void ResolveKeyHashInfo(AnimatorParameter& info);

  void DirectPlay(std::int32_t hash, int layer);
  void ResetAnimatorSpeed();
  // Switched off and on again: back to the default state.
  void ReturnToDefaultState();
  void ResetTrigger(std::string_view key);
  void ResetTrigger(std::int32_t hash);
  void ResetAllTrigger();

  // Authoring tool: an empty animator is the first one below.
  void EditorReset();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("animator", animator);
  }

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using HashCache = std::unordered_map<std::string, std::int32_t, KeyHash, std::equal_to<>>;
  const HashCache& runtimeKeyToHashCache() const { return cache_; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  HashCache cache_;  // looked up by view: a read makes no string
};

}  // namespace Ravik::GamePlay

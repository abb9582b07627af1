/*
 * Turns a key or hash plus a loosely typed value into typed calls on the animator. A key is hashed
 * through the cache, the value's type or an explicit kind selects the setter, and the value is
 * converted to what that setter takes. Without an animator these calls do nothing. Setup should
 * run before ResetAnimatorSpeed, because it records the speed to return to.
 */
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"

#include <cctype>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/GameObject.h"
#include "engine/json/NumberText.h"

namespace Ravik::GamePlay {

namespace {
// The casts matter: std::tolower is undefined for negative char values, which bytes above 127 can
// be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Text is parsed, so "1.5" gives 1.5 and unreadable text gives 0; a bool becomes 1 or 0, and an
// empty value 0.
float AsFloat(const AnimatorValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    float f = 0;
    return Engine::ParseFloat(*s, f) ? f : 0.0f;
  }
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
  return 0;
}

// Converts int, bool and whole-number text only; a float or double yields 0 rather than being
// rounded.
int AsInt(const AnimatorValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) {
    std::int32_t n = 0;
    return Engine::ParseInt32(*s, n) ? n : 0;
  }
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

bool AsBool(const AnimatorValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return EqualsIgnoreCase(*s, "true");
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i != 0;
  return false;
}
}  // namespace

void CharacterAnimationControl::Setup(CharacterBase* characterBase) {
  character = characterBase;
  // Takes whatever speed the animator has now: if it was slowed to 0.5 before a second Setup, 0.5
  // becomes the speed that ResetAnimatorSpeed restores.
  if (animator) originSpeed = animator->speed;
}

std::int32_t CharacterAnimationControl::GetKeyToHash(std::string_view key) {
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  const std::int32_t hash = Engine::Animator::StringToHash(key);
  cache_.emplace(std::string(key), hash);
  return hash;
}

void CharacterAnimationControl::Play(std::string_view key, const AnimatorValue& param) {
  Play(GetKeyToHash(key), param);
}

// The kind passed on matches the held type here, so the conversions matter only to callers who
// name a kind themselves, such as the text "2" for an Int.
void CharacterAnimationControl::Play(std::int32_t hash, const AnimatorValue& param) {
  if (std::holds_alternative<std::monostate>(param)) return ResolveKeyHashInfo(hash, ParameterKind::Trigger, param);
  if (std::holds_alternative<int>(param)) return ResolveKeyHashInfo(hash, ParameterKind::Int, param);
  if (std::holds_alternative<float>(param)) return ResolveKeyHashInfo(hash, ParameterKind::Float, param);
  if (std::holds_alternative<bool>(param)) return ResolveKeyHashInfo(hash, ParameterKind::Bool, param);
  // A double or a text picks no kind.
}

void CharacterAnimationControl::ResolveKeyHashInfo(std::int32_t hash, ParameterKind keyType,
                                                   const AnimatorValue& param) {
  Engine::Animator* a = animator.get();
  if (!a) return;
  switch (keyType) {
    case ParameterKind::Float: a->SetFloat(hash, AsFloat(param)); break;
    case ParameterKind::Int: a->SetInteger(hash, AsInt(param)); break;
    case ParameterKind::Bool: a->SetBool(hash, AsBool(param)); break;
    case ParameterKind::Trigger: a->SetTrigger(hash); break;
  }
}

void CharacterAnimationControl::Play(AnimatorParameter& info) { ResolveKeyHashInfo(info); }

// The hash is kept in the record, not in this component's cache, which is why info is not const.
// Once computed it is reused, so a later change of animatorKey does not alter it.
void CharacterAnimationControl::ResolveKeyHashInfo(AnimatorParameter& info) {
  Engine::Animator* a = animator.get();
  if (!a || info.animatorKey.empty()) return;
  const std::int32_t hash = info.Hash();
  switch (info.keyType) {
    case ParameterKind::Float: a->SetFloat(hash, info.paramFloat); break;
    case ParameterKind::Int: a->SetInteger(hash, info.paramInt); break;
    case ParameterKind::Bool: a->SetBool(hash, info.paramBool); break;
    case ParameterKind::Trigger: a->SetTrigger(hash); break;
  }
}

void CharacterAnimationControl::DirectPlay(std::int32_t hash, int layer) {
  if (animator) animator->Play(hash, layer);
}

void CharacterAnimationControl::ResetAnimatorSpeed() {
  if (animator) animator->speed = originSpeed;
}

// Leaves the animator enabled even if it was disabled before the call.
void CharacterAnimationControl::ReturnToDefaultState() {
  if (!animator) return;
  animator->SetEnabled(false);
  animator->SetEnabled(true);
}

void CharacterAnimationControl::ResetTrigger(std::string_view key) { ResetTrigger(GetKeyToHash(key)); }

void CharacterAnimationControl::ResetTrigger(std::int32_t hash) {
  if (animator) animator->ResetTrigger(hash);
}

// Clears pending triggers only; float, int and bool parameters keep their values. The hashes come
// from the animator's own list, so no name lookup is needed.
void CharacterAnimationControl::ResetAllTrigger() {
  Engine::Animator* a = animator.get();
  if (!a) return;
  for (const auto& p : a->parameters())
    if (p.type == ParameterKind::Trigger) a->ResetTrigger(p.nameHash);
}

// An animator that is already assigned is kept.
void CharacterAnimationControl::EditorReset() {
  if (!animator && gameObject()) animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
}

}  // namespace Ravik::GamePlay

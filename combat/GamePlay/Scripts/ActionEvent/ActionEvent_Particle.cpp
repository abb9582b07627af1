/*
 * Drives visual effects from action events: particle systems or their shadow copies, character
 * trails, light values, tail gravity and a timed gravity ramp on particles. The trail, light and
 * ramp classes record the value they are about to change and write it back on reset or restart.
 * Trails and the ramp record it in Awake, the lights at their first firing, so those steps must
 * come before any change. The registration function at the end ties the classes to the names they
 * are looked up by.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Particle.h"

#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowPool.h"
#include "engine/anim/TailAnimator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"

namespace Ravik::GamePlay {

// ------------------------------------------------------------------ particles

void ActionEvent_PlayParticle::RunActionCore() {
  if (!useShadow) {
    for (const auto& ps : m_particleSystem)
      if (ps) ps->Play();
    return;
  }
  // Null entries get no pool, so the list is compared with the present systems and not with the
  // vector's size. With three entries, one of them null, the first firing sees 0 against 2 and
  // builds two pools; the second sees 2 against 2 and reuses them.
  size_t present = 0;
  for (const auto& ps : m_particleSystem) present += ps ? 1 : 0;
  if (shadowList.size() != present) {
    DropShadows();  // pools of an earlier list are released, not left behind
    for (const auto& ps : m_particleSystem) {
      if (!ps) continue;
      auto pool = std::make_shared<ParticleSystemShadow::ParticleSystemShadowPool>();
      pool->Setup(ps.get(), nullptr);
      shadowList.push_back(std::move(pool));
    }
  }
  for (const auto& pool : shadowList)
    if (pool) pool->Play();
}

void ActionEvent_PlayParticle::DropShadows() {
  for (auto& pool : shadowList) {
    if (!pool) continue;
    // Set whether or not the pool is released here, because the reset below only gives up this
    // event's share and another holder could still have the pool.
    pool->destroyed = true;
    if (releaseShadowsOnDestroy) pool->Release();
    pool.reset();
  }
  shadowList.clear();
}

void ActionEvent_PlayParticle::ResetAction() {
  if (!stopOnReset) return;
  // Dropping the pools empties the list, so the next firing builds new ones from the systems as
  // they are then.
  if (useShadow) {
    DropShadows();
    return;
  }
  for (const auto& ps : m_particleSystem)
    if (ps) ps->Stop();
}

// Placement comes before playing because shadow copies stay where they started. LookAt takes a
// point, not a direction: position (1,0,0) with direction (0,0,1) looks at (1,0,1).
void ActionEvent_PlayReboundVFX::RunAction_WithPosition(Engine::Vector3 position, Engine::Vector3 direction) {
  for (const auto& ps : m_particleSystem) {
    if (!ps) continue;
    ps->transform()->SetPosition(position);
    ps->transform()->LookAt(position + direction);
  }
  if (IsConditionValid()) RunActionCore();
}

// ------------------------------------------------------------------ trails

void CharacterTrailEvent::Awake() {
  if (!trail) return;
  const Spacing s = spacing();
  originLifeTime = trail->activeTime;
  originTrailLifeTime = trail->trailLifeTime;
  // `s` is const, but its `origin` is a reference, so this stores into the variant's own field of
  // this event.
  s.origin = (*trail).*s.setting;
}

void CharacterTrailEvent::RunActionCore() {
  if (!trail) return;
  const Spacing s = spacing();
  // The default branch passes no values and leaves the trail's settings in charge; the other two
  // pass the overrides, with the spacing in the middle argument.
  if (useDefaultValue) s.byDistance ? trail->Play_ByDistance() : trail->Play_ByTime();
  else if (s.byDistance) trail->Play_ByDistance(overrideLifeTime, s.override, overrideTrailLifeTime);
  else trail->Play_ByTime(overrideLifeTime, s.override, overrideTrailLifeTime);
}

void CharacterTrailEvent::ResetAction() {
  // With default values no override was passed, so there is nothing to take back.
  if (useDefaultValue || !trail) return;
  const Spacing s = spacing();
  trail->activeTime = originLifeTime;
  trail->trailLifeTime = originTrailLifeTime;
  (*trail).*s.setting = s.origin;
}

// Returns references to this event's fields, so the shared code in the base class can read the
// override and write the recorded value without knowing the variant.
CharacterTrailEvent::Spacing ActionEvent_EnableCharacterTrail_ByDistance::spacing() {
  return {&CharacterTrail::trailCreateDistance, overrideTickDistance, originTickTimeDistance, true};
}

CharacterTrailEvent::Spacing ActionEvent_EnableCharacterTrail_ByTime::spacing() {
  return {&CharacterTrail::trailCreateTimeGap, overrideTickTimeGap, originTickTimeGap, false};
}

// ------------------------------------------------------------------ lights

namespace {

// The member pointer lets one helper drive either intensity or shadow strength. The callbacks hold
// a reference and test it on each call, because the light can go away while the tween runs; then
// the getter gives 0 and the setter does nothing.
Engine::Tween TweenLight(Engine::Light* light, float Engine::Light::*field, float to, float time, Engine::Ease ease) {
  const Engine::Ref<Engine::Light> l(light);
  return Engine::Tween::To([l, field] { return l ? (*l).*field : 0.0f; },
                           [l, field](float v) {
                             if (l) (*l).*field = v;
                           },
                           to, time)
      .SetEase(ease)
      .SetTarget(light);
}

}  // namespace

Engine::Light* ActionEvent_AdjustLightIntensity::FindDirectionalLight(Engine::World& world) {
  // Bit 0 of the mask is layer 0: a mask of 5 (binary 101) passes, a mask of 4 does not.
  for (Engine::Light* l : world.FindObjectsOfType<Engine::Light>())
    if (l->type == Engine::LightType::Directional && (l->cullingMask & 1)) return l;
  return nullptr;
}

void ActionEvent_AdjustLightIntensity::RunActionCore() {
  // The light found is kept in `targetLight`, so later firings and the reset act on the same one.
  if (!targetLight) targetLight = FindDirectionalLight(gameObject()->world());
  Engine::Light* light = targetLight.get();
  if (!light) return;
  // Recorded once only. If the light goes from 1 to 3 and the event fires again at 2, the origin
  // stays 1 instead of becoming the halfway value.
  if (originLightIntensity == kNotRecorded) originLightIntensity = light->intensity;
  if (!ResetOnFinish) {
    TweenLight(light, &Engine::Light::intensity, targetLightIntensity, duration, ease);
    return;
  }
  // Each half takes the full duration: from 1 to 3 with a duration of 0.5, the light is back at 1
  // after one second.
  Engine::Sequence::Create()
      .Append(TweenLight(light, &Engine::Light::intensity, targetLightIntensity, duration, ease))
      .Append(TweenLight(light, &Engine::Light::intensity, originLightIntensity, duration, ease))
      .SetTarget(light);
}

void ActionEvent_AdjustLightIntensity::ResetAction() {
  // Nothing recorded yet: nothing to go back to.
  if (originLightIntensity == kNotRecorded || !targetLight) return;
  // The return is a tween with the same duration and ease, not a jump, and the recorded origin is
  // kept for later firings.
  TweenLight(targetLight.get(), &Engine::Light::intensity, originLightIntensity, duration, ease);
}

void ActionEvent_AdjustLightShadow::RunActionCore() {
  if (!targetLight) targetLight = ActionEvent_AdjustLightIntensity::FindDirectionalLight(gameObject()->world());
  Engine::Light* light = targetLight.get();
  if (!light) return;
  // Same rule as for the intensity: the first firing records, later ones keep that value.
  if (originShadowStrength == ActionEvent_AdjustLightIntensity::kNotRecorded) originShadowStrength = light->shadowStrength;
  TweenLight(light, &Engine::Light::shadowStrength, targetShadowStrength, duration, ease);
}

void ActionEvent_AdjustLightShadow::ResetAction() {
  if (originShadowStrength == ActionEvent_AdjustLightIntensity::kNotRecorded || !targetLight) return;
  TweenLight(targetLight.get(), &Engine::Light::shadowStrength, originShadowStrength, duration, ease);
}

void ActionEvent_TailChainSetGravity::RunActionCore() {
  // Written at once, without a tween, and no earlier gravity is recorded.
  for (const auto& tail : tailChains)
    if (tail) tail->gravity = targetGravity;
}

// ------------------------------------------------------------------ particle gravity ramp

void ActionEvent_ParticleGravityDelay::Awake() {
  if (!m_ParticleSystem) return;
  startMinGrav = m_ParticleSystem->main.gravityModifierMin;
  startMaxGrav = m_ParticleSystem->main.gravityModifierMax;
  recorded_ = true;
}

void ActionEvent_ParticleGravityDelay::restart() {
  // A call by name can arrive while the object is inactive; it then leaves the start time and the
  // gravity alone.
  if (!gameObject()->activeSelf()) return;
  startTime = Engine::Time::time();
  // Until Awake has recorded the real modifiers the start values are 0, and writing them would
  // wipe out the system's own gravity.
  if (m_ParticleSystem && recorded_) {
    m_ParticleSystem->main.gravityModifierMin = startMinGrav;
    m_ParticleSystem->main.gravityModifierMax = startMaxGrav;
  }
}

void ActionEvent_ParticleGravityDelay::Update() {
  if (!m_ParticleSystem) return;
  const float elapsed = Engine::Time::time() - startTime;
  // Also keeps a `TimeMultiplier` of 0 away from the division below, since no elapsed time of 0 or
  // more is less than it.
  if (!(elapsed < TimeMultiplier)) return;
  // With a `TimeMultiplier` of 3, an elapsed time of 1.5 reads the curve at 0.5. If that gives
  // 0.5, a multiplier of 2 sets the modifier to 1.
  const float v = GravityByTime.Evaluate(elapsed / TimeMultiplier);
  m_ParticleSystem->main.gravityModifierMin = v * GravityMultiplierMin;
  m_ParticleSystem->main.gravityModifierMax = v * GravityMultiplierMax;
}

void ActionEvent_ParticleGravityDelay::EditorReset() { m_ParticleSystem = gameObject()->GetComponent<Engine::ParticleSystem>(); }

void RegisterParticleActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<Engine::TailAnimator>("Engine.TailAnimator");
  ClassRegistry::Register<ActionEvent_PlayParticle>(ns + "ActionEvent_PlayParticle");
  ClassRegistry::Register<ActionEvent_PlayReboundVFX>(ns + "ActionEvent_PlayReboundVFX");
  ClassRegistry::Register<ActionEvent_EnableCharacterTrail_ByDistance>(
      ns + "ActionEvent_EnableCharacterTrail_ByDistance");
  ClassRegistry::Register<ActionEvent_EnableCharacterTrail_ByTime>(ns + "ActionEvent_EnableCharacterTrail_ByTime");
  ClassRegistry::Register<ActionEvent_AdjustLightIntensity>(ns + "ActionEvent_AdjustLightIntensity");
  ClassRegistry::Register<ActionEvent_AdjustLightShadow>(ns + "ActionEvent_AdjustLightShadow");
  // This name and the next have no namespace prefix, so a lookup must use the bare class name.
  ClassRegistry::Register<ActionEvent_TailChainSetGravity>("ActionEvent_TailChainSetGravity");
  ClassRegistry::Register<ActionEvent_ParticleGravityDelay>("ActionEvent_ParticleGravityDelay");
  ClassRegistry::RegisterMethod<ActionEvent_ParticleGravityDelay>(
      "restart", [](ActionEvent_ParticleGravityDelay& e, std::span<const MessageArg>) { e.restart(); });
}

}  // namespace Ravik::GamePlay

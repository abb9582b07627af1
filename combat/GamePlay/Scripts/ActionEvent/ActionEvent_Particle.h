#pragma once
#include <memory>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Light;
class ParticleSystem;
class TailAnimator;
}  // namespace Engine

namespace ParticleSystemShadow {
class ParticleSystemShadowPool;
}

namespace Ravik::GamePlay {

class CharacterTrail;

// Plays its particle systems, or with `useShadow` detached copies of them that stay where they
// started (one pool per present system, reused from the second firing on).
class ActionEvent_PlayParticle : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayParticle, ActionEventBase>;
  bool useShadow = false;
  bool releaseShadowsOnDestroy = true;
  bool stopOnReset = false;
  std::vector<std::shared_ptr<ParticleSystemShadow::ParticleSystemShadowPool>> shadowList;
  std::vector<Engine::Ref<Engine::ParticleSystem>> m_particleSystem;

  void RunActionCore() override;
  void ResetAction() override;
  void OnDestroy() override { DropShadows(); }

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("useShadow", useShadow);
    v("releaseShadowsOnDestroy", releaseShadowsOnDestroy);
    v("stopOnReset", stopOnReset);
    v("m_particleSystem", m_particleSystem);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
  void DropShadows();
};

// The particles moved to a contact point, facing along its direction, then played.
class ActionEvent_PlayReboundVFX : public ActionEvent_PlayParticle {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayReboundVFX, ActionEvent_PlayParticle>;
  void RunAction_WithPosition(Engine::Vector3 position, Engine::Vector3 direction);
};

// Plays the character's afterimage trail with its own settings, or with the overrides (which
// the reset takes back to the settings recorded at creation). The two variants differ only in
// how the copies are spaced: by distance moved or by time.
class CharacterTrailEvent : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<CharacterTrailEvent, OwnedActionEvent>;
  Engine::Ref<CharacterTrail> trail;
  bool useDefaultValue = true;
  float overrideLifeTime = 1;
  float overrideTrailLifeTime = 0.2f;
  float originLifeTime = 0, originTrailLifeTime = 0;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("trail", trail);
    v("useDefaultValue", useDefaultValue);
    v("overrideLifeTime", overrideLifeTime);
    v("overrideTrailLifeTime", overrideTrailLifeTime);
  }

 protected:
  // The variant's spacing: the trail's setting, its override and its recorded value.
  struct Spacing {
    float CharacterTrail::*setting;
    float& override;
    float& origin;
    bool byDistance;
  };
  virtual Spacing spacing() = 0;
};

class ActionEvent_EnableCharacterTrail_ByDistance : public CharacterTrailEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableCharacterTrail_ByDistance, CharacterTrailEvent>;
  float overrideTickDistance = 0.1f;
  float originTickTimeDistance = 0;

  template <class V>
  void VisitFields(V& v) {
    CharacterTrailEvent::VisitFields(v);
    v("overrideTickDistance", overrideTickDistance);
  }

 protected:
  Spacing spacing() override;
};

class ActionEvent_EnableCharacterTrail_ByTime : public CharacterTrailEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableCharacterTrail_ByTime, CharacterTrailEvent>;
  float overrideTickTimeGap = 0.1f;
  float originTickTimeGap = 0;

  template <class V>
  void VisitFields(V& v) {
    CharacterTrailEvent::VisitFields(v);
    v("overrideTickTimeGap", overrideTickTimeGap);
  }

 protected:
  Spacing spacing() override;
};

// Tweens a light's intensity (the scene's first directional light when none is set) to the target;
// the reset tweens back to the intensity recorded at the first firing (before one: nothing). With
// `ResetOnFinish` the return follows the first tween.
class ActionEvent_AdjustLightIntensity : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_AdjustLightIntensity, ActionEventBase>;
  static constexpr float kNotRecorded = 65535;
  Engine::Ref<Engine::Light> targetLight;
  float targetLightIntensity = 1;
  float originLightIntensity = kNotRecorded;
  float duration = 0;
  Engine::Ease ease = Engine::Ease::Linear;
  bool ResetOnFinish = false;

  void RunActionCore() override;
  void ResetAction() override;
  // The first directional light that lights layer 0.
  static Engine::Light* FindDirectionalLight(Engine::World& world);

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetLight", targetLight);
    v("targetLightIntensity", targetLightIntensity);
    v("duration", duration);
    v("ease", ease);
    v("ResetOnFinish", ResetOnFinish);
  }
};

// The same on the light's shadow strength, without a return on finish.
class ActionEvent_AdjustLightShadow : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_AdjustLightShadow, ActionEventBase>;
  Engine::Ref<Engine::Light> targetLight;
  float targetShadowStrength = 1;
  float originShadowStrength = ActionEvent_AdjustLightIntensity::kNotRecorded;
  float duration = 0;
  Engine::Ease ease = Engine::Tween::DefaultEase();

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetLight", targetLight);
    v("targetShadowStrength", targetShadowStrength);
    v("duration", duration);
    v("ease", ease);
  }
};

class ActionEvent_TailChainSetGravity : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TailChainSetGravity, ActionEventBase>;
  std::vector<Engine::Ref<Engine::TailAnimator>> tailChains;
  Engine::Vector3 targetGravity;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("tailChains", tailChains);
    v("targetGravity", targetGravity);
  }
};

// Ramps a particle system's gravity modifier along a curve over `TimeMultiplier` seconds of game
// time from each enable; from then on the last value stays.
class ActionEvent_ParticleGravityDelay : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEvent_ParticleGravityDelay, Engine::Component>;
  Engine::AnimationCurve GravityByTime = Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  float TimeMultiplier = 3;
  float GravityMultiplierMin = 1;
  float GravityMultiplierMax = 1;
  Engine::Ref<Engine::ParticleSystem> m_ParticleSystem;
  float startTime = 0;
  float startMinGrav = 0;
  float startMaxGrav = 0;

  void Awake() override;
  void OnEnable() override { restart(); }
  void Update() override;
  void restart();
  // The editor's fill: the particle system on this object.
  void EditorReset();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("TimeMultiplier", TimeMultiplier);
    v("GravityMultiplierMin", GravityMultiplierMin);
    v("GravityMultiplierMax", GravityMultiplierMax);
    v("m_ParticleSystem", m_ParticleSystem);
  }

 private:
  bool recorded_ = false;
};

void RegisterParticleActionEventClasses();

}  // namespace Ravik::GamePlay

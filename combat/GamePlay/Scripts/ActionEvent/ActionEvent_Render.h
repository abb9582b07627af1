#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Camera;
class Collider;
class ReflectionProbe;
class Renderer;
class Volume;
struct RadialBlur;
struct ScriptableRendererFeature;
struct VolumeProfile;
}  // namespace Engine

namespace Ravik::GamePlay {

class DamageInfo;

// Flashes the rim light of the toon materials of its renderers (the rig's, when none are listed):
// a 0.1 s ramp to the target setting and, with `resumeOnFinish`, back over `duration`. Materials
// whose rim was on at recording return to their values; the others switch their rim off again.
class ActionEvent_ToonRimLightAdjust : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ToonRimLightAdjust, ActionEventBase>;
  struct RimLightSetting {
    float rimPower = 0.5f;
    float rimAlign = 0;
    float rimSmoothness = 0;
    Engine::Color rimColor{1, 0, 0, 1};

    template <class V>
    void VisitFields(V& v) {
      v("rimPower", rimPower);
      v("rimAlign", rimAlign);
      v("rimSmoothness", rimSmoothness);
      v("rimColor", rimColor);
    }
  };
  enum class Family { None, Power, Direction, Amount };

  RimLightSetting targetRimSetting;
  float duration = 0.5f;
  bool resumeOnFinish = true;
  std::vector<Engine::Ref<Engine::Renderer>> targetMaterial;
  std::vector<std::pair<Engine::MaterialPtr, RimLightSetting>> targetRimLightDict;

  void Start() override;
  void RunActionCore() override;
  void resumeEffect();
  // The family by the first key property the material has.
  static Family FamilyOf(const Engine::Material& m);
  const RimLightSetting* Recorded(const Engine::Material* m) const;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetRimSetting", targetRimSetting);
    v("duration", duration);
    v("resumeOnFinish", resumeOnFinish);
    v("targetMaterial", targetMaterial);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }  // for Start

 private:
  void Record();
  std::vector<Engine::MaterialPtr> Materials();
  bool listFromRig_ = false;
};

// Switches the "_EMISSION" keyword of its renderers' materials that have "_EmissionColor".
class ActionEvent_ToonEmissionLightAdjust : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ToonEmissionLightAdjust, ActionEventBase>;
  bool toOn = true;
  std::vector<Engine::Ref<Engine::Renderer>> targetMaterial;

  void RunActionCore() override { Apply(toOn); }
  void resumeEffect() { Apply(!toOn); }
  // The editor's fill: every renderer of the rig above but particle renderers.
  void FillFromRig();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("toOn", toOn);
    v("targetMaterial", targetMaterial);
  }

 private:
  void Apply(bool on);
};

// Tweens the main colour of its renderers' own materials; the reset tweens back to the colours
// recorded at creation.
class ActionEvent_ChangeInstanceMaterialColor : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeInstanceMaterialColor, ActionEventBase>;
  std::vector<Engine::Ref<Engine::Renderer>> renderers;
  Engine::Color toColor;
  float time = 0;
  bool enableReset = false;
  bool seperateResetTime = false;
  std::string searchByName;
  float resetTime = 0;
  bool immediateReset = false;
  std::vector<Engine::Color> oColor;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;
  int resetCount() const { return resets_; }

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("renderers", renderers);
    v("toColor", toColor);
    v("time", time);
    v("enableReset", enableReset);
    v("seperateResetTime", seperateResetTime);
    v("searchByName", searchByName);
    v("resetTime", resetTime);
    v("immediateReset", immediateReset);
    v("oColor", oColor);
  }

 private:
  int resets_ = 0;
};

// Tweens a shared material's main colour (every renderer using it changes).
class ActionEvent_ChangeAssetMaterialColor : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeAssetMaterialColor, ActionEventBase>;
  Engine::MaterialPtr material;
  Engine::Color toColor;
  bool enableReset = false;
  float time = 0;
  Engine::Color oColor;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("material", material);
    v("toColor", toColor);
    v("enableReset", enableReset);
    v("time", time);
  }
};

class ActionEvent_SwitchMaterial : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SwitchMaterial, ActionEventBase>;
  Engine::Ref<Engine::Renderer> renderer;
  Engine::MaterialPtr newMaterial;
  Engine::MaterialPtr oMaterial;
  bool resumeOnExit = false;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("renderer", renderer);
    v("newMaterial", newMaterial);
    v("resumeOnExit", resumeOnExit);
  }
};

// Tweens the sky's "_CubemapTransition": a copy of the render settings' sky (the asset stays as it
// is), or the material of the object named `skyBoxName`.
class ActionEvent_SkyBoxBlend : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_SkyBoxBlend, ActionEventBase>;
  std::string skyBoxName;
  Engine::MaterialPtr skyBoxMaterial;
  float duration = 1;
  float endValue = 1;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("skyBoxName", skyBoxName);
    v("skyBoxMaterial", skyBoxMaterial);
    v("duration", duration);
    v("endValue", endValue);
  }
};

class ActionEvent_EnableRendererFeature : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableRendererFeature, ActionEventBase>;
  std::string rendererFeatureName;
  bool matchContain = false;
  bool enableReset = false;
  std::vector<std::shared_ptr<Engine::ScriptableRendererFeature>> targetRendererFeatureList;

  void RunActionCore() override;
  void ResetAction() override;
  static std::vector<std::string> GetRendererFeaturesName();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("rendererFeatureName", rendererFeatureName);
    v("matchContain", matchContain);
    v("enableReset", enableReset);
  }

 private:
  void Find();
};

class ActionEvent_DisableRendererFeature : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_DisableRendererFeature, ActionEventBase>;
  std::string rendererFeatureName;
  std::shared_ptr<Engine::ScriptableRendererFeature> targetRendererFeature;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("rendererFeatureName", rendererFeatureName);
  }
};

// Refreshes the named reflection probe every frame for `duration` seconds, then renders it once.
class ActionEvent_BakeReflectionProbe : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_BakeReflectionProbe, ActionEventBase>;
  std::string probeName;
  Engine::Ref<Engine::ReflectionProbe> reflectionProbe;
  float duration = 1;

  void RunActionCore() override;
  void Bake();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("probeName", probeName);
    v("duration", duration);
  }

 private:
  Engine::ReflectionProbe* Probe();
};

// A radial blur from `intensity` down to 0 over `duration`, centred on the component's screen point.
// Validation takes the battle's camera volume and base camera when none are set; without a
// radial blur in the profile it fails (one warning when there is no volume at all).
class ActionEvent_ZoomBlur : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ZoomBlur, ActionEventBase>;
  std::shared_ptr<Engine::RadialBlur> radialBlur;
  Engine::Ref<Engine::Volume> volume;
  Engine::Ref<Engine::Camera> mainCamera;
  float duration = 0.4f;
  float intensity = 1;
  float minimumIntensity = 0.3f;
  std::shared_ptr<Engine::VolumeProfile> profile;
  bool setPositiontoCamera = false;

  void Start() override { Validate(); }
  void RunActionCore() override;
  // A hit's blur: nothing when 3 x strength is below minimumIntensity, else intensity 2 x strength.
  void PlayZoom(const DamageInfo* damageInfo);
  void SetIntensity(float value);
  void SetCenter(Engine::Vector2 screenPoint);
  bool Validate();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("volume", volume);
    v("mainCamera", mainCamera);
    v("duration", duration);
    v("intensity", intensity);
    v("minimumIntensity", minimumIntensity);
    v("setPositiontoCamera", setPositiontoCamera);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }  // for Start

 private:
  void Play();
  Engine::Tween blurTween_;
  bool warnedNoVolume_ = false;
};

void RegisterRenderActionEventClasses();

}  // namespace Ravik::GamePlay

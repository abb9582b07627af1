/*
 * Event actions that change how the scene is drawn: rim light, emission, material colours and
 * swaps, sky blend, renderer features, a reflection probe and a radial blur. RunActionCore applies
 * the change at once or starts tweens and returns, so timed effects go on after the call. The way
 * back, where a class has one, runs through ResetAction, resumeEffect, Bake or the tail of the
 * same sequence. Classes that restore a value read it before their first change. Targets left
 * unset are looked up from the rig, by object name or from the battle system and then kept. The
 * last function registers the classes, and the methods called by name, under strings.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Render.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Volume.h"

namespace Ravik::GamePlay {

namespace {

using Engine::Color;
using Engine::MaterialPtr;

// A null renderer gives false here, so callers that can hold null entries test for that
// themselves.
bool IsParticleRenderer(const Engine::Renderer* r) { return dynamic_cast<const Engine::ParticleSystemRenderer*>(r); }

// Tweens of one float property and of one colour property of a material.
Engine::Tween FloatTo(const MaterialPtr& m, const char* name, float end, float time) {
  // Both lambdas hold the material by value, which keeps it alive as long as the tween. The name
  // is kept as a bare pointer and must outlive the tween too, as string constants do.
  return Engine::Tween::To([m, name] { return m->GetFloat(name); }, [m, name](float v) { m->SetFloat(name, v); }, end, time);
}
Engine::Tween ColorTo(const MaterialPtr& m, const char* name, Color end, float time) {
  return Engine::Tween::To([m, name] { return m->GetColor(name); }, [m, name](Color c) { m->SetColor(name, c); }, end,
                           time);
}

// The first three names belong to the power family, kRimDir, kRimRange and kUseRim to the
// direction family, and kRimAmount and kRimContrast to the amount family. kRimColor is shared by
// all three.
constexpr const char* kRimPower = "_RimPower";
constexpr const char* kRimAlign = "_RimLightAlign";
constexpr const char* kRimSmooth = "_RimLightSmoothness";
constexpr const char* kRimColor = "_RimColor";
constexpr const char* kRimDir = "_RimDirStrength";
constexpr const char* kRimRange = "_RimDirRange";
constexpr const char* kUseRim = "_UseRim";
constexpr const char* kRimAmount = "_RimAmount";
constexpr const char* kRimContrast = "_RimContrast";
constexpr const char* kRimKeyword = "_RIMLIGHTING_ON";
// Used both as a shader keyword and as a float property; Record picks which of the two to read.
constexpr const char* kRimAmountSwitch = "_Rim";

// The slots follow RimLightSetting: `first` takes rimPower, `second` takes rimAlign and `smooth`
// takes rimSmoothness. One set of tween code can so serve every family, as long as it tests
// `smooth` for null.
struct FamilyNames {
  const char* first;
  const char* second;
  const char* smooth;  // power family only
};

// None would fall into the amount names, so callers skip materials without a family before they
// ask.
FamilyNames NamesOf(ActionEvent_ToonRimLightAdjust::Family f) {
  using F = ActionEvent_ToonRimLightAdjust::Family;
  switch (f) {
    case F::Power: return {kRimPower, kRimAlign, kRimSmooth};
    case F::Direction: return {kRimDir, kRimRange, nullptr};
    default: return {kRimAmount, kRimContrast, nullptr};
  }
}

// Switches a family's rim on or off.
void SetRimSwitch(const MaterialPtr& m, ActionEvent_ToonRimLightAdjust::Family f, bool on) {
  using F = ActionEvent_ToonRimLightAdjust::Family;
  // The direction family is switched by an int property, the other two by a shader keyword.
  if (f == F::Power) m->SetKeyword(kRimKeyword, on);
  else if (f == F::Direction) m->SetInt(kUseRim, on ? 1 : 0);
  else m->SetKeyword(kRimAmountSwitch, on);
}

}  // namespace

// ------------------------------------------------------------------ rim light

ActionEvent_ToonRimLightAdjust::Family ActionEvent_ToonRimLightAdjust::FamilyOf(const Engine::Material& m) {
  // The order decides for a material with several key properties: one that has both "_RimPower"
  // and "_RimAmount" counts as Power.
  if (m.HasProperty(kRimPower)) return Family::Power;
  if (m.HasProperty(kRimDir)) return Family::Direction;
  if (m.HasProperty(kRimAmount)) return Family::Amount;
  return Family::None;
}

// Finds the setting by material identity, not by name or content. The result points into
// targetRimLightDict and goes stale when Record appends to it. Null means that no lit rim was
// recorded for this material.
const ActionEvent_ToonRimLightAdjust::RimLightSetting* ActionEvent_ToonRimLightAdjust::Recorded(
    const Engine::Material* m) const {
  for (const auto& [material, setting] : targetRimLightDict)
    if (material.get() == m) return &setting;
  return nullptr;
}

// Empty renderer references, particle renderers and null materials are left out. A material used
// by two listed renderers comes out twice.
std::vector<MaterialPtr> ActionEvent_ToonRimLightAdjust::Materials() {
  std::vector<MaterialPtr> out;
  for (const auto& r : targetMaterial)
    if (r && !IsParticleRenderer(r.get()))
      for (MaterialPtr& m : r->materials())
        if (m) out.push_back(std::move(m));
  return out;
}

// Notes the values to return to, for materials whose rim is on at this moment. Materials with the
// rim off get no entry, and that absence is what later sends them down the switch-on, switch-off
// path.
void ActionEvent_ToonRimLightAdjust::Record() {
  if (targetMaterial.empty()) {
    // Remembered because the amount family reads its switch differently for a list taken from the
    // rig.
    listFromRig_ = true;
    if (auto* rig = GetComponentInParent<CharacterSetup>(true))
      for (Engine::Renderer* r : rig->gameObject()->GetComponentsInChildren<Engine::Renderer>(true))
        if (!IsParticleRenderer(r)) targetMaterial.emplace_back(r);
  }
  for (const MaterialPtr& m : Materials()) {
    RimLightSetting s;
    bool on = false;
    // Having the properties is not enough: the switch must be on as well, or the material counts
    // as unlit.
    if (m->HasProperty(kRimPower) && m->IsKeywordEnabled(kRimKeyword)) {
      on = true;
      s = {m->GetFloat(kRimPower), m->GetFloat(kRimAlign), m->GetFloat(kRimSmooth), m->GetColor(kRimColor)};
    } else if (m->HasProperty(kRimDir) && m->HasProperty(kUseRim) && m->GetInt(kUseRim) == 1) {
      on = true;
      // This family has no smoothness property; the 0 is a filler that is never tweened, as its
      // `smooth` name is null.
      s = {m->GetFloat(kRimDir), m->GetFloat(kRimRange), 0, m->GetColor(kRimColor)};
    } else if (m->HasProperty(kRimAmount)) {
      // For renderers taken from the rig the float property "_Rim" must equal 1; for listed
      // renderers the keyword of the same name decides.
      on = listFromRig_ ? m->HasProperty(kRimAmountSwitch) && m->GetFloat(kRimAmountSwitch) == 1
                        : m->IsKeywordEnabled(kRimAmountSwitch);
      s = {m->GetFloat(kRimAmount), m->GetFloat(kRimContrast), 0, m->GetColor(kRimColor)};
    }
    // The first recording wins, so a material met twice keeps one entry and its first values.
    if (on && !Recorded(m.get())) targetRimLightDict.emplace_back(m, s);
  }
}

void ActionEvent_ToonRimLightAdjust::Start() { Record(); }

// Builds one sequence per material and returns at once. With the default duration of 0.5 a
// recorded material takes 0.1 s up and 0.5 s back, 0.6 s in all.
void ActionEvent_ToonRimLightAdjust::RunActionCore() {
  // Covers a run before Start as well as a Start that found no lit rim.
  if (targetRimLightDict.empty()) Record();
  const RimLightSetting& t = targetRimSetting;
  constexpr float kRamp = 0.1f;
  for (const MaterialPtr& m : Materials()) {
    const Family f = FamilyOf(*m);
    if (f == Family::None) continue;
    const FamilyNames n = NamesOf(f);
    Engine::Sequence seq = Engine::Sequence::Create();
    // A recorded rim is already on, so this branch only moves its values and leaves the switch
    // alone.
    if (const RimLightSetting* rec = Recorded(m.get())) {
      seq.Append(FloatTo(m, n.first, t.rimPower, kRamp)).Join(FloatTo(m, n.second, t.rimAlign, kRamp));
      if (n.smooth) seq.Join(FloatTo(m, n.smooth, t.rimSmoothness, kRamp));
      seq.Join(ColorTo(m, kRimColor, t.rimColor, kRamp));
      if (resumeOnFinish) {
        // Copied so that nothing in the sequence depends on an entry of targetRimLightDict.
        const RimLightSetting back = *rec;
        seq.Append(FloatTo(m, n.first, back.rimPower, duration)).Join(FloatTo(m, n.second, back.rimAlign, duration));
        if (n.smooth) seq.Join(FloatTo(m, n.smooth, back.rimSmoothness, duration));
        // The colour does not fade back. Once the floats have returned it is set to black and
        // directly after to the recorded colour, which is the one that stays.
        seq.AppendCallback([m] { m->SetColor(kRimColor, Color(0, 0, 0, 1)); });
        seq.AppendCallback([m, c = back.rimColor] { m->SetColor(kRimColor, c); });
      }
      continue;
    }
    // The rim was off at recording, so it has to be switched on ahead of the ramp.
    seq.AppendCallback([m, f] { SetRimSwitch(m, f, true); });
    // The amount family ramps in two steps, contrast first, then amount and colour together. Its
    // way up takes 0.2 s instead of 0.1 s.
    if (f == Family::Amount) {
      seq.Append(FloatTo(m, n.second, t.rimAlign, kRamp));
      seq.Append(FloatTo(m, n.first, t.rimPower, kRamp)).Join(ColorTo(m, kRimColor, t.rimColor, kRamp));
    } else {
      seq.Append(FloatTo(m, n.first, t.rimPower, kRamp)).Join(FloatTo(m, n.second, t.rimAlign, kRamp));
      if (n.smooth) seq.Join(FloatTo(m, n.smooth, t.rimSmoothness, kRamp));
      seq.Join(ColorTo(m, kRimColor, t.rimColor, kRamp));
    }
    // With no recorded values to go back to, the floats run down to 0. The switch goes off last,
    // after the fade; switching earlier would cut the fade short.
    if (resumeOnFinish) {
      seq.Append(FloatTo(m, n.first, 0, duration)).Join(FloatTo(m, n.second, 0, duration));
      if (n.smooth) seq.Join(FloatTo(m, n.smooth, 0, duration));
      seq.AppendCallback([m, f] { SetRimSwitch(m, f, false); });
    }
  }
}

// The way back on its own, callable by name, for runs that left the target setting in place
// because resumeOnFinish was off. It does not look at that flag and relies on what Record stored:
// recorded materials get their values back, the others fade to 0 and are switched off.
void ActionEvent_ToonRimLightAdjust::resumeEffect() {
  for (const MaterialPtr& m : Materials()) {
    const Family f = FamilyOf(*m);
    if (f == Family::None) continue;
    const FamilyNames n = NamesOf(f);
    Engine::Sequence seq = Engine::Sequence::Create();
    if (const RimLightSetting* rec = Recorded(m.get())) {
      const RimLightSetting back = *rec;
      // Here the steps follow one another: amount, then black, then contrast, then the recorded
      // colour. With a duration of 0.5 this takes 1 s, while the other families move their floats
      // together in 0.5 s.
      if (f == Family::Amount) {
        seq.Append(FloatTo(m, n.first, back.rimPower, duration));
        seq.AppendCallback([m] { m->SetColor(kRimColor, Color(0, 0, 0, 1)); });
        seq.Append(FloatTo(m, n.second, back.rimAlign, duration));
      } else {
        seq.Append(FloatTo(m, n.first, back.rimPower, duration)).Join(FloatTo(m, n.second, back.rimAlign, duration));
        if (n.smooth) seq.Join(FloatTo(m, n.smooth, back.rimSmoothness, duration));
        seq.AppendCallback([m] { m->SetColor(kRimColor, Color(0, 0, 0, 1)); });
      }
      seq.AppendCallback([m, c = back.rimColor] { m->SetColor(kRimColor, c); });
      continue;
    }
    seq.Append(FloatTo(m, n.first, 0, duration)).Join(FloatTo(m, n.second, 0, duration));
    if (n.smooth) seq.Join(FloatTo(m, n.smooth, 0, duration));
    seq.AppendCallback([m, f] { SetRimSwitch(m, f, false); });
  }
}

// ------------------------------------------------------------------ emission

void ActionEvent_ToonEmissionLightAdjust::Apply(bool on) {
  // Sets the keyword to a fixed state and records nothing. resumeEffect passes the opposite of
  // toOn, so with toOn true it switches emission off even where it was on before the run.
  for (const auto& r : targetMaterial)
    if (r)
      for (const MaterialPtr& m : r->materials())
        if (m && m->HasProperty("_EmissionColor")) m->SetKeyword("_EMISSION", on);
}

void ActionEvent_ToonEmissionLightAdjust::FillFromRig() {
  // Cleared before the rig is looked up, so without a rig the list ends up empty.
  targetMaterial.clear();
  if (auto* rig = GetComponentInParent<CharacterSetup>(true))
    for (Engine::Renderer* r : rig->gameObject()->GetComponentsInChildren<Engine::Renderer>(true))
      if (!IsParticleRenderer(r)) targetMaterial.emplace_back(r);
}

// ------------------------------------------------------------------ material colours and swaps

void ActionEvent_ChangeInstanceMaterialColor::Awake() {
  // A search name overrides the listed renderers: the list is emptied even when no object of that
  // name is found.
  if (!searchByName.empty()) {
    renderers.clear();
    if (Engine::GameObject* found = Engine::GameObject::Find(searchByName))
      for (Engine::Renderer* r : found->GetComponentsInChildren<Engine::Renderer>(true)) renderers.emplace_back(r);
  }
  // Also reached after a search without result. Unlike the search, it takes only skinned meshes.
  if (renderers.empty())
    if (auto* rig = GetComponentInParent<CharacterSetup>(true))
      for (auto* r : rig->gameObject()->GetComponentsInChildren<Engine::SkinnedMeshRenderer>(true)) renderers.emplace_back(r);
  // oColor runs parallel to renderers by index, so an empty reference still gets a placeholder
  // colour to keep the later ones in step. A list that is already filled, as it can be through
  // VisitFields, is kept.
  if (oColor.empty())
    for (const auto& r : renderers) oColor.push_back(r ? r->material()->color() : Color());
}

void ActionEvent_ChangeInstanceMaterialColor::RunActionCore() {
  // The completion callback may fire after this component is gone, so it holds a Ref and tests it
  // instead of using `this`.
  const Engine::Ref<ActionEvent_ChangeInstanceMaterialColor> self(this);
  for (const auto& r : renderers) {
    if (!r) continue;
    MaterialPtr m = r->material();
    Engine::Tween t = ColorTo(m, "_Color", toColor, time);
    if (immediateReset)
      t.OnComplete([self] {
        if (self) self->ResetAction();
      });
  }
}

void ActionEvent_ChangeInstanceMaterialColor::ResetAction() {
  // The enableReset flag gates the immediate reset too: with it off, the completion callbacks do
  // nothing.
  if (!enableReset || renderers.empty()) return;
  // Counts the resets that got past the check above. With immediateReset each renderer's finished
  // tween asks for one, so three renderers add 3.
  ++resets_;
  const float t = seperateResetTime ? resetTime : time;
  // Bounded by both lists, as a preset oColor need not be as long as renderers.
  for (size_t i = 0; i < renderers.size() && i < oColor.size(); ++i)
    if (renderers[i]) ColorTo(renderers[i]->material(), "_Color", oColor[i], t);
}

// Must come before the first run, since the tween overwrites the colour in the material itself.
void ActionEvent_ChangeAssetMaterialColor::Awake() {
  if (material) oColor = material->color();
}

void ActionEvent_ChangeAssetMaterialColor::RunActionCore() {
  if (material) ColorTo(material, "_Color", toColor, time);
}

void ActionEvent_ChangeAssetMaterialColor::ResetAction() {
  if (enableReset && material) ColorTo(material, "_Color", oColor, time);
}

// Taken before the first swap; afterwards the renderer would only give back the new material.
void ActionEvent_SwitchMaterial::Awake() {
  if (renderer) oMaterial = renderer->material();
}

void ActionEvent_SwitchMaterial::RunActionCore() {
  if (renderer) renderer->SetMaterial(newMaterial);
}

void ActionEvent_SwitchMaterial::ResetAction() {
  if (resumeOnExit && renderer) renderer->SetMaterial(oMaterial);
}

// ------------------------------------------------------------------ sky, features, probes

void ActionEvent_SkyBoxBlend::RunActionCore() {
  // The material is settled on the first run that finds one and reused from then on. While none is
  // found nothing is tweened, and the next run looks again.
  if (!skyBoxMaterial) {
    if (skyBoxName.empty()) {
      if (Engine::RenderSettings::skybox) {
        // The copy has to be installed as the current sky, or the tween would change a material
        // that the render settings do not use. As skyBoxMaterial is then set, later runs do not
        // copy again.
        skyBoxMaterial = std::make_shared<Engine::Material>(*Engine::RenderSettings::skybox);
        Engine::RenderSettings::skybox = skyBoxMaterial;
      }
    } else if (Engine::GameObject* go = Engine::GameObject::Find(skyBoxName)) {
      if (auto* r = go->GetComponent<Engine::Renderer>()) skyBoxMaterial = r->material();
    }
  }
  if (skyBoxMaterial) FloatTo(skyBoxMaterial, "_CubemapTransition", endValue, duration);
}

// Fills the list once and keeps it; only an empty list leads to another search.
void ActionEvent_EnableRendererFeature::Find() {
  if (!targetRendererFeatureList.empty()) return;
  auto data = Engine::ScriptableRendererData::Current();
  if (!data) return;
  for (const auto& f : data->rendererFeatures) {
    if (!f) continue;
    // For the name "Fog", matchContain takes both "Fog" and "HeightFog", while the exact match
    // takes the first "Fog" and stops.
    if (matchContain ? f->name.find(rendererFeatureName) != std::string::npos : f->name == rendererFeatureName) {
      targetRendererFeatureList.push_back(f);
      if (!matchContain) break;
    }
  }
}

void ActionEvent_EnableRendererFeature::RunActionCore() {
  Find();
  for (const auto& f : targetRendererFeatureList) f->SetActive(true);
}

// Switches the features off whatever their state was before the run. Find is called here as well,
// so a reset works without an earlier run.
void ActionEvent_EnableRendererFeature::ResetAction() {
  if (!enableReset) return;
  Find();
  for (const auto& f : targetRendererFeatureList) f->SetActive(false);
}

// The names that rendererFeatureName is compared with; empty when there is no current renderer
// data.
std::vector<std::string> ActionEvent_EnableRendererFeature::GetRendererFeaturesName() {
  std::vector<std::string> names;
  if (auto data = Engine::ScriptableRendererData::Current())
    for (const auto& f : data->rendererFeatures)
      if (f) names.push_back(f->name);
  return names;
}

void ActionEvent_DisableRendererFeature::RunActionCore() {
  // The first exact match is kept for later runs. A miss leaves the pointer empty, so the next run
  // searches again.
  if (!targetRendererFeature)
    if (auto data = Engine::ScriptableRendererData::Current())
      for (const auto& f : data->rendererFeatures)
        if (f && f->name == rendererFeatureName) {
          targetRendererFeature = f;
          break;
        }
  if (targetRendererFeature) targetRendererFeature->SetActive(false);
}

// Looks the probe up by name only while the reference is empty, and returns null when neither
// gives one.
Engine::ReflectionProbe* ActionEvent_BakeReflectionProbe::Probe() {
  if (!reflectionProbe && !probeName.empty())
    if (Engine::GameObject* go = Engine::GameObject::Find(probeName)) reflectionProbe = go->GetComponent<Engine::ReflectionProbe>();
  return reflectionProbe.get();
}

void ActionEvent_BakeReflectionProbe::RunActionCore() {
  Engine::ReflectionProbe* probe = Probe();
  if (!probe) return;
  // Holds until Bake changes the mode again, which the delayed call below does after `duration`
  // seconds.
  probe->refreshMode = Engine::ReflectionProbe::RefreshMode::EveryFrame;
  const Engine::Ref<ActionEvent_BakeReflectionProbe> self(this);
  Engine::Tween::DelayedCall(duration, [self] {
    if (self) self->Bake();
  }, false).SetTarget(this);
}

// Ends the refresh started by RunActionCore and can also be called by name on its own. The probe
// is fetched again because it may have gone during the delay.
void ActionEvent_BakeReflectionProbe::Bake() {
  Engine::ReflectionProbe* probe = Probe();
  if (!probe) return;
  // Leaving this out would keep the probe refreshing each frame.
  probe->refreshMode = Engine::ReflectionProbe::RefreshMode::ViaScripting;
  probe->RenderProbe();
}

// ------------------------------------------------------------------ zoom blur

bool ActionEvent_ZoomBlur::Validate() {
  // Fills in only what is unset, so an assigned volume or camera stays. The result depends on the
  // blur alone: a missing camera does not fail it, and callers test mainCamera themselves.
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  if (!volume && system) volume = dynamic_cast<Engine::Volume*>(system->cameraVolume());
  if (!mainCamera && system && system->cameraSystem()) mainCamera = system->cameraSystem()->gamePlayBaseCamera;
  if (!volume) {
    if (!warnedNoVolume_) Engine::Log::Warning("[ActionEvent_ZoomBlur] " + name() + ": no post-processing volume");
    warnedNoVolume_ = true;
    return false;
  }
  // Read anew on each call, so a changed profile on the volume is picked up by the next run.
  profile = volume->sharedProfile();
  radialBlur = profile ? profile->radialBlur : nullptr;
  return radialBlur != nullptr;
}

void ActionEvent_ZoomBlur::SetIntensity(float value) {
  if (radialBlur) radialBlur->intensity = value;
}

void ActionEvent_ZoomBlur::SetCenter(Engine::Vector2 screenPoint) {
  if (radialBlur) radialBlur->center = screenPoint;
}

// Call only after Validate has returned true: the tween's lambdas use the blur without a null
// test.
void ActionEvent_ZoomBlur::Play() {
  auto* collider = gameObject()->GetComponent<Engine::Collider>();
  // The collider, if there is one, is on just for the length of the blur; the completion callback
  // turns it off.
  if (collider) collider->SetEnabled(true);
  if (setPositiontoCamera && mainCamera) transform()->SetPosition(mainCamera->transform()->position());
  // Set before the tween is made, as this is the value it starts from. With intensity 1 and a
  // duration of 0.4 the linear fall passes 0.5 after 0.2 s.
  SetIntensity(intensity);
  // An earlier blur still running would write to the same intensity as the new one.
  blurTween_.Kill();
  // A local copy, so the lambdas need neither this component nor its radialBlur field, which
  // Validate may replace.
  std::shared_ptr<Engine::RadialBlur> blur = radialBlur;
  const Engine::Ref<Engine::Collider> col(collider);
  blurTween_ = Engine::Tween::To([blur] { return blur->intensity; }, [blur](float v) { blur->intensity = v; }, 0.0f, duration)
                   .SetEase(Engine::Ease::Linear)
                   .OnComplete([col] {
                     if (col) col->SetEnabled(false);
                   });
}

void ActionEvent_ZoomBlur::RunActionCore() {
  if (!Validate()) return;
  Play();
  if (mainCamera) {
    // Comes after Play because Play may move this object to the camera, and the centre has to use
    // the new position.
    const Engine::Vector3 p = mainCamera->WorldToScreenPoint(transform()->position());
    SetCenter({p.x, p.y});
  }
}

void ActionEvent_ZoomBlur::PlayZoom(const DamageInfo* damageInfo) {
  const float s = HitStrength::Of(damageInfo);
  // With the default minimum of 0.3, a strength of 0.2 gives 0.6 and plays at intensity 0.4; a
  // strength of 0.05 gives 0.15 and is dropped.
  if (3 * s < minimumIntensity) return;
  // Overwrites the configured value, so a later RunActionCore also starts from the strength of the
  // last hit.
  intensity = 2 * s;
  if (!Validate()) return;
  Play();
  // A hit's blur centres on its victim.
  EntityBase* victim = damageInfo ? damageInfo->victimBase.get() : nullptr;
  // Without a camera or a victim the centre keeps its previous value.
  if (mainCamera && victim) {
    auto* c = dynamic_cast<CharacterBase*>(victim);
    // A character is centred on its CenterRoot when it has one; other victims, and characters
    // without one, use their own transform.
    Engine::Transform* at = c && c->CenterRoot() ? c->CenterRoot() : victim->transform();
    const Engine::Vector3 p = mainCamera->WorldToScreenPoint(at->position());
    SetCenter({p.x, p.y});
  }
}

// Binds each class to the string it is looked up by, and the methods that messages can call to
// theirs. Changing a string breaks whatever refers to it.
void RegisterRenderActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  Engine::ClassRegistry::Register<Engine::ReflectionProbe>("Engine.ReflectionProbe");
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_ToonRimLightAdjust>(ns + "ActionEvent_ToonRimLightAdjust");
  ClassRegistry::RegisterMethod<ActionEvent_ToonRimLightAdjust>(
      "resumeEffect", [](ActionEvent_ToonRimLightAdjust& e, std::span<const MessageArg>) { e.resumeEffect(); });
  ClassRegistry::Register<ActionEvent_ToonEmissionLightAdjust>(ns + "ActionEvent_ToonEmissionLightAdjust");
  ClassRegistry::RegisterMethod<ActionEvent_ToonEmissionLightAdjust>(
      "resumeEffect", [](ActionEvent_ToonEmissionLightAdjust& e, std::span<const MessageArg>) { e.resumeEffect(); });
  ClassRegistry::Register<ActionEvent_ChangeInstanceMaterialColor>(ns + "ActionEvent_ChangeInstanceMaterialColor");
  ClassRegistry::Register<ActionEvent_ChangeAssetMaterialColor>(ns + "ActionEvent_ChangeAssetMaterialColor");
  ClassRegistry::Register<ActionEvent_SwitchMaterial>(ns + "ActionEvent_SwitchMaterial");
  ClassRegistry::Register<ActionEvent_SkyBoxBlend>(ns + "ActionEvent_SkyBoxBlend");
  ClassRegistry::Register<ActionEvent_EnableRendererFeature>(ns + "ActionEvent_EnableRendererFeature");
  ClassRegistry::Register<ActionEvent_DisableRendererFeature>(ns + "ActionEvent_DisableRendererFeature");
  ClassRegistry::Register<ActionEvent_BakeReflectionProbe>(ns + "ActionEvent_BakeReflectionProbe");
  ClassRegistry::RegisterMethod<ActionEvent_BakeReflectionProbe>(
      "Bake", [](ActionEvent_BakeReflectionProbe& e, std::span<const MessageArg>) { e.Bake(); });
  // Registered under its bare name, without the prefix the other action events here carry.
  ClassRegistry::Register<ActionEvent_ZoomBlur>("ActionEvent_ZoomBlur");
  ClassRegistry::RegisterMethod<ActionEvent_ZoomBlur>("PlayZoom", [](ActionEvent_ZoomBlur& e, std::span<const MessageArg> args) {
    // A call without arguments is passed on as a null DamageInfo.
    e.PlayZoom(args.empty() ? nullptr : Engine::ArgAs<DamageInfo>(args[0]));
  });
  ClassRegistry::RegisterMethod<ActionEvent_ZoomBlur>("SetIntensity", [](ActionEvent_ZoomBlur& e, std::span<const MessageArg> args) {
    // Only an argument that holds a float is taken; a missing one or one of another type is
    // ignored.
    if (const float* f = args.empty() ? nullptr : std::get_if<float>(&args[0])) e.SetIntensity(*f);
  });
}

}  // namespace Ravik::GamePlay

/*
 * Drives action events that change what the scene shows: rim light, tints, renderer features, sky,
 * probes, blur, particles, trails, lights, gravity, hierarchy and shape keys. The tests build
 * components in a test world, fire them with RunAction, step time by fixed amounts and compare
 * values during and after the effect. Order matters: targets are assigned before an event records
 * its originals, and recording comes before firing. Some state is global, namely the current
 * renderer data, the skybox, the hit strength function and the default ease; the last two are put
 * back at the end of their tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>
#include <memory>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventClasses.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Particle.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Render.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Transform.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowInstance.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowPool.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/json/JSONNode.h"
#include "engine/templates/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/Volume.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Ravik::GamePlay;
using Engine::Color;
using Engine::Material;
using Engine::MaterialPtr;

// Stands in for the hit strength function in the zoom blur test: 50 damage gives 0.05 and 200
// gives 0.2.
float DamageStrength(const DamageInfo& d) { return static_cast<float>(d.damage) / 1000.0f; }

class RenderEventTest : public Korvane::Testing::WorldTest {
 protected:
  // The trail test looks its events up by class name, which works only once the classes are
  // registered. The base SetUp runs first.
  void SetUp() override {
    WorldTest::SetUp();
    Engine::RegisterRenderClasses();
    RegisterActionEventCoreClasses();
  }
  template <class T>
  T* Add(const char* name = "Event") {
    // The new object is active, so Awake has run before the caller can set a field. A test whose
    // event records in Awake therefore calls it again or builds the object inactive.
    return world().CreateGameObject(name)->AddComponent<T>();
  }
  // A renderer whose own material starts as `m`.
  Engine::MeshRenderer* RendererWith(const MaterialPtr& m, const char* name = "Body") {
    auto* r = Add<Engine::MeshRenderer>(name);
    r->SetSharedMaterial(m);
    return r;
  }
};

// A toon material family: its two ramped floats, what it records besides, and its rim switch.
struct RimFamily {
  const char* name;
  const char* first;   // ramped to 0.9
  const char* second;  // ramped to 0.8
  std::vector<std::pair<const char*, float>> recorded;  // the material's own values, back after a resume
  // A function and not a property name, because the families differ in kind: two switch their rim
  // by shader keyword, one by an integer property.
  std::function<void(Material&, bool)> setSwitch;
  std::function<bool(const Material&)> switchOn;
  bool contrastFirst;  // the second float ramps over the first 0.1 s, the first waits
};

// Starts with a blue rim, so both the red target and the return to blue can be seen. `rimOn` also
// decides the way back, since the event records just the materials whose rim is already on.
MaterialPtr ToonOf(const RimFamily& f, bool rimOn) {
  auto m = std::make_shared<Material>("Toon");
  m->SetColor("_RimColor", Color(0, 0, 1, 1));
  for (const auto& [property, value] : f.recorded) m->SetFloat(property, value);
  f.setSwitch(*m, rimOn);
  return m;
}

// The rim flash by family: recorded materials ramp and come back, unrecorded ones switch their
// rim on and off again; the amount family ramps its contrast first; other materials stay.
TEST_F(RenderEventTest, RimFlashByFamily) {
  // Smoothness is listed as recorded but not compared at the peak; the loop after the return is
  // what checks it.
  const RimFamily power{"power", "_RimPower", "_RimLightAlign",
                        {{"_RimPower", 0.2f}, {"_RimLightAlign", 0.1f}, {"_RimLightSmoothness", 0.3f}},
                        [](Material& m, bool on) { m.SetKeyword("_RIMLIGHTING_ON", on); },
                        [](const Material& m) { return m.IsKeywordEnabled("_RIMLIGHTING_ON"); }, false};
  const RimFamily direction{"direction", "_RimDirStrength", "_RimDirRange",
                            {{"_RimDirStrength", 0.2f}, {"_RimDirRange", 0.1f}},
                            [](Material& m, bool on) { m.SetInt("_UseRim", on ? 1 : 0); },
                            [](const Material& m) { return m.GetInt("_UseRim") == 1; }, false};
  // `first` is the amount although the contrast moves first: the field order follows the 0.9 and
  // 0.8 targets, not time.
  const RimFamily amount{"amount", "_RimAmount", "_RimContrast",
                         {{"_RimAmount", 0.2f}, {"_RimContrast", 0.1f}},
                         [](Material& m, bool on) { m.SetKeyword("_Rim", on); },
                         [](const Material& m) { return m.IsKeywordEnabled("_Rim"); }, true};
  struct Case {
    const RimFamily* family;
    bool rimOn;
    bool resume;
  };
  // Rim on with a resume covers recorded values, rim off covers the switch going on and off again,
  // and the last case keeps the target values.
  const Case cases[] = {{&power, true, true},  {&power, false, true}, {&direction, false, true},
                        {&amount, false, true}, {&power, true, false}};
  for (const Case& c : cases) {
    const RimFamily& f = *c.family;
    SCOPED_TRACE(std::string(f.name) + (c.rimOn ? " on" : " off") + (c.resume ? "" : " kept"));
    auto* r = RendererWith(ToonOf(f, c.rimOn));
    auto* flash = Add<ActionEvent_ToonRimLightAdjust>();
    // Has to come before the first frame, because Start records from this list and would find
    // nothing later.
    flash->targetMaterial.emplace_back(r);
    flash->targetRimSetting = {0.9f, 0.8f, 0.7f, Color(1, 0, 0, 1)};
    flash->duration = 0.5f;
    flash->resumeOnFinish = c.resume;
    Frames(1);  // Start records
    // Fetched once and read to the end, so the flash must write into this same material instance.
    const MaterialPtr m = r->material();
    EXPECT_EQ(flash->targetRimLightDict.size(), c.rimOn ? 1u : 0u);
    flash->RunAction();
    // A frame of zero length lets the action begin without using up time, so the switch is seen on
    // at 0 s and the steps below count from there.
    Frames(1, 0.0f);
    EXPECT_TRUE(f.switchOn(*m)) << "switched on first";
    if (f.contrastFirst) {
      Frames(2, 0.05f);
      EXPECT_NEAR(m->GetFloat(f.second), 0.8f, 1e-4f) << "the contrast ramps in the first 0.1 s";
      // 0.2 is the material's own amount. It still stands here though the rim was off and nothing
      // was recorded.
      EXPECT_NEAR(m->GetFloat(f.first), 0.2f, 1e-4f) << "the amount waits";
      Frames(2, 0.05f);
      EXPECT_NEAR(m->GetFloat(f.first), 0.9f, 1e-4f) << "then the amount and the colour";
    } else {
      Frames(2, 0.05f);
      EXPECT_NEAR(m->GetFloat(f.first), 0.9f, 1e-4f);
      EXPECT_NEAR(m->GetFloat(f.second), 0.8f, 1e-4f);
    }
    EXPECT_EQ(m->GetColor("_RimColor"), Color(1, 0, 0, 1));
    // 0.6 s more. The plain families ramp for 0.1 s and return over 0.5 s, done at 0.6 s of 0.7 s;
    // the amount family ramps for 0.2 s and is done at 0.7 s of 0.8 s.
    Frames(12, 0.05f);  // past the return over `duration`
    if (!c.resume) {
      EXPECT_NEAR(m->GetFloat(f.first), 0.9f, 1e-4f) << "the target values stay";
      EXPECT_TRUE(f.switchOn(*m));
    } else if (c.rimOn) {
      for (const auto& [property, value] : f.recorded) EXPECT_NEAR(m->GetFloat(property), value, 1e-4f) << property;
      EXPECT_EQ(m->GetColor("_RimColor"), Color(0, 0, 1, 1)) << "the recorded colour";
      EXPECT_TRUE(f.switchOn(*m));
    } else {
      // An unrecorded material does not get its 0.2 and 0.1 back: both floats end at 0 and the
      // switch goes off.
      EXPECT_NEAR(m->GetFloat(f.first), 0.0f, 1e-4f);
      EXPECT_NEAR(m->GetFloat(f.second), 0.0f, 1e-4f);
      EXPECT_FALSE(f.switchOn(*m)) << "switched off after";
    }
  }
}

// A material of no rim family is left as it is.
TEST_F(RenderEventTest, RimFlashLeavesOtherMaterials) {
  auto m0 = std::make_shared<Material>("Toon");
  // A rim colour alone does not make a material part of a family; without the family's floats the
  // flash passes it by.
  m0->SetColor("_RimColor", Color(0, 0, 1, 1));
  m0->SetFloat("_Glossiness", 0.5f);
  auto* r = RendererWith(m0);
  auto* flash = Add<ActionEvent_ToonRimLightAdjust>();
  flash->targetMaterial.emplace_back(r);
  flash->targetRimSetting = {0.9f, 0.8f, 0.7f, Color(1, 0, 0, 1)};
  flash->duration = 0.5f;
  Frames(1);
  const MaterialPtr m = r->material();
  flash->RunAction();
  Frames(1, 0.0f);
  Frames(10, 0.1f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.5f);
  // Setting a float would create the property, so its absence shows that nothing was written.
  EXPECT_FALSE(m->HasProperty("_RimPower"));
}

// Instance colours with an immediate reset on three renderers: three resets, recorded colours.
TEST_F(RenderEventTest, InstanceColourImmediateResetPerRenderer) {
  auto* tint = Add<ActionEvent_ChangeInstanceMaterialColor>();
  const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
  for (const Color& c : colours) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    tint->renderers.emplace_back(RendererWith(m));
  }
  // Add already ran Awake while the list was empty, so without this second call no colour would be
  // recorded.
  tint->Awake();  // records with the renderers now set
  tint->toColor = Color(1, 1, 1, 1);
  tint->time = 0.2f;
  tint->enableReset = tint->immediateReset = true;
  tint->RunAction();
  // 0.25 s, just past the 0.2 s tint. The count shows one reset per renderer, and not one for the
  // whole event.
  Frames(5, 0.05f);
  EXPECT_EQ(tint->resetCount(), 3);
  // Another 0.3 s lets the way back finish; the colours are then compared by index, so a mix-up
  // between renderers would show.
  Frames(6, 0.05f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tint->renderers[i]->material()->color(), colours[i]) << i;
}

// Renderer features by name; sky blends a copy; the probe bakes after its time.
TEST_F(RenderEventTest, FeaturesSkyAndProbe) {
  auto data = std::make_shared<Engine::ScriptableRendererData>();
  // "OutlineThick" contains "Outline" and "Bloom" does not, which separates matching by part from
  // matching by equal name.
  for (const char* n : {"Outline", "OutlineThick", "Bloom"}) {
    auto f = std::make_shared<Engine::ScriptableRendererFeature>();
    f->name = n;
    f->isActive = false;
    data->rendererFeatures.push_back(f);
  }
  Engine::ScriptableRendererData::SetCurrent(data);
  auto* contain = Add<ActionEvent_EnableRendererFeature>();
  contain->rendererFeatureName = "Outline";
  contain->matchContain = true;
  contain->enableReset = true;
  contain->RunAction();
  EXPECT_TRUE(data->rendererFeatures[0]->isActive && data->rendererFeatures[1]->isActive);
  EXPECT_FALSE(data->rendererFeatures[2]->isActive);
  contain->ResetAction();
  EXPECT_FALSE(data->rendererFeatures[0]->isActive || data->rendererFeatures[1]->isActive);
  // matchContain keeps its default here, so "OutlineThick" has to stay off.
  auto* exact = Add<ActionEvent_EnableRendererFeature>();
  exact->rendererFeatureName = "Outline";
  exact->RunAction();
  EXPECT_TRUE(data->rendererFeatures[0]->isActive);
  EXPECT_FALSE(data->rendererFeatures[1]->isActive) << "only the equal name";
  auto* off = Add<ActionEvent_DisableRendererFeature>();
  off->rendererFeatureName = "Outline";
  off->RunAction();
  EXPECT_FALSE(data->rendererFeatures[0]->isActive);

  auto sky = std::make_shared<Material>("Skybox");
  sky->SetFloat("_CubemapTransition", 0);
  // The skybox is a global setting, so the event must replace it with a copy; blending in place
  // would change the shared material for good.
  Engine::RenderSettings::skybox = sky;
  auto* blend = Add<ActionEvent_SkyBoxBlend>();
  blend->duration = 0.2f;
  blend->RunAction();
  // 0.3 s, past the 0.2 s blend, so the transition is expected at its end value of 1.
  Frames(6, 0.05f);
  EXPECT_NE(Engine::RenderSettings::skybox, sky) << "a copy is installed";
  EXPECT_FLOAT_EQ(Engine::RenderSettings::skybox->GetFloat("_CubemapTransition"), 1.0f);
  EXPECT_FLOAT_EQ(sky->GetFloat("_CubemapTransition"), 0.0f) << "the asset is untouched";

  auto* probe = Add<Engine::ReflectionProbe>("Probe");
  auto* bake = Add<ActionEvent_BakeReflectionProbe>();
  // The event finds the probe by the name of its object, so both strings have to match.
  bake->probeName = "Probe";
  bake->duration = 0.5f;
  bake->RunAction();
  // The mode changes inside RunAction, before a frame has passed.
  EXPECT_EQ(probe->refreshMode, Engine::ReflectionProbe::RefreshMode::EveryFrame);
  // 0.6 s outlasts the 0.5 s duration. The probe then goes back to being rendered by script, with
  // exactly one such render made.
  Frames(12, 0.05f);
  EXPECT_EQ(probe->refreshMode, Engine::ReflectionProbe::RefreshMode::ViaScripting);
  EXPECT_EQ(probe->renderCount(), 1);
}

// The zoom blur by a hit's strength; without any volume validation fails with one warning.
TEST_F(RenderEventTest, ZoomBlurByStrength) {
  HitStrength::strength = &DamageStrength;
  auto* blur = Add<ActionEvent_ZoomBlur>();
  Engine::LogCapture log;
  // Has to run before a volume is added below, or validation would have something to find. The
  // second call fails as well but adds no further warning.
  EXPECT_FALSE(blur->Validate());
  EXPECT_FALSE(blur->Validate());
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);

  auto profile = std::make_shared<Engine::VolumeProfile>("Battle");
  profile->radialBlur = std::make_shared<Engine::RadialBlur>();
  auto* volume = Add<Engine::Volume>("Volume");
  volume->SetSharedProfile(profile);
  blur->volume = volume;
  blur->mainCamera = Add<Engine::Camera>("Camera");
  DamageInfo weak, strong;
  weak.damage = 50;
  strong.damage = 200;
  // A hit under the threshold leaves the blur untouched.
  blur->PlayZoom(&weak);
  EXPECT_EQ(profile->radialBlur->intensity, 0.0f) << "3 x 0.05 is below 0.3";
  blur->PlayZoom(&strong);
  // 3 x 0.2 is 0.6 and passes the 0.3 threshold, yet the intensity is 0.4, so the product is not
  // used as the intensity itself.
  EXPECT_FLOAT_EQ(profile->radialBlur->intensity, 0.4f);
  Frames(7, 0.05f);
  EXPECT_GT(profile->radialBlur->intensity, 0.0f) << "still on at 0.35 s";
  // 0.45 s in total, just beyond the fall.
  Frames(2, 0.05f);
  EXPECT_FLOAT_EQ(profile->radialBlur->intensity, 0.0f) << "down to 0 over 0.4 s";
  // The strength function is global, so it is cleared for whichever test runs next.
  HitStrength::strength = nullptr;
}

// Shadow particles: one pool per present system (an empty entry does not rebuild them), reused
// by later firings; a reset with stopOnReset releases them and the next firing makes new ones.
TEST_F(RenderEventTest, ShadowParticlePools) {
  auto* ps = Add<Engine::ParticleSystem>("Sparks");
  // A system that does not loop, with 0.2 s of emission and 0.1 s of particle life, ends well
  // within the 1.5 s waits below.
  ps->main.loop = false;
  ps->main.duration = 0.2f;
  ps->main.startLifetime = 0.1f;
  auto* play = Add<ActionEvent_PlayParticle>();
  play->useShadow = true;
  play->stopOnReset = true;
  // The second entry is empty on purpose: the list then holds one pool for two entries, and a
  // later firing must not take that difference as a reason to rebuild.
  play->m_particleSystem = {Engine::Ref<Engine::ParticleSystem>(ps), Engine::Ref<Engine::ParticleSystem>()};
  play->RunAction();
  ASSERT_EQ(play->shadowList.size(), 1u);
  // Kept aside because the list is already empty when the destroyed flag is read.
  const auto pool = play->shadowList[0];
  Frames(30, 0.05f);  // the copy plays out and waits in its pool
  play->RunAction();
  EXPECT_EQ(play->shadowList[0], pool) << "the same pool";
  // Passing true includes inactive objects, so a copy waiting in a pool would be counted too.
  const auto copies = world().FindObjectsOfType<ParticleSystemShadow::ParticleSystemShadowInstance>(true).size();
  EXPECT_EQ(copies, 1u) << "its copy reused";
  play->ResetAction();
  EXPECT_TRUE(play->shadowList.empty());
  EXPECT_TRUE(pool->destroyed);
  // The reset flags the pool at once, but a copy from the second firing may still be playing; it
  // is expected gone after these frames.
  Frames(30, 0.05f);
  EXPECT_EQ(world().FindObjectsOfType<ParticleSystemShadow::ParticleSystemShadowInstance>(true).size(), 0u);
  play->RunAction();
  ASSERT_EQ(play->shadowList.size(), 1u);
  EXPECT_NE(play->shadowList[0], pool);
}

// Trails take the overrides and get their recorded settings back; lights record once; the
// gravity ramp is half way at half its time and then stays.
TEST_F(RenderEventTest, TrailLightAndGravityRamp) {
  // Both variants, the spacing override authored by its own name.
  struct Case {
    const char* cls;
    // The JSON key of the spacing override, which differs between the two variants.
    const char* tickField;
    // Points to the trail field that the variant overrides, so one loop body can test time and
    // distance spacing alike.
    float CharacterTrail::*spacing;
  } cases[] = {{"Ravik.GamePlay.ActionEvent.ActionEvent_EnableCharacterTrail_ByTime", "overrideTickTimeGap",
                &CharacterTrail::trailCreateTimeGap},
               {"Ravik.GamePlay.ActionEvent.ActionEvent_EnableCharacterTrail_ByDistance", "overrideTickDistance",
                &CharacterTrail::trailCreateDistance}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Engine::GameObject* go = world().CreateGameObject("Trail");
    auto* trail = go->AddComponent<CharacterTrail>();
    trail->activeTime = 2;
    trail->trailLifeTime = 0.4f;
    (*trail).*c.spacing = 0.3f;
    Engine::GameObject* evGo = world().CreateGameObject("TrailEvent");
    // Held inactive so that Awake waits until the trail and the override are set; otherwise it
    // would record without a trail.
    evGo->SetActive(false);
    const Engine::ClassInfo* info = Engine::ClassRegistry::Find(c.cls);
    ASSERT_TRUE(info && info->addTo);
    // Both variants share this base, so the test can set fields and fire through one pointer
    // whichever class was added.
    auto* event = dynamic_cast<CharacterTrailEvent*>(info->addTo(*evGo));
    ASSERT_TRUE(event);
    event->trail = trail;
    event->useDefaultValue = false;
    Engine::JSONNode authored = Engine::JSONNode::Object();
    authored[c.tickField] = 0.15f;
    std::vector<std::string> problems;
    // The cast to void* yields the address of the complete object, which the erased field visitor
    // needs; a base pointer may have another address. `problems` must stay empty, so the key has
    // to be one the class knows.
    Engine::Fields::FromJsonErased(dynamic_cast<void*>(event), info->visitFields, authored, nullptr, &problems);
    EXPECT_TRUE(problems.empty());
    evGo->SetActive(true);  // Awake records
    event->RunAction();
    // Only the spacing was authored, so the 1.0 here and the 0.2 life time come from the event's
    // own defaults.
    EXPECT_FLOAT_EQ(trail->activeTime, 1.0f);
    EXPECT_FLOAT_EQ((*trail).*c.spacing, 0.15f);
    EXPECT_FLOAT_EQ(trail->trailLifeTime, 0.2f);
    event->ResetAction();
    EXPECT_FLOAT_EQ(trail->activeTime, 2.0f);
    EXPECT_FLOAT_EQ((*trail).*c.spacing, 0.3f);
    EXPECT_FLOAT_EQ(trail->trailLifeTime, 0.4f);
  }

  auto* sun = Add<Engine::Light>("Sun");
  sun->type = Engine::LightType::Directional;
  sun->intensity = 1.5f;
  auto* dim = Add<ActionEvent_AdjustLightIntensity>();
  // The light is looked up on firing and not here, so there is no target yet and nothing to
  // restore.
  dim->ResetAction();
  EXPECT_FALSE(dim->targetLight) << "a reset before any firing does nothing";
  dim->targetLightIntensity = 0.5f;
  dim->duration = 0.1f;
  dim->RunAction();
  Frames(4, 0.05f);
  // The light stands at 0.5 now. Recording again at this point would take 0.5 for the original,
  // and the later reset could not bring back 1.5.
  dim->RunAction();
  EXPECT_FLOAT_EQ(dim->originLightIntensity, 1.5f) << "recorded before the first firing";
  EXPECT_EQ(dim->targetLight.get(), sun);
  dim->ResetAction();
  Frames(4, 0.05f);
  EXPECT_FLOAT_EQ(sun->intensity, 1.5f);
  dim->ResetOnFinish = true;
  dim->RunAction();
  // 0.1 s is exactly the first tween, so the target value is caught at its end, before the way
  // back begins.
  Frames(2, 0.05f);
  EXPECT_NEAR(sun->intensity, 0.5f, 1e-4f) << "the return follows the first tween";
  Frames(3, 0.05f);
  EXPECT_NEAR(sun->intensity, 1.5f, 1e-4f);

  Engine::GameObject* fx = world().CreateGameObject("Falling");
  // Inactive until the system and both limits are set, so the ramp starts with its final settings.
  fx->SetActive(false);
  auto* falling = fx->AddComponent<Engine::ParticleSystem>();
  auto* ramp = fx->AddComponent<ActionEvent_ParticleGravityDelay>();
  ramp->m_ParticleSystem = falling;
  ramp->GravityMultiplierMin = 2;
  ramp->GravityMultiplierMax = 4;
  fx->SetActive(true);
  Frames(30, 0.05f);  // 1.5 s
  // The ramp lasts 3 s and starts from 0, so at 1.5 s the limits 2 and 4 stand at 1 and 2.
  EXPECT_NEAR(falling->main.gravityModifierMin, 1.0f, 0.02f);
  EXPECT_NEAR(falling->main.gravityModifierMax, 2.0f, 0.04f);
  // 3.5 s in total, past the end, so the value read next is the last one written.
  Frames(40, 0.05f);
  const float last = falling->main.gravityModifierMax;
  Frames(10, 0.05f);
  EXPECT_EQ(falling->main.gravityModifierMax, last) << "from 3 s on it stays";
  EXPECT_NEAR(last, 4.0f, 0.05f);
}

}  // namespace

namespace {

// Transforms: detaching keeps world poses, last child first; multi shape keys blend on from where
// an earlier firing stood.
TEST_F(RenderEventTest, DetachAndShapeKeys) {
  Engine::GameObject* parent = world().CreateGameObject("Parent");
  parent->transform()->SetPosition({1, 2, 3});
  std::vector<Engine::Transform*> kids;
  for (const char* n : {"A", "B", "C"}) {
    Engine::GameObject* k = world().CreateGameObject(n, parent->transform());
    // The size before the push is the child's index, so the local x is 0, 1 and 2, and with the
    // parent at x = 1 the world x is 1, 2 and 3.
    k->transform()->SetLocalPosition({static_cast<float>(kids.size()), 0, 0});
    kids.push_back(k->transform());
  }
  auto* detach = Add<ActionEvent_DetachAllChild>();
  detach->target = parent->transform();
  detach->RunAction();
  EXPECT_EQ(parent->transform()->childCount(), 0);
  for (size_t i = 0; i < kids.size(); ++i) {
    EXPECT_EQ(kids[i]->parent(), nullptr);
    EXPECT_NEAR(kids[i]->position().x, 1.0f + static_cast<float>(i), 1e-4f);
  }
  const auto roots = world().activeScene()->GetRootGameObjects();
  const auto at = [&](Engine::Transform* t) {
    // Gives the position among the scene's roots; an object that is not there would yield the
    // list's size.
    return std::find(roots.begin(), roots.end(), t->gameObject()) - roots.begin();
  };
  EXPECT_LT(at(kids[2]), at(kids[0])) << "the last child first";

  auto* face = Add<Engine::SkinnedMeshRenderer>("Face");
  auto* blend = Add<ActionEvent_TweenShapeKeyMulti>();
  blend->targetList.emplace_back(face);
  blend->duration = 0.5f;
  blend->endValue = {100, 50};
  const Engine::Ease defaultEase = Engine::Tween::DefaultEase();
  // Linear easing makes the values in between easy to predict: 0.2 s of 0.5 s towards 100 is 40.
  // The default is global, so the old one is saved first and put back at the end.
  Engine::Tween::SetDefaultEase(Engine::Ease::Linear);
  blend->RunAction();
  Frames(4, 0.05f);
  const float w0 = face->GetBlendShapeWeight(0);
  EXPECT_NEAR(w0, 40.0f, 1.0f) << "0.2 s into the first blend";
  blend->endValue = {0, 0};
  blend->RunAction();
  // The indices are the renderer, then the shape key.
  EXPECT_NEAR(blend->startValueList[0][0], w0, 1e-4f) << "goes on from where it stood";
  EXPECT_EQ(Engine::Tween::ActiveCount(), 1) << "the first blend is killed, not left paused";
  // 0.25 s into the second blend. From about 40, half of a full 0.5 s leaves 20; had it kept just
  // the 0.3 s left from the first blend, less than 7 would remain.
  Frames(5, 0.05f);
  EXPECT_NEAR(face->GetBlendShapeWeight(0), w0 / 2, 1.0f) << "half of a full 0.5 s";
  // 0.55 s since the second firing, so the blend has ended.
  Frames(6, 0.05f);
  EXPECT_NEAR(face->GetBlendShapeWeight(0), 0.0f, 1e-3f);
  Engine::Tween::SetDefaultEase(defaultEase);
}

}  // namespace

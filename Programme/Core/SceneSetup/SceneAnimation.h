#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace Game {

class SceneAnimation;

// Drives every decoration motion of its scene from one update, scaled by one speed factor
// (0 freezes them all).
class SceneAnimationManager : public Engine::Component {
 public:
  using Extends = Engine::Extends<SceneAnimationManager, Engine::Component>;
  float simulationSpeed = 1;
  Engine::Event<float> onSceneAnimationUpdate;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("simulationSpeed", simulationSpeed);
  }
  void Update() override;

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// Base of the endless decoration motions: follows its scene's manager while enabled.
class SceneAnimation : public Engine::Component {
 public:
  using Extends = Engine::Extends<SceneAnimation, Engine::Component>;
  Engine::Ref<SceneAnimationManager> sceneAnimationManager;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("sceneAnimationManager", sceneAnimationManager);
  }
  // The scene's manager, made when the scene has none.
  void RegSceneAnimation();
  virtual void OnUpdate(float simulationSpeed) {}

  void Awake() override { RegSceneAnimation(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  Engine::Event<float>::Token token_ = 0;
};

// Turns about its own axes by (x, y, z) degrees a frame at speed 1.
class SceneAnimation_Rotation : public SceneAnimation {
 public:
  using Extends = Engine::Extends<SceneAnimation_Rotation, SceneAnimation>;
  float x = 0, y = 0, z = 0;
  template <class V>
  void VisitFields(V& v) {
    SceneAnimation::VisitFields(v);
    v("x", x);
    v("y", y);
    v("z", z);
  }
  void OnUpdate(float simulationSpeed) override;
};

// Scrolls its renderer's own material by `tilingSpeed` a second at speed 1.
class SceneAnimation_TextureTiling : public SceneAnimation {
 public:
  using Extends = Engine::Extends<SceneAnimation_TextureTiling, SceneAnimation>;
  Engine::Vector2 tilingSpeed{0, 0};
  Engine::MaterialPtr material;
  template <class V>
  void VisitFields(V& v) {
    SceneAnimation::VisitFields(v);
    v("tilingSpeed", tilingSpeed);
  }
  void Start() override;
  void OnUpdate(float simulationSpeed) override;
};

// Drifts by `translation` a frame at speed 1 with a companion copy `cloneTranslation` away;
// each wraps back to where the copy started once it passes `LoopMax` from the start, so the
// two leapfrog endlessly.
class SceneAnimation_TranslationLoop : public SceneAnimation {
 public:
  using Extends = Engine::Extends<SceneAnimation_TranslationLoop, SceneAnimation>;
  Engine::Vector3 translation{0, 0, 0};
  Engine::Vector3 oPosPosition{0, 0, 0};
  Engine::Vector3 cloneTranslation{0, 0, 0};
  Engine::Vector3 LoopMax{0, 0, 0};
  bool reverse = false;
  template <class V>
  void VisitFields(V& v) {
    SceneAnimation::VisitFields(v);
    v("translation", translation);
    v("oPosPosition", oPosPosition);
    v("cloneTranslation", cloneTranslation);
    v("LoopMax", LoopMax);
    v("reverse", reverse);
  }
  void Start() override;
  void OnUpdate(float simulationSpeed) override;
};

// Registers the decoration classes (idempotent).
void RegisterSceneSetupClasses();

}  // namespace Game

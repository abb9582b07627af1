/*
 * Moves scene decorations in step with one manager per scene. On Awake a motion finds that manager
 * or creates it, on enable it subscribes to the manager's event, and on disable it drops the
 * subscription. Each manager Update then passes the shared speed to the subscribed motions, whose
 * OnUpdate turns it into a rotation, a texture scroll or a looping drift. The manager has to be
 * set before OnEnable runs, because OnEnable does nothing without one.
 */
#include "Programme/Core/SceneSetup/SceneAnimation.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/templates/Templates.h"

namespace Game {

void SceneAnimationManager::Update() {
  if (onSceneAnimationUpdate.Empty()) return;
  onSceneAnimationUpdate.Invoke(simulationSpeed);
}

void SceneAnimation::RegSceneAnimation() {
  // A manager that is already set is kept, so calling this again neither searches nor creates.
  if (sceneAnimationManager) return;
  Engine::Scene* scene = gameObject()->scene();
  if (scene) {
    for (Engine::GameObject* root : scene->GetRootGameObjects()) {
      if (auto* found = root->GetComponentInChildren<SceneAnimationManager>(true)) {
        sceneAnimationManager = found;
        return;
      }
    }
  }
  Engine::World& world = Engine::World::Get();
  Engine::GameObject* holder = world.CreateGameObject("SceneAnimationManager");
  // Placed in the motion's own scene so that the next motion to wake there finds it among the
  // roots instead of creating a second manager.
  if (scene) world.MoveGameObjectToScene(holder, scene);
  sceneAnimationManager = holder->AddComponent<SceneAnimationManager>();
}

void SceneAnimation::OnEnable() {
  // A nonzero token_ means subscribed. Subscribing again would overwrite the first token, and that
  // subscription could then no longer be removed.
  if (!sceneAnimationManager || token_) return;
  token_ = sceneAnimationManager->onSceneAnimationUpdate.Subscribe([this](float speed) { OnUpdate(speed); });
}

void SceneAnimation::OnDisable() {
  if (token_ && sceneAnimationManager) sceneAnimationManager->onSceneAnimationUpdate.Unsubscribe(token_);
  token_ = 0;
}

void SceneAnimation_Rotation::OnUpdate(float s) { transform()->Rotate({x * s, y * s, z * s}, true); }

void SceneAnimation_TextureTiling::Start() {
  if (auto* renderer = GetComponent<Engine::Renderer>(); renderer && renderer->sharedMaterial())
    material = renderer->material();
}

void SceneAnimation_TextureTiling::OnUpdate(float s) {
  if (!material) return;
  // Scaled by frame time, unlike the rotation and the drift: a tilingSpeed of 0.5 at speed 2 over
  // a 0.02 s frame adds 0.02.
  material->SetMainTextureOffset(material->mainTextureOffset() + tilingSpeed * (s * Engine::Time::deltaTime()));
}

void SceneAnimation_TranslationLoop::Start() {
  // The companion copy only moves.
  if (gameObject()->name().find("(Clone)") != std::string::npos) return;
  // The signs are flipped before the copy is made. The copy leaves Start early, so it does not
  // flip them a second time.
  if (reverse) {
    translation = -translation;
    cloneTranslation = -cloneTranslation;
    LoopMax = -LoopMax;
  }
  Engine::Transform* self = transform();
  const Engine::Vector3 start = self->localPosition();
  Engine::GameObject* copy = Engine::Instantiate(gameObject(), self->parent(), true);
  if (copy) {
    if (!self->parent() && gameObject()->scene() && copy->scene() != gameObject()->scene())
      Engine::World::Get().MoveGameObjectToScene(copy, gameObject()->scene());
    copy->SetName(gameObject()->name() + "(Clone)");
    copy->transform()->SetLocalScale(self->localScale());
    copy->transform()->SetLocalPosition(start + cloneTranslation);
    // The twin gets the original's start, not its own shifted position, so both wrap at the same
    // bound and return to the same place.
    if (auto* twin = copy->GetComponent<SceneAnimation_TranslationLoop>()) twin->oPosPosition = start;
  }
  oPosPosition = start;
}

void SceneAnimation_TranslationLoop::OnUpdate(float s) {
  Engine::Transform* self = transform();
  const Engine::Vector3 p = self->localPosition() + translation * s;
  const Engine::Vector3 bound = oPosPosition + LoopMax;
  // One axis past its bound is enough to wrap. The comparison is strict, so an axis with no drift
  // and a LoopMax of 0 never triggers it. With start 0, a drift of 1, LoopMax 10 and
  // cloneTranslation -10 on x, reaching 11 puts the object at -10.
  const bool past = reverse ? (p.y < bound.y || p.x < bound.x || p.z < bound.z)
                            : (p.y > bound.y || p.x > bound.x || p.z > bound.z);
  self->SetLocalPosition(past ? oPosPosition + cloneTranslation : p);
}

void RegisterSceneSetupClasses() {
  using Engine::ClassRegistry;
  // The manager is registered first and stands for the whole group, so finding it means a call has
  // already been made.
  if (ClassRegistry::Find<SceneAnimationManager>()) return;
  ClassRegistry::Register<SceneAnimationManager>("Game.SceneAnimationManager");
  ClassRegistry::Register<SceneAnimation>("Game.SceneAnimation");
  ClassRegistry::Register<SceneAnimation_Rotation>("Game.SceneAnimation_Rotation");
  ClassRegistry::Register<SceneAnimation_TextureTiling>("Game.SceneAnimation_TextureTiling");
  ClassRegistry::Register<SceneAnimation_TranslationLoop>("Game.SceneAnimation_TranslationLoop");
}

}  // namespace Game

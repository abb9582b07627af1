/*
 * A play call stores its limits and sets isActivated; Update then counts the remaining time down
 * and calls CreateTrail whenever the chosen time gap or distance is reached. CreateTrail bakes
 * each skinned mesh into an object of its own and starts a RemoveAfter routine for it. The list
 * liveCopies_ tracks these objects so that OnDisable can destroy those whose routines will not
 * finish.
 */
#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"

#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"

namespace Ravik::GamePlay {

void CharacterTrail::Play_ByTime(float lifeTime, float createTimeGap, float copyLifeTime) {
  activeTime = lifeTime;
  trailCreateTimeGap = createTimeGap;
  trailLifeTime = copyLifeTime;
  Play_ByTime();
}

void CharacterTrail::Play_ByTime() {
  playMode = PlayMode::ByTime;
  currentTrailCreateTimeCD = 0.0f;  // the first set comes on the first frame
  currentLifeTime = activeTime;
  isActivated = true;
}

void CharacterTrail::Play_ByDistance(float lifeTime, float createDistance, float copyLifeTime) {
  activeTime = lifeTime;
  trailCreateDistance = createDistance;
  trailLifeTime = copyLifeTime;
  Play_ByDistance();
}

void CharacterTrail::Play_ByDistance() {
  playMode = PlayMode::ByDistance;
  // Squared once per play, so a change to trailCreateDistance during a play has no effect until
  // the next Play_ByDistance.
  trailCreateDistanceSqr = trailCreateDistance * trailCreateDistance;
  lastPos = SpawnPoint()->position();
  accumulateMovedDistance = 0.0f;
  currentLifeTime = activeTime;
  isActivated = true;
}

void CharacterTrail::Start() {
  if (!autoStart) return;
  if (playMode == PlayMode::ByDistance)
    Play_ByDistance();
  else
    Play_ByTime();
}

void CharacterTrail::Update() {
  if (!isActivated) return;
  const float dt = Engine::Time::deltaTime();
  currentLifeTime -= dt;
  if (playMode == PlayMode::ByDistance) {
    const Engine::Vector3 pos = SpawnPoint()->position();
    // Sums the path length, not the displacement since the last copy, so pacing back and forth
    // counts too. With a distance of 0.5, two frames of 0.3 give 0.6, and 0.36 against 0.25 makes
    // a set.
    accumulateMovedDistance += Engine::Vector3::Distance(lastPos, pos);
    if (accumulateMovedDistance * accumulateMovedDistance >= trailCreateDistanceSqr) {
      CreateTrail();
      accumulateMovedDistance = 0.0f;  // the excess is dropped
    }
    lastPos = pos;
  } else {
    currentTrailCreateTimeCD -= dt;
    if (currentTrailCreateTimeCD <= 0.0f) {
      CreateTrail();
      // With a gap of 0.1 and frames of 0.04 the countdown runs 0.06, 0.02, -0.02, so a set comes
      // every third frame, 0.12 seconds apart. A long frame still makes only one set.
      currentTrailCreateTimeCD = trailCreateTimeGap;  // the overshoot is dropped
    }
  }
  // Tested after the spawning above, so the last frame can still make a set, and an activeTime of
  // 0 lasts one frame.
  if (activeTime >= 0.0f && currentLifeTime <= 0.0f) isActivated = false;
}

void CharacterTrail::CreateTrail() {
  // The flag also covers an empty result: meshes added under the character after the first copy
  // are not picked up.
  if (!meshesSearched_) {
    meshesSearched_ = true;
    for (Engine::SkinnedMeshRenderer* smr : gameObject()->GetComponentsInChildren<Engine::SkinnedMeshRenderer>())
      skinnedMeshRenderers.emplace_back(smr);
  }
  Engine::Transform* spawn = SpawnPoint();
  const int layer = customLayer.empty() ? -1 : Engine::LayerMask::NameToLayer(customLayer);
  // RemoveAfter destroys copies without touching this list, so dead entries are pruned here.
  std::erase_if(liveCopies_, [](const Engine::Ref<Engine::GameObject>& c) { return !c; });
  Engine::World& world = gameObject()->world();
  for (const auto& ref : skinnedMeshRenderers) {
    Engine::SkinnedMeshRenderer* smr = ref.get();
    // A mesh that is gone, or has nothing to draw, makes no copy.
    if (!smr || !smr->sharedMesh()) continue;
    Engine::GameObject* copy = world.CreateGameObject(name() + "_Trail");
    if (layer >= 0) copy->SetLayer(layer);
    copy->transform()->SetPositionAndRotation(spawn->position(), spawn->rotation());
    auto* renderer = copy->AddComponent<Engine::MeshRenderer>();
    auto* filter = copy->AddComponent<Engine::MeshFilter>();
    // Each copy gets its own mesh; with a shared one, the next bake would change the pose of
    // earlier copies.
    auto baked = std::make_shared<Engine::Mesh>();
    smr->BakeMesh(*baked);
    filter->SetMesh(baked);
    renderer->SetSharedMaterials(
        std::vector<Engine::MaterialPtr>(static_cast<size_t>(smr->sharedMesh()->subMeshCount()), mat));
    Engine::Ref<Engine::GameObject> copyRef(copy);
    liveCopies_.push_back(copyRef);
    StartCoroutine(RemoveAfter(copyRef, trailLifeTime));
  }
}

void CharacterTrail::OnDisable() {
  // The removal routines stop with this component; take their copies along.
  Engine::World& world = gameObject()->world();
  if (!world.isTearingDown())
    for (auto& copy : liveCopies_)
      if (copy) world.Destroy(copy.get());
  liveCopies_.clear();
}

Engine::Transform* CharacterTrail::SpawnPoint() const {
  Engine::Transform* t = positionToSpawn.get();
  return t ? t : transform();
}

// The reference object is taken by value because the routine outlives the call that started it; a
// C++ reference parameter could dangle after the wait.
Engine::Routine CharacterTrail::RemoveAfter(Engine::Ref<Engine::GameObject> copy, float seconds) {
  co_await Engine::Seconds{seconds};
  if (copy) Engine::Destroy(copy.get());  // its baked mesh goes with its filter
}

}  // namespace Ravik::GamePlay

#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

// Afterimages of a character: while playing, periodically freezes the pose of every skinned
// mesh under it into a static copy drawn with `mat`, and removes each copy after a short life.
// Copies are spaced by time or by distance covered.
class CharacterTrail : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterTrail, Engine::Component>;
  enum class PlayMode : int { ByTime = 0, ByDistance = 1 };

  float activeTime = 2.0f;  // seconds a play lasts; negative plays until stopped
  PlayMode playMode = PlayMode::ByTime;
  // Where copies are placed and whose movement is measured (this object when unset).
  Engine::Ref<Engine::Transform> positionToSpawn;
  Engine::MaterialPtr mat;
  float trailLifeTime = 0.2f;
  float trailCreateTimeGap = 0.1f;
  float trailCreateDistance = 0.5f;
  std::string customLayer;  // render layer of the copies; empty or unknown: the default layer
  bool autoStart = false;
  bool isActivated = false;

  // Found once, on the first copy, and kept for the component's life.
  std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>> skinnedMeshRenderers;
  float currentTrailCreateTimeCD = 0.0f;
  float trailCreateDistanceSqr = 0.0f;
  Engine::Vector3 lastPos;
  float accumulateMovedDistance = 0.0f;
  float currentLifeTime = 0.0f;

  void Play_ByTime(float lifeTime, float createTimeGap, float copyLifeTime);
  void Play_ByTime();
  void Play_ByDistance(float lifeTime, float createDistance, float copyLifeTime);
  void Play_ByDistance();
  // Makes one set of copies now.
  void CreateTrail();

  void Start() override;
  void Update() override;
  void OnDisable() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("activeTime", activeTime);
    v("playMode", playMode);
    v("positionToSpawn", positionToSpawn);
    v("mat", mat);
    v("trailLifeTime", trailLifeTime);
    v("trailCreateTimeGap", trailCreateTimeGap);
    v("trailCreateDistance", trailCreateDistance);
    v("customLayer", customLayer);
    v("autoStart", autoStart);
  }

 private:
  Engine::Transform* SpawnPoint() const;
  Engine::Routine RemoveAfter(Engine::Ref<Engine::GameObject> copy, float seconds);

  bool meshesSearched_ = false;
  // Copies still in the scene; removed with the component when their routines cannot run.
  std::vector<Engine::Ref<Engine::GameObject>> liveCopies_;
};

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::CharacterTrail::PlayMode> {
  using E = Ravik::GamePlay::CharacterTrail::PlayMode;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::ByTime, "ByTime"}, {E::ByDistance, "ByDistance"}};
};
}  // namespace Engine

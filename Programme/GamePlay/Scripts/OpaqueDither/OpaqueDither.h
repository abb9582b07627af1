#pragma once
#include <vector>

#include "Programme/GamePlay/Scripts/CameraController/CameraHelpers.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Camera;
class MeshFilter;
class Renderer;
}  // namespace Engine

namespace Ravik::GamePlay {

class GamePlaySystem;

// Whether a followed object's screen point falls inside the screen rectangle of a renderer's
// world bounds while the object is farther from the camera than the bounds' centre.
class ScreenOverlapChecker : public Engine::Component {
 public:
  using Extends = Engine::Extends<ScreenOverlapChecker, Engine::Component>;
  Engine::Ref<Engine::Renderer> renderer;
  bool autoUpdate = true;
  Engine::Ref<Engine::Camera> cam;
  Engine::Ref<Engine::Transform> target;
  bool isTargetBehind = false;

  // The last evaluation, kept for inspection.
  Engine::Vector2 target_Object_CamDistance;
  Engine::Vector2 screenSize;
  Engine::Vector3 boundMin, boundMin_Alter, boundMax, boundMax_Alter;
  Engine::Vector3 screenMin, screenMin_Alter, screenMax, screenMax_Alter;
  Engine::Vector2 screenMin_Merged, screenMax_Merged;
  Engine::Vector4 screenFinal;
  Engine::Vector3 targetScreenPos;

  bool IsOverlap(Engine::Vector3 worldPosition);
  static Engine::Vector3 FlipXY_AgainstZ(Engine::Vector3 screenPos);
  float ScreenClampX(float x) const;
  float ScreenClampY(float y) const;
  static bool AABB(Engine::Vector2 min, Engine::Vector2 max, Engine::Vector2 checkTarget);
  bool IsOnScreen(Engine::Vector2 point) const;

  void Update() override;
  virtual void OnUpdate();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("renderer", renderer);
    v("autoUpdate", autoUpdate);
    v("cam", cam);
    v("target", target);
  }
};

// Scenery that fades out (vertex alpha, then its renderer off) while the controlled character
// stands behind it on screen, checked five times a second, and fades back when clear.
class AutoOpaqueDither : public ScreenOverlapChecker {
 public:
  using Extends = Engine::Extends<AutoOpaqueDither, ScreenOverlapChecker>;
  Engine::Ref<Engine::MeshFilter> meshFilter;
  std::vector<Engine::Ref<Engine::MeshFilter>> subTargetList;
  Engine::Ref<GamePlaySystem> system;
  Engine::Tweener tween;
  float refreshCD = 0;
  float RefreshRate = 0.2f;
  float HideTime = 0.5f;
  float alpha = 1;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Finds the battle system and sets up from it (again in 1 s when there is none).
  void FindSystem();
  void Setup(GamePlaySystem* sys);
  void OnUpdate() override;
  void Refresh();
  void Hide();
  void UnHide();

  template <class V>
  void VisitFields(V& v) {
    ScreenOverlapChecker::VisitFields(v);
    v("meshFilter", meshFilter);
    v("subTargetList", subTargetList);
    v("RefreshRate", RefreshRate);
    v("HideTime", HideTime);
  }

};

// Scenery faded by the probe of an OpaqueDitherRaycaster, to targetAlpha.
class OpaqueDitherObject : public Engine::Component {
 public:
  using Extends = Engine::Extends<OpaqueDitherObject, Engine::Component>;
  Engine::Ref<Engine::Renderer> renderer;
  Engine::Ref<Engine::MeshFilter> meshFilter;
  std::vector<Engine::Ref<Engine::MeshFilter>> subTargetList;
  Engine::Tweener tween;
  float HideTime = 0.5f;
  float targetAlpha = 0;
  float alpha = 1;

  bool isHided() const { return isHided_; }
  void Hide();
  void UnHide();
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("renderer", renderer);
    v("meshFilter", meshFilter);
    v("subTargetList", subTargetList);
    v("HideTime", HideTime);
    v("targetAlpha", targetAlpha);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  bool isHided_ = false;
};

// The camera probe that fades every OpaqueDitherObject between the controlled character and
// the camera, and brings back those the last probe no longer passes through.
class OpaqueDitherRaycaster : public CameraCollisionDetection {
 public:
  using Extends = Engine::Extends<OpaqueDitherRaycaster, CameraCollisionDetection>;
  Engine::Ref<GamePlaySystem> system;
  std::vector<Engine::Ref<OpaqueDitherObject>> opaqueDitherObjectList;

  void OnStart() override;
  void FindSystem();
  void Setup(GamePlaySystem* sys);
  void Raycast() override;
  void OnRaycastHit(const Engine::RaycastHit& closestHitPoint, std::span<const Engine::RaycastHit> hits, int hitCount,
                    float distance) override;
  void OnRaycastMiss() override;

 private:
  std::vector<Engine::Ref<OpaqueDitherObject>> nextList_;
};

// The dither components enabled on active objects, in every world: each joins on enable and
// leaves on disable, so watchers read them without walking the scene.
struct EnabledDithers {
  static const std::vector<AutoOpaqueDither*>& autoDithers() { return autos_; }
  static const std::vector<OpaqueDitherObject*>& objects() { return objects_; }

 private:
  friend class AutoOpaqueDither;
  friend class OpaqueDitherObject;
  inline static std::vector<AutoOpaqueDither*> autos_;
  inline static std::vector<OpaqueDitherObject*> objects_;
};

// Vertex colour white with alpha `a` on the filter and every sub-target.
void SetDitherAlpha(Engine::MeshFilter* main, const std::vector<Engine::Ref<Engine::MeshFilter>>& subs, float a);

void RegisterOpaqueDitherClasses();

}  // namespace Ravik::GamePlay

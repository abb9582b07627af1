#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace Engine {
class Camera;
class GameObject;
class ScriptableRendererData;
class VirtualCamera;
}  // namespace Engine

namespace Ravik::GamePlay {

// A throttled probe from the followed object towards the camera that reports the nearest
// collider in between; subclasses decide what to do with it.
class CameraCollisionDetection : public Engine::Component {
 public:
  using Extends = Engine::Extends<CameraCollisionDetection, Engine::Component>;
  static constexpr std::string_view IgnoreTag = "Player";
  static constexpr int InitialHitBufferSize = 16;

  Engine::Ref<Engine::Camera> cam;
  Engine::Ref<Engine::Transform> target;
  int checkLayer = -1;
  float minDistance = 0;
  Engine::Vector3 targetPosOffset{0, 0, 0};
  float raycastTimeGap = 0.3f;
  float raycastTimeCD = 0;
  std::vector<Engine::RaycastHit> s_HitBuffer = std::vector<Engine::RaycastHit>(InitialHitBufferSize);

  // The filtered query: every hit along the ray (back faces too, triggers never) into the
  // buffer; the nearest whose object is not tagged ignoreTag is the answer. A full buffer
  // doubles for the next query (this one's hits stay at its front).
  static bool Raycast(const Engine::Ray& ray, Engine::RaycastHit& hitInfo, int& hitCount, float rayLength,
                      int layerMask, std::string_view ignoreTag, std::vector<Engine::RaycastHit>& buffer);

  void Start() override { OnStart(); }
  void Update() override;

  virtual void OnStart();
  virtual void Raycast();
  virtual void OnRaycastHit(const Engine::RaycastHit& closestHitPoint, std::span<const Engine::RaycastHit> hits,
                            int hitCount, float distance) {}
  virtual void OnRaycastMiss() {}
  virtual void OnUpdate() { Raycast(); }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("cam", cam);
    v("target", target);
    v("checkLayer", checkLayer);
    v("minDistance", minDistance);
    v("targetPosOffset", targetPosOffset);
    v("raycastTimeGap", raycastTimeGap);
  }
};

// Stretches a mask mesh under the camera along the probe while something blocks the view.
class AutoCameraMask : public CameraCollisionDetection {
 public:
  using Extends = Engine::Extends<AutoCameraMask, CameraCollisionDetection>;
  Engine::Ref<Engine::GameObject> mask;

  void OnRaycastHit(const Engine::RaycastHit& closestHitPoint, std::span<const Engine::RaycastHit> hits, int hitCount,
                    float distance) override;
  void OnRaycastMiss() override;

  template <class V>
  void VisitFields(V& v) {
    CameraCollisionDetection::VisitFields(v);
    v("mask", mask);
  }
};

// Every frame pushes the virtual camera's near clip plane past whatever stands between the
// camera and its look-at point; restores it when nothing does.
class AutoNearClippingPlane : public Engine::Component {
 public:
  using Extends = Engine::Extends<AutoNearClippingPlane, Engine::Component>;
  Engine::Ref<Engine::VirtualCamera> vCam;
  int cullingMask = -1;
  float minDistance = 0;
  Engine::Vector3 targetPosOffset{0, 0, 0};
  float nearClippingPlaneOffset = 0.2f;
  std::optional<float> originNearClipPlane;
  // Shared by every instance.
  static std::vector<Engine::RaycastHit> s_HitBuffer;

  void LateUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("vCam", vCam);
    v("cullingMask", cullingMask);
    v("minDistance", minDistance);
    v("targetPosOffset", targetPosOffset);
    v("nearClippingPlaneOffset", nearClippingPlaneOffset);
  }
};

class EngineUtils {
 public:
  // The renderer data of the active pipeline asset, or null when there is none that carries it.
  static Engine::ScriptableRendererData* GetCurrentScriptableRendererData();
};

// Keeps its object at a fixed distance and bearing around a target, facing it.
class OrbitAround : public Engine::Component {
 public:
  using Extends = Engine::Extends<OrbitAround, Engine::Component>;
  Engine::Ref<Engine::Transform> target;
  float distance = 1;
  float targetYOffset = 0;
  float angle = 0;

  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("target", target);
    v("distance", distance);
    v("targetYOffset", targetYOffset);
    v("angle", angle);
  }
};

void RegisterCameraHelperClasses();

}  // namespace Ravik::GamePlay

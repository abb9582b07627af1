/*
 * Probes the line from a followed point to the camera and reacts to what blocks it. ProbeRay
 * builds the ray, and the static Raycast collects the hits and picks the nearest one without the
 * ignored tag. CameraCollisionDetection does this on a timer and passes the outcome to
 * OnRaycastHit or OnRaycastMiss, which AutoCameraMask overrides to stretch or hide its mask.
 * AutoNearClippingPlane runs the same query in LateUpdate with a buffer of its own class.
 * OrbitAround is separate and merely places its object around a target.
 */
#include "Programme/GamePlay/Scripts/CameraController/CameraHelpers.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/VirtualCamera.h"

namespace Ravik::GamePlay {

namespace {
// Origin and direction of the probe from `from` towards `to`, skipping minDistance next to
// `from`; its length may come out negative (the query then finds nothing).
Engine::Ray ProbeRay(Engine::Vector3 from, Engine::Vector3 to, float minDistance, float& length) {
  const Engine::Vector3 d = to - from;
  const float m = d.magnitude();
  // For points 10 apart and a minDistance of 1, the ray starts 1 along the line and is 9 long.
  // Points that nearly coincide get a zero direction instead of a division by almost 0.
  length = m - minDistance;
  const Engine::Vector3 u = m > 0.00001f ? d / m : Engine::Vector3::zero();
  return Engine::Ray(from + u * minDistance, u);
}

// The query without the ignore-tag choice: hits into the buffer, back faces on, triggers off.
int QueryAll(const Engine::Ray& ray, float rayLength, int layerMask, std::vector<Engine::RaycastHit>& buffer) {
  // The back face switch is a global physics setting, so its old value is put back after the query
  // for other users.
  const bool backfaces = Engine::Physics::queriesHitBackfaces();
  Engine::Physics::SetQueriesHitBackfaces(true);
  const int n = Engine::Physics::RaycastNonAlloc(ray.origin, ray.direction, buffer, rayLength, layerMask,
                                                 Engine::QueryTriggerInteraction::Ignore);
  Engine::Physics::SetQueriesHitBackfaces(backfaces);
  return n;
}

// Scans all hits, so their order in the buffer doesn't matter; of two at equal distance the
// earlier one wins. out is written only on success.
bool Nearest(std::span<const Engine::RaycastHit> hits, std::string_view ignoreTag, Engine::RaycastHit& out) {
  const Engine::RaycastHit* best = nullptr;
  for (const auto& h : hits) {
    if (!h.collider || h.collider->gameObject()->CompareTag(ignoreTag)) continue;
    if (!best || h.distance < best->distance) best = &h;
  }
  if (!best) return false;
  out = *best;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- CameraCollisionDetection

bool CameraCollisionDetection::Raycast(const Engine::Ray& ray, Engine::RaycastHit& hitInfo, int& hitCount,
                                       float rayLength, int layerMask, std::string_view ignoreTag,
                                       std::vector<Engine::RaycastHit>& buffer) {
  hitInfo = {};
  // An empty buffer would have no room for hits; it occurs after the reset below clears the shared
  // one.
  if (buffer.empty()) buffer.resize(InitialHitBufferSize);
  // Only the first hitCount entries belong to this query; those behind them may be left from
  // earlier ones.
  hitCount = QueryAll(ray, rayLength, layerMask, buffer);
  if (!Nearest(std::span<const Engine::RaycastHit>(buffer.data(), static_cast<size_t>(hitCount)), ignoreTag, hitInfo))
    return false;
  // There may have been more: the next query has room for twice as many.
  if (hitCount == static_cast<int>(buffer.size())) buffer.resize(buffer.size() * 2);
  return true;
}

// The first timed probe therefore comes one full gap after the start. An override that leaves
// raycastTimeCD at 0 gets no timed probes, as Update counts down only from above 0.
void CameraCollisionDetection::OnStart() { raycastTimeCD = raycastTimeGap; }

void CameraCollisionDetection::Update() {
  // A gap of 0 means a probe on every frame, without the countdown.
  if (raycastTimeGap == 0) {
    OnUpdate();
    return;
  }
  if (raycastTimeCD > 0) {
    raycastTimeCD -= Engine::Time::deltaTime();
    // Due at 0 too: a countdown that lands exactly on 0 would otherwise never probe again.
    if (raycastTimeCD <= 0) {
      OnUpdate();
      raycastTimeCD = raycastTimeGap;
    }
  }
}

void CameraCollisionDetection::Raycast() {
  if (!cam || !target) return;
  const Engine::Vector3 o = target->position() + targetPosOffset;
  float length = 0;
  // The ray runs from the target to the camera, so the nearest hit is the one closest to the
  // target.
  const Engine::Ray ray = ProbeRay(o, cam->transform()->position(), minDistance, length);
  Engine::RaycastHit hit;
  int count = 0;
  if (Raycast(ray, hit, count, length, checkLayer, IgnoreTag, s_HitBuffer))
    OnRaycastHit(hit, std::span<const Engine::RaycastHit>(s_HitBuffer.data(), static_cast<size_t>(count)), count, length);
  else
    OnRaycastMiss();
}

// ---------------------------------------------------------------- AutoCameraMask

void AutoCameraMask::OnRaycastHit(const Engine::RaycastHit&, std::span<const Engine::RaycastHit>, int, float distance) {
  if (!mask) return;
  mask->SetActive(true);
  Engine::Transform* t = mask->transform();
  Engine::Vector3 s = t->localScale();
  // distance is the length of the whole probe, not the distance to the obstacle: a probe of 9 with
  // the mask at local z 2 gives a z scale of 7.
  s.z = distance - t->localPosition().z;
  t->SetLocalScale(s);
}

void AutoCameraMask::OnRaycastMiss() {
  if (mask) mask->SetActive(false);
}

// ---------------------------------------------------------------- AutoNearClippingPlane

std::vector<Engine::RaycastHit> AutoNearClippingPlane::s_HitBuffer;

namespace {
const bool kResetRegistered = [] {
  Engine::Singletons::Register([] { AutoNearClippingPlane::s_HitBuffer.clear(); });
  return true;
}();
}  // namespace

void AutoNearClippingPlane::LateUpdate() {
  if (!vCam) return;
  // Must be read before the first overwrite below, since later the lens may hold a value set here.
  if (!originNearClipPlane) originNearClipPlane = vCam->lens.nearClipPlane;
  const Engine::Vector3 p = Engine::VirtualCamera::PointOf(vCam->lookAt.get()) + targetPosOffset;
  const Engine::Vector3 c = vCam->state().position;
  float length = 0;
  const Engine::Ray ray = ProbeRay(p, c, minDistance, length);
  Engine::RaycastHit hit;
  int count = 0;
  // The ray starts at the look-at side, so the hit nearest to it is the obstacle farthest from the
  // camera, and clipping past that one also clips those in front. A hit 4 from the camera with the
  // default offset 0.2 sets the plane to 4.2.
  if (CameraCollisionDetection::Raycast(ray, hit, count, length, cullingMask, CameraCollisionDetection::IgnoreTag,
                                        s_HitBuffer))
    vCam->lens.nearClipPlane = (c - hit.point).magnitude() + nearClippingPlaneOffset;
  else
    vCam->lens.nearClipPlane = *originNearClipPlane;
}

// ---------------------------------------------------------------- EngineUtils

Engine::ScriptableRendererData* EngineUtils::GetCurrentScriptableRendererData() {
  return Engine::ScriptableRendererData::Current().get();
}

// ---------------------------------------------------------------- OrbitAround

void OrbitAround::Update() {
  if (!target) return;
  const Engine::Vector3 t = target->position();
  const float a = angle * Engine::Mathf::Deg2Rad;
  // The bearing is measured from the z axis towards x: with distance 2, angle 0 puts the object at
  // z + 2 and angle 90 at x + 2. Its height is kept, so distance is horizontal only.
  transform()->SetPosition({t.x + distance * std::sin(a), transform()->position().y, t.z + distance * std::cos(a)});
  transform()->LookAt(t + Engine::Vector3(0, targetYOffset, 0));
}

void RegisterCameraHelperClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<CameraCollisionDetection>("Ravik.GamePlay.CameraCollisionDetection");
  ClassRegistry::Register<AutoCameraMask>("Ravik.GamePlay.AutoCameraMask");
  ClassRegistry::Register<AutoNearClippingPlane>("Ravik.GamePlay.AutoNearClippingPlane");
  ClassRegistry::Register<OrbitAround>("Ravik.GamePlay.OrbitAround");
}

}  // namespace Ravik::GamePlay

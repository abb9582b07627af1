/*
 * Fades scenery that stands between the camera and the controlled character. AutoOpaqueDither
 * compares its own renderer's screen rectangle with the character on a timer, while
 * OpaqueDitherRaycaster hides each OpaqueDitherObject its probe hits and restores those it has
 * left. Both get their target and camera from the battle system through Setup, which may run well
 * after start. The fades themselves are tweens of vertex alpha made by FadeDither, one per
 * component.
 */
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"

#include <algorithm>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

void SetDitherAlpha(Engine::MeshFilter* main, const std::vector<Engine::Ref<Engine::MeshFilter>>& subs, float a) {
  const Engine::Color c{1, 1, 1, a};
  Game::Common::SetMeshVerticesColor(main, c);
  for (const auto& f : subs)
    if (f) Game::Common::SetMeshVerticesColor(f.get(), c);
}

namespace {
// Null without a system or a controlled character; Refresh and Raycast then keep the target they
// had.
Engine::Transform* ControlledTransform(GamePlaySystem* sys) {
  return sys && sys->character ? sys->character->transform() : nullptr;
}
// Kills `d`'s running fade and fades its vertex alpha from `from` to `to` over its hide time.
template <class D>
Engine::Tweener& FadeDither(D* d, float from, float to) {
  // Two live tweens would write different alphas to the same vertices, so the old one stops first.
  d->tween.Kill();
  const Engine::Ref<D> self(d);
  d->tween = Engine::Tween::Value(from, to, d->HideTime,
                                  [self](float t) {
                                    // The component may be destroyed while the fade runs, so each
                                    // step tests the reference.
                                    if (!self) return;
                                    SetDitherAlpha(self->meshFilter.get(), self->subTargetList, t);
                                    self->alpha = t;
                                  })
                 .SetEase(Engine::Ease::EaseOutCirc)
                 .SetTarget(d);
  return d->tween;
}
Engine::Camera* BaseCamera(GamePlaySystem* sys) {
  CameraSystem* cs = sys ? sys->cameraSystem() : nullptr;
  return cs ? cs->gamePlayBaseCamera.get() : nullptr;
}

// Finds the battle system: none yet, again in a second; not ready, at its ready event.
template <class T>
void FindBattleSystem(T* self) {
  const Engine::Ref<T> ref(self);
  GamePlaySystem* sys = GamePlaySystem::GetInstance();
  if (!sys) {
    // FindSystem leads back into this function, so the search repeats until a system exists. If
    // the component goes away first, ref tests false and the chain ends.
    RavikCommon::CoroutineReceiver::Register(
        [ref] {
          if (ref) ref->FindSystem();
        },
        1.0f, false);
    return;
  }
  if (GamePlaySystem::battleFieldReady) {
    self->Setup(sys);
    return;
  }
  const Engine::Ref<GamePlaySystem> sysRef(sys);
  sys->OnGamePlaySystemReadyExtra += [ref, sysRef] {
    // Either object may be gone by the time the event fires, so both references are tested.
    if (ref && sysRef) ref->Setup(sysRef.get());
  };
}
}  // namespace

// ---------------------------------------------------------------- ScreenOverlapChecker

Engine::Vector3 ScreenOverlapChecker::FlipXY_AgainstZ(Engine::Vector3 p) {
  // Points behind the camera project mirrored, so their signs are turned back: (300, 200, -1)
  // becomes (-300, -200, -1), which the clamp in IsOverlap later limits to the screen edge.
  if (p.z < 0) {
    p.x = -p.x;
    p.y = -p.y;
  }
  return p;
}

float ScreenOverlapChecker::ScreenClampX(float x) const { return std::clamp(x, 0.0f, screenSize.x); }
float ScreenOverlapChecker::ScreenClampY(float y) const { return std::clamp(y, 0.0f, screenSize.y); }

// Edges count as inside, so a rectangle clamped to zero width can still contain a point lying on
// it.
bool ScreenOverlapChecker::AABB(Engine::Vector2 min, Engine::Vector2 max, Engine::Vector2 p) {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

// Zero is outside and the far edge inside: on a screen 1920 wide, x = 0 fails and x = 1920 passes.
bool ScreenOverlapChecker::IsOnScreen(Engine::Vector2 p) const {
  return p.x > 0 && p.x <= screenSize.x && p.y > 0 && p.y <= screenSize.y;
}

// Rejects by depth first, then compares the projected point with the rectangle around the
// projected bounds. The intermediate values go to members, and an early return leaves the later
// ones as the previous evaluation set them.
bool ScreenOverlapChecker::IsOverlap(Engine::Vector3 worldPosition) {
  if (!cam || !target || !renderer) {
    RavikCommon::EditorDebug::LogWarning("[ScreenOverlapChecker] No Camera/Target/Renderer is set for evaluate!");
    return false;
  }
  screenSize = {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
  const Engine::Vector3 camPos = cam->transform()->position();
  const Engine::Bounds bounds = renderer->bounds();
  target_Object_CamDistance = {(target->position() - camPos).sqrMagnitude(), (bounds.center - camPos).sqrMagnitude()};
  // Squared lengths are enough for an ordering. A target 3 units away and a centre 5 units away
  // give 9 < 25, so the target is in front and cannot be covered.
  if (target_Object_CamDistance.x < target_Object_CamDistance.y) return false;

  boundMin = bounds.center - bounds.extents;
  boundMax = bounds.center + bounds.extents;
  // Exchanging z between the two extreme corners gives two more corners of the box, so four points
  // shape the screen rectangle.
  boundMin_Alter = {boundMin.x, boundMin.y, boundMax.z};
  boundMax_Alter = {boundMax.x, boundMax.y, boundMin.z};

  screenMin = cam->WorldToScreenPoint(boundMin);
  screenMax = cam->WorldToScreenPoint(boundMax);
  targetScreenPos = cam->WorldToScreenPoint(worldPosition);
  // One extreme corner behind the camera is still accepted, because the flip below handles it;
  // with both behind, there is no overlap.
  if (targetScreenPos.z <= 0 || (screenMin.z <= 0 && screenMax.z <= 0)) return false;

  screenMin_Alter = cam->WorldToScreenPoint(boundMin_Alter);
  screenMax_Alter = cam->WorldToScreenPoint(boundMax_Alter);
  const Engine::Vector3 pts[4] = {FlipXY_AgainstZ(screenMin), FlipXY_AgainstZ(screenMax),
                                  FlipXY_AgainstZ(screenMin_Alter), FlipXY_AgainstZ(screenMax_Alter)};
  Engine::Vector2 lo{pts[0].x, pts[0].y}, hi = lo;
  for (const auto& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // On a 1920 by 1080 screen, lo (-200, 100) and hi (500, 1300) become (0, 100) and (500, 1080).
  screenMin_Merged = {ScreenClampX(lo.x), ScreenClampY(lo.y)};
  screenMax_Merged = {ScreenClampX(hi.x), ScreenClampY(hi.y)};
  screenFinal = {screenMin_Merged.x, screenMin_Merged.y, screenMax_Merged.x, screenMax_Merged.y};
  return AABB(screenMin_Merged, screenMax_Merged, {targetScreenPos.x, targetScreenPos.y});
}

void ScreenOverlapChecker::Update() {
  if (autoUpdate) OnUpdate();
}

void ScreenOverlapChecker::OnUpdate() {
  if (target) isTargetBehind = IsOverlap(target->position());
}

// ---------------------------------------------------------------- AutoOpaqueDither

void AutoOpaqueDither::Start() { FindBattleSystem(this); }
void AutoOpaqueDither::OnEnable() { EnabledDithers::autos_.push_back(this); }
// The registry holds raw pointers, so a component has to take itself out here.
void AutoOpaqueDither::OnDisable() { std::erase(EnabledDithers::autos_, this); }
void AutoOpaqueDither::FindSystem() { FindBattleSystem(this); }

void AutoOpaqueDither::Setup(GamePlaySystem* sys) {
  system = sys;
  target = ControlledTransform(sys);
  cam = BaseCamera(sys);
  // Waits one full interval before the first check. OnUpdate counts down only from a positive
  // value, so a RefreshRate of 0 or less means it makes no checks.
  refreshCD = RefreshRate;
}

// Replaces the base's test on every update with a countdown. With the default 0.2 and frames of
// 0.06 s, refreshCD is 0.02 after three frames and -0.04 after the fourth, which runs Refresh.
void AutoOpaqueDither::OnUpdate() {
  if (!target || !cam) return;
  if (refreshCD > 0) {
    refreshCD -= Engine::Time::deltaTime();
    if (refreshCD <= 0) {
      Refresh();
      refreshCD = RefreshRate;
    }
  }
}

void AutoOpaqueDither::Refresh() {
  // The player may have switched characters.
  if (Engine::Transform* t = ControlledTransform(system.get())) target = t;
  if (!target) return;
  const bool r = IsOverlap(target->position());
  // Only a change starts a fade. Without this test each refresh would restart the tween, and with
  // the default times (0.2 s between checks, 0.5 s to fade) it would not finish.
  if (r == isTargetBehind) return;
  isTargetBehind = r;
  r ? Hide() : UnHide();
}

void AutoOpaqueDither::Hide() {
  const Engine::Ref<AutoOpaqueDither> self(this);
  // The renderer goes off only once the fade has ended, since switching it off earlier would cut
  // the fade short.
  FadeDither(this, 1, 0).OnComplete([self] {
    if (self && self->renderer) self->renderer->SetEnabled(false);
  });
}

void AutoOpaqueDither::UnHide() {
  // Hide may have switched the renderer off, and the fade-in would not be seen unless it is on
  // first.
  if (renderer) renderer->SetEnabled(true);
  FadeDither(this, 0, 1);
}

// ---------------------------------------------------------------- OpaqueDitherObject

void OpaqueDitherObject::OnEnable() { EnabledDithers::objects_.push_back(this); }
void OpaqueDitherObject::OnDisable() { std::erase(EnabledDithers::objects_, this); }

void OpaqueDitherObject::Hide() {
  // isHided_ is set when the fade begins, not when it ends, so repeated probe hits during the fade
  // return here instead of restarting it.
  if (!renderer || !meshFilter || isHided_) return;
  isHided_ = true;
  const Engine::Ref<OpaqueDitherObject> self(this);
  FadeDither(this, 1, targetAlpha).OnComplete([self] {
    // A partial targetAlpha such as 0.3 keeps the renderer on, leaving the scenery see-through
    // rather than gone.
    if (self && self->renderer && self->targetAlpha == 0) self->renderer->SetEnabled(false);
  });
}

void OpaqueDitherObject::UnHide() {
  if (!renderer || !meshFilter || !isHided_) return;
  isHided_ = false;
  renderer->SetEnabled(true);
  FadeDither(this, targetAlpha, 1);
}

// ---------------------------------------------------------------- OpaqueDitherRaycaster

void OpaqueDitherRaycaster::OnStart() {
  CameraCollisionDetection::OnStart();
  FindBattleSystem(this);
}
void OpaqueDitherRaycaster::FindSystem() { FindBattleSystem(this); }

void OpaqueDitherRaycaster::Setup(GamePlaySystem* sys) {
  system = sys;
  target = ControlledTransform(sys);
  cam = BaseCamera(sys);
}

void OpaqueDitherRaycaster::Raycast() {
  // Follows the character the player controls now.
  if (Engine::Transform* t = ControlledTransform(system.get())) target = t;
  CameraCollisionDetection::Raycast();
}

// Hides what this probe hits, then restores what only the previous probe hit. With a previous list
// of A and B and hits on B and C, B's Hide returns early, C fades out and A fades back.
void OpaqueDitherRaycaster::OnRaycastHit(const Engine::RaycastHit&, std::span<const Engine::RaycastHit> hits,
                                         int hitCount, float) {
  nextList_.clear();
  // The smaller of the two bounds keeps the loop inside the span.
  const int n = std::min(hitCount, static_cast<int>(hits.size()));
  for (int i = 0; i < n; ++i) {
    if (!hits[i].collider) continue;
    auto* o = hits[i].collider->gameObject()->GetComponent<OpaqueDitherObject>();
    if (!o) continue;
    // One object can be hit through several colliders; it is listed once.
    if (std::any_of(nextList_.begin(), nextList_.end(), [o](const auto& r) { return r.get() == o; })) continue;
    o->Hide();
    nextList_.emplace_back(o);
  }
  for (const auto& old : opaqueDitherObjectList) {
    if (!old) continue;
    if (std::none_of(nextList_.begin(), nextList_.end(), [&old](const auto& r) { return r == old; })) old->UnHide();
  }
  // The swap makes this probe's list the previous one for the next call, and lets both vectors
  // reuse their storage.
  std::swap(opaqueDitherObjectList, nextList_);
}

void OpaqueDitherRaycaster::OnRaycastMiss() {
  for (const auto& o : opaqueDitherObjectList)
    if (o) o->UnHide();
  // The next hit then starts with no earlier objects to restore.
  opaqueDitherObjectList.clear();
}

void RegisterOpaqueDitherClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ScreenOverlapChecker>("Ravik.GamePlay.ScreenOverlapChecker");
  ClassRegistry::Register<AutoOpaqueDither>("Ravik.GamePlay.AutoOpaqueDither");
  ClassRegistry::Register<OpaqueDitherObject>("Ravik.GamePlay.OpaqueDitherObject");
  ClassRegistry::Register<OpaqueDitherRaycaster>("Ravik.GamePlay.OpaqueDitherRaycaster");
}

}  // namespace Ravik::GamePlay

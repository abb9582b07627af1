// Transform and rect-transform shortcuts, shakes and punches.
#include <algorithm>
#include <cmath>

#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCore.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// The lambdas of these tweens hold the transform as a raw pointer, so the target matters: through
// a targetHandle the tween finds out that the object is gone and dies before the getter or setter
// touches it.
Tweener Targeted(Tweener tweener, Transform* t) {
  tweener.SetTarget(static_cast<const Object*>(t));
  return tweener;
}

// A tween that does nothing and is already dead, for a missing transform.
Tweener Missing(const char* what) {
  Log::Warning(std::string("Tween: ") + what + " without a transform");
  // With no getter DoStartup would fail, and with no setter Apply would write nothing, so this
  // tween cannot touch anything even if it is stepped.
  return Tweener(detail::MakeValueTween<float>(nullptr, nullptr, 0.0f, 0.0f));
}

float SafeDuration(float seconds) { return seconds >= 0.0f ? seconds : 0.0f; }

// vibrato counts segments per second: 10 over 0.5 s gives 5, while 10 over 0.1 s gives 1 and is
// raised to 2. The callers need one swing plus the closing zero, and divide by the count less 1.
// The upper limit is tested before the cast, which is undefined beyond the range of int.
int SegmentCount(float duration, int vibrato) {
  float n = std::round(static_cast<float>(std::max(vibrato, 0)) * SafeDuration(duration));
  return std::max(2, n > 10000.0f ? 10000 : static_cast<int>(n));
}

// Any unit vector at right angles to `v`.
Vector3 Perpendicular(Vector3 v) {
  // Expects a unit vector. The cross product with up shrinks to nothing as v nears vertical, so
  // right is used there: (0, 1, 0) gives (0, 0, -1).
  Vector3 axis = Vector3::Cross(v, std::fabs(v.y) < 0.9f ? Vector3::up() : Vector3::right());
  return axis.normalized();
}

}  // namespace

namespace detail {

// Swing ends of a shake: each swing reverses the last one, turned by a random angle up to
// `randomness` about a random axis at right angles to it, scaled per axis by `strength`.
void DrawShakePath(std::vector<Vector3>& points, float duration, Vector3 strength, int vibrato,
                   float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  const int segments = SegmentCount(duration, vibrato);
  RandomSource& random = Random::Shared();
  // Harmonic allows half the turn, so a randomness of 90 gives -45..45. fabs keeps the range in
  // order for a negative randomness.
  const float limit = std::fabs(mode == ShakeRandomnessMode::Harmonic ? randomness * 0.5f : randomness);
  points.clear();
  points.reserve(static_cast<size_t>(segments));
  Vector3 dir = random.onUnitSphere();
  for (int i = 0; i < segments - 1; ++i) {
    if (i > 0) {
      float angle = random.Range(-limit, limit);
      // side spun about dir can point anywhere at right angles to it. Turning -dir about that axis
      // leaves just `angle` between the new swing and a straight reversal; with angles of 0 the
      // shake stays on one line.
      Vector3 side = Perpendicular(dir);
      float spin = random.Range(0.0f, 360.0f);
      Vector3 axis = Quaternion::AngleAxis(spin, dir) * side;
      dir = (Quaternion::AngleAxis(angle, axis) * (-dir)).normalized();
    }
    float fade = 1.0f;
    if (fadeOut) {
      // With 5 segments there are 4 swings and f runs 0, 0.25, 0.5, 0.75. Linear fading gives 1,
      // 0.75, 0.5, 0.25; Harmonic about 1, 0.85, 0.5, 0.15, which holds on longer at first and
      // dies away sooner.
      float f = static_cast<float>(i) / static_cast<float>(segments - 1);
      fade = mode == ShakeRandomnessMode::Harmonic ? 0.5f * (1.0f + std::cos(Mathf::PI * f)) : 1.0f - f;
    }
    // strength is applied to the stored copy, not to dir, so the next swing still turns from a
    // unit vector. An axis with strength 0 stays still.
    points.push_back(Vector3::Scale(dir, strength) * fade);
  }
  points.push_back(Vector3::zero());
}

// Swing ends of a punch: out by `punch`, back by `elasticity` of the swing, shrinking linearly.
void DrawPunchPath(std::vector<Vector3>& points, Vector3 punch, float duration, int vibrato,
                   float elasticity) {
  const int segments = SegmentCount(duration, vibrato);
  // At 0 the return swings stop at the origin; at 1 they are as strong as the outward ones, apart
  // from the decay.
  elasticity = Mathf::Clamp01(elasticity);
  points.clear();
  points.reserve(static_cast<size_t>(segments));
  // With 5 segments, a punch of 1 and elasticity 0.5, decay falls 1, 0.75, 0.5, 0.25 and the
  // points are 1, -0.375, 0.5, -0.125 and the closing 0.
  for (int i = 0; i < segments - 1; ++i) {
    float decay = 1.0f - static_cast<float>(i) / static_cast<float>(segments - 1);
    float sign = i % 2 == 0 ? 1.0f : -elasticity;
    points.push_back(punch * (decay * sign));
  }
  points.push_back(Vector3::zero());
}

}  // namespace detail

namespace {

std::vector<Vector3> ShakePoints(float duration, Vector3 strength, int vibrato, float randomness,
                                 bool fadeOut, ShakeRandomnessMode mode) {
  std::vector<Vector3> points;
  detail::DrawShakePath(points, duration, strength, vibrato, randomness, fadeOut, mode);
  return points;
}

std::vector<Vector3> PunchPoints(Vector3 punch, float duration, int vibrato, float elasticity) {
  std::vector<Vector3> points;
  detail::DrawPunchPath(points, punch, duration, vibrato, elasticity);
  return points;
}

// Common end of the shakes and punches. The core is filled in before Register hands it over; a
// missing getter or setter is dealt with afterwards, so the manager already holds the dead tween
// and can drop it in Compact.
template <class T>
Tweener PathTween(std::function<T()> getter, std::function<void(T)> setter, float duration,
                  std::vector<Vector3> points, const Object* target) {
  auto core = MakePooledShared<detail::PathCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->points = std::move(points);
  core->duration = SafeDuration(duration);
  core->easeFn = Easing::Linear;
  // Without a target TargetAlive is always true, so whatever the getter and setter use must
  // outlive the tween.
  if (target) {
    core->targetKey = target;
    core->targetHandle = target->handle();
  }
  detail::Register(core);
  if (!core->getter || !core->setter) {
    Log::Warning("Tween: a shake or punch needs a getter and a setter");
    core->KillSilently();
  }
  return Tweener(core);
}

}  // namespace

// ---- moves ---------------------------------------------------------------------------------

Tweener Tween::Move(Transform* t, Vector3 to, float duration) {
  // The start is read by the getter in DoStartup, after any delay, not here. All three axes are
  // written on each step, so this does not mix with MoveX, MoveY or MoveZ on the same transform.
  if (!t) return Missing("Move");
  return Targeted(To([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration), t);
}
Tweener Tween::MoveX(Transform* t, float to, float duration) {
  if (!t) return Missing("MoveX");
  return Targeted(To([t] { return t->position().x; },
                     [t](float v) {
                       // Reads the position again on each step and replaces x alone, so MoveX,
                       // MoveY and MoveZ can run side by side and changes made to y and z by other
                       // code survive.
                       Vector3 p = t->position();
                       p.x = v;
                       t->SetPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::MoveY(Transform* t, float to, float duration) {
  if (!t) return Missing("MoveY");
  return Targeted(To([t] { return t->position().y; },
                     [t](float v) {
                       Vector3 p = t->position();
                       p.y = v;
                       t->SetPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::MoveZ(Transform* t, float to, float duration) {
  if (!t) return Missing("MoveZ");
  return Targeted(To([t] { return t->position().z; },
                     [t](float v) {
                       Vector3 p = t->position();
                       p.z = v;
                       t->SetPosition(p);
                     },
                     to, duration),
                  t);
}
// Works in the parent's space, so the transform goes on following a moving parent; Move would pull
// it back to a world position on each step.
Tweener Tween::LocalMove(Transform* t, Vector3 to, float duration) {
  if (!t) return Missing("LocalMove");
  return Targeted(
      To([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, duration), t);
}
Tweener Tween::LocalMoveX(Transform* t, float to, float duration) {
  if (!t) return Missing("LocalMoveX");
  return Targeted(To([t] { return t->localPosition().x; },
                     [t](float v) {
                       Vector3 p = t->localPosition();
                       p.x = v;
                       t->SetLocalPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::LocalMoveY(Transform* t, float to, float duration) {
  if (!t) return Missing("LocalMoveY");
  return Targeted(To([t] { return t->localPosition().y; },
                     [t](float v) {
                       Vector3 p = t->localPosition();
                       p.y = v;
                       t->SetLocalPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::LocalMoveZ(Transform* t, float to, float duration) {
  if (!t) return Missing("LocalMoveZ");
  return Targeted(To([t] { return t->localPosition().z; },
                     [t](float v) {
                       Vector3 p = t->localPosition();
                       p.z = v;
                       t->SetLocalPosition(p);
                     },
                     to, duration),
                  t);
}

// ---- rotations -----------------------------------------------------------------------------

Tweener Tween::Rotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode) {
  if (!t) return Missing("Rotate");
  // Euler angles are blended as three plain numbers here, so whole turns count: 0 to 720 about y
  // spins twice, where the quaternion path would see no turn at all. A start read as 350 also goes
  // to 10 the long way, back through 340 degrees.
  if (mode == RotateMode::FastBeyond360)
    return Targeted(To([t] { return t->eulerAngles(); }, [t](Vector3 e) { t->SetEulerAngles(e); },
                       toEuler, duration),
                    t);
  return RotateQuaternion(t, Quaternion::Euler(toEuler), duration);
}
Tweener Tween::LocalRotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode) {
  if (!t) return Missing("LocalRotate");
  if (mode == RotateMode::FastBeyond360)
    return Targeted(To([t] { return t->localEulerAngles(); },
                       [t](Vector3 e) { t->SetLocalEulerAngles(e); }, toEuler, duration),
                    t);
  return LocalRotateQuaternion(t, Quaternion::Euler(toEuler), duration);
}
Tweener Tween::RotateQuaternion(Transform* t, Quaternion to, float duration) {
  if (!t) return Missing("RotateQuaternion");
  // As T is Quaternion, a relative `to` is multiplied after the start rotation, and Incremental
  // loops repeat the turn through Math<Quaternion>::Increment.
  return Targeted(To([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, to, duration), t);
}
Tweener Tween::LocalRotateQuaternion(Transform* t, Quaternion to, float duration) {
  if (!t) return Missing("LocalRotateQuaternion");
  return Targeted(
      To([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, to, duration), t);
}
// Identity only fills the place of the end until DoStartup asks endAtStartup. The direction is
// thus taken from where the transform stands when the tween starts, and is not corrected if it
// moves while turning.
Tweener Tween::LookAt(Transform* t, Vector3 worldPosition, float duration, Vector3 up) {
  // This test cannot be left to RotateQuaternion: Missing returns a float tween, for which the
  // cast below would be wrong.
  if (!t) return Missing("LookAt");
  Tweener tweener = RotateQuaternion(t, Quaternion::identity(), duration);
  if (auto* core = static_cast<detail::ValueCore<Quaternion>*>(tweener.core())) {
    core->endAtStartup = [t, worldPosition, up](const Quaternion& start) {
      Vector3 dir = worldPosition - t->position();
      // Closer than a millionth of a unit there is no direction to look in, so the end equals the
      // start and nothing turns.
      return dir.sqrMagnitude() < 1e-12f ? start : Quaternion::LookRotation(dir, up);
    };
  }
  return tweener;
}

// ---- scale ---------------------------------------------------------------------------------

Tweener Tween::Scale(Transform* t, Vector3 to, float duration) {
  if (!t) return Missing("Scale");
  return Targeted(To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration), t);
}
// One number for all axes evens out the scale: from (1, 2, 3) to 2 the halfway point is (1.5, 2,
// 2.5). The null test is left to the other overload.
Tweener Tween::Scale(Transform* t, float to, float duration) {
  return Scale(t, Vector3{to, to, to}, duration);
}
Tweener Tween::ScaleX(Transform* t, float to, float duration) {
  if (!t) return Missing("ScaleX");
  return Targeted(To([t] { return t->localScale().x; },
                     [t](float v) {
                       Vector3 s = t->localScale();
                       s.x = v;
                       t->SetLocalScale(s);
                     },
                     to, duration),
                  t);
}
Tweener Tween::ScaleY(Transform* t, float to, float duration) {
  if (!t) return Missing("ScaleY");
  return Targeted(To([t] { return t->localScale().y; },
                     [t](float v) {
                       Vector3 s = t->localScale();
                       s.y = v;
                       t->SetLocalScale(s);
                     },
                     to, duration),
                  t);
}
Tweener Tween::ScaleZ(Transform* t, float to, float duration) {
  if (!t) return Missing("ScaleZ");
  return Targeted(To([t] { return t->localScale().z; },
                     [t](float v) {
                       Vector3 s = t->localScale();
                       s.z = v;
                       t->SetLocalScale(s);
                     },
                     to, duration),
                  t);
}

// ---- rect transforms -----------------------------------------------------------------------

Tweener Tween::AnchorPos(RectTransform* t, Vector2 to, float duration) {
  if (!t) return Missing("AnchorPos");
  return Targeted(To([t] { return t->anchoredPosition(); },
                     [t](Vector2 v) { t->SetAnchoredPosition(v); }, to, duration),
                  t);
}
Tweener Tween::AnchorPosX(RectTransform* t, float to, float duration) {
  if (!t) return Missing("AnchorPosX");
  return Targeted(To([t] { return t->anchoredPosition().x; },
                     [t](float v) {
                       // y is read again on each step, so an AnchorPosY tween running at the same
                       // time is not undone.
                       Vector2 p = t->anchoredPosition();
                       p.x = v;
                       t->SetAnchoredPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::AnchorPosY(RectTransform* t, float to, float duration) {
  if (!t) return Missing("AnchorPosY");
  return Targeted(To([t] { return t->anchoredPosition().y; },
                     [t](float v) {
                       Vector2 p = t->anchoredPosition();
                       p.y = v;
                       t->SetAnchoredPosition(p);
                     },
                     to, duration),
                  t);
}
Tweener Tween::SizeDelta(RectTransform* t, Vector2 to, float duration) {
  if (!t) return Missing("SizeDelta");
  return Targeted(To([t] { return t->sizeDelta(); }, [t](Vector2 v) { t->SetSizeDelta(v); }, to, duration), t);
}

// ---- shakes and punches --------------------------------------------------------------------

Tweener Tween::Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                     float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                     ShakeRandomnessMode mode) {
  // No target is given, so the tween does not notice when the objects behind the two functions go.
  // If either function is empty, PathTween kills it.
  return PathTween<Vector3>(std::move(getter), std::move(setter), duration,
                            ShakePoints(duration, strength, vibrato, randomness, fadeOut, mode), nullptr);
}

Tweener Tween::Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                     Vector3 punch, float duration, int vibrato, float elasticity) {
  return PathTween<Vector3>(std::move(getter), std::move(setter), duration,
                            PunchPoints(punch, duration, vibrato, elasticity), nullptr);
}

Tweener Tween::ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato,
                             float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  // The local position read at the start is the centre of the whole shake. Each step writes centre
  // plus offset, so other changes to the local position are overwritten while it plays.
  if (!t) return Missing("ShakePosition");
  return PathTween<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                            duration, ShakePoints(duration, strength, vibrato, randomness, fadeOut, mode), t);
}
Tweener Tween::ShakePosition(Transform* t, float duration, float strength, int vibrato,
                             float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  return ShakePosition(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut, mode);
}
Tweener Tween::ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato,
                             float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  if (!t) return Missing("ShakeRotation");
  // strength holds Euler angles here, applied after the start rotation: (0, 0, 10) rocks about the
  // local z axis by at most 10 degrees either way.
  return PathTween<Quaternion>([t] { return t->localRotation(); },
                               [t](Quaternion q) { t->SetLocalRotation(q); }, duration,
                               ShakePoints(duration, strength, vibrato, randomness, fadeOut, mode), t);
}
Tweener Tween::ShakeRotation(Transform* t, float duration, float strength, int vibrato,
                             float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  return ShakeRotation(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut, mode);
}
Tweener Tween::ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato,
                          float randomness, bool fadeOut, ShakeRandomnessMode mode) {
  if (!t) return Missing("ShakeScale");
  // Offsets are added to the scale, not multiplied: a strength of 0.5 on a scale of 1 stays within
  // 0.5..1.5, and one above the scale itself can turn it negative.
  return PathTween<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); },
                            duration, ShakePoints(duration, strength, vibrato, randomness, fadeOut, mode), t);
}
Tweener Tween::ShakeScale(Transform* t, float duration, float strength, int vibrato, float randomness,
                          bool fadeOut, ShakeRandomnessMode mode) {
  return ShakeScale(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut, mode);
}

Tweener Tween::PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return Missing("PunchPosition");
  return PathTween<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); },
                            duration, PunchPoints(punch, duration, vibrato, elasticity), t);
}
Tweener Tween::PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return Missing("PunchRotation");
  // The punch is a set of Euler angles here; the offsets are blended as vectors and Compose makes
  // a rotation of the result.
  return PathTween<Quaternion>([t] { return t->localRotation(); },
                               [t](Quaternion q) { t->SetLocalRotation(q); }, duration,
                               PunchPoints(punch, duration, vibrato, elasticity), t);
}
Tweener Tween::PunchScale(Transform* t, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (!t) return Missing("PunchScale");
  // A punch of 0.2 on a scale of 1 with elasticity 1 and 5 segments peaks at 1.2, then dips to
  // 0.85, as the second swing has decayed to 0.75.
  return PathTween<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); },
                            duration, PunchPoints(punch, duration, vibrato, elasticity), t);
}

// ---- kept shakes and punches ---------------------------------------------------------------

namespace {
// Gives the tween's own vector for drawing in place, or null when the caller must leave the tween
// alone.
std::vector<Vector3>* EditablePath(detail::TweenCore* c, const char* what) {
  if (!c || !c->active) return nullptr;
  std::vector<Vector3>* points = c->PathPoints();
  if (!points) {
    Log::Warning(std::string("Tween: ") + what + " applies to shakes and punches only");
    return nullptr;
  }
  // A running tween would jump to the new path in mid-swing. A nested one has its length stored in
  // the sequence's Item, which a new duration would no longer match. After Renew a top-level tween
  // is accepted again.
  if (c->started || c->nested()) {
    Log::Warning(std::string("Tween: ") + what + " is ignored once the tween started or joined a sequence");
    return nullptr;
  }
  return points;
}
}  // namespace

Tweener& Tweener::ChangeShake(float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
                              ShakeRandomnessMode mode) {
  // Both kinds have a path, so this can turn a punch into a shake; target, ease and callbacks
  // stay.
  if (std::vector<Vector3>* points = EditablePath(core(), "ChangeShake")) {
    detail::DrawShakePath(*points, duration, strength, vibrato, randomness, fadeOut, mode);
    // Kept in step with the points, whose number was worked out from this same duration.
    core()->duration = SafeDuration(duration);
  }
  return *this;
}

Tweener& Tweener::ChangePunch(Vector3 punch, float duration, int vibrato, float elasticity) {
  // Points and duration change together or not at all, since a refused edit skips both.
  if (std::vector<Vector3>* points = EditablePath(core(), "ChangePunch")) {
    detail::DrawPunchPath(*points, punch, duration, vibrato, elasticity);
    core()->duration = SafeDuration(duration);
  }
  return *this;
}

}  // namespace Engine

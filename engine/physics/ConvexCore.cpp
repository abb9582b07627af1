/*
 * Decides whether two Bullet shapes overlap by measuring the distance between their cores and
 * comparing it with the sum of their margins. CoreOf turns a placed shape into a core, and
 * CoreOverlap takes two of them, orders them by kind and picks the distance routine for that
 * pairing. Pairings with a point or a segment get one distance, while two boxes get a lower and an
 * upper bound. A result too near touching, or bounds too wide to settle it, comes back as kUnsure.
 */
#include "engine/physics/ConvexCore.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::PhysicsDetail {

ConvexCore CoreOf(const btCollisionShape& shape, const btTransform& world) {
  ConvexCore core;
  const btMatrix3x3& basis = world.getBasis();
  core.center = world.getOrigin();
  for (int i = 0; i < 3; ++i) core.axis[i] = basis.getColumn(i);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      core.kind = ConvexCore::kPoint;
      core.margin = static_cast<const btConvexShape&>(shape).getMarginNonVirtual();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      core.kind = ConvexCore::kSegment;
      core.margin = capsule.getMarginNonVirtual();
      // Only axis[0] is read for a segment, so the capsule's up axis is moved there whichever
      // local axis it is.
      core.axis[0] = basis.getColumn(capsule.getUpAxis());
      core.half = btVector3(capsule.getHalfHeight(), 0, 0);
      break;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      core.kind = ConvexCore::kBox;
      core.margin = box.getMarginNonVirtual();
      // The margin is added back when distances are compared, so full extents would count it
      // twice: half extent 0.5 with margin 0.04 leaves a core of 0.46.
      core.half = box.getHalfExtentsWithoutMargin();
      break;
    }
    // Other shape types keep kNone, which CoreOverlap answers with kUnsure.
    default:
      break;
  }
  return core;
}

namespace {

// Half the width of the core along unit `n`.
btScalar Reach(const ConvexCore& c, const btVector3& n) {
  switch (c.kind) {
    case ConvexCore::kSegment:
      return c.half[0] * std::fabs(c.axis[0].dot(n));
    case ConvexCore::kBox:
      return c.half[0] * std::fabs(c.axis[0].dot(n)) + c.half[1] * std::fabs(c.axis[1].dot(n)) +
             c.half[2] * std::fabs(c.axis[2].dot(n));
    default:
      return 0;
  }
}

// Gap between the cores along unit `n`: a lower bound of their distance.
btScalar GapAlong(const ConvexCore& a, const ConvexCore& b, const btVector3& n) {
  // Negative when the projections overlap. Centres 5 apart along `n` with reaches 1 and 2 leave a
  // gap of 2. `n` must be of unit length, or the gap is scaled with it.
  return std::fabs((b.center - a.center).dot(n)) - Reach(a, n) - Reach(b, n);
}

btVector3 ClosestOnSegment(const ConvexCore& s, const btVector3& p) {
  const btScalar t = std::clamp((p - s.center).dot(s.axis[0]), -s.half[0], s.half[0]);
  return s.center + s.axis[0] * t;
}

btVector3 ClosestOnBox(const ConvexCore& b, const btVector3& p) {
  const btVector3 d = p - b.center;
  btVector3 q = b.center;
  // The axes are perpendicular, so each coordinate can be clamped alone. A point inside the box
  // comes back as itself, at distance 0.
  for (int i = 0; i < 3; ++i) q += b.axis[i] * std::clamp(d.dot(b.axis[i]), -b.half[i], b.half[i]);
  return q;
}

// Segments p1 + s*d1 and p2 + t*d2 for s, t in [0, 1] (Ericson, Real-Time Collision
// Detection 5.1.9).
btScalar SegmentSegmentDistance(const ConvexCore& a, const ConvexCore& b) {
  const btVector3 p1 = a.center - a.axis[0] * a.half[0], d1 = a.axis[0] * (2 * a.half[0]);
  const btVector3 p2 = b.center - b.axis[0] * b.half[0], d2 = b.axis[0] * (2 * b.half[0]);
  const btVector3 r = p1 - p2;
  const btScalar aa = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  constexpr btScalar kTiny = 1e-12f;
  btScalar s = 0, t = 0;
  if (aa <= kTiny && e <= kTiny) return r.length();
  if (aa <= kTiny) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = std::clamp(-c / aa, btScalar(0), btScalar(1));
    } else {
      const btScalar bb = d1.dot(d2);
      const btScalar denom = aa * e - bb * bb;
      // Parallel segments bring denom to about zero. Any s can start then, because t is solved
      // from it and s again if t leaves its range.
      s = denom > kTiny * aa * e ? std::clamp((bb * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (bb * s + f) / e;
      // The best t lies past an end of the second segment, so it is pinned there and s solved
      // again for that end point. Segments (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0) give s = 1 and t =
      // -0.5; t becomes 0, s stays 1, and the distance is the square root of 2.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / aa, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((bb - c) / aa, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length();
}

// The squared distance from a point of the segment to the box is convex and piecewise
// quadratic in the segment parameter, with pieces bounded where the point crosses a face
// plane: minimised exactly on each piece.
btScalar SegmentBoxDistance(const ConvexCore& s, const ConvexCore& b) {
  // In the box's frame the segment's points are p + t * q, with t from -h to h because its axis
  // has unit length.
  const btVector3 d = s.center - b.center;
  btScalar p[3], q[3], e[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = d.dot(b.axis[i]);
    q[i] = s.axis[0].dot(b.axis[i]);
    e[i] = b.half[i];
  }
  auto gap = [&](btScalar t) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar out = std::fabs(p[i] + t * q[i]) - e[i];
      if (out > 0) sum += out * out;
    }
    return sum;
  };
  const btScalar h = s.half[0];
  // Room for both ends and two face crossings on each of three axes.
  btScalar ts[8];
  int n = 0;
  ts[n++] = -h;
  for (int i = 0; i < 3; ++i) {
    if (q[i] == 0) continue;
    for (btScalar side : {-e[i], e[i]}) {
      const btScalar t = (side - p[i]) / q[i];
      if (t > -h && t < h) ts[n++] = t;
    }
  }
  ts[n++] = h;
  for (int i = 1; i < n; ++i)  // a handful: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  btScalar best = std::numeric_limits<btScalar>::infinity();
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar lo = ts[k], hi = ts[k + 1];
    // No face plane is crossed inside a piece, so its midpoint tells which faces the whole piece
    // lies beyond. Those terms form one quadratic with its minimum at -pq / qq.
    const btScalar mid = (lo + hi) * 0.5f;
    btScalar qq = 0, pq = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + mid * q[i];
      if (x > e[i]) {
        pq += (p[i] - e[i]) * q[i];
      } else if (x < -e[i]) {
        pq += (p[i] + e[i]) * q[i];
      } else {
        continue;
      }
      qq += q[i] * q[i];
    }
    // With qq at 0 the distance is constant over the piece and lo will do. For a box of half
    // extent 1, p = (3,0,0), q = (1,0,0) and h = 1, pq is 2 and qq is 1, so t = -2 is clamped to
    // -1 and the distance is 1.
    const btScalar t = qq > 0 ? std::clamp(-pq / qq, lo, hi) : lo;
    best = std::min(best, gap(t));
  }
  return std::sqrt(best);
}

// The exact routines' result fills both ends. An infinite hi means that no upper bound was sought.
struct Bounds {
  btScalar lo, hi;  // of the distance between the cores
};

// Separating axes of two boxes give a lower bound; alternating projections from the centres
// give a pair of points, hence an upper bound, and the direction between them a tighter lower
// bound.
Bounds BoxBoxDistance(const ConvexCore& a, const ConvexCore& b, btScalar decideAt) {
  btScalar lo = -std::numeric_limits<btScalar>::infinity();
  for (int i = 0; i < 3; ++i) {
    lo = std::max(lo, GapAlong(a, b, a.axis[i]));
    lo = std::max(lo, GapAlong(a, b, b.axis[i]));
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const btVector3 n = a.axis[i].cross(b.axis[j]);
      const btScalar len2 = n.length2();
      if (len2 < 1e-6f) continue;  // parallel edges: the face axes cover them
      lo = std::max(lo, GapAlong(a, b, n / std::sqrt(len2)));
    }
  }
  if (lo < 0) return {lo, 0};  // no axis separates the cores: they intersect
  // The lower bound alone already proves the boxes apart, so the projections are skipped.
  if (lo > decideAt) return {lo, std::numeric_limits<btScalar>::infinity()};
  btVector3 pa = a.center, pb = ClosestOnBox(b, pa);
  // Both points stay inside their boxes, so their distance is a valid upper bound after any round.
  // Stopping early can only widen the bounds, which leads to kUnsure and not to a wrong answer.
  for (int round = 0; round < 8; ++round) {
    pa = ClosestOnBox(a, pb);
    pb = ClosestOnBox(b, pa);
  }
  const btVector3 between = pb - pa;
  const btScalar hi = between.length();
  if (hi > 1e-9f) lo = std::max(lo, GapAlong(a, b, between / hi));
  return {lo, hi};
}

btScalar MaxAbs(const btVector3& v) { return std::max(std::fabs(v.x()), std::max(std::fabs(v.y()), std::fabs(v.z()))); }

}  // namespace

CoreContact CoreOverlap(const ConvexCore& first, const ConvexCore& second) {
  if (first.kind == ConvexCore::kNone || second.kind == ConvexCore::kNone) return CoreContact::kUnsure;
  // Sorting by kind leaves six pairings to handle instead of nine, and relies on the enum order
  // point, segment, box.
  const bool ordered = first.kind <= second.kind;
  const ConvexCore& a = ordered ? first : second;
  const ConvexCore& b = ordered ? second : first;
  const btScalar reach = a.margin + b.margin;
  // Bullet's own answer is only so exact: leave the band around touching to it.
  const btScalar band = 1e-3f * (1 + reach) + 4e-6f * (MaxAbs(a.center) + MaxAbs(b.center));
  Bounds d{0, 0};
  if (a.kind == ConvexCore::kPoint) {
    btScalar exact = 0;
    switch (b.kind) {
      case ConvexCore::kPoint:
        exact = (b.center - a.center).length();
        break;
      case ConvexCore::kSegment:
        exact = (ClosestOnSegment(b, a.center) - a.center).length();
        break;
      default:
        exact = (ClosestOnBox(b, a.center) - a.center).length();
        break;
    }
    d = {exact, exact};
  } else if (a.kind == ConvexCore::kSegment) {
    const btScalar exact = b.kind == ConvexCore::kSegment ? SegmentSegmentDistance(a, b) : SegmentBoxDistance(a, b);
    d = {exact, exact};
  } else {
    d = BoxBoxDistance(a, b, reach + band);
  }
  // std::max keeps its first argument when the second is NaN, so lo is still minus infinity here.
  // This must come before the touching test, since hi is 0 in that case and would pass it.
  if (std::isinf(d.lo) && d.lo < 0) return CoreContact::kUnsure;  // nothing was a number
  // Two spheres of radius 0.5 whose largest coordinates are 100 have reach 1 and band 0.002 +
  // 0.0008 = 0.0028: above 1.0028 they are apart, below 0.9972 they touch.
  if (d.lo > reach + band) return CoreContact::kApart;
  if (d.hi < reach - band) return CoreContact::kTouching;
  return CoreContact::kUnsure;
}

}  // namespace Engine::PhysicsDetail

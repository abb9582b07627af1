// The trigger search trusts the cores' answer in place of Bullet's closest-point query: the
// two must agree wherever the cores give one.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <limits>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/ConvexCore.h"

namespace {

using namespace Engine::PhysicsDetail;

// Owns the shape. A btCollisionObject stores only a raw pointer to its shape, so a Shape must stay
// alive while an object or a CoreOf call uses it.
struct Shape {
  std::unique_ptr<btCollisionShape> shape;
  std::string name;
};

// Kinds 0 to 4 are drawn between 0.05 and 1.2, halved for capsule radii and doubled for capsule
// heights. Bullet takes half extents for a box and, for a capsule, the height without its caps, so
// a radius of 0.3 with height 1 is 1.6 long.
Shape MakeShape(int kind, std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.05f, 1.2f);
  switch (kind) {
    case 0:
      return {std::make_unique<btSphereShape>(size(rng)), "sphere"};
    case 1:
      return {std::make_unique<btCapsuleShape>(size(rng) * 0.5f, size(rng) * 2), "capsule"};
    case 2:
      return {std::make_unique<btCapsuleShapeX>(size(rng) * 0.5f, size(rng) * 2), "capsule X"};
    case 3:
      return {std::make_unique<btCapsuleShapeZ>(size(rng) * 0.5f, size(rng) * 2), "capsule Z"};
    case 4:
      return {std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng))), "box"};
    default:  // thin: its margin shrinks with it
      return {std::make_unique<btBoxShape>(btVector3(size(rng), 0.01f, size(rng))), "thin box"};
  }
}

// Both shapes of a pair get the same offset (12, 0, -7), so it tests positions away from the
// origin without moving them apart. The 1.5 added to w keeps it at 0.5 or more, so the quaternion
// has a length to normalize.
btTransform RandomPose(std::mt19937& rng, float spread, bool upright) {
  std::uniform_real_distribution<float> unit(-1, 1);
  btQuaternion q = upright ? btQuaternion(btVector3(0, 1, 0), unit(rng) * SIMD_PI)
                           : btQuaternion(unit(rng), unit(rng), unit(rng), unit(rng) + 1.5f).normalized();
  return btTransform(q, btVector3(unit(rng), unit(rng), unit(rng)) * spread + btVector3(12, 0, -7));
}

// A reported point can still have a gap, so only a distance of zero or less counts as touching.
struct Touch : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) touching = true;
    return 0;
  }
};

TEST(PhysicsCoreTest, AgreesWithBulletsClosestPointsOnEveryShapePair) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  std::mt19937 rng(7);
  for (int ka = 0; ka < 6; ++ka) {
    for (int kb = ka; kb < 6; ++kb) {
      int touching = 0, apart = 0;
      std::string names;
      for (int i = 0; i < 600; ++i) {
        Shape a = MakeShape(ka, rng), b = MakeShape(kb, rng);
        names = a.name + " / " + b.name;
        // Upright poses, as characters stand, and any poses; some near, some spread out.
        const bool upright = i % 2 == 0;
        // The two remainders mix: i = 0 is upright and near, i = 3 free and near, i = 2 upright
        // and spread.
        const float spread = i % 3 == 0 ? 0.6f : 1.5f;
        btCollisionObject oa, ob;
        oa.setCollisionShape(a.shape.get());
        ob.setCollisionShape(b.shape.get());
        oa.setWorldTransform(RandomPose(rng, spread, upright));
        ob.setWorldTransform(RandomPose(rng, spread, upright));
        const CoreContact cores =
            CoreOverlap(CoreOf(*a.shape, oa.getWorldTransform()), CoreOf(*b.shape, ob.getWorldTransform()));
        if (cores == CoreContact::kUnsure) continue;
        Touch bullet;
        world.contactPairTest(&oa, &ob, bullet);
        EXPECT_EQ(cores == CoreContact::kTouching, bullet.touching) << names << " #" << i;
        (bullet.touching ? touching : apart)++;
      }
      // Unsure answers are skipped above, so these counts prove that the cores really decided
      // enough pairs of both outcomes.
      EXPECT_GT(touching, 50) << names;
      EXPECT_GT(apart, 50) << names;
    }
  }
}

TEST(PhysicsCoreTest, ShapesWithoutACoreAreLeftToBullet) {
  btEmptyShape empty;
  btSphereShape sphere(1);
  const btTransform at = btTransform::getIdentity();
  EXPECT_EQ(CoreOf(empty, at).kind, ConvexCore::kNone);
  EXPECT_EQ(CoreOverlap(CoreOf(empty, at), CoreOf(sphere, at)), CoreContact::kUnsure);
  // Not a number anywhere: no answer either.
  ConvexCore bad = CoreOf(sphere, at);
  // Comparisons with NaN are false, so a plain distance test would pick a definite side here.
  bad.center.setX(std::numeric_limits<btScalar>::quiet_NaN());
  EXPECT_EQ(CoreOverlap(bad, CoreOf(sphere, at)), CoreContact::kUnsure);
}

}  // namespace

/*
 * Exercises two kinds of pool: the shared ObjectInstancePool, which queues inactive instances per
 * template, and ParticleSystemShadowPool, which plays detached copies of one particle system. An
 * instance goes out through GetItem and comes back through AddItemToPool, called either by the
 * test or by a component that watches time or a particle system. The pool component on each
 * instance holds the id of its template, and that id decides which queue takes it back.
 * Destruction shows only after a frame has run, so the tests hold objects through Engine::Ref and
 * step frames before checking that they are gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ParticleAutoPoolCollect.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/RuntimeObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowInstance.h"
#include "combat/GamePlay/Scripts/Utils/ParticleSystemShadow/ParticleSystemShadowPool.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/ObjectTemplate.h"
#include "tests/support/TestWorld.h"

using namespace ObjectPool;
using Engine::GameObject;

namespace {

// The two templates cover both ways an instance gets its pool component: spark_ has none and
// receives one from the pool, while coin_ brings its own.
class ObjectPoolTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The component classes are registered before any template that names them is parsed or
    // instantiated.
    Engine::RegisterRenderClasses();
    RegisterObjectPoolClasses();
    spark_ = Template(R"({"name": "Spark"})");
    coin_ = Template(R"({"name": "Coin", "components": [{"type": "ObjectPool.ObjectPoolAutoCollect"}]})");
  }
  static std::shared_ptr<const Engine::ObjectTemplate> Template(const std::string& json) {
    return Engine::ObjectTemplate::Parse(json, "test/pool");
  }
  // Looks the pool up on every call instead of keeping a pointer, since Clear can doom the pool
  // object and the next lookup then gives a different one.
  ObjectInstancePool& Pool() { return *ObjectInstancePool::GetInstance(); }

  std::shared_ptr<const Engine::ObjectTemplate> spark_, coin_;
};

}  // namespace

// Instances go back in the order b, a, the reverse of their creation, so the checks can tell the
// order of return from the order of creation.
TEST_F(ObjectPoolTest, QueuesAreFirstInFirstOutPerTemplate) {
  GameObject* a = Pool().GetItem(spark_);
  GameObject* b = Pool().GetItem(spark_);
  GameObject* c = Pool().GetItem(coin_);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  ASSERT_NE(a->GetComponent<RuntimeObjectPoolItem>(), nullptr);  // added: the template has none
  EXPECT_EQ(a->GetComponent<IObjectPoolItem>()->myRefInstanceID(), spark_->GetInstanceID());
  EXPECT_EQ(c->GetComponents<IObjectPoolItem>().size(), 1u);

  Pool().AddItemToPool(b);
  Pool().AddItemToPool(a);
  Pool().AddItemToPool(c);
  EXPECT_EQ(Pool().cahcedSize, 3);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), Pool().CollectionRoot());
  EXPECT_EQ(Pool().CollectionRoot()->gameObject()->name(), "CollectionRoot");
  EXPECT_EQ(Pool().gameObject()->name(), "ObjectInstancePool");

  EXPECT_EQ(Pool().GetItem(spark_), b);  // idle longest
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->transform()->parent(), Pool().CollectionRoot());
  // With false as the second argument the instance leaves the queue but stays inactive, so the
  // caller can set it up before activating it.
  EXPECT_EQ(Pool().GetItem(spark_, false), a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(Pool().cahcedSize, 1);
  // One instance is still cached, but it belongs to coin_. The spark_ queue is empty, so a new
  // instance is made and the cached count stays at 1.
  GameObject* fresh = Pool().GetItem(spark_);
  EXPECT_TRUE(fresh != a && fresh != b);
  EXPECT_EQ(Pool().GetItem<ObjectPoolAutoCollect>(coin_)->gameObject(), c);
  EXPECT_EQ(Pool().cahcedSize, 0);

  // A live object serves as a template too.
  GameObject* live = world().CreateGameObject("Live");
  GameObject* copy = Pool().GetItem(live);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<IObjectPoolItem>()->myRefInstanceID(), live->GetInstanceID());
}

// Covers returns the pool cannot file: an object without a pool component is left as it was, one
// whose component has no template id is destroyed, and a repeated return counts once.
TEST_F(ObjectPoolTest, ReturnsThatChangeNothingOrDestroy) {
  GameObject* stranger = world().CreateGameObject("Stranger");
  GameObject* parent = world().CreateGameObject("Parent");
  stranger->transform()->SetParent(parent->transform());
  GameObject* orphan = world().CreateGameObject("Orphan");
  orphan->AddComponent<RuntimeObjectPoolItem>();  // no template id

  Engine::LogCapture log;
  Pool().AddItemToPool(stranger);
  EXPECT_TRUE(log.Contains("IObjectPoolItem is not implemented!"));
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_EQ(stranger->transform()->parent(), parent->transform());
  Engine::Ref<GameObject> orphanRef(orphan);
  Pool().AddItemToPool(orphan);
  EXPECT_EQ(Pool().cahcedSize, 0);
  // A null template gives null and must not leave an empty queue behind in poolItemDict.
  EXPECT_EQ(Pool().GetItem(nullptr), nullptr);
  EXPECT_TRUE(Pool().poolItemDict.empty());
  Frames(1);
  EXPECT_FALSE(orphanRef);

  // Reset action runs on return; a second return of a waiting item is ignored.
  GameObject* item = Pool().GetItem(spark_);
  int resets = 0;
  item->GetComponent<RuntimeObjectPoolItem>()->SetupResetItemAction([&] { ++resets; });
  Pool().AddItemToPool(item);
  Pool().AddItemToPool(item);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(Pool().cahcedSize, 1);
  EXPECT_EQ(Pool().GetItem(spark_), item);
  // If the second return had queued the item again, this call would hand out the object that the
  // line above has just given away.
  EXPECT_NE(Pool().GetItem(spark_), item);
}

// Clear treats instances by where they are: those waiting in a queue go with the pool, those
// handed out stay alive with their holder.
TEST_F(ObjectPoolTest, ClearDestroysThePoolOnceATemplateWasSeen) {
  ObjectInstancePool* untouched = &Pool();
  untouched->Clear();
  Frames(1);
  EXPECT_EQ(&Pool(), untouched);  // nothing seen: the pool object stays

  Engine::Ref<ObjectInstancePool> old(&Pool());
  Engine::Ref<GameObject> held(Pool().GetItem(spark_));
  Engine::Ref<GameObject> parked(Pool().GetItem(spark_));
  Pool().AddItemToPool(parked.get());
  Pool().Clear();
  EXPECT_EQ(old->cahcedSize, 0);
  EXPECT_TRUE(old->poolItemDict.empty());
  // Within the same frame the doomed pool is not handed out again.
  ObjectInstancePool* next = &Pool();
  EXPECT_NE(next, old.get());
  // This instance is parked in the new pool before the frame that removes the old one, which shows
  // that the old pool's end does not reach into its successor.
  Engine::Ref<GameObject> made(next->GetItem(spark_));
  next->AddItemToPool(made.get());
  Frames(1);
  EXPECT_FALSE(old);
  EXPECT_FALSE(parked);
  EXPECT_TRUE(held);  // handed-out instances are the caller's
  ASSERT_TRUE(made);
  EXPECT_EQ(Pool().GetItem(spark_), made.get());
}

// A queue can still hold an entry whose object has been destroyed in the meantime, so GetItem has
// to pass over such entries, correct the cached count and make a new instance.
TEST_F(ObjectPoolTest, DestroyedQueuedInstancesAreNotHandedOutAgain) {
  struct Case {
    const char* name;
    bool byScene;    // the pool's scene is unloaded
    int frames;      // frames after the destruction before asking again
  };
  // With 0 frames the item is asked for while its destruction is still pending: the object exists
  // but must already count as lost.
  const Case cases[] = {{"destroyed", false, 1}, {"destroy pending", false, 0}, {"scene unload", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Scene* battle = world().CreateScene(std::string("Battle_") + c.name);
    // The scene is made active before this round's first use of the pool, so the pool is created
    // inside it and is lost with it on unloading.
    world().SetActiveScene(battle);
    GameObject* item = Pool().GetItem(spark_);
    Pool().AddItemToPool(item);
    Engine::Ref<GameObject> ref(item);
    if (c.byScene) {
      ASSERT_TRUE(world().UnloadScene(battle));
    } else {
      Engine::Destroy(item);
    }
    Frames(c.frames);
    GameObject* again = Pool().GetItem(spark_);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, ref.get());
    EXPECT_FALSE(again->IsDestroyPending());
    EXPECT_EQ(Pool().cahcedSize, 0);
    Frames(1);
    EXPECT_FALSE(ref);
    Pool().Clear();
    Frames(1);
  }
}

TEST_F(ObjectPoolTest, AutoCollectReturnsAfterScaledTime) {
  struct Case {
    float timeScale;
    int frames;  // of 0.05 s
    bool returned;
  };
  // The life time is 0.3 s of scaled time. Five frames give 0.25 s and seven give 0.35 s; at time
  // scale 2 four frames already give 0.4 s, and at 0 no number of frames is enough.
  const Case cases[] = {{1, 5, false}, {1, 7, true}, {0, 60, false}, {2, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeScale << " x " << c.frames);
    Engine::Time::SetTimeScale(c.timeScale);
    GameObject* coin = Pool().GetItem(coin_);
    Frames(c.frames, 0.05f);
    EXPECT_EQ(!coin->activeSelf(), c.returned);
    EXPECT_EQ(Pool().cahcedSize, c.returned ? 1 : 0);
    if (c.returned) EXPECT_FLOAT_EQ(coin->GetComponent<ObjectPoolAutoCollect>()->lifeTime, 0.3f);  // reset
    // A coin that was not returned does not belong to the pool, so Clear would leave it alive for
    // the next case.
    Engine::Destroy(coin);
    Pool().Clear();
    Frames(1);
  }
  // The time scale is global, so it is put back for the tests that run after this one.
  Engine::Time::SetTimeScale(1);
}

TEST_F(ObjectPoolTest, ParticleAutoCollectByStopOrByDuration) {
  const char* effect = R"({"name": "Hit", "components": [
      {"type": "Engine.ParticleSystem", "fields": {"duration": 0.2, "looping": false, "startLifetime": 0.1}},
      {"type": "ObjectPool.ParticleAutoPoolCollect", "fields": {"useDuration": %s, "endTime": 1.0}}]})";
  struct Case {
    bool useDuration;
    int stillOut;  // frames of 0.05 s: the system stops at about 0.3 s, the duration is 1 s
    int returned;
  };
  // The frame counts sit on either side of the expected return: 0.25 s and 0.4 s around the stop
  // at 0.3 s, then 0.9 s and 1.05 s around the 1 s duration.
  for (Case c : {Case{false, 5, 8}, Case{true, 18, 21}}) {
    SCOPED_TRACE(c.useDuration);
    char json[512];
    std::snprintf(json, sizeof json, effect, c.useDuration ? "true" : "false");
    auto tmpl = Template(json);
    GameObject* hit = Pool().GetItem(tmpl);
    auto* ps = hit->GetComponent<Engine::ParticleSystem>();
    ASSERT_TRUE(ps && ps->isPlaying());
    Frames(c.stillOut, 0.05f);
    EXPECT_TRUE(hit->activeSelf());
    Frames(c.returned - c.stillOut, 0.05f);
    EXPECT_FALSE(hit->activeSelf());
    EXPECT_EQ(Pool().cahcedSize, 1);
    // Reused: it plays and returns again.
    EXPECT_EQ(Pool().GetItem(tmpl), hit);
    EXPECT_TRUE(ps->isPlaying());
    // Runs the full count again, because the timing has to start afresh on reuse rather than
    // continue from the first round.
    Frames(c.returned, 0.05f);
    EXPECT_FALSE(hit->activeSelf());
    Pool().Clear();
    Frames(1);
  }
}

TEST_F(ObjectPoolTest, ShadowPoolPlaysDetachedCopies) {
  using ParticleSystemShadow::ParticleSystemShadowPool;
  GameObject* mover = world().CreateGameObject("Character");
  GameObject* fx = world().CreateGameObject("Trail", mover->transform());
  auto* origin = fx->AddComponent<Engine::ParticleSystem>();
  // The original must stay silent, so that only the copies play.
  origin->main.playOnAwake = false;
  origin->main.loop = false;
  origin->main.duration = 0.2f;
  origin->main.startLifetime = 0.1f;
  fx->transform()->SetLocalScale({2, 2, 2});
  Frames(1);

  auto pool = std::make_shared<ParticleSystemShadowPool>();
  pool->Setup(origin, nullptr);
  // The character moves on between plays. Each copy has to stay where it was started, at x = 0, 1
  // and 2, instead of following.
  for (int i = 0; i < 3; ++i) {
    mover->transform()->SetPosition({float(i), 0, 0});
    pool->Play();
    Frames(1, 0.05f);
  }
  auto copies = world().FindObjectsOfType<ParticleSystemShadow::ParticleSystemShadowInstance>();
  ASSERT_EQ(copies.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto* t = copies[i]->transform();
    EXPECT_EQ(t->parent(), nullptr);
    EXPECT_FLOAT_EQ(t->position().x, float(i));
    EXPECT_EQ(t->localScale(), Engine::Vector3(2, 2, 2));
    EXPECT_TRUE(copies[i]->ps->isPlaying());
  }
  // A copy lasts about 0.2 s + 0.1 s = 0.3 s and the oldest has run for only 0.15 s, so none has
  // come back yet.
  EXPECT_TRUE(pool->poolList.empty());
  Frames(10, 0.05f);
  ASSERT_EQ(pool->poolList.size(), 3u);
  EXPECT_EQ(pool->poolList[0].get(), copies[0]);
  EXPECT_EQ(copies[0]->transform()->parent(), ParticleSystemShadowPool::GetContainer());
  EXPECT_EQ(ParticleSystemShadowPool::GetContainer()->gameObject()->name(), "ParticleSystemShadowPool");

  // Idle copies are reused oldest first; the owner's end destroys idle copies now and playing
  // ones at their stop.
  mover->transform()->SetPosition({9, 0, 0});
  pool->Play();
  EXPECT_FLOAT_EQ(copies[0]->transform()->position().x, 9.0f);
  EXPECT_EQ(pool->poolList.size(), 2u);
  // copies[0] was just taken out to play and copies[1] still waits, which gives one reference for
  // each way a copy can end.
  Engine::Ref<ParticleSystemShadow::ParticleSystemShadowInstance> playing(copies[0]), idle(copies[1]);
  pool->destroyed = true;
  pool->Release();
  pool->Play();  // a released pool plays nothing
  EXPECT_TRUE(pool->poolList.empty());
  Frames(1, 0.05f);
  EXPECT_FALSE(idle);
  EXPECT_TRUE(playing);
  // The playing copy now outlives its pool, so at its stop it has to destroy itself instead of
  // returning.
  pool.reset();
  Frames(10, 0.05f);
  EXPECT_FALSE(playing);
  EXPECT_TRUE(world().FindObjectsOfType<ParticleSystemShadow::ParticleSystemShadowInstance>().empty());
}

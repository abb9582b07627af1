/*
 * These tests pin down the order in which the world runs its work: component steps, routines,
 * posted calls, delayed destruction, and the loading and unloading of scenes. Recording components
 * append to one shared list, which is compared with the exact sequence expected after a tick.
 * Routine tests do the same with counters and logs held by the test. The later tests cover class
 * registration by name, messages, events and transform parenting, mostly without ticking. Much of
 * what is checked depends on what happens at once and what waits for the end of the frame, so the
 * place of each Tick call matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Shared by the recording components in this file. LifeCycleTest empties it before each test, and
// the tests clear it between phases so that a comparison covers only the latest step.
std::vector<std::string> g_calls;

// Each call is logged with the label held at that moment. Update logs before it runs onUpdate, so
// whatever the callback creates or destroys shows up after the ".Update" entry.
class Recorder : public Component {
 public:
  std::string label = "r";
  std::function<void(Recorder&)> onUpdate;
  void Awake() override { g_calls.push_back(label + ".Awake"); }
  void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
  void Start() override { g_calls.push_back(label + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
  void Update() override {
    g_calls.push_back(label + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

class LifeCycleTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    g_calls.clear();
  }
  Recorder* Make(const std::string& label, Transform* parent = nullptr) {
    GameObject* go = world().CreateGameObject(label, parent);
    // The label must be known before Awake runs, so the first calls are recorded as "r".
    auto* r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
};

TEST_F(LifeCycleTest, OrderOverFramesIncludingCreateAndDestroyDuringUpdate) {
  Recorder* a = Make("a");
  // The reference turns false once its object is destroyed, so the test can ask about it after the
  // tick, when the raw pointer must no longer be used.
  Ref<Recorder> ra(a);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_calls.clear();

  Ref<Recorder> child;
  // The callback creates in frame 1 and destroys its own object in frame 2, both in the middle of
  // the update step. The captured locals must outlive the ticks below.
  a->onUpdate = [&](Recorder& self) {
    if (Time::frameCount() == 1) child = Make("b");
    if (Time::frameCount() == 2) Destroy(self.gameObject());
  };
  // 0.02 s frames with a 0.02 s fixed step: one fixed step each frame.
  world().Tick(0.02f);
  // Awake and OnEnable of the new object run inside AddComponent, hence between a.Update and
  // a.LateUpdate. It gets neither Start nor LateUpdate in this frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "r.Awake", "r.OnEnable",
                                               "a.LateUpdate"}));
  g_calls.clear();
  world().Tick(0.02f);
  // b starts on the frame after it was made; a lives until the end of the frame it asked.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.FixedUpdate", "b.Start", "b.FixedUpdate", "a.Update", "b.Update",
                                               "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_TRUE(child);
}

TEST_F(LifeCycleTest, InactiveObjectAwakesOnFirstActivation) {
  GameObject* go = world().CreateGameObject("x");
  // Switched off before the component is added, otherwise Awake would run inside AddComponent.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  EXPECT_TRUE(g_calls.empty());
  world().Tick(0.016f);
  EXPECT_TRUE(g_calls.empty());
  go->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_calls.clear();
  // Switching the component or its object off and on repeats only OnEnable and OnDisable; Awake
  // does not come back. There is no Start in the list since no tick has run since the activation.
  r->SetEnabled(false);
  r->SetEnabled(true);
  go->SetActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.OnDisable"}));
}

TEST_F(LifeCycleTest, ChildDeactivatedWithParentAndDestroyedWithIt) {
  Recorder* p = Make("p");
  Recorder* c = Make("c", p->transform());
  g_calls.clear();
  // Deactivating the parent disables the child too, parent first, but leaves the child's own flag
  // set. That is why activeSelf and activeInHierarchy differ here.
  p->gameObject()->SetActive(false);
  EXPECT_FALSE(c->gameObject()->activeInHierarchy());
  EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  g_calls.clear();
  Ref<GameObject> childRef(c->gameObject());
  Destroy(p->gameObject());
  EXPECT_TRUE(childRef);  // still there until the frame ends
  world().Tick(0.016f);
  EXPECT_FALSE(childRef);
  // OnDisable is missing because it already ran at the deactivation; destroying an inactive object
  // calls OnDestroy alone.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDestroy", "c.OnDestroy"}));
  EXPECT_EQ(world().objectCount(), 0);
}

TEST_F(LifeCycleTest, DelayedDestroyRunsOnScaledTime) {
  Ref<GameObject> go(world().CreateGameObject("x"));
  Destroy(go.get(), 1.0f);
  Time::SetTimeScale(0);
  // Three seconds pass at scale 0, far more than the delay of 1, yet the scaled clock stands
  // still. After the scale returns to 1, a further 1.05 seconds are enough.
  world().Advance(3.0f, 0.1f);
  EXPECT_TRUE(go);
  Time::SetTimeScale(1);
  world().Advance(1.05f, 0.1f);
  EXPECT_FALSE(go);
}

TEST_F(LifeCycleTest, DestroyedComponentLeavesObject) {
  Recorder* r = Make("a");
  Ref<GameObject> go(r->gameObject());
  // Passing a component destroys just that component; passing a GameObject takes the whole object
  // with its children.
  Destroy(r);
  world().Tick(0.016f);
  EXPECT_TRUE(go);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

// Components that have only some of the steps: the world steps each in the steps it has, in
// the order the components were added, and still starts every one of them.
class OnlyStart : public Component {
 public:
  std::string label;
  void Start() override { g_calls.push_back(label + ".Start"); }
};
class OnlyLate : public Component {
 public:
  std::string label;
  void Start() override { g_calls.push_back(label + ".Start"); }
  void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
};
class OnlyFixed : public Component {
 public:
  std::string label;
  std::function<void()> onFixed;
  void Start() override { g_calls.push_back(label + ".Start"); }
  void FixedUpdate() override {
    g_calls.push_back(label + ".FixedUpdate");
    if (onFixed) onFixed();
  }
};
// Opts out of the stepped calls, so a search that looked only through stepped components would
// miss it.
class Passive : public Component {
 protected:
  bool ReceivesUpdates() const override { return false; }
};

TEST_F(LifeCycleTest, ComponentsWithSomeStepsTakeThemInOrderAndAllStart) {
  // The label is set after AddComponent returns. That is early enough here, as these classes log
  // nothing before Start. The parameter is deduced, so the caller gets its own pointer type back.
  auto add = [&](auto* c, const std::string& label) {
    c->label = label;
    return c;
  };
  add(world().CreateGameObject("s")->AddComponent<OnlyStart>(), "s");
  OnlyFixed* f = add(world().CreateGameObject("f")->AddComponent<OnlyFixed>(), "f");
  Recorder* a = Make("a");
  add(world().CreateGameObject("l")->AddComponent<OnlyLate>(), "l");
  // Made inactive; the fixed step of f turns it on in the second frame, so its Start runs in
  // that frame, before its first LateUpdate, and the others keep their places.
  GameObject* late = world().CreateGameObject("m");
  late->SetActive(false);
  add(late->AddComponent<OnlyLate>(), "m");
  f->onFixed = [&] {
    if (Time::frameCount() == 2) late->SetActive(true);
  };
  // Drops the Awake and OnEnable entries that the Recorder wrote while it was added.
  g_calls.clear();
  for (int frame = 1; frame <= 3; ++frame) {
    world().Tick(0.02f);
    std::vector<std::string> expected;
    // Start is called just before the component's own first fixed step, not in a pass of its own:
    // f starts and steps before a starts. s and l have no fixed step but still start in their
    // place in the order.
    if (frame == 1) expected = {"s.Start", "f.Start", "f.FixedUpdate", "a.Start", "a.FixedUpdate", "l.Start"};
    if (frame == 1) expected.insert(expected.end(), {"a.Update", "a.LateUpdate", "l.LateUpdate"});
    // m is turned on while the fixed steps are running, so it starts after the last of them and
    // before the first Update.
    if (frame == 2)
      expected = {"f.FixedUpdate", "a.FixedUpdate", "m.Start", "a.Update", "a.LateUpdate", "l.LateUpdate", "m.LateUpdate"};
    if (frame == 3)
      expected = {"f.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate", "l.LateUpdate", "m.LateUpdate"};
    EXPECT_EQ(g_calls, expected) << "frame " << frame;
    g_calls.clear();
  }
  // One dropped from a list and then disabled and enabled again keeps the steps it has.
  a->SetEnabled(false);
  world().Tick(0.02f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "f.FixedUpdate", "l.LateUpdate", "m.LateUpdate"}));
  g_calls.clear();
  a->SetEnabled(true);
  world().Tick(0.02f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnEnable", "f.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate",
                                               "l.LateUpdate", "m.LateUpdate"}));
}

TEST_F(LifeCycleTest, FindObjectsOfTypeSeesEveryLiveComponentOfTheType) {
  GameObject* one = world().CreateGameObject("one");
  Passive* p1 = one->AddComponent<Passive>();
  GameObject* two = world().CreateGameObject("two", one->transform());
  Passive* p2 = two->AddComponent<Passive>();
  Recorder* r = two->AddComponent<Recorder>();
  GameObject* off = world().CreateGameObject("off");
  Passive* p3 = off->AddComponent<Passive>();
  // Deactivated only after its component was added, so p3 has been awake. It is found when
  // inactive objects are asked for and left out otherwise.
  off->SetActive(false);
  GameObject* gone = world().CreateGameObject("gone");
  gone->AddComponent<Passive>();
  world().Tick(0.02f);  // every step has run once, and the empty ones have been seen
  Destroy(gone);
  world().Tick(0.02f);
  // Passive ones, stepped ones, transforms; inactive ones on request; destroyed ones never.
  EXPECT_EQ(world().FindObjectsOfType<Passive>(), (std::vector<Passive*>{p1, p2}));
  EXPECT_EQ(world().FindObjectsOfType<Passive>(true), (std::vector<Passive*>{p1, p2, p3}));
  EXPECT_EQ(world().FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{r}));
  EXPECT_EQ(world().FindObjectsOfType<Transform>(true),
            (std::vector<Transform*>{one->transform(), two->transform(), off->transform()}));
  Destroy(p1);
  world().Tick(0.02f);
  std::vector<Passive*> kept;
  // This overload fills a vector owned by the caller. Only the component p1 was destroyed, so its
  // object "one" and the child "two" are still there.
  world().FindObjectsOfType(kept, true);
  EXPECT_EQ(kept, (std::vector<Passive*>{p2, p3}));
}

class Loud : public Recorder {};
// Every N makes a separate type, a cheap way to get many component kinds for the lookups below.
template <int N>
class Tagged : public Component {};

TEST_F(LifeCycleTest, GetComponentFollowsAddsDestroysAndRemovals) {
  Recorder* first = Make("a");
  GameObject* go = first->gameObject();
  // Asking before the component exists matters: if a result of "none" is remembered, it must not
  // survive the AddComponent that follows.
  EXPECT_EQ(go->GetComponent<Loud>(), nullptr);
  const unsigned version = go->componentsVersion();
  auto* loud = go->AddComponent<Loud>();  // added after a lookup that found none
  EXPECT_NE(go->componentsVersion(), version);
  EXPECT_EQ(go->GetComponent<Loud>(), loud);
  EXPECT_EQ(go->GetComponent<Recorder>(), first);  // the first in order, derived types included

  Destroy(first);  // at the end of the frame: it answers until then
  EXPECT_EQ(go->GetComponent<Recorder>(), first);
  world().Tick(0.016f);
  EXPECT_EQ(go->GetComponent<Recorder>(), loud);
  auto* later = go->AddComponent<Recorder>();
  // Takes effect without a tick, unlike Destroy. The lookup for Recorder had answered with loud,
  // so it must now move on to the next match, later.
  world().DestroyImmediate(loud);
  EXPECT_EQ(go->GetComponent<Loud>(), nullptr);
  EXPECT_EQ(go->GetComponent<Recorder>(), later);

  // More kinds asked for than answers are kept: each still answers right.
  auto* t0 = go->AddComponent<Tagged<0>>();
  auto* t1 = go->AddComponent<Tagged<1>>();
  auto* t2 = go->AddComponent<Tagged<2>>();
  auto* t3 = go->AddComponent<Tagged<3>>();
  auto* t4 = go->AddComponent<Tagged<4>>();
  auto* t5 = go->AddComponent<Tagged<5>>();
  // Ten kinds are asked for in each round, two of them with no match. The second round repeats
  // every question after the nine others have been asked.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(go->GetComponent<Tagged<0>>(), t0);
    EXPECT_EQ(go->GetComponent<Tagged<1>>(), t1);
    EXPECT_EQ(go->GetComponent<Tagged<2>>(), t2);
    EXPECT_EQ(go->GetComponent<Tagged<3>>(), t3);
    EXPECT_EQ(go->GetComponent<Tagged<4>>(), t4);
    EXPECT_EQ(go->GetComponent<Tagged<5>>(), t5);
    EXPECT_EQ(go->GetComponent<Tagged<6>>(), nullptr);
    EXPECT_EQ(go->GetComponent<Loud>(), nullptr);
    EXPECT_EQ(go->GetComponent<Recorder>(), later);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
  }

  // Destroying the whole object: its components stop answering while it goes.
  Ref<GameObject> ref(go);
  // Starts as true so that the final check also fails if OnDestroy is never called.
  bool seenDuringDestroy = true;
  struct Watcher : Component {
    bool* seen = nullptr;
    void OnDestroy() override { *seen = gameObject()->GetComponent<Tagged<0>>() != nullptr; }
  };
  go->GetComponent<Tagged<0>>();
  go->AddComponent<Watcher>()->seen = &seenDuringDestroy;
  world().DestroyImmediate(go);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(seenDuringDestroy);
}

// ---------------------------------------------------------------- routines

class RoutineTest : public WorldTest {};

// The routine keeps a reference to the counter, so the variable must outlive it. It counts before
// it waits: with 3 frames the counter is 1 at the start, 2 and 3 after the next two frames, and
// one more resume ends the routine.
Routine CountFrames(int& counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++counter;
    co_await NextFrame{};
  }
}

// The two waits differ only in their clock: Seconds follows the time scale, RealSeconds ignores
// it.
Routine AfterSeconds(bool& fired, float s, bool real) {
  if (real) {
    co_await RealSeconds{s};
  } else {
    co_await Seconds{s};
  }
  fired = true;
}

TEST_F(RoutineTest, StartsAtOnceAndResumesEachFrame) {
  auto* c = world().CreateGameObject("x")->AddComponent<Component>();
  int counter = 0;
  c->StartCoroutine(CountFrames(counter, 3));
  EXPECT_EQ(counter, 1);
  Frames(1);
  EXPECT_EQ(counter, 2);
  Frames(5);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(world().runningRoutineCount(), 0);
}

// A posted call runs in the routines step of the first frame that begins after it was posted:
// from another thread between frames, from inside a frame (its Update, another posted call, a
// deferred call) one frame later, never in the frame it was posted in.
TEST_F(LifeCycleTest, PostedCallRunsInTheFirstFrameBegunAfterIt) {
  Recorder* r = Make("r");
  Frames(1);
  std::vector<std::pair<std::string, int>> ran;  // (what, frame it ran in)
  // The text is copied into the posted call because that call runs long after this lambda has
  // returned; the list is captured by reference and must outlive the frames.
  auto post = [&](std::string what) {
    world().PostToMainThread([&, what] { ran.emplace_back(what, Time::frameCount()); });
  };
  // Joining at once means the call has been posted before the next frame begins, so the frame it
  // runs in is certain.
  std::thread([&] { post("thread"); }).join();
  const int first = Time::frameCount() + 1;
  r->onUpdate = [&](Recorder&) {
    // Limits the posting to one frame; without it every later Update would post again and the
    // expected list would keep growing.
    if (Time::frameCount() != first) return;
    EXPECT_TRUE(ran.empty()) << "the thread's call runs after Update, in the routines step";
    post("update");
    // The deferred call posts only when it runs, after this Update is over. So "deferred" comes
    // behind "posted" in the next frame, although Defer is called first.
    world().Defer([&] { post("deferred"); });
    world().PostToMainThread([&] {
      ran.emplace_back("posted", Time::frameCount());
      post("posted again");
    });
  };
  Frames(1);
  ASSERT_EQ(ran, (std::vector<std::pair<std::string, int>>{{"thread", first}}));
  Frames(1);
  EXPECT_EQ(ran, (std::vector<std::pair<std::string, int>>{
                     {"thread", first}, {"update", first + 1}, {"posted", first + 1}, {"deferred", first + 1}}));
  // "posted again" was posted while frame first + 1 was running its posted calls, so it waits for
  // first + 2 instead of joining the batch that posted it.
  Frames(1);
  ASSERT_EQ(ran.size(), 5u);
  EXPECT_EQ(ran.back(), (std::pair<std::string, int>{"posted again", first + 2}));
}

TEST_F(RoutineTest, ScaledWaitHoldsAtTimeScaleZeroWhileRealWaitFires) {
  auto* c = world().CreateGameObject("x")->AddComponent<Component>();
  bool scaled = false, real = false;
  c->StartCoroutine(AfterSeconds(scaled, 0.5f, false));
  c->StartCoroutine(AfterSeconds(real, 0.5f, true));
  Time::SetTimeScale(0);
  // One second at scale 0 is enough for the real wait of 0.5 but adds nothing to the scaled one,
  // which needs the 0.6 seconds after the scale is back at 1.
  world().Advance(1.0f, 0.05f);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::SetTimeScale(1);
  world().Advance(0.6f, 0.05f);
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, StopsWhenOwnerDestroyedOrDeactivated) {
  GameObject* a = world().CreateGameObject("a");
  GameObject* b = world().CreateGameObject("b");
  int ca = 0, cb = 0;
  a->AddComponent<Component>()->StartCoroutine(CountFrames(ca, 100));
  b->AddComponent<Component>()->StartCoroutine(CountFrames(cb, 100));
  // Both counters must stay at 1. A routine is not resumed even in the frame that carries out the
  // destruction of its owner, and activating b again does not bring back the routine that
  // deactivation stopped.
  Destroy(a);
  b->SetActive(false);
  Frames(3);
  b->SetActive(true);
  Frames(3);
  EXPECT_EQ(ca, 1);
  EXPECT_EQ(cb, 1);
  EXPECT_EQ(world().runningRoutineCount(), 0);
}

Routine CountFramesChild(std::vector<std::string>& log) {
  log.push_back("child");
  co_await NextFrame{};
  log.push_back("child done");
}

// Passes through one kind of wait after another and logs each resume, so the position of an entry
// in the log shows in which part of the frame that wait ended. The log and the flag are references
// and must outlive the routine.
Routine Phases(std::vector<std::string>& log, bool& flag) {
  co_await Until{[&] { return flag; }};
  log.push_back("until");
  co_await EndOfFrame{};
  log.push_back("end");
  co_await NextFixedStep{};
  log.push_back("fixed");
  co_await CountFramesChild(log);
  log.push_back("after child");
}

TEST_F(RoutineTest, UntilEndOfFrameFixedStepAndChild) {
  std::vector<std::string> log;
  bool flag = false;
  // Marks the place of LateUpdate in the log, which lets the test tell a resume before it from one
  // after it.
  struct Probe : Component {
    std::vector<std::string>* log;
    void LateUpdate() override { log->push_back("late"); }
  };
  auto* p = world().CreateGameObject("x")->AddComponent<Probe>();
  p->log = &log;
  // The routine runs at once up to its first wait. The flag is still false, so the first frame
  // logs nothing but "late".
  p->StartCoroutine(Phases(log, flag));
  world().Tick(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
  log.clear();
  flag = true;
  world().Tick(0.02f);
  // In one frame the condition is met before LateUpdate and the end of frame comes after it, so
  // the two resumes lie on either side of "late".
  EXPECT_EQ(log, (std::vector<std::string>{"until", "late", "end"}));
  log.clear();
  world().Tick(0.02f);  // fixed step first, then the child starts and waits a frame
  EXPECT_EQ(log, (std::vector<std::string>{"fixed", "child", "late"}));
  log.clear();
  // The child resumes ahead of LateUpdate, so its entry comes first. The parent goes on only when
  // the child has finished; the test does not fix the exact place of that entry.
  Frames(3, 0.02f);
  EXPECT_EQ(log.front(), "child done");
  EXPECT_NE(std::find(log.begin(), log.end(), "after child"), log.end());
}

// Waits once before throwing, so the exception arises while the world resumes the routine and not
// in the call that starts it.
Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ExceptionIsLoggedAndRoutineEnds) {
  LogCapture capture;
  world().StartRoutine(Throws());
  Frames(2);
  EXPECT_TRUE(capture.Contains("boom"));
  EXPECT_EQ(world().runningRoutineCount(), 0);
}

// ---------------------------------------------------------------- scenes

class SceneTest : public WorldTest {};

TEST_F(SceneTest, UnloadDestroysObjectsButNotDontDestroyOnLoad) {
  Scene* level = world().CreateScene("Level");
  // New objects go into the active scene, so both objects below are made in "Level".
  ASSERT_TRUE(world().SetActiveScene(level));
  Ref<GameObject> inLevel(world().CreateGameObject("enemy"));
  Ref<GameObject> keeper(world().CreateGameObject("keeper"));
  DontDestroyOnLoad(keeper.get());
  EXPECT_EQ(inLevel->scene(), level);
  // Only the enemy is counted: DontDestroyOnLoad has already taken the keeper out of this scene.
  EXPECT_EQ(level->rootCount(), 1);
  // Unloading makes "Main" the active scene at once, while the objects are checked only after the
  // next tick.
  ASSERT_TRUE(world().UnloadScene(level));
  EXPECT_EQ(world().activeScene()->name(), "Main");
  world().Tick(0.016f);
  EXPECT_FALSE(inLevel);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(world().GetSceneByName("Level"), nullptr);
  EXPECT_FALSE(world().UnloadScene(world().activeScene()));  // the last scene stays
}

TEST_F(SceneTest, ChildFollowsRootScene) {
  Scene* other = world().CreateScene("Other");
  GameObject* root = world().CreateGameObject("root");
  GameObject* child = world().CreateGameObject("child", root->transform());
  world().MoveGameObjectToScene(root, other);
  EXPECT_EQ(child->scene(), other);
  // A child that loses its parent stays in the scene it was moved to; it does not return to the
  // one it was made in.
  child->transform()->SetParent(nullptr);
  EXPECT_EQ(child->scene(), other);
}

// ---------------------------------------------------------------- registry, events, messages

namespace reg {
struct Base : Component {
  using Extends = Engine::Extends<Base, Component>;
};
struct Derived : Base {
  using Extends = Engine::Extends<Derived, Base>;
  int hits = 0;
};
// The top of a second hierarchy that has nothing to do with Component, used to check that a class
// of the wrong kind is turned down. The virtual destructor lets derived objects be deleted through
// a Plain pointer.
struct Plain {
  using Extends = Engine::Root<Plain>;
  virtual ~Plain() = default;
};
struct PlainChild : Plain {
  using Extends = Engine::Extends<PlainChild, Plain>;
};
struct PlainMiddle : Plain {
  using Extends = Engine::Extends<PlainMiddle, Plain>;
};  // never registered
struct PlainLeaf : PlainMiddle {
  using Extends = Engine::Extends<PlainLeaf, PlainMiddle>;
};
}  // namespace reg

class RegistryTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ClassRegistry::Register<reg::Base>("Test.Reg.Base");
    ClassRegistry::Register<reg::Derived>("Test.Reg.Derived");
    ClassRegistry::Register<reg::PlainChild>("Test.Other.PlainChild");
    // Without an argument the method adds 1, otherwise the first argument, which must hold an int.
    ClassRegistry::RegisterMethod<reg::Derived>(
        "Hit", [](reg::Derived& d, std::span<const MessageArg> args) {
          d.hits += args.empty() ? 1 : std::get<int>(args[0]);
        });
  }
};

TEST_F(RegistryTest, ByNameCreationAndUnknownFallback) {
  GameObject* go = world().CreateGameObject("x");
  EXPECT_EQ(go->AddComponent("Test.Reg.Missing"), nullptr);
  Component* c = go->AddComponent("Test.Reg.Derived");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(go->GetComponent<reg::Base>(), nullptr);
  EXPECT_EQ(ClassRegistry::NameOf(*c), "Test.Reg.Derived");
  EXPECT_NE(ClassRegistry::Create<reg::Plain>("Test.Other.PlainChild"), nullptr);
  EXPECT_EQ(ClassRegistry::Create<reg::Plain>("Test.Reg.Derived"), nullptr);  // not a Plain
  EXPECT_EQ(ClassRegistry::Create<reg::Plain>("Nope"), nullptr);

  // The asked class is not part of its own result, so Base yields Derived alone. The namespace
  // query does include it, and leaves out the names under Test.Other.
  auto derived = ClassRegistry::DerivedFrom<reg::Base>();
  ASSERT_EQ(derived.size(), 1u);
  EXPECT_EQ(derived[0]->shortName, "Derived");
  EXPECT_EQ(ClassRegistry::InNamespace("Test.Reg").size(), 2u);
}

TEST_F(RegistryTest, ChainRunsThroughUnregisteredClassesToTheTop) {
  const ClassInfo& leaf = ClassRegistry::Register<reg::PlainLeaf>("Test.Other.PlainLeaf");
  // The bases are listed from the nearest up to the root. PlainMiddle appears although it has no
  // registration, so the chain comes from the Extends declarations.
  EXPECT_EQ(leaf.bases, (std::vector<std::type_index>{typeid(reg::PlainMiddle), typeid(reg::Plain)}));
  EXPECT_NE(ClassRegistry::Create<reg::PlainMiddle>("Test.Other.PlainLeaf"), nullptr);
  EXPECT_NE(ClassRegistry::Create<reg::Plain>("Test.Other.PlainLeaf"), nullptr);
  EXPECT_EQ(ClassRegistry::Find<reg::Derived>()->bases,
            (std::vector<std::type_index>{typeid(reg::Base), typeid(Component)}));
}

TEST_F(RegistryTest, AddComponentAsAddsOnlyRegisteredClassesOfTheAskedKind) {
  struct Case {
    const char* name;
    bool added;
  };
  const Case cases[] = {
      {"", false},
      {"Test.Reg.Missing", false},
      {"Test.Other.PlainChild", false},  // registered, not a component
      {"Test.Reg.Base", true},           // the class itself
      {"Test.Reg.Derived", true},        // declared Base among its ancestors
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that the GetComponent check cannot find a component added
    // by an earlier one.
    GameObject* go = world().CreateGameObject(c.name);
    reg::Base* added = ClassRegistry::AddComponentAs<reg::Base>(*go, c.name);
    EXPECT_EQ(added != nullptr, c.added) << c.name;
    EXPECT_EQ(go->GetComponent<reg::Base>() != nullptr, c.added) << c.name << ": nothing added on a miss";
  }
  GameObject* go = world().CreateGameObject("y");
  EXPECT_EQ(ClassRegistry::AddComponentAs<reg::Derived>(*go, "Test.Reg.Base"), nullptr) << "a base is no Derived";
  EXPECT_EQ(go->GetComponent<reg::Base>(), nullptr);
}

TEST_F(RegistryTest, SendMessageReachesRegisteredMethodsAndIsSilentOtherwise) {
  GameObject* go = world().CreateGameObject("x");
  auto* d = go->AddComponent<reg::Derived>();
  go->AddComponent<reg::Base>();
  go->SendMessage("Hit", 5);
  go->SendMessage("Hit");
  go->SendMessage("NobodyAnswers", std::string("x"));
  // 5 from the first message plus 1 from the one without an argument. The Base on the same object
  // has no "Hit" and is passed over, and a message nobody answers changes nothing.
  EXPECT_EQ(d->hits, 6);
}

TEST(EventTest, ListenersMayUnsubscribeWhileRaised) {
  Event<int> e;
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference; its real value is
  // assigned further down and read only when the event is raised.
  Event<int>::Token second = 0;
  Event<int>::Token first = e.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    e.Unsubscribe(first);
    e.Unsubscribe(second);
    e.Subscribe([&](int) { calls.push_back("late"); });
  });
  second = e.Subscribe([&](int) { calls.push_back("second"); });
  // Changes made during a raise act in two ways: the removed second listener is skipped in this
  // same raise, while the newly added one has to wait for the next.
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
  EXPECT_EQ(e.Count(), 1u);
}

// ---------------------------------------------------------------- transforms

class TransformTest : public WorldTest {};

TEST_F(TransformTest, ParentingKeepsWorldOrLocalPose) {
  Transform* parent = world().CreateGameObject("p")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  Transform* a = world().CreateGameObject("a")->transform();
  a->SetPosition({10, 0, 5});
  a->SetParent(parent, true);
  EXPECT_LT(Vector3::Distance(a->position(), {10, 0, 5}), 1e-4f);
  // The world offset from the parent is (0, 0, 5). Undoing the turn of 90 degrees gives (-5, 0,
  // 0), and dividing by the scale of 2 gives -2.5.
  EXPECT_LT(Vector3::Distance(a->localPosition(), {-2.5f, 0, 0}), 1e-4f);

  Transform* b = world().CreateGameObject("b")->transform();
  b->SetLocalPosition({0, 0, 1});
  b->SetParent(parent, false);
  // The kept local position (0, 0, 1) is scaled to 2, turned onto +X and added to the parent's x
  // of 10, which makes 12. TransformDirection below applies the turn but not the scale.
  EXPECT_LT(Vector3::Distance(b->position(), {12, 0, 0}), 1e-4f);  // forward of the parent is +X
  EXPECT_LT(Vector3::Distance(b->forward(), {1, 0, 0}), 1e-4f);
  EXPECT_LT(Vector3::Distance(parent->InverseTransformPoint(b->position()), {0, 0, 1}), 1e-4f);
  EXPECT_LT(Vector3::Distance(parent->TransformDirection({0, 0, 1}), {1, 0, 0}), 1e-4f);
}

TEST_F(TransformTest, FindSiblingOrderAndLookAt) {
  Transform* root = world().CreateGameObject("root")->transform();
  Transform* body = world().CreateGameObject("Body", root)->transform();
  Transform* head = world().CreateGameObject("Head", body)->transform();
  Transform* arm = world().CreateGameObject("Arm", body)->transform();
  EXPECT_EQ(root->Find("Body/Head"), head);
  EXPECT_EQ(root->Find("Body/Leg"), nullptr);
  // The static search names the root object in its path, while Transform::Find starts among the
  // children of the transform it is called on.
  EXPECT_EQ(GameObject::Find("root/Body/Arm"), arm->gameObject());
  EXPECT_EQ(arm->GetSiblingIndex(), 1);
  arm->SetAsFirstSibling();
  EXPECT_EQ(body->GetChild(0), arm);
  EXPECT_EQ(head->GetSiblingIndex(), 1);

  head->LookAt(Vector3{-5, 0, 0});
  EXPECT_LT(Vector3::Distance(head->forward(), {-1, 0, 0}), 1e-4f);
  // head is a descendant of root, through Body. The call must leave the hierarchy as it was, so
  // root still has no parent.
  root->SetParent(head);  // a cycle is refused
  EXPECT_EQ(root->parent(), nullptr);
}

}  // namespace

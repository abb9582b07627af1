/*
 * Builds small worlds of colliders and bodies, moves them and compares the reported contacts,
 * query hits and poses with values worked out by hand. In the trigger tests a transform change
 * takes effect at the next Step, whose callbacks append to the fixture's log; the exact order of
 * the entries is asserted, so a test clears the log between phases. The ray, cast and overlap
 * tests call Physics straight after placing the colliders, mostly without a step. Layer rules and
 * query switches are set through static calls rather than on an object, so several tests put them
 * back by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

constexpr float kStep = 0.02f;

// Writes "<object>+<other>" on enter and "<object>-<other>" on exit.
class TriggerLog : public Component {
 public:
  // Borrowed from the test. It must be set before the first contact, because both callbacks use it
  // without a null check.
  std::vector<std::string>* log = nullptr;
  // Optional. It runs after the enter has been logged, so a hook that destroys or ignores the
  // other side still leaves its own entry in the log.
  std::function<void(TriggerLog&, Collider*)> onEnter;
  void OnTriggerEnter(Collider* other) override {
    log->push_back(name() + "+" + other->name());
    if (onEnter) onEnter(*this, other);
  }
  void OnTriggerExit(Collider* other) override { log->push_back(name() + "-" + other->name()); }
};

// The tolerance applies to each axis on its own, not to the length of the difference.
void ExpectNear(Vector3 actual, Vector3 expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

class PhysicsTest : public WorldTest {
 protected:
  std::vector<std::string> log;

  // Places the object before adding the collider, so the collider starts at its final position.
  // The logger goes on the collider's own object, where it hears that collider's contacts; without
  // "logged" the collider still takes part but leaves no entries of its own.
  template <class T>
  T* Make(const std::string& name, Vector3 position, bool trigger = false, bool logged = false) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(position);
    T* c = go->AddComponent<T>();
    c->SetIsTrigger(trigger);
    if (logged) go->AddComponent<TriggerLog>()->log = &log;
    return c;
  }
  // Size is the full edge length: the default box at x = 0 spans -0.5 to 0.5, so two of them along
  // x meet when their centres are 1 apart.
  BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(), bool trigger = false,
                   bool logged = false) {
    auto* b = Make<BoxCollider>(name, position, trigger, logged);
    b->SetSize(size);
    return b;
  }
  // Each tick lasts exactly one kStep, which lets the tests count ticks as physics steps.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world().Tick(kStep);
  }
  // A logged trigger box "hit" at x = -3 and a logged box "hurt" at the origin.
  void HitAndHurt(BoxCollider*& hit, BoxCollider*& hurt) {
    // Created first on purpose: of a touching pair the older collider is called first, so the
    // expected logs read "hit+hurt" and then "hurt+hit". The faces start 2 apart, at -2.5 and
    // -0.5.
    hit = Box("hit", {-3, 0, 0}, Vector3::one(), true, true);
    hurt = Box("hurt", {0, 0, 0}, Vector3::one(), false, true);
  }
  // Changes the transform only; contacts are brought up to date by the next Step.
  void MoveTo(Collider* c, Vector3 p) { c->transform()->SetPosition(p); }
};

// ---------------------------------------------------------------- triggers

TEST_F(PhysicsTest, TriggerEnterAndExitOnceEachWhilePassingThrough) {
  BoxCollider *hit, *hurt;
  HitAndHurt(hit, hurt);
  Step();
  EXPECT_TRUE(log.empty());
  // Sweep from x = -3 to x = 3 in steps of 0.25: inside for |x| < 1.
  for (float x = -3; x <= 3.01f; x += 0.25f) {
    MoveTo(hit, {x, 0, 0});
    Step();
    // Multiples of 0.25 are exact in a float, so the equality holds once during the sweep. At x =
    // -1 the faces only meet, which could be counted either way; at -0.75 the boxes overlap by
    // 0.25 and the enter must have come.
    if (x == -0.75f) {
      EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit"})) << "entered by now";
    }
  }
  EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit", "hit-hurt", "hurt-hit"}));
  // The pair has to leave the contact table too, not just report its exit.
  EXPECT_EQ(PhysicsWorld::Of(world()).contactCount(), 0);
}

TEST_F(PhysicsTest, TriggerBetweenTwoTriggersAndNoneBetweenSolids) {
  // Four boxes make six pairs. Leaving out c with d gives five, with two calls each, hence ten
  // entries, sorted by the older collider and then by the younger one.
  auto* a = Box("a", {0, 0, 0}, Vector3::one(), true, true);
  Box("b", {0.5f, 0, 0}, Vector3::one(), true, true);
  Box("c", {0, 0.5f, 0}, Vector3::one(), false, true);
  Box("d", {0, -0.5f, 0}, Vector3::one(), false, true);
  Step();
  // Every pair touches; c and d are the only pair without a trigger.
  std::vector<std::string> expected{"a+b", "b+a", "a+c", "c+a", "a+d", "d+a", "b+c", "c+b", "b+d", "d+b"};
  EXPECT_EQ(log, expected);
  log.clear();
  // The pair a and b stays open because b is still a trigger. Only the pairs with c and d lose
  // their last trigger, so only those end.
  a->SetIsTrigger(false);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a-c", "c-a", "a-d", "d-a"}));
  log.clear();
  // The contact with b never closed, so it must not be entered a second time here.
  a->SetIsTrigger(true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a+c", "c+a", "a+d", "d+a"}));
}

// One way for a contact to end while the boxes still overlap. The action receives the world
// because some cases destroy through it.
struct InsideCase {
  const char* name;
  std::function<void(World&, BoxCollider* hit, BoxCollider* hurt)> act;
  std::vector<std::string> expected;  // calls after the action and one more step
};

TEST_F(PhysicsTest, TriggerExitWhenOneSideStopsWhileInside) {
  // The expected calls depend on how a side leaves. A disabled collider still hears its own exit,
  // since its object stays active. A collider that is destroyed, or whose object is deactivated,
  // hears nothing, and only the remaining side is told.
  const std::vector<InsideCase> cases = {
      {"collider disabled", [](World&, BoxCollider* hit, BoxCollider*) { hit->SetEnabled(false); },
       {"hit-hurt", "hurt-hit"}},
      {"other collider disabled", [](World&, BoxCollider*, BoxCollider* hurt) { hurt->SetEnabled(false); },
       {"hit-hurt", "hurt-hit"}},
      {"object deactivated",
       [](World&, BoxCollider* hit, BoxCollider*) { hit->gameObject()->SetActive(false); },
       {"hurt-hit"}},
      {"collider destroyed", [](World& w, BoxCollider* hit, BoxCollider*) { w.Destroy(hit); },
       {"hurt-hit"}},
      {"object destroyed",
       [](World& w, BoxCollider* hit, BoxCollider*) { w.Destroy(hit->gameObject()); },
       {"hurt-hit"}},
      {"collider destroyed at once",
       [](World& w, BoxCollider* hit, BoxCollider*) { w.DestroyImmediate(hit); },
       {"hurt-hit"}},
      {"other object destroyed",
       [](World& w, BoxCollider*, BoxCollider* hurt) { w.Destroy(hurt->gameObject()); },
       {"hit-hurt"}},
  };
  for (const auto& c : cases) {
    BoxCollider *hit, *hurt;
    HitAndHurt(hit, hurt);
    // "hit" now spans 0 to 1 and "hurt" -0.5 to 0.5, a clear overlap with no faces merely meeting.
    MoveTo(hit, {0.5f, 0, 0});
    Step();
    ASSERT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit"})) << c.name;
    log.clear();
    // Taken before the action, since some actions destroy an object and the raw pointers could not
    // tell afterwards. The cleanup below tests these to know what is left to destroy.
    Ref<GameObject> hitObject(hit->gameObject()), hurtObject(hurt->gameObject());
    c.act(world(), hit, hurt);
    // More steps than the exit needs, so an exit reported twice, or a new enter, would show up in
    // the log.
    Step(3);
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_EQ(PhysicsWorld::Of(world()).contactCount(), 0) << c.name;
    log.clear();
    // The next case builds a new pair at the same place, and leftovers would touch it. The contact
    // has already ended, so destroying the objects must not produce another exit.
    if (hitObject) world().DestroyImmediate(hitObject.get());
    if (hurtObject) world().DestroyImmediate(hurtObject.get());
    EXPECT_TRUE(log.empty()) << c.name;
  }
}

TEST_F(PhysicsTest, TriggerReenabledInsideEntersAgain) {
  BoxCollider *hit, *hurt;
  HitAndHurt(hit, hurt);
  MoveTo(hit, {0.5f, 0, 0});
  Step();
  // The step after this line lets the world notice the disabled state, so the exits are delivered
  // and enabling counts as a fresh enter. Without that step it would be the silent toggle tested
  // at the end.
  hit->SetEnabled(false);
  Step();
  hit->SetEnabled(true);
  Step();
  // Disabled and enabled again within one frame: the contact carries on.
  hit->SetEnabled(false);
  hit->SetEnabled(true);
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit", "hit-hurt", "hurt-hit", "hit+hurt", "hurt+hit"}));
}

TEST_F(PhysicsTest, TriggerIgnoredPairsReportNothing) {
  const int hitLayer = 8, hurtLayer = 9;
  {
    SCOPED_TRACE("layer matrix");
    BoxCollider *hit, *hurt;
    HitAndHurt(hit, hurt);
    hit->gameObject()->SetLayer(hitLayer);
    hurt->gameObject()->SetLayer(hurtLayer);
    // The layers are given in the opposite order to the check below: a rule holds for both
    // directions, and it leaves the pair of layer 8 with itself alone.
    Physics::IgnoreLayerCollision(hurtLayer, hitLayer);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(hitLayer, hurtLayer));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(hitLayer, hitLayer));
    MoveTo(hit, {0.5f, 0, 0});
    Step(2);
    EXPECT_TRUE(log.empty());
    // Nothing moves here. Lifting the rule alone must make the overlapping pair enter.
    Physics::IgnoreLayerCollision(hitLayer, hurtLayer, false);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit"}));
    log.clear();
    // Becoming ignored while touching ends the contact.
    Physics::IgnoreLayerCollision(hitLayer, hurtLayer);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"hit-hurt", "hurt-hit"}));
    world().DestroyImmediate(hit->gameObject());
    world().DestroyImmediate(hurt->gameObject());
    // The rule belongs to the layer numbers, not to the two destroyed objects, so it has to be
    // lifted separately.
    Physics::IgnoreLayerCollision(hitLayer, hurtLayer, false);
  }
  log.clear();
  {
    SCOPED_TRACE("pair");
    BoxCollider *hit, *hurt;
    HitAndHurt(hit, hurt);
    // It lies exactly where "hit" is going. It also overlaps "hurt", but both are solid, so that
    // pair adds nothing to the log.
    auto* other = Box("other", {0.5f, 0, 0}, Vector3::one(), false, true);
    Physics::IgnoreCollision(hit, hurt);
    EXPECT_TRUE(Physics::GetIgnoreCollision(hurt, hit));
    MoveTo(hit, {0.5f, 0, 0});
    Step();
    // Only the pair is ignored, not the colliders.
    EXPECT_EQ(log, (std::vector<std::string>{"hit+other", "other+hit"}));
    log.clear();
    // One contact ends and another begins in the same step. The exits are logged first, although
    // "hurt" is older than "other" and would otherwise come before it.
    Physics::IgnoreCollision(hit, other);
    Physics::IgnoreCollision(hurt, hit, false);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"hit-other", "other-hit", "hit+hurt", "hurt+hit"}));
  }
}

TEST_F(PhysicsTest, IgnoredPairsSurviveGrowthRemovalDisableAndDestroy) {
  // Enough pairs that the table grows several times; every third one is let go again.
  std::vector<BoxCollider*> boxes;
  // Unit boxes 3 apart at height 50 touch neither each other nor the pair built near the origin
  // later, so the log holds nothing from them.
  for (int i = 0; i < 60; ++i) boxes.push_back(Box("b" + std::to_string(i), {i * 3.0f, 50, 0}));
  // The expected answer for a pair: 1 and 3 add up to 4 and stay ignored, 1 and 2 add up to 3 and
  // are let go. A box is never expected to ignore itself.
  auto ignored = [&](int i, int j) { return (i + j) % 3 != 0 && i != j; };
  // Starting j at i also sets the pair of a box with itself, 1830 calls in all. The second pass
  // takes those self pairs back, since the rule above says false for them.
  for (int i = 0; i < 60; ++i)
    for (int j = i; j < 60; ++j) Physics::IgnoreCollision(boxes[i], boxes[j], true);
  // Removes with the two colliders swapped, so an entry must be found whichever side is named
  // first.
  for (int i = 0; i < 60; ++i)
    for (int j = i; j < 60; ++j)
      if (!ignored(i, j)) Physics::IgnoreCollision(boxes[j], boxes[i], false);
  // Dropping the entries of one collider must not lose or hide those of the others, which the full
  // comparison below checks.
  world().DestroyImmediate(boxes[7]->gameObject());
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j) {
      // This pointer is dangling after the destroy above and must not be passed on.
      if (i == 7 || j == 7) continue;
      ASSERT_EQ(Physics::GetIgnoreCollision(boxes[i], boxes[j]), ignored(i, j)) << i << " " << j;
    }

  // An ignored pair stays ignored while a side is disabled and enabled again.
  BoxCollider *hit, *hurt;
  HitAndHurt(hit, hurt);
  Physics::IgnoreCollision(hit, hurt);
  MoveTo(hit, {0.5f, 0, 0});
  Step();
  // A step follows each change, so the world really sees the collider leave and come back. The
  // ignored pair must not be tied to being active.
  hit->SetEnabled(false);
  Step();
  hit->SetEnabled(true);
  // The sides swap roles: "hit" returns in the same step in which "hurt" goes away, so both ways
  // of leaving are covered.
  hurt->gameObject()->SetActive(false);
  Step();
  hurt->gameObject()->SetActive(true);
  Step();
  EXPECT_TRUE(Physics::GetIgnoreCollision(hit, hurt));
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, AttachedRigidbodyFollowsBodiesAndParents) {
  GameObject* left = world().CreateGameObject("left");
  GameObject* right = world().CreateGameObject("right");
  // The chain is hand, arm, left, with "right" standing apart. The collider sits on "hand", so a
  // body is looked for up to two parents higher.
  GameObject* arm = world().CreateGameObject("arm", left->transform());
  GameObject* hand = world().CreateGameObject("hand", arm->transform());
  auto* box = hand->AddComponent<BoxCollider>();
  Step();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // A body added later, further up, on an inactive object, or on the collider's own object.
  auto* leftBody = left->AddComponent<Rigidbody>();
  // Asked without a step in between: the answer must follow changes to bodies and parents at once,
  // so a remembered body has to be dropped when one is added, removed or moved under.
  EXPECT_EQ(box->attachedRigidbody(), leftBody);
  right->SetActive(false);
  auto* rightBody = right->AddComponent<Rigidbody>();
  arm->transform()->SetParent(right->transform());
  EXPECT_EQ(box->attachedRigidbody(), rightBody);
  arm->transform()->SetParent(nullptr);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  arm->transform()->SetParent(left->transform());
  EXPECT_EQ(box->attachedRigidbody(), leftBody);
  auto* own = hand->AddComponent<Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), own);
  // The nearest body wins. With the hand's own body gone, the search goes on upward and finds the
  // one on "left" again.
  world().DestroyImmediate(own);
  EXPECT_EQ(box->attachedRigidbody(), leftBody);
  world().DestroyImmediate(leftBody);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // A parent destroyed and another made in its place between two looks.
  GameObject* mid = world().CreateGameObject("mid");
  hand->transform()->SetParent(mid->transform());
  // This look matters: it gives the collider a chance to remember that nothing under this parent
  // has a body.
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  hand->transform()->SetParent(nullptr);
  // The hand is detached first, so it outlives its parent. The new "mid" may land at the old one's
  // address, so a remembered parent pointer would not prove that nothing has changed.
  world().DestroyImmediate(mid);
  hand->transform()->SetParent(world().CreateGameObject("mid", right->transform())->transform());
  EXPECT_EQ(box->attachedRigidbody(), rightBody);
}

TEST_F(PhysicsTest, RestingCollidersStillMeetWhatMovesIn) {
  // Boxes resting for many steps, then one trigger teleported in and one walked in.
  auto* wall = Box("wall", {0, 0, 0}, Vector3::one(), false, true);
  auto* far = Box("far", {20, 0, 0}, Vector3::one(), true, true);
  auto* walker = Box("walker", {-3, 0, 0}, Vector3::one(), true, true);
  Step(10);
  EXPECT_TRUE(log.empty());
  // A jump from 20 to 0.5 in one step: only the final position counts. "wall" is called first
  // because it is older, even though "far" is the one that moved.
  MoveTo(far, {0.5f, 0, 0});
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"wall+far", "far+wall"}));
  log.clear();
  // Walks from -3 to -2.05 in steps of 0.05. The front face only gets to -1.55, well short of the
  // wall's face at -0.5, so nothing may be reported.
  for (int i = 0; i < 20; ++i) {
    MoveTo(walker, {-3.0f + i * 0.05f, 0, 0});
    Step();
  }
  EXPECT_TRUE(log.empty());
  // Stops at the first entry, so the position checked below is the one where contact began. "far"
  // now spans 0 to 1, so the wall's face at -0.5 is met first.
  for (int i = 20; i < 60 && log.empty(); ++i) {
    MoveTo(walker, {-3.0f + i * 0.05f, 0, 0});
    Step();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"wall+walker", "walker+wall"}));
  // The faces meet at a centre of -1, since -1 + 0.5 = -0.5. The tolerance allows one step of 0.05
  // either way, plus rounding.
  EXPECT_NEAR(walker->transform()->position().x, -1.0f, 0.051f);
  (void)wall;
}

TEST_F(PhysicsTest, RestingPairsRefusedUntilAChangeMeetAtTheNextStep) {
  // A trigger and a box overlap from the start and never move; a pair rule keeps them apart
  // for many steps, then the rule is lifted: they meet in the step after.
  const int hitLayer = 8, hurtLayer = 9;
  // "refuse" sets up a reason for the overlapping pair not to meet and "lift" removes it. Most
  // lifts touch only a rule or a layer, so there is no movement that could wake the pair.
  struct Case {
    const char* name;
    std::function<void(BoxCollider*, BoxCollider*)> refuse, lift;
  };
  const Case cases[] = {
      {"ignored pair", [](BoxCollider* hit, BoxCollider* hurt) { Physics::IgnoreCollision(hit, hurt); },
       [](BoxCollider* hit, BoxCollider* hurt) { Physics::IgnoreCollision(hurt, hit, false); }},
      {"layer matrix",
       [&](BoxCollider* hit, BoxCollider* hurt) {
         // Objects must be on these layers before the matrix entry can apply to them.
         hit->gameObject()->SetLayer(hitLayer);
         hurt->gameObject()->SetLayer(hurtLayer);
         Physics::IgnoreLayerCollision(hitLayer, hurtLayer);
       },
       [&](BoxCollider*, BoxCollider*) { Physics::IgnoreLayerCollision(hitLayer, hurtLayer, false); }},
      {"object's layer",
       [&](BoxCollider* hit, BoxCollider* hurt) {
         // Set up as in the case before, but the matrix entry stays and "hit" moves to layer 0,
         // which the entry does not name.
         hit->gameObject()->SetLayer(hitLayer);
         hurt->gameObject()->SetLayer(hurtLayer);
         Physics::IgnoreLayerCollision(hitLayer, hurtLayer);
       },
       [&](BoxCollider* hit, BoxCollider*) { hit->gameObject()->SetLayer(0); }},
      {"one rigid body",
       [&](BoxCollider* hit, BoxCollider* hurt) {
         // Two colliders under one body do not report each other. The body is kinematic and free
         // of gravity so that it stays still; detaching "hit" leaves only "hurt" belonging to it.
         GameObject* owner = world().CreateGameObject("owner");
         auto* body = owner->AddComponent<Rigidbody>();
         body->SetIsKinematic(true);
         body->SetUseGravity(false);
         hit->transform()->SetParent(owner->transform());
         hurt->transform()->SetParent(owner->transform());
       },
       [](BoxCollider* hit, BoxCollider*) { hit->transform()->SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    auto* hit = Box("hit", {0.5f, 0, 0}, Vector3::one(), true, true);
    auto* hurt = Box("hurt", {0, 0, 0}, Vector3::one(), false, true);
    c.refuse(hit, hurt);
    // Long enough for the pair to count as resting. If the refusal were remembered and not checked
    // again after a lift, the single step below would stay silent.
    Step(12);
    EXPECT_TRUE(log.empty());
    c.lift(hit, hurt);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit"}));
    world().DestroyImmediate(hit->gameObject());
    world().DestroyImmediate(hurt->gameObject());
    // Needed after the case that changes only the object's layer, which leaves the matrix entry in
    // place. For the others it changes nothing.
    Physics::IgnoreLayerCollision(hitLayer, hurtLayer, false);
  }
}

TEST_F(PhysicsTest, TriggerIgnoreFromInsideEnterEndsTheContact) {
  // A hit box ignores what has no hurt box, from inside its enter call.
  BoxCollider *hit, *hurt;
  HitAndHurt(hit, hurt);
  // Set on "hit" only, whose enter is the first of the pair. Asking for Collider finds the box
  // through its base class.
  hit->GetComponent<TriggerLog>()->onEnter = [](TriggerLog& self, Collider* other) {
    Physics::IgnoreCollision(self.GetComponent<Collider>(), other);
  };
  MoveTo(hit, {0.5f, 0, 0});
  // The contact is already open when the hook ignores the pair, so "hurt" still gets its enter and
  // both sides then get an exit. The extra steps show that the contact does not open again.
  Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hurt+hit", "hit-hurt", "hurt-hit"}));
}

TEST_F(PhysicsTest, TriggerCallbackMayDestroyEitherSide) {
  BoxCollider *hit, *hurt;
  HitAndHurt(hit, hurt);
  auto* third = Box("third", {0.5f, 0, 0}, Vector3::one(), false, true);
  (void)third;
  // The first enter removes "hurt" at once: "hit" hears it leave, "hurt" never hears of "hit".
  hit->GetComponent<TriggerLog>()->onEnter = [&](TriggerLog&, Collider* other) {
    // "third" enters as well and must survive, hence the name check. The collider passed in is
    // gone after this call, so nothing may use it later, neither here nor in the world's remaining
    // calls for this pair.
    if (other->name() == "hurt") world().DestroyImmediate(other->gameObject());
  };
  MoveTo(hit, {0.5f, 0, 0});
  Step(2);
  // "hurt" is older than "third", so its pair comes first. The exit follows at once, before the
  // next pair, and the rest of the step's calls still arrive.
  EXPECT_EQ(log, (std::vector<std::string>{"hit+hurt", "hit-hurt", "hit+third", "third+hit"}));
}

TEST_F(PhysicsTest, TriggerReachesRigidbodyObjectAndChildCollidersFollowTheParent) {
  GameObject* root = world().CreateGameObject("body");
  // Kinematic, so gravity does not pull it down and the child moves only when the test moves the
  // root.
  root->AddComponent<Rigidbody>()->SetIsKinematic(true);
  // The root has no collider of its own. Its logger can only be reached through the body that the
  // child's collider belongs to.
  root->AddComponent<TriggerLog>()->log = &log;
  GameObject* child = world().CreateGameObject("arm", root->transform());
  child->transform()->SetLocalPosition({2, 0, 0});
  child->AddComponent<SphereCollider>()->SetIsTrigger(true);
  child->AddComponent<TriggerLog>()->log = &log;
  Box("wall", {5, 0, 0}, Vector3::one(), false, true);
  Step();
  EXPECT_TRUE(log.empty());
  // Only the root moves. The arm follows to 2.5 + 2 = 4.5, where the wall's near face lies, so the
  // sphere reaches into the wall.
  root->transform()->SetPosition({2.5f, 0, 0});
  Step();
  // The arm's contact is told to the collider's object and then to the body's object. The wall
  // gets one call, naming the collider and not the body.
  EXPECT_EQ(log, (std::vector<std::string>{"arm+wall", "body+wall", "wall+arm"}));
}

TEST_F(PhysicsTest, TriggerOrderIsTheSameOnEveryRun) {
  // Builds, runs and destroys a whole scene, then returns a copy of the log. The second run uses
  // new objects in the same world, so equal logs mean that the order does not hang on object
  // addresses.
  auto run = [&] {
    std::vector<std::string> all;
    log.clear();
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) {
      // Neighbours 0.8 apart overlap by 0.2, but they are all solid and report nothing. They let
      // the mover touch several boxes at once, so the order within a step matters.
      auto* b = Box("s" + std::to_string(i), {static_cast<float>(i) * 0.8f, 0, 0}, Vector3::one(), false, true);
      made.push_back(b->gameObject());
    }
    auto* mover = Box("m", {-2, 0, 0}, {0.5f, 0.5f, 0.5f}, true, true);
    made.push_back(mover->gameObject());
    for (int i = 0; i < 40; ++i) {
      // The mover goes from x = -2 to 5.8. Its height stays within 0.6 and contact reaches up to
      // 0.5 + 0.25 = 0.75, so it meets the row all along. It ends beyond the last box, whose edge
      // is at 4.5, with every contact closed.
      MoveTo(mover, {-2 + i * 0.2f, std::sin(i * 0.7f) * 0.6f, 0});
      Step();
    }
    for (auto* go : made) world().DestroyImmediate(go);
    return log;
  };
  const auto first = run();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(run(), first);
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, RaycastHitsEachShapeAtTheRightDistanceAndNormal) {
  auto* box = Box("box", {0, 0, 5}, {2, 2, 2});
  auto* rotated = Box("rotated", {10, 0, 5}, {2, 2, 2});
  rotated->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  auto* scaled = Box("scaled", {20, 0, 5}, {1, 1, 1});
  // The scale multiplies the size: 1 * 4 = 4 deep, so the front face lies at 5 - 2 = 3.
  scaled->transform()->SetLocalScale({2, 2, 4});
  auto* sphere = Make<SphereCollider>("sphere", {30, 0, 5});
  sphere->SetRadius(1.5f);
  auto* capsule = Make<CapsuleCollider>("capsule", {40, 0, 5});
  capsule->SetDirection(0);  // lying across the ray
  capsule->SetRadius(0.5f);
  // Height includes the round caps: the capsule runs from x = 38 to 42, and its straight part ends
  // at 41.5, where one of the rays below hits.
  capsule->SetHeight(4);
  auto* mesh = Make<MeshCollider>("mesh", {50, 0, 5});
  // A wall facing -Z (toward the ray origin).
  mesh->SetMesh({{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3}});

  struct Case {
    Collider* target;
    float x;
    float distance;
    Vector3 normal;
  };
  // Half the diagonal of a square with side 2, which is how far the turned box reaches toward the
  // ray.
  const float diag = std::sqrt(2.0f);
  // Worked by hand. For the sphere at x = 31 the ray passes 1 beside the centre, so it meets the
  // surface sqrt(1.5 * 1.5 - 1) = sqrt(1.25) before z = 5, and the normal is that offset divided
  // by the radius. On the turned box, 0.5 to the side means 0.5 further, since the face lies at 45
  // degrees.
  const Case cases[] = {
      {box, 0, 4, {0, 0, -1}},
      {rotated, 10, 5 - diag, {0, 0, -1}},  // hits the edge of the turned box
      {rotated, 10.5f, 5 - diag + 0.5f, {diag / 2, 0, -diag / 2}},
      {scaled, 20, 3, {0, 0, -1}},
      {sphere, 30, 3.5f, {0, 0, -1}},
      {sphere, 31, 5 - std::sqrt(1.25f), Vector3(1, 0, -std::sqrt(1.25f)) / 1.5f},
      {capsule, 40, 4.5f, {0, 0, -1}},
      {capsule, 41.5f, 4.5f, {0, 0, -1}},
      {mesh, 50, 5, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    const std::string what = c.target->name() + " at x " + std::to_string(c.x);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({c.x, 0, 0}, {0, 0, 1}, hit)) << what;
    EXPECT_EQ(hit.collider, c.target) << what;
    EXPECT_EQ(hit.transform, c.target->transform()) << what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << what;
    // The rays start at z = 0 with a unit direction along +Z, so the distance is also the z of the
    // hit point.
    ExpectNear(hit.point, Vector3(c.x, 0, c.distance), 1e-4f, what);
    // At x = 10 the ray strikes the edge where two faces meet and either normal would be right, so
    // it is not compared.
    if (c.target != rotated || c.x != 10) ExpectNear(hit.normal, c.normal, 1e-4f, what);
    // The collider's own ray agrees.
    RaycastHit own;
    ASSERT_TRUE(c.target->Raycast(Ray({c.x, 0, 0}, {0, 0, 1}), own, 100)) << what;
    EXPECT_NEAR(own.distance, hit.distance, 1e-4f) << what;
  }

  RaycastHit hit;
  // The front of the box is at 4. The checks that follow pin down what counts as no hit: a start
  // inside a solid shape, a triangle seen from behind, and a zero direction.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 3.9f)) << "too short";
  EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 100)) << "starts inside the box";
  EXPECT_FALSE(Physics::Raycast({50, 0, 10}, {0, 0, -1}, hit, 100)) << "back of the mesh wall";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction";
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 10}, hit)) << "direction need not be unit";
  // Distances are in world units, not multiples of the direction: 4, although the direction has
  // length 10.
  EXPECT_NEAR(hit.distance, 4, 2e-3f);
}

TEST_F(PhysicsTest, RaycastNonAllocFillsTheCallersBufferAndBackFacesCanBeHit) {
  Box("near", {0, 0, 3.5f});
  Box("mid", {0, 0, 6.5f}, Vector3::one(), true);
  Box("far", {0, 0, 9.5f});
  auto* mesh = Make<MeshCollider>("mesh", {0, 0, 12});
  mesh->SetMesh({{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3}});  // faces -Z

  std::vector<RaycastHit> buffer(8);
  // The return value says how many entries are valid; the buffer keeps its size of 8. The trigger
  // "mid" is left out, so three of the four hits remain.
  int n = Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, 100, -1, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(buffer[0].collider->name(), "near");
  EXPECT_EQ(buffer[1].collider->name(), "far");
  EXPECT_EQ(buffer[2].collider->name(), "mesh");
  std::vector<RaycastHit> small(2);
  // Without a trigger argument "mid" counts too, so there are four hits for two places. The
  // nearest must be kept, not the first ones found.
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, small, 100), 2) << "as many as fit, nearest first";
  EXPECT_EQ(small[1].collider->name(), "mid");
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, -1), 0) << "a negative length finds nothing";

  // From behind, the mesh answers only while back faces are on.
  RaycastHit hit;
  // The ray ends at z = 20 - 9 = 11, before the back of "far" at 10, so the mesh at 12 is the only
  // thing it could meet.
  EXPECT_FALSE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 9));
  EXPECT_FALSE(Physics::queriesHitBackfaces());
  Physics::SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit, 9));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.distance, 8, 2e-3f);
  // The switch is shared by all queries, so it is put back.
  Physics::SetQueriesHitBackfaces(false);
}

TEST_F(PhysicsTest, RaycastAllSortsByDistanceAndFiltersLayersAndTriggers) {
  // Created furthest first, so the order expected below can only come from sorting by distance.
  auto* far = Box("far", {0, 0, 9.5f});
  auto* near = Box("near", {0, 0, 3.5f});
  auto* mid = Box("mid", {0, 0, 6.5f}, Vector3::one(), true);
  auto* hidden = Box("hidden", {0, 0, 12.5f});
  // Layer 5 matches bit 1 << 5 in the masks below: its complement leaves this box out, and the bit
  // alone finds nothing else.
  hidden->gameObject()->SetLayer(5);
  Box("aside", {3, 0, 6});

  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    // Rounds the distance so that small errors do not matter: a box at 12.5 has its face at 12 and
    // gives "hidden@12".
    for (auto& h : hits) out.push_back(h.collider->name() + "@" + std::to_string(std::lround(h.distance)));
    return out;
  };
  EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})),
            (std::vector<std::string>{"near@3", "mid@6", "far@9", "hidden@12"}));
  EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, ~(1 << 5), QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"near@3", "far@9"}));
  EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, 1 << 5)), (std::vector<std::string>{"hidden@12"}));
  // A length of 8 takes in the faces at 3 and 6 and stops before the one at 9.
  EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 8)), (std::vector<std::string>{"near@3", "mid@6"}));

  RaycastHit hit;
  // Takes effect on the very next query, with no step between.
  near->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, mid);
  // Changes what a query does when it names no trigger mode. The call with Collide further down
  // overrides it and finds "mid" again.
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, far);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, -1, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, mid);
  // Queries see a transform moved this frame.
  far->transform()->SetPosition({0, 0, 1.5f});  // face at 1
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, far);
  EXPECT_NEAR(hit.distance, 1.0f, 2e-3f);
}

TEST_F(PhysicsTest, SphereCastHitsWithTravelDistanceNormalAndContactPoint) {
  // Spans -2 to 2 in x and y, with its front face at z = 4; the edge and corner cases below aim
  // just past those limits.
  auto* wall = Box("wall", {0, 0, 5}, {4, 4, 2});
  auto* ball = Make<SphereCollider>("ball", {10, 0, 5});
  ball->SetRadius(1);
  auto* floor = Make<MeshCollider>("floor", {20, 0, 0});
  floor->SetMesh({{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}});
  auto* pillar = Make<CapsuleCollider>("pillar", {30, 0, 5});

  struct Case {
    Collider* target;
    Vector3 origin, dir;
    float radius, distance;
    Vector3 normal, point;
  };
  // The distance is how far the sphere's centre travels, not how far away the surface is. In the
  // edge case the centre passes 0.3 outside x = 2, so it touches when sqrt(0.25 - 0.09) = 0.4
  // remains to z = 4: distance 3.6 and normal (0.3, 0, -0.4) / 0.5. At the corner both sideways
  // offsets count, leaving sqrt(0.25 - 0.18).
  const Case cases[] = {
      {wall, {0, 0, 0}, {0, 0, 1}, 0.5f, 3.5f, {0, 0, -1}, {0, 0, 4}},
      {wall, {1.8f, 0, 0}, {0, 0, 1}, 0.5f, 3.5f, {0, 0, -1}, {1.8f, 0, 4}},
      {wall, {2.3f, 0, 0}, {0, 0, 1}, 0.5f, 3.6f, {0.6f, 0, -0.8f}, {2, 0, 4}},  // edge
      {wall, {2.3f, 2.3f, 0}, {0, 0, 1}, 0.5f, 4 - std::sqrt(0.07f), Vector3(0.3f, 0.3f, -std::sqrt(0.07f)) / 0.5f,
       {2, 2, 4}},  // corner
      {ball, {10, 0, 0}, {0, 0, 1}, 0.5f, 3.5f, {0, 0, -1}, {10, 0, 4}},
      {floor, {20, 3, 0}, {0, -1, 0}, 0.25f, 2.75f, {0, 1, 0}, {20, 0, 0}},
      {pillar, {27, 0, 5}, {1, 0, 0}, 0.5f, 2, {-1, 0, 0}, {29.5f, 0, 5}},
  };
  for (const auto& c : cases) {
    const std::string what = c.target->name() + " from " + c.origin.ToString();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(c.origin, c.radius, c.dir, hit)) << what;
    EXPECT_EQ(hit.collider, c.target) << what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << what;
    ExpectNear(hit.normal, c.normal, 1e-4f, what);
    ExpectNear(hit.point, c.point, 1e-4f, what);
  }
  RaycastHit hit;
  // A ray through the gap misses what the sphere hits.
  EXPECT_FALSE(Physics::Raycast({2.3f, 0, 0}, {0, 0, 1}, hit));
  ASSERT_TRUE(Physics::SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, wall);
  // First contact comes after 3.5, so a length of 3.4 ends just before it.
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.4f));
  // Overlapping at the start: not reported.
  EXPECT_FALSE(Physics::SphereCast({0, 0, 3.8f}, 0.5f, {0, 0, 1}, hit, 10));
  // Only "ball" lies on this path: the wall ends at x = 2 and the floor begins at x = 15.
  EXPECT_EQ(Physics::SphereCastAll({10, 0, -10}, 0.5f, {0, 0, 1}).size(), 1u);
}

TEST_F(PhysicsTest, OverlapSphereAndBoxFindTouchingCollidersInIdOrder) {
  // Created before "a" although it lies further away, so the expected lists show creation order
  // and not distance or name.
  auto* b = Box("b", {2, 0, 0});
  auto* a = Make<SphereCollider>("a", {-1.2f, 0, 0});
  auto* inside = Box("inside", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, true);
  Box("away", {0, 3, 0});
  auto* rotated = Box("rotated", {0, 0, 2.1f}, {2, 2, 2});
  rotated->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  inside->gameObject()->SetLayer(3);

  // Sphere of radius 1.55 at the origin: b's face is at 1.5, a's surface at 0.7, rotated's corner at 2.1-1.414.
  auto found = Physics::OverlapSphere({0, 0, 0}, 1.55f);
  EXPECT_EQ(found, (std::vector<Collider*>{b, a, inside, rotated}));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.55f, ~(1 << 3)), (std::vector<Collider*>{b, a, rotated}));
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.55f, -1, QueryTriggerInteraction::Ignore),
            (std::vector<Collider*>{b, a, rotated}));
  // Every other surface is beyond 0.5; the nearest are the corner of "rotated" at 0.686 and "a" at
  // 0.7.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.5f), (std::vector<Collider*>{inside}));
  // OverlapBox takes half extents: 1.45 stops short of b's face at 1.5, and the 1.55 below passes
  // it.
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {1.45f, 0.1f, 0.1f}), (std::vector<Collider*>{a, inside}));
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {1.55f, 0.1f, 0.1f}), (std::vector<Collider*>{b, a, inside}));
  // Turned by 45 degrees, the long side points past the corner of "rotated". Unturned, as below,
  // it reaches z = 0.8, beyond the corner at 0.686.
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.8f}, Quaternion::Euler(0, 45, 0)),
            (std::vector<Collider*>{inside}));
  EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.8f}), (std::vector<Collider*>{inside, rotated}));
  // A small box inside a big collider counts.
  EXPECT_EQ(Physics::OverlapBox({2, 0, 0}, {0.1f, 0.1f, 0.1f}), (std::vector<Collider*>{b}));
}

// ---------------------------------------------------------------- shapes

TEST_F(PhysicsTest, ClosestPointAndBoundsOfEachShape) {
  auto* box = Box("box", {10, 0, 0}, {2, 4, 6});
  // The centre offset moves the shape, not the object: the box spans y from -1 to 3, which is
  // where the 3 and -1 in the table come from.
  box->SetCenter({0, 1, 0});
  auto* turned = Box("turned", {20, 0, 0}, {2, 2, 2});
  turned->transform()->SetRotation(Quaternion::Euler(0, 0, 45));
  auto* sphere = Make<SphereCollider>("sphere", {30, 0, 0});
  sphere->SetCenter({0, 0, 1});
  // The centre is scaled as well, per axis: z = 1 becomes 2, while the default radius 0.5 becomes
  // 0.5 * 3 = 1.5.
  sphere->transform()->SetLocalScale({1, 3, 2});  // radius grows with the largest axis
  auto* capsule = Make<CapsuleCollider>("capsule", {40, 0, 0});
  capsule->SetHeight(3);
  capsule->SetRadius(0.5f);
  capsule->SetDirection(2);
  auto* mesh = Make<MeshCollider>("mesh", {50, 1, 0});
  mesh->SetMesh({{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, {0, 1, 2}});
  // The triangle's corners become (48, 1, -2), (48, 1, 2) and (52, 1, 2), so the query from (45,
  // 1, 3) ends at the second one.
  mesh->transform()->SetLocalScale({2, 1, 2});

  struct Case {
    Collider* c;
    Vector3 query, closest;
  };
  const float h = std::sqrt(2.0f);
  // For the turned box each axis is limited by its own extent: from (25, 0, 3) the nearest point
  // is the edge at 20 + h in x, and z is cut to 1. A point inside a solid shape is returned
  // unchanged.
  const Case cases[] = {
      {box, {10, 10, 0}, {10, 3, 0}},
      {box, {15, -5, 5}, {11, -1, 3}},
      {box, {10.5f, 0, 0}, {10.5f, 0, 0}},  // inside: the point itself
      {turned, {20, 5, 0}, {20, h, 0}},
      {turned, {25, 0, 3}, {20 + h, 0, 1}},
      {sphere, {30, 10, 2}, {30, 1.5f, 2}},
      {sphere, {30, 0.5f, 2}, {30, 0.5f, 2}},
      {capsule, {40, 0, 10}, {40, 0, 1.5f}},
      {capsule, {42, 0, 0.5f}, {40.5f, 0, 0.5f}},
      {mesh, {50, 5, 0}, {50, 1, 0}},
      {mesh, {45, 1, 3}, {48, 1, 2}},
  };
  // The collider's own method and the static one must give the same answer for the collider's
  // present pose.
  for (const auto& c : cases) {
    const std::string what = c.c->name() + " to " + c.query.ToString();
    ExpectNear(c.c->ClosestPoint(c.query), c.closest, 1e-4f, what);
    ExpectNear(Physics::ClosestPoint(c.query, c.c), c.closest, 1e-4f, what);
  }
  // As if the box stood elsewhere.
  ExpectNear(Physics::ClosestPoint({0, 10, 0}, box, {0, 0, 0}, Quaternion::identity()), {0, 3, 0}, 1e-4f, "moved box");

  struct BoundsCase {
    Collider* c;
    Vector3 center, size;
  };
  // Bounds are axis-aligned, so the box turned about Z widens to 2 * h in x and y and keeps its 2
  // in z. The flat mesh has a height of zero.
  const BoundsCase bounds[] = {
      {box, {10, 1, 0}, {2, 4, 6}},
      {turned, {20, 0, 0}, {2 * h, 2 * h, 2}},
      {sphere, {30, 0, 2}, {3, 3, 3}},
      {capsule, {40, 0, 0}, {1, 1, 3}},
      {mesh, {50, 1, 0}, {4, 0, 4}},
  };
  for (const auto& b : bounds) {
    ExpectNear(b.c->bounds().center, b.center, 1e-4f, b.c->name() + " bounds centre");
    ExpectNear(b.c->bounds().size(), b.size, 1e-4f, b.c->name() + " bounds size");
  }
}

TEST_F(PhysicsTest, MeshColliderDropsBadTrianglesAndTriggersOnItsSurface) {
  LogCapture capture;
  auto* floor = Make<MeshCollider>("floor", {0, 0, 0}, false, true);
  // Seven indices make two triples and a leftover. The leftover gives the first message; the
  // triple 0, 2, 7 names a vertex beyond the four given and causes the second. One triangle
  // remains, covering the half of the floor where z is at least x.
  floor->SetMesh({{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 7, 3}});
  EXPECT_TRUE(capture.Contains("not a multiple of 3"));
  EXPECT_TRUE(capture.Contains("out of range"));
  EXPECT_EQ(floor->mesh().triangleCount(), 1);

  auto* probe = Make<SphereCollider>("probe", {0, 2, 0}, true, true);
  probe->SetRadius(0.5f);
  Step();
  EXPECT_TRUE(log.empty());
  // At a height of 0.3 the sphere of radius 0.5 cuts the surface, and (-1, 1) lies in the kept
  // half.
  probe->transform()->SetPosition({-1, 0.3f, 1});  // over the kept triangle
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"floor+probe", "probe+floor"}));
  log.clear();
  // The same height over the missing half. The diagonal edge is about 1.41 away, out of reach for
  // the radius, so the contact must end.
  probe->transform()->SetPosition({1, 0.3f, -1});  // over the dropped one
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"floor-probe", "probe-floor"}));

  // Overlap and cast starts see the surface only where triangles are.
  EXPECT_EQ(Physics::OverlapSphere({-1, 0.4f, 1}, 0.5f, -1, QueryTriggerInteraction::Ignore),
            (std::vector<Collider*>{floor}));
  // Raised to 0.6, the sphere stays 0.1 above the surface. Triggers are ignored in these queries
  // so that the probe itself is not found.
  EXPECT_TRUE(Physics::OverlapSphere({-1, 0.6f, 1}, 0.5f, -1, QueryTriggerInteraction::Ignore).empty());
  EXPECT_TRUE(Physics::OverlapSphere({1, 0.4f, -1}, 0.5f, -1, QueryTriggerInteraction::Ignore).empty());
  RaycastHit hit;
  // Starting at 0.4 the sphere already overlaps the triangle, and an overlap at the start is not
  // reported. From 0.6 it travels 0.1 before touching.
  EXPECT_FALSE(Physics::SphereCast({-1, 0.4f, 1}, 0.5f, {0, -1, 0}, hit, 10, -1, QueryTriggerInteraction::Ignore));
  ASSERT_TRUE(Physics::SphereCast({-1, 0.6f, 1}, 0.5f, {0, -1, 0}, hit, 10, -1, QueryTriggerInteraction::Ignore));
  EXPECT_NEAR(hit.distance, 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, NotANumberPoseIsLoggedAndLeavesTheWorldWorking) {
  LogCapture capture;
  auto* bad = Box("bad", {0, 0, 0}, Vector3::one(), true, true);
  Box("solid", {0, 0, 5}, Vector3::one(), false, true);
  Step();
  // One bad coordinate must not spoil the search structure for the others, which the ray below
  // checks on "solid".
  bad->transform()->SetPosition({std::nanf(""), 0, 0});
  Step(2);
  EXPECT_TRUE(capture.Contains("not a number"));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -3}, {0, 0, 1}, hit, 100, -1, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->name(), "solid");
  // A usable pose brings the collider back without creating it again. The log holds only this
  // contact, so the bad pose caused no calls.
  bad->transform()->SetPosition({0, 0, 5});
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"bad+solid", "solid+bad"}));
}

// ---------------------------------------------------------------- rigid bodies

TEST_F(PhysicsTest, RigidbodyFallsWithGravityAndLandsOnTheFloor) {
  // The top of the floor is at y = 0, so a ball of radius 0.5 rests with its centre at 0.5.
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* ball = Make<SphereCollider>("ball", {0, 5, 0});
  ball->SetRadius(0.5f);
  auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
  Step(10);
  // Velocity first, then position, every step.
  float v = 0, y = 5;
  // With velocity first, ten steps drop the ball by 9.81 * 0.0004 * 55 = 0.216. With position
  // first it would be 45 in place of 55, far outside the tolerance.
  for (int i = 0; i < 10; ++i) {
    v += -9.81f * kStep;
    y += v * kStep;
  }
  EXPECT_NEAR(rb->position().y, y, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, v, 1e-4f);
  // Falling 4.5 takes just under one second, about 48 steps, so these 100 leave ample time to
  // settle.
  Step(100);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.01f);
  EXPECT_GE(rb->position().y, 0.5f - 1e-3f);
  // The tolerance is a little more than the 0.196 that gravity adds in one step, so a resting body
  // may still carry one step's gain.
  EXPECT_NEAR(rb->velocity().y, 0, 0.25f);
  EXPECT_NEAR(rb->position().x, 0, 1e-5f);

  // Sideways speed slides along the floor.
  rb->SetVelocity({2, 0, 0});
  // A speed of 2 for 0.2 s gives 0.4: the floor must neither slow the ball nor lift it.
  Step(10);
  EXPECT_NEAR(rb->position().x, 0.4f, 0.02f);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.01f);

  // Without gravity it stays where it is put.
  rb->SetUseGravity(false);
  // The sideways speed has to be cleared as well, or the ball would drift on while its height is
  // checked.
  rb->SetVelocity(Vector3::zero());
  rb->SetPosition({0, 3, 0});
  Step(10);
  EXPECT_NEAR(rb->position().y, 3, 1e-5f);
  Physics::SetGravity({0, -1, 0});
  EXPECT_EQ(Physics::gravity(), Vector3(0, -1, 0));
}

TEST_F(PhysicsTest, RigidbodyMovePositionAppliesInTheNextFixedStep) {
  auto* body = Make<CapsuleCollider>("body", {0, 1, 0});
  auto* rb = body->gameObject()->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  Box("wall", {3, 1, 0}, Vector3::one(), true, true);
  body->gameObject()->AddComponent<TriggerLog>()->log = &log;
  rb->MovePosition({1, 1, 0});
  // The request is only stored; the position changes in the step.
  EXPECT_EQ(rb->position(), Vector3(0, 1, 0));
  Step();
  EXPECT_EQ(rb->position(), Vector3(1, 1, 0));
  Step(5);
  EXPECT_EQ(rb->position(), Vector3(1, 1, 0)) << "kinematic: no gravity";
  // Kinematic moves go through walls, and triggers see them in the same step.
  rb->MovePosition({3, 1, 0});
  Step();
  EXPECT_EQ(rb->position(), Vector3(3, 1, 0));
  // The first move to x = 1 touched nothing, as the trigger begins at 2.5, so this is the only
  // contact in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"body+wall", "wall+body"}));

  // A dynamic body stops at a solid wall.
  rb->SetIsKinematic(false);
  rb->SetUseGravity(false);
  // Moves five units along z, clear of the trigger "wall", so only the solid box is in the way.
  rb->SetPosition({0, 1, 5});
  Box("solid", {3, 1, 5}, {1, 4, 4});
  rb->SetVelocity({10, 0, 0});
  Step(10);
  // The solid face is at 2.5 and the capsule's radius is 0.5, so the centre can get to 2. Ten
  // steps at speed 10 cover exactly those 2 units; the speed check below is what shows that the
  // wall took the motion.
  EXPECT_NEAR(rb->position().x, 2.0f, 0.01f);
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f);
}

// ---------------------------------------------------------------- hooks and registration

class ParticleLog : public Component, public IParticleCollisionReceiver {
 public:
  // Must be set before a collision is reported, since the callback uses it unchecked.
  std::vector<std::string>* log = nullptr;
  void OnParticleCollision(GameObject* other) override { log->push_back(name() + "*" + other->name()); }
};

TEST_F(PhysicsTest, ParticleCollisionReachesReceiversOnBothSides) {
  GameObject* sparks = world().CreateGameObject("sparks");
  sparks->AddComponent<ParticleLog>()->log = &log;
  GameObject* target = world().CreateGameObject("target");
  target->AddComponent<ParticleLog>()->log = &log;
  // A second receiver on the same object: each one gets its own call, so "target*sparks" appears
  // twice.
  target->AddComponent<ParticleLog>()->log = &log;
  world().CreateGameObject("plain");
  Physics::ReportParticleCollision(sparks, target);
  // "plain" has no receiver, so only the side of "sparks" is called.
  Physics::ReportParticleCollision(sparks, GameObject::Find("plain"));
  EXPECT_EQ(log, (std::vector<std::string>{"sparks*target", "target*sparks", "target*sparks", "sparks*plain"}));
  LogCapture capture;
  // A missing object is logged and the call returns; there is no partner to pass on.
  Physics::ReportParticleCollision(nullptr, target);
  EXPECT_TRUE(capture.Contains("ReportParticleCollision"));
}

// Passed to VisitFields, which calls it once per field with the name and a reference. The template
// takes fields of every type, and the value is ignored, so visiting changes nothing.
struct FieldNames {
  std::vector<std::string> names;
  template <class T>
  void operator()(const char* name, T&) {
    names.push_back(name);
  }
};

TEST_F(PhysicsTest, PhysicsClassesRegisterByNameWithTheirFields) {
  // Called twice on purpose: registering again must leave the classes usable.
  RegisterPhysicsClasses();
  RegisterPhysicsClasses();
  for (const char* name :
       {"Engine.BoxCollider", "Engine.SphereCollider", "Engine.CapsuleCollider", "Engine.MeshCollider"}) {
    // Each class must be creatable through both base types, so it has to be registered under each
    // of them.
    EXPECT_NE(ClassRegistry::Create<Collider>(name), nullptr) << name;
    EXPECT_NE(ClassRegistry::Create<Component>(name), nullptr) << name;
  }
  GameObject* go = world().CreateGameObject("x");
  // Adding by name returns a base pointer, so the cast checks that the right class was made.
  EXPECT_NE(dynamic_cast<Rigidbody*>(go->AddComponent("Engine.Rigidbody")), nullptr);
  auto* box = dynamic_cast<BoxCollider*>(go->AddComponent("Engine.BoxCollider"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->attachedRigidbody(), go->GetComponent<Rigidbody>());

  FieldNames boxFields, capsuleFields, bodyFields;
  box->VisitFields(boxFields);
  // Stands alone, without a game object: listing the fields must not need one.
  CapsuleCollider capsule;
  capsule.VisitFields(capsuleFields);
  go->GetComponent<Rigidbody>()->VisitFields(bodyFields);
  // The order is compared too: the shared "isTrigger" comes before the shape's own fields.
  EXPECT_EQ(boxFields.names, (std::vector<std::string>{"isTrigger", "center", "size"}));
  EXPECT_EQ(capsuleFields.names, (std::vector<std::string>{"isTrigger", "center", "radius", "height", "direction"}));
  EXPECT_EQ(bodyFields.names, (std::vector<std::string>{"mass", "useGravity", "isKinematic"}));
}

}  // namespace

/*
 * Checks that JSON templates become live object trees and that component fields survive reading,
 * writing and copying. The fixture registers small test components under string names, writes a
 * catalogue and template files into a temporary directory, and points Assets at it; a test then
 * loads an address, instantiates the result and inspects the tree. Components list their fields in
 * VisitFields, and the template reader, the JSON writer and the copier reach the fields through
 * it. Wake order is recorded in a global list that the fixture clears before each of its tests.
 * The field serialiser tests work on a plain struct and need neither world nor files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/templates/EventList.h"
#include "engine/templates/Fields.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::TempDir;
using Korvane::Testing::WorldTest;

namespace {

// Mood gets a name table below and is written to JSON as text, while Plain has none and is written
// as its number. Angry is 3 although it is the second entry, so code that confused a value with
// its table index would be caught.
enum class Mood { Calm = 0, Angry = 3 };
enum class Plain : std::int16_t { A, B, C };

}  // namespace

// A specialisation of an Engine template has to sit in a namespace that encloses Engine, which is
// why the unnamed namespace is closed before it and opened again after it.
template <>
struct Engine::EnumNames<Mood> {
  static constexpr std::pair<Mood, std::string_view> entries[] = {{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}};
};

namespace {

// Shaker and Mover append "object.Class.Event" here, giving one sequence across objects. HitBox
// does not write to it, so its waking never shows in the expected lists.
std::vector<std::string> g_order;

// A plain record with no Component base, used as a nested field, as a shared_ptr target and as a
// run-time event argument. Equality is memberwise, so power is compared exactly; the tests use
// values such as 1.5 that a float holds without rounding.
struct Stats {
  int level = 1;
  float power = 0;
  std::vector<std::string> tags;
  // Fields are passed by non-const reference with their JSON key, so one list serves visitors that
  // read a field and visitors that assign it. Renaming a key here breaks the templates that use
  // it.
  template <class V>
  void VisitFields(V& v) {
    v("level", level);
    v("power", power);
    v("tags", tags);
  }
  bool operator==(const Stats&) const = default;
};

class HitBox : public Component {
 public:
  using Extends = Engine::Extends<HitBox, Component>;
  int damage = 0;
  // Not listed in VisitFields, so it reports what happened to this instance and not something
  // loaded from a template.
  bool awoken = false;
  void Awake() override { awoken = true; }
  template <class V>
  void VisitFields(V& v) {
    // The base fields are visited first; leaving this call out would drop whatever Component
    // itself exposes to visitors.
    Component::VisitFields(v);
    v("damage", damage);
  }
};

// An interface a field may refer to.
class IShakeable {
 public:
  virtual ~IShakeable() = default;
  virtual float Amplitude() const = 0;
};

// Has two polymorphic bases, so its IShakeable part lies at a different address from its Component
// part. A Ref<IShakeable> therefore needs a real conversion and cannot reuse the component's
// address.
class Shaker : public Component, public IShakeable {
 public:
  using Extends = Engine::Extends<Shaker, Component>;
  Ref<GameObject> barrel;
  // One line of text per Shake call, written by the method registered in RegisterTestClasses. It
  // is not a visited field, so a copied Shaker starts with an empty list.
  std::vector<std::string> calls;
  bool awoken = false;
  float Amplitude() const override { return 2.5f; }
  void Awake() override {
    awoken = true;
    g_order.push_back(name() + ".Shaker.Awake");
  }
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("barrel", barrel);
  }
};

class Mover : public Component {
 public:
  using Extends = Engine::Extends<Mover, Component>;
  float speed = 1;
  int count = 0;
  bool flying = false;
  std::string label;
  Mood mood = Mood::Calm;
  Vector3 offset;
  Quaternion facing = Quaternion::identity();
  Color tint;
  std::vector<int> path;
  Stats stats;
  Ref<GameObject> target;
  Ref<HitBox> hitBox;
  // Authored as plain "TurretL", without a class name: the object is found by path and the Ref's
  // own type picks the Shaker on it.
  Ref<Shaker> turret;
  Ref<IShakeable> shakeable;
  // No template here sets this. The copy tests point it at an object outside the copied tree,
  // which the copy must keep pointing at.
  Ref<GameObject> external;
  EventList onArrive;

  // What Awake saw.
  float speedAtAwake = -1;
  bool targetAtAwake = false;
  bool eventBoundAtAwake = false;

  // Records the field values as they are at wake time, proving that loading and reference
  // resolution come first. speedAtAwake starts at -1, a value no test gives speed, so finding -1
  // later means Awake has not run.
  void Awake() override {
    speedAtAwake = speed;
    targetAtAwake = static_cast<bool>(target);
    // The empty check must come first, since a Mover added from code has no calls and indexing
    // element 0 would be out of bounds.
    eventBoundAtAwake = !onArrive.empty() && onArrive.calls()[0].bound;
    g_order.push_back(name() + ".Mover.Awake");
  }
  void OnEnable() override { g_order.push_back(name() + ".Mover.OnEnable"); }

  // The three AtAwake members are left out on purpose of this list: a copy then has to fill them
  // from its own Awake, and they stay out of the JSON.
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("speed", speed);
    v("count", count);
    v("flying", flying);
    v("label", label);
    v("mood", mood);
    v("offset", offset);
    v("facing", facing);
    v("tint", tint);
    v("path", path);
    v("stats", stats);
    v("target", target);
    v("hitBox", hitBox);
    v("turret", turret);
    v("shakeable", shakeable);
    v("external", external);
    v("onArrive", onArrive);
  }
};

// Fields a copy must not share with its original.
class Keeper : public Component {
 public:
  using Extends = Engine::Extends<Keeper, Component>;
  // A copy must allocate its own Stats with equal contents; copying the pointer would let a change
  // in one object show up in the other.
  std::shared_ptr<Stats> shared;
  // Stays null, so copying has to carry an empty pointer across without creating a Stats for it.
  std::shared_ptr<Stats> none;
  std::vector<Ref<GameObject>> marks;
  // vector<bool> hands out proxy objects instead of bool references, so a visitor that handles
  // elements by reference needs a separate path for it.
  std::vector<bool> flags;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("shared", shared);
    v("none", none);
    v("marks", marks);
    v("flags", flags);
  }
};

// Runs before each TemplateTest, so the same names are registered repeatedly within one process.
// The strings are what templates write as "type" and after the colon in component references, so
// both sides must change together.
void RegisterTestClasses() {
  ClassRegistry::Register<HitBox>("Korvane.Tests.HitBox");
  ClassRegistry::Register<Keeper>("Korvane.Tests.Keeper");
  ClassRegistry::Register<Shaker>("Korvane.Tests.Shaker");
  ClassRegistry::Register<Mover>("Korvane.Tests.Mover");
  // Renders the received arguments as one line, each with a letter for the type it arrived as: f,
  // i, s, o or r. Comparing that line checks number, order, type and value of the arguments at
  // once.
  ClassRegistry::RegisterMethod<Shaker>("Shake", [](Shaker& s, std::span<const MessageArg> args) {
    std::string line = "Shake";
    for (const MessageArg& a : args) {
      // to_string prints six decimals and the cut keeps four characters, so 0.5 becomes "0.500000"
      // and then "f0.50".
      if (auto* f = std::get_if<float>(&a)) line += " f" + std::to_string(*f).substr(0, 4);
      else if (auto* i = std::get_if<int>(&a)) line += " i" + std::to_string(*i);
      else if (auto* t = std::get_if<std::string>(&a)) line += " s" + *t;
      else if (auto* o = std::get_if<Ref<Object>>(&a)) {
        // The cast gives null both for an empty reference and for an object that is not a
        // GameObject, so either one prints as "onull".
        auto* go = dynamic_cast<GameObject*>(o->get());
        line += " o" + (go ? go->name() : std::string("null"));
      } else if (auto* r = std::get_if<RecordArg>(&a)) {
        // As yields null when the record is of another type, which prints "r?"; a Stats prints its
        // level, such as "r3".
        auto* st = r->As<Stats>();
        line += " r" + (st ? std::to_string(st->level) : std::string("?"));
      }
    }
    s.calls.push_back(line);
  });
}

// ofstream does not create directories, so the parent is made first. The stream is a temporary
// that closes at the end of its statement, so the text is on disk before anything tries to load
// it.
void Write(const std::filesystem::path& root, const std::string& rel, const std::string& text) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Covers the main features in one tree: scalar and compound fields, references by path from the
// Tank root, an inactive child, and two instances of one nested template with different overrides.
// The reference targets are declared further down than the Mover that names them, so they can be
// resolved only after the children exist.
const char* kTank = R"({
  "name": "Tank", "layer": 5, "tag": "Enemy",
  "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [{"type": "Korvane.Tests.Mover", "fields": {
    "speed": 4.5, "count": 7, "flying": true, "label": "tank", "mood": "Angry",
    "offset": {"x": 1, "y": 2, "z": 3}, "facing": [0, 90, 0], "tint": "#FF000080", "path": [1, 2, 3],
    "stats": {"level": 3, "power": 1.5, "tags": ["a", "b"]},
    "target": "Body/Head", "hitBox": "Body/Head:Korvane.Tests.HitBox", "turret": "TurretL",
    "shakeable": "TurretR:Korvane.Tests.Shaker",
    "onArrive": [{"target": "TurretL", "component": "Korvane.Tests.Shaker", "method": "Shake",
                  "args": [0.5, 2, "boom", {"object": "Body"}]}]
  }}],
  "children": [
    {"name": "Body", "children": [
      {"name": "Head", "active": false, "components": [{"type": "Korvane.Tests.HitBox", "fields": {"damage": 12}}]}
    ]},
    {"template": "Templates/Turret", "name": "TurretL", "transform": {"position": [-1, 0, 0]}},
    {"template": "Templates/Turret", "name": "TurretR", "active": false,
     "children": [{"name": "Flag"}]}
  ]
})";

// "Barrel" is a path from the turret's own root. Used twice inside Tank, it has to lead to a
// different Barrel in each instance.
const char* kTurret = R"({
  "name": "Turret",
  "components": [{"type": "Korvane.Tests.Shaker", "fields": {"barrel": "Barrel"}}],
  "children": [{"name": "Barrel", "transform": {"position": [0, 0, 2]}}]
})";

// Holds exactly four mistakes: an unregistered component, the misspelt field "sped", text where
// count needs a number, and a path that leads nowhere. The valid speed and the Child's HitBox sit
// among them to show that loading goes on past each mistake.
const char* kBroken = R"({
  "name": "Broken",
  "components": [
    {"type": "Korvane.Tests.Nope"},
    {"type": "Korvane.Tests.Mover", "fields": {"speed": 3, "sped": 4, "count": "many", "target": "Missing/Part"}}
  ],
  "children": [{"name": "Child", "components": [{"type": "Korvane.Tests.HitBox", "fields": {"damage": 5}}]}]
})";

class TemplateTest : public WorldTest {
 protected:
  // The base fixture is set up first, and the files are in place before the content root is
  // pointed at them. Clearing g_order drops entries left by an earlier test in the same process.
  void SetUp() override {
    WorldTest::SetUp();
    RegisterTestClasses();
    g_order.clear();
    // Maps the addresses that tests and templates use to files below the content root. A new
    // template file needs an entry here as well as a Write call.
    Write(dir_.path(), "catalog.json", R"({"assets": {
      "Templates/Tank": {"file": "templates/Tank.json", "type": "template"},
      "Templates/Turret": {"file": "templates/Turret.json", "type": "template"},
      "Templates/Broken": {"file": "templates/Broken.json", "type": "template"},
      "Templates/Loop": {"file": "templates/Loop.json", "type": "template"},
      "Templates/Outer": {"file": "templates/Outer.json", "type": "template"},
      "Templates/Middle": {"file": "templates/Middle.json", "type": "template"}
    }})");
    // Outer builds on Middle, which builds on Turret, so three files describe a single root
    // object. The path "." means that root itself, and "Inner" is a child contributed by Middle.
    Write(dir_.path(), "templates/Outer.json", R"({"template": "Templates/Middle", "name": "Outer",
        "components": [{"type": "Korvane.Tests.Mover", "fields": {"target": "Inner", "turret": "."}}]})");
    Write(dir_.path(), "templates/Middle.json", R"({"template": "Templates/Turret", "name": "Middle", "tag": "Mid",
        "children": [{"name": "Inner"}]})");
    Write(dir_.path(), "templates/Tank.json", kTank);
    Write(dir_.path(), "templates/Turret.json", kTurret);
    Write(dir_.path(), "templates/Broken.json", kBroken);
    Write(dir_.path(), "templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Templates/Loop"}]})");
    Assets::SetContentRoot(dir_.path());
  }

  // Returns null when the address gives no asset or one that is not a template, since the pointer
  // cast passes null through. The result shares ownership, so it remains valid after the local
  // asset pointer is gone.
  std::shared_ptr<const ObjectTemplate> Load(const std::string& address) {
    auto asset = std::dynamic_pointer_cast<TemplateAsset>(Assets::LoadNow(address));
    return asset ? asset->objectTemplate : nullptr;
  }

  // Held by the fixture so that the directory lasts as long as the test, which may load nested
  // templates late.
  TempDir dir_;
};

TEST_F(TemplateTest, InstantiatesTreeWithFieldsReferencesNestedTemplatesAndEvents) {
  LogCapture log;
  auto tank = Load("Templates/Tank");
  ASSERT_TRUE(tank);
  GameObject* root = Templates::Instantiate(*tank);
  ASSERT_TRUE(root);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);

  EXPECT_EQ(root->name(), "Tank");
  EXPECT_EQ(root->tag(), "Enemy");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_EQ(root->transform()->localPosition(), Vector3(1, 2, 3));
  // The angle is compared with a tolerance because the rotation is held as a quaternion, and
  // converting back to degrees rounds.
  EXPECT_NEAR(root->transform()->localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(root->transform()->localScale(), Vector3(2, 2, 2));

  auto* m = root->GetComponent<Mover>();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->speed, 4.5f);
  EXPECT_EQ(m->count, 7);
  EXPECT_TRUE(m->flying);
  EXPECT_EQ(m->label, "tank");
  EXPECT_EQ(m->mood, Mood::Angry);
  EXPECT_EQ(m->offset, Vector3(1, 2, 3));
  EXPECT_NEAR(m->facing.eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(m->tint.r, 1.0f, 1e-6f);
  EXPECT_NEAR(m->tint.g, 0.0f, 1e-6f);
  // "#FF000080" ends in the alpha byte 80 hex, which is 128, so alpha is 128/255 or about 0.502.
  EXPECT_NEAR(m->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(m->path, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m->stats, (Stats{3, 1.5f, {"a", "b"}}));

  // References: paths from the template root, resolved before anything woke.
  GameObject* head = root->transform()->Find("Body/Head")->gameObject();
  GameObject* turretL = root->transform()->Find("TurretL")->gameObject();
  GameObject* turretR = root->transform()->Find("TurretR")->gameObject();
  EXPECT_EQ(m->target.get(), head);
  EXPECT_EQ(m->hitBox.get(), head->GetComponent<HitBox>());
  EXPECT_EQ(m->turret.get(), turretL->GetComponent<Shaker>());
  ASSERT_TRUE(m->shakeable);
  EXPECT_EQ(m->shakeable->Amplitude(), 2.5f);
  // The template has no "external" key, so the reference stays empty and no warning is logged for
  // it.
  EXPECT_FALSE(m->external);
  EXPECT_FLOAT_EQ(m->speedAtAwake, 4.5f);
  EXPECT_TRUE(m->targetAtAwake);
  EXPECT_TRUE(m->eventBoundAtAwake);

  // Inactive objects got their fields but did not wake.
  auto* hit = head->GetComponent<HitBox>();
  EXPECT_EQ(hit->damage, 12);
  EXPECT_FALSE(hit->awoken);
  EXPECT_FALSE(head->activeSelf());

  // Nested template instances: their own paths resolve inside each instance; overrides apply.
  auto* shakerL = turretL->GetComponent<Shaker>();
  auto* shakerR = turretR->GetComponent<Shaker>();
  EXPECT_EQ(shakerL->barrel.get(), turretL->transform()->Find("Barrel")->gameObject());
  EXPECT_EQ(shakerR->barrel.get(), turretR->transform()->Find("Barrel")->gameObject());
  // Only the position is overridden for TurretL; its Shaker and Barrel still come from the nested
  // template.
  EXPECT_EQ(turretL->transform()->localPosition(), Vector3(-1, 0, 0));
  EXPECT_TRUE(shakerL->awoken);
  EXPECT_FALSE(shakerR->awoken);
  EXPECT_FALSE(turretR->activeSelf());
  // Children listed beside "template" are added to the nested ones, so TurretR has both Flag and
  // Barrel.
  EXPECT_TRUE(turretR->transform()->Find("Flag"));
  EXPECT_EQ(turretR->transform()->Find("Barrel")->localPosition(), Vector3(0, 0, 2));

  // Parents wake before children.
  EXPECT_EQ(g_order, (std::vector<std::string>{"Tank.Mover.Awake", "Tank.Mover.OnEnable", "TurretL.Shaker.Awake"}));

  // The event list calls the bound method with its arguments.
  m->onArrive.Invoke();
  // The authored arguments 0.5, 2, "boom" and {"object": "Body"} arrive as float, int, string and
  // object reference, the last already resolved to the Body object.
  EXPECT_EQ(shakerL->calls, (std::vector<std::string>{"Shake f0.50 i2 sboom oBody"}));
}

// Name comes from Outer and tag from Middle, because the outermost level that sets a value wins
// and an unset one falls through. The Shaker comes from Turret, the innermost level.
TEST_F(TemplateTest, TemplatesWhoseRootIsANestedTemplateTakeEveryLevelsOverrides) {
  LogCapture log;
  GameObject* root = Templates::Instantiate(Load("Templates/Outer"));
  ASSERT_TRUE(root);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(root->name(), "Outer");
  EXPECT_EQ(root->tag(), "Mid");
  auto* shaker = root->GetComponent<Shaker>();
  ASSERT_TRUE(shaker);
  EXPECT_EQ(shaker->barrel.get(), root->transform()->Find("Barrel")->gameObject());
  auto* m = root->GetComponent<Mover>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->target.get(), root->transform()->Find("Inner")->gameObject());
  // The Mover is added by Outer while the Shaker it refers to comes from Turret, so "." has to be
  // resolved after the components of all three levels are on the root.
  EXPECT_EQ(m->turret.get(), shaker);
}

TEST_F(TemplateTest, EventListsCanBeWalkedReboundAndSkipUnresolvedCallsWithOneLine) {
  GameObject* root = Templates::Instantiate(Load("Templates/Tank"));
  auto* m = root->GetComponent<Mover>();
  auto* shakerR = root->transform()->Find("TurretR")->gameObject()->GetComponent<Shaker>();
  ASSERT_EQ(m->onArrive.size(), 1u);
  // A reference into the list's own storage, so it is read here and not after the later Add, which
  // may move the elements.
  const EventCall& call = m->onArrive.calls()[0];
  EXPECT_EQ(call.target, "TurretL");
  EXPECT_EQ(call.method, "Shake");
  ASSERT_EQ(call.args.size(), 4u);

  // Binding replaces the target authored as TurretL. TurretR is inactive and its Shaker never
  // woke, yet it still receives the call.
  ASSERT_TRUE(m->onArrive.Bind(0, shakerR));
  int listened = 0;
  m->onArrive.AddListener([&] { ++listened; });
  m->onArrive.Invoke();
  EXPECT_EQ(shakerR->calls.size(), 1u);
  EXPECT_EQ(listened, 1);

  // Mover has no registered methods, so this call cannot resolve, and binding call 0 to null makes
  // a second unresolved one. The capture starts afterwards and so counts just the two raises that
  // follow.
  m->onArrive.Add(root->GetComponent<Mover>(), "NoSuchMethod");
  m->onArrive.Bind(0, nullptr);
  LogCapture log;
  m->onArrive.Invoke();
  m->onArrive.Invoke();
  // Two broken calls raised twice make four skips but two warnings.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // one line per skipped call, not per raise
  EXPECT_TRUE(log.Contains("NoSuchMethod"));
  // The code listener runs on each of the three raises, whether or not the bound calls were
  // skipped.
  EXPECT_EQ(listened, 3);
}

TEST_F(TemplateTest, EventListsCarryRunTimeArgumentsToArgumentlessCallsAndCodeListeners) {
  GameObject* root = Templates::Instantiate(Load("Templates/Tank"));
  auto* m = root->GetComponent<Mover>();
  auto* shakerL = root->transform()->Find("TurretL")->gameObject()->GetComponent<Shaker>();
  auto* shakerR = root->transform()->Find("TurretR")->gameObject()->GetComponent<Shaker>();
  m->onArrive.Add(shakerR, "Shake");  // no authored arguments
  std::vector<std::string> heard;
  // A fatal assertion inside a lambda leaves only the lambda, not the test. The check that heard
  // has one entry is what proves the body ran to its end.
  m->onArrive.AddListener([&](std::span<const MessageArg> args) {
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(ArgAs<GameObject>(args[0]), root);
    // ArgAs returns null when the argument holds another type, so asking an object for Stats, or
    // an int for a HitBox, is a valid question.
    EXPECT_EQ(ArgAs<Stats>(args[0]), nullptr);
    // The very same address comes back, so a record travels by pointer and must outlive the
    // Invoke.
    EXPECT_EQ(ArgAs<Stats>(args[1]), &m->stats);
    EXPECT_EQ(ArgAs<GameObject>(args[1]), nullptr);
    EXPECT_EQ(ArgAs<HitBox>(args[2]), nullptr);
    heard.push_back("args");
  });
  int plain = 0;
  m->onArrive.AddListener([&] { ++plain; });

  m->onArrive.Invoke(root, &m->stats, 7, "go");
  EXPECT_EQ(shakerL->calls, (std::vector<std::string>{"Shake f0.50 i2 sboom oBody"}));  // authored ones win
  // The call without authored arguments takes the run-time ones: root prints as oTank, the Stats
  // with level 3 as r3, then i7, and the literal "go" arrives as a string.
  EXPECT_EQ(shakerR->calls, (std::vector<std::string>{"Shake oTank r3 i7 sgo"}));
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(plain, 1);

  // Without run-time arguments an argumentless call gets none; an argument listener sees none.
  heard.clear();
  EventList bare;
  bare.Add(shakerR, "Shake");
  bare.AddListener([&](std::span<const MessageArg> args) { heard.push_back(std::to_string(args.size())); });
  bare.Invoke();
  EXPECT_EQ(shakerR->calls.back(), "Shake");
  EXPECT_EQ(heard, (std::vector<std::string>{"0"}));
}

TEST_F(TemplateTest, UnknownComponentsFieldsAndValuesAreReportedOnceWithTheAddress) {
  // Capturing starts before Load, so lines logged while parsing are counted together with those
  // logged while instantiating.
  LogCapture log;
  auto broken = Load("Templates/Broken");
  ASSERT_TRUE(broken);
  GameObject* root = Templates::Instantiate(*broken);
  ASSERT_TRUE(root);
  auto* m = root->GetComponent<Mover>();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->speed, 3.0f);
  // The text "many" cannot become an int, so count keeps its default of 0.
  EXPECT_EQ(m->count, 0);
  EXPECT_EQ(root->transform()->Find("Child")->gameObject()->GetComponent<HitBox>()->damage, 5);

  std::vector<std::string> lines;
  for (auto& l : log.Lines()) lines.push_back(l.text);
  // Exactly one line for each of the four mistakes in kBroken; an extra line would mean that
  // something valid was reported or something was reported twice.
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  for (const std::string& l : lines) EXPECT_NE(l.find("Templates/Broken"), std::string::npos) << l;
  EXPECT_TRUE(log.Contains("unknown component \"Korvane.Tests.Nope\""));
  EXPECT_TRUE(log.Contains("unknown field \"sped\""));
  EXPECT_TRUE(log.Contains("field \"count\""));
  EXPECT_TRUE(log.Contains("\"Missing/Part\" not found"));

  log.Clear();
  // Problems are remembered with the template, so a second instance of it logs nothing.
  Templates::Instantiate(*broken);
  EXPECT_TRUE(log.Lines().empty());
}

// Feeds in text that is not JSON, JSON of the wrong shape, and wrong types at each level. Reaching
// the end matters as much as the warnings.
TEST_F(TemplateTest, BadTemplatesNeverCrash) {
  LogCapture log;
  const char* cases[] = {
      "not json",
      "42",
      R"({"name": 5, "components": {"type": "x"}, "children": [7, {"name": "ok"}], "transform": [1]})",
      R"({"components": [{"fields": {}}, {"type": "Korvane.Tests.Mover", "fields": [1, 2]}]})",
      R"({"components": [{"type": "Korvane.Tests.Mover", "fields": {"path": {"a": 1}, "stats": 3,
          "offset": [1], "tint": "#12", "mood": "Sleepy", "target": 5, "onArrive": [{"target": "."}, 3]}}]})",
      R"({"children": [{"template": "Templates/Nowhere"}, {"template": 3}], "layer": "NoSuchLayer"})",
      R"({"roots": 5})",
  };
  for (const char* text : cases) {
    auto t = ObjectTemplate::Parse(text, "Inline/Bad", &Assets::LoadTemplate);
    // Parse may return null for hopeless input, and that is accepted; whatever it does return must
    // be instantiable.
    if (t) Templates::Instantiate(*t);
  }
  EXPECT_GT(log.Count(LogLevel::Warning), 10);
  // The address passed to Parse has to appear in each line, including those about nested templates
  // and single fields.
  for (auto& l : log.Lines()) EXPECT_NE(l.text.find("Inline/Bad"), std::string::npos) << l.text;

  // A template that includes itself stops at the first repetition.
  log.Clear();
  auto loop = Load("Templates/Loop");
  ASSERT_TRUE(loop);
  GameObject* go = Templates::Instantiate(*loop);
  ASSERT_TRUE(go);
  EXPECT_TRUE(log.Contains("include each other"));
}

TEST_F(TemplateTest, PlacementUnderParentsAndActivation) {
  auto tank = Load("Templates/Tank");
  GameObject* parent = world().CreateGameObject("Parent");
  parent->transform()->SetPosition(Vector3(10, 0, 0));

  GameObject* local = Templates::Instantiate(*tank, parent->transform());
  EXPECT_EQ(local->transform()->parent(), parent->transform());
  // The authored position (1, 2, 3) is taken as local, and the parent at x = 10 moves it to x =
  // 11.
  EXPECT_EQ(local->transform()->position(), Vector3(11, 2, 3));

  // With true the authored position is a world position instead, so the local x becomes 1 - 10 =
  // -9.
  GameObject* world_ = Templates::Instantiate(*tank, parent->transform(), true);
  EXPECT_EQ(world_->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(world_->transform()->localPosition(), Vector3(-9, 2, 3));

  // An explicit position replaces the template's own (1, 2, 3).
  GameObject* placed = Templates::Instantiate(*tank, Vector3(5, 5, 5), Quaternion::identity());
  EXPECT_EQ(placed->transform()->position(), Vector3(5, 5, 5));

  // Under an inactive parent nothing wakes until the parent is activated.
  parent->SetActive(false);
  GameObject* sleeping = Templates::Instantiate(*tank, parent->transform());
  auto* m = sleeping->GetComponent<Mover>();
  // Still the starting value, so Awake has not run, although the fields are already loaded.
  EXPECT_FLOAT_EQ(m->speedAtAwake, -1.0f);
  parent->SetActive(true);
  EXPECT_FLOAT_EQ(m->speedAtAwake, 4.5f);

  // An inactive template root stays inactive.
  auto off = ObjectTemplate::Parse(R"({"name": "Off", "active": false,
      "components": [{"type": "Korvane.Tests.Mover", "enabled": false}]})", "Inline/Off");
  GameObject* offGo = Templates::Instantiate(*off);
  EXPECT_FALSE(offGo->activeSelf());
  EXPECT_FALSE(offGo->GetComponent<Mover>()->enabled());
  offGo->SetActive(true);
  // Activating the object wakes its Mover even though the component is disabled. The template sets
  // no speed, so Awake sees the default 1 and not the -1 that would mean it never ran.
  EXPECT_FLOAT_EQ(offGo->GetComponent<Mover>()->speedAtAwake, 1.0f);
}

TEST_F(TemplateTest, RectTransformsTakeAnchorsSizeAndAnchoredPosition) {
  auto ui = ObjectTemplate::Parse(R"({"name": "Panel",
      "transform": {"rect": true, "sizeDelta": [200, 100]},
      "children": [{"name": "Icon", "transform": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                    "sizeDelta": [20, 20], "anchoredPosition": [-5, -5]}}]})",
                                  "Inline/Panel");
  GameObject* panel = Templates::Instantiate(*ui);
  ASSERT_TRUE(panel->transform()->IsRectTransform());
  // Icon's transform has no "rect" key, only anchors and sizes, and must still come out as a
  // RectTransform.
  auto* icon = dynamic_cast<RectTransform*>(panel->transform()->Find("Icon"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->anchoredPosition(), Vector2(-5, -5));
  EXPECT_EQ(icon->sizeDelta(), Vector2(20, 20));
  // Pivot corner at the parent's top-right corner, moved in by 5.
  EXPECT_EQ(icon->localPosition(), Vector3(95, 45, 0));
}

TEST_F(TemplateTest, CopiesOfLiveObjectsKeepFieldsAndRemapInnerReferences) {
  GameObject* outside = world().CreateGameObject("Outside");
  GameObject* original = Templates::Instantiate(Load("Templates/Tank"));
  auto* m = original->GetComponent<Mover>();
  // These values differ from the template, so the copy can match them only by reading the live
  // object.
  m->speed = 9.25f;
  m->external = Ref<GameObject>(outside);
  m->path.push_back(4);

  g_order.clear();
  GameObject* copy = Engine::Instantiate(original);
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, original);
  auto* c = copy->GetComponent<Mover>();
  EXPECT_FLOAT_EQ(c->speed, 9.25f);
  // The changed speed is in place before the copy's Awake, just as template fields are.
  EXPECT_FLOAT_EQ(c->speedAtAwake, 9.25f);
  EXPECT_EQ(c->path, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(c->facing, m->facing);
  EXPECT_EQ(c->stats, m->stats);
  GameObject* copyHead = copy->transform()->Find("Body/Head")->gameObject();
  EXPECT_EQ(c->target.get(), copyHead);
  EXPECT_EQ(c->hitBox.get(), copyHead->GetComponent<HitBox>());
  // A reference that leads out of the copied tree is kept as it is, while those leading inside are
  // redirected to the copy's own parts.
  EXPECT_EQ(c->external.get(), outside);
  EXPECT_FALSE(copyHead->activeSelf());
  EXPECT_EQ(copyHead->GetComponent<HitBox>()->damage, 12);
  EXPECT_EQ(copy->transform()->localRotation().w, original->transform()->localRotation().w);

  c->onArrive.Invoke();
  auto* copyShaker = copy->transform()->Find("TurretL")->gameObject()->GetComponent<Shaker>();
  EXPECT_EQ(copyShaker->calls.size(), 1u);
  // Raising the copy's event reached the copy's TurretL, so the bound target was remapped and not
  // shared with the source object.
  EXPECT_EQ(original->transform()->Find("TurretL")->gameObject()->GetComponent<Shaker>()->calls.size(), 0u);

  // A component copy returns the copy's matching component.
  HitBox* hb = original->transform()->Find("Body/Head")->gameObject()->GetComponent<HitBox>();
  // Passing a component copies the GameObject it sits on and returns the counterpart component on
  // the new one.
  HitBox* hbCopy = Engine::Instantiate(hb);
  ASSERT_TRUE(hbCopy);
  EXPECT_NE(hbCopy, hb);
  EXPECT_EQ(hbCopy->damage, 12);

  // The JSON of a live tree reads back as a template.
  JSONNode json = Templates::ToJson(*original);
  EXPECT_EQ(json["components"][0]["fields"]["target"].Value(), "Body/Head");
  auto again = ObjectTemplate::FromJson(json, "Inline/Again");
  GameObject* third = Templates::Instantiate(*again);
  EXPECT_FLOAT_EQ(third->GetComponent<Mover>()->speed, 9.25f);
  // The outside object has no path from the copied root, so the reference cannot be expressed in
  // JSON and comes back empty.
  EXPECT_FALSE(third->GetComponent<Mover>()->external);

  std::string text = Templates::DebugString(*original);
  EXPECT_NE(text.find("speed = 9.25"), std::string::npos) << text;
  EXPECT_NE(text.find("[Korvane.Tests.HitBox]"), std::string::npos) << text;
}

TEST_F(TemplateTest, CopiesOfLiveObjectsPointAtTheirOwnPartsAndShareNothing) {
  GameObject* outside = world().CreateGameObject("Outside");
  GameObject* root = world().CreateGameObject("Root");
  GameObject* first = world().CreateGameObject("Twin", root->transform());
  GameObject* second = world().CreateGameObject("Twin", root->transform());
  second->AddComponent<HitBox>()->damage = 7;
  auto* m = root->AddComponent<Mover>();
  // Both children share the path "Twin", so a copier that remapped references by name could pick
  // the wrong one; matching has to follow position in the tree.
  m->target = Ref<GameObject>(second);  // the second of two objects with one name
  m->hitBox = Ref<HitBox>(second->GetComponent<HitBox>());
  m->external = Ref<GameObject>(outside);
  auto* k = root->AddComponent<Keeper>();
  k->shared = std::make_shared<Stats>(Stats{4, 2.5f, {"x"}});
  // Covers the four cases of a reference in a list: an inner object, an outer one, the copied root
  // itself and null.
  k->marks = {Ref<GameObject>(first), Ref<GameObject>(outside), Ref<GameObject>(root), nullptr};
  k->flags = {true, false, true};

  // Made inside the original: the copy holds what the original held before it.
  GameObject* copy = Engine::Instantiate(root, first->transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->transform()->parent(), first->transform());
  ASSERT_EQ(copy->transform()->childCount(), 2);
  EXPECT_EQ(copy->transform()->GetChild(0)->childCount(), 0);
  GameObject* copyFirst = copy->transform()->GetChild(0)->gameObject();
  GameObject* copySecond = copy->transform()->GetChild(1)->gameObject();

  auto* cm = copy->GetComponent<Mover>();
  EXPECT_EQ(cm->target.get(), copySecond);
  EXPECT_EQ(cm->hitBox.get(), copySecond->GetComponent<HitBox>());
  EXPECT_EQ(copySecond->GetComponent<HitBox>()->damage, 7);
  EXPECT_EQ(cm->external.get(), outside);

  auto* ck = copy->GetComponent<Keeper>();
  ASSERT_TRUE(ck->shared);
  // Different address, equal contents: the Stats was duplicated.
  EXPECT_NE(ck->shared.get(), k->shared.get());
  EXPECT_EQ(*ck->shared, *k->shared);
  EXPECT_FALSE(ck->none);
  ASSERT_EQ(ck->marks.size(), 4u);
  EXPECT_EQ(ck->marks[0].get(), copyFirst);
  EXPECT_EQ(ck->marks[1].get(), outside);
  EXPECT_EQ(ck->marks[2].get(), copy);
  EXPECT_FALSE(ck->marks[3]);
  EXPECT_EQ(ck->flags, (std::vector<bool>{true, false, true}));

  // The original is untouched but for the copy placed under it.
  EXPECT_EQ(m->target.get(), second);
  EXPECT_EQ(k->marks[0].get(), first);
  EXPECT_EQ(first->transform()->childCount(), 1);
}

// ---------------------------------------------------------------- field serialiser

struct AllKinds {
  bool flag = false;
  std::int8_t tiny = 0;
  std::uint16_t small = 0;
  int number = 0;
  std::int64_t big = 0;
  std::uint64_t huge = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  Mood mood = Mood::Calm;
  Plain plain = Plain::A;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Vector2Int i2;
  Vector3Int i3;
  Quaternion rotation = Quaternion::identity();
  Color color;
  Rect rect;
  Bounds bounds;
  std::vector<float> floats;
  std::vector<bool> bools;
  std::vector<Stats> statsList;
  std::vector<std::vector<int>> grid;
  Stats stats;
  EventList events;

  template <class V>
  void VisitFields(V& v) {
    v("flag", flag);
    v("tiny", tiny);
    v("small", small);
    v("number", number);
    v("big", big);
    v("huge", huge);
    v("ratio", ratio);
    v("precise", precise);
    v("text", text);
    v("mood", mood);
    v("plain", plain);
    v("v2", v2);
    v("v3", v3);
    v("v4", v4);
    v("i2", i2);
    v("i3", i3);
    v("rotation", rotation);
    v("color", color);
    v("rect", rect);
    v("bounds", bounds);
    v("floats", floats);
    v("bools", bools);
    v("statsList", statsList);
    v("grid", grid);
    v("stats", stats);
    v("events", events);
  }
};

TEST(FieldSerialiserTest, RoundTripsEveryKind) {
  AllKinds a;
  a.flag = true;
  a.tiny = -100;
  a.small = 65000;
  a.number = -123456;
  // This is 2^53 + 1, the first whole number a double cannot hold, so the value is lost if reading
  // or writing passes through a double.
  a.big = 9007199254740993LL;
  // The largest 64-bit unsigned value, which does not fit in a signed 64-bit integer either.
  a.huge = 18446744073709551615ULL;
  a.ratio = 0.1f;
  a.precise = 1.0 / 3.0;
  a.text = "h\u00e9llo \"quoted\"\n";
  a.mood = Mood::Angry;
  a.plain = Plain::C;
  a.v2 = {1.5f, -2};
  a.v3 = {0.3f, 1e-8f, -7};
  a.v4 = {1, 2, 3, 4};
  a.i2 = {-1, 2};
  a.i3 = {3, -4, 5};
  a.rotation = Quaternion::Euler(10, 20, 30);
  a.color = {0.25f, 0.5f, 0.75f, 0.1f};
  a.rect = {1, 2, 3, 4};
  a.bounds = Bounds({1, 2, 3}, {4, 5, 6});
  a.floats = {1, 2.5f, -0.001f};
  a.bools = {true, false, true};
  a.statsList = {{2, 0.5f, {"x"}}, {4, 1, {}}};
  a.grid = {{1, 2}, {}, {3}};
  a.stats = {9, 9.5f, {"p", "q"}};
  // 1.0f and 2 stand side by side to check that a float with no fraction is not read back as an
  // int.
  a.events.calls().push_back(EventCall{"Body", "Korvane.Tests.Shaker", "Shake", {1.0f, 2, true, std::string("s")},
                                       {"", "", "", ""}, {}});

  JSONNode json = Fields::ToJson(a);
  EXPECT_EQ(json["mood"].Value(), "Angry");
  EXPECT_EQ(json["plain"].AsInt(), 2);
  // The float nearest 0.1 would print as 0.10000000149 if widened to double, so the writer has to
  // use the shortest text for a float.
  EXPECT_EQ(json["ratio"].ToString(), "0.1");
  EXPECT_EQ(json["rotation"]["w"].IsNumber(), true);

  AllKinds b;
  std::vector<std::string> problems;
  // No object tree is passed, so the event's target stays a plain path, and that is not reported
  // as a problem.
  Fields::FromJson(b, json, nullptr, &problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(b.flag, a.flag);
  EXPECT_EQ(b.tiny, a.tiny);
  EXPECT_EQ(b.small, a.small);
  EXPECT_EQ(b.number, a.number);
  EXPECT_EQ(b.big, a.big);
  EXPECT_EQ(b.huge, a.huge);
  // Exact comparison is intended for the floating-point fields: the written text must carry enough
  // digits to restore the same bits.
  EXPECT_EQ(b.ratio, a.ratio);
  EXPECT_EQ(b.precise, a.precise);
  EXPECT_EQ(b.text, a.text);
  EXPECT_EQ(b.mood, a.mood);
  EXPECT_EQ(b.plain, a.plain);
  EXPECT_EQ(b.v2.x, a.v2.x);
  EXPECT_EQ(b.v3.y, a.v3.y);
  EXPECT_EQ(b.v4.w, a.v4.w);
  EXPECT_EQ(b.i2, a.i2);
  EXPECT_EQ(b.i3, a.i3);
  EXPECT_EQ(b.rotation.x, a.rotation.x);
  EXPECT_EQ(b.rotation.w, a.rotation.w);
  EXPECT_EQ(b.color.a, a.color.a);
  EXPECT_EQ(b.rect, a.rect);
  EXPECT_EQ(b.bounds.center.z, a.bounds.center.z);
  EXPECT_EQ(b.bounds.extents.x, a.bounds.extents.x);
  EXPECT_EQ(b.floats, a.floats);
  EXPECT_EQ(b.bools, a.bools);
  EXPECT_EQ(b.statsList, a.statsList);
  EXPECT_EQ(b.grid, a.grid);
  EXPECT_EQ(b.stats, a.stats);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events.calls()[0].target, "Body");
  EXPECT_EQ(b.events.calls()[0].method, "Shake");
  ASSERT_EQ(b.events.calls()[0].args.size(), 4u);
  EXPECT_EQ(std::get<float>(b.events.calls()[0].args[0]), 1.0f);  // a whole float stays a float
  EXPECT_EQ(std::get<int>(b.events.calls()[0].args[1]), 2);
  // The second trip writes the same text.
  EXPECT_EQ(Fields::ToJson(b).ToString(), json.ToString());

  AllKinds c = Fields::DeepCopy(a);
  EXPECT_EQ(c.statsList, a.statsList);
  std::string text = Fields::ToDebugString(a);
  EXPECT_NE(text.find("mood = \"Angry\""), std::string::npos) << text;
  // The two leading spaces show that the fields of a nested record are indented below it.
  EXPECT_NE(text.find("  level = 9"), std::string::npos) << text;
}

// Hand-written JSON may use looser forms than the writer produces, such as numbers as text, arrays
// for colours and Euler angles for rotations. A value that cannot be used leaves the field
// unchanged and adds a problem.
TEST(FieldSerialiserTest, ReadsAuthoredFormsAndReportsBadValues) {
  AllKinds a;
  std::vector<std::string> problems;
  Fields::FromJson(a, JSONNode::Parse(R"({
    "flag": "TRUE", "number": "42", "ratio": "1.5", "mood": 3, "tiny": 300, "small": -1,
    "v3": {"y": 2}, "rotation": [0, 90, 0], "color": [1, 0.5, 0], "rect": [1, 2, 3, 4],
    "bounds": {"center": [0, 1, 0], "extents": [1, 1, 1]}, "text": 12, "unknown": 1, "stats": {"lvl": 2}
  })"), nullptr, &problems);
  EXPECT_TRUE(a.flag);
  EXPECT_EQ(a.number, 42);
  EXPECT_EQ(a.ratio, 1.5f);
  EXPECT_EQ(a.mood, Mood::Angry);
  EXPECT_EQ(a.tiny, 0);   // out of range: kept
  EXPECT_EQ(a.small, 0);  // negative into unsigned: kept
  // Only y is given, so x and z keep their existing zeros.
  EXPECT_EQ(a.v3, Vector3(0, 2, 0));
  EXPECT_NEAR(a.rotation.eulerAngles().y, 90.0f, 1e-3f);
  // Three components are enough for a colour; alpha then is 1.
  EXPECT_EQ(a.color, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(a.rect, Rect(1, 2, 3, 4));
  // Extents are half sizes, so extents of 1 give a size of 2 on each axis.
  EXPECT_EQ(a.bounds.size(), Vector3(2, 2, 2));
  EXPECT_EQ(a.text, "12");
  // The four are tiny, small, the key "unknown" and the key "lvl" inside stats. The number given
  // for text is converted to "12" without complaint.
  EXPECT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
}

TEST_F(TemplateTest, ComponentFieldsRoundTripWithPathsFromARoot) {
  GameObject* root = Templates::Instantiate(Load("Templates/Tank"));
  auto* m = root->GetComponent<Mover>();
  // References are written as paths from the root passed in, so the reader must be given the same
  // root, or one of the same shape.
  JSONNode json = Fields::ComponentToJson(*m, root);
  EXPECT_EQ(json["target"].Value(), "Body/Head");
  EXPECT_EQ(json["hitBox"].Value(), "Body/Head:Korvane.Tests.HitBox");
  EXPECT_EQ(json["onArrive"][0]["target"].Value(), "TurretL");

  // The second Mover sits on a child object, which shows that paths start at the given root and
  // not at the component's own object.
  GameObject* other = world().CreateGameObject("Other", root->transform());
  auto* fresh = other->AddComponent<Mover>();
  std::vector<std::string> problems;
  ASSERT_TRUE(Fields::ComponentFromJson(*fresh, json, root, &problems));
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(fresh->target.get(), m->target.get());
  EXPECT_EQ(fresh->hitBox.get(), m->hitBox.get());
  EXPECT_EQ(fresh->turret.get(), m->turret.get());
  // Equal text means that the references and the event target resolved on reading and were turned
  // back into the same paths on writing.
  EXPECT_EQ(Fields::ComponentToJson(*fresh, root).ToString(), json.ToString());
}

}  // namespace

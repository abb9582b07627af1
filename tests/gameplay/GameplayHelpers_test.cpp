/*
 * Exercises small gameplay helpers one call at a time: angle and direction maths, a generated wall
 * mesh, hit strength, attack elements, animator state behaviours and a range trigger. Tests build
 * their objects in a test world, call the helper or behaviour directly and compare the result with
 * hand-worked values. Two fixtures extend the plain one, the first with a prepared hit and the
 * second with an animator and its event receiver. Some rules live in process-wide state (the
 * HitStrength function slots, the tutorial source), so the tests that install them also clear them
 * at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/GamePlay/Scripts/Character/AnimationStateBehaviours.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/GamePlayExtension_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayProjectClasses.h"
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/Mesh.h"
#include "engine/services/RemoteConfig.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Ravik::GamePlay;
using Element = Game::GameEnum::ElementType;

// Adds nothing to the world fixture, but gives the tests here one base. StrengthTest and
// StateBehaviourTest derive from it and call its SetUp before creating their own objects.
class HelpersTest : public Korvane::Testing::WorldTest {};

TEST_F(HelpersTest, AnglesToDirections) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float angle;
    // Expected results of the four-way and the eight-way conversion for the same angle.
    Direction four, eight;
  } cases[] = {
      {0, Direction::Up, Direction::Up},
      {22.5f, Direction::Up, Direction::Up_Right},
      {44.9f, Direction::Up, Direction::Up_Right},
      {45, Direction::Right, Direction::Up_Right},
      {67.5f, Direction::Right, Direction::Right},
      {134.9f, Direction::Right, Direction::Down_Right},
      {135, Direction::Down, Direction::Down_Right},
      {180, Direction::Down, Direction::Down},
      {225, Direction::Left, Direction::Down_Left},
      {270, Direction::Left, Direction::Left},
      {315, Direction::Up, Direction::Up_Left},
      {337.5f, Direction::Up, Direction::Up},
      {-10, Direction::Up, Direction::Up},
      {-100, Direction::Up, Direction::Up},
      {1e30f, Direction::Up, Direction::Up},
      {nan, Direction::Up, Direction::Up},
  };
  for (const Case& c : cases) {
    // The angle is streamed into the message because a failure in a loop would otherwise not tell
    // which row broke.
    EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(c.angle), c.four) << c.angle;
    EXPECT_EQ(GamePlayCommon::ConvertAngleTo8Direction(c.angle), c.eight) << c.angle;
  }
}

// The angle is measured on the ground plane from the first transform to the second, positive
// towards +X and negative towards -X for a transform left at its default rotation.
TEST_F(HelpersTest, SignedTargetAngleAndBillboard) {
  Engine::Transform* me = world().CreateGameObject("Me")->transform();
  Engine::Transform* target = world().CreateGameObject("Target")->transform();
  target->SetPosition({3, 0, 0});
  EXPECT_NEAR(GamePlayCommon::GetTargetAngle_WithSign(me, target), 90, 1e-3);
  // The height of 5 must not change the result: a full 3D angle would still be 90 in size, so the
  // sign and the next case carry the check.
  target->SetPosition({-3, 5, 0});
  EXPECT_NEAR(GamePlayCommon::GetTargetAngle_WithSign(me, target), -90, 1e-3);
  // Directly overhead there is no ground direction to measure, and the helper must answer exactly
  // 0 rather than NaN.
  target->SetPosition({0, 2, 0});
  EXPECT_EQ(GamePlayCommon::GetTargetAngle_WithSign(me, target), 0) << "the same ground point";

  Engine::Transform* cam = world().CreateGameObject("Cam")->transform();
  Engine::Transform* other = world().CreateGameObject("Other")->transform();
  GamePlayCommon::AddBillboard(target, cam, {0, 0, -1});
  // A second call on the same object must reuse the constraint and swap its source. Two sources
  // would make the object aim somewhere between both.
  GamePlayCommon::AddBillboard(target, other, {0, 0, -1});
  auto* aim = target->gameObject()->GetComponent<Engine::AimConstraint>();
  ASSERT_TRUE(aim);
  ASSERT_EQ(aim->sourceCount(), 1) << "the first source is replaced";
  EXPECT_EQ(aim->sources[0].sourceTransform.get(), other);
  EXPECT_TRUE(aim->constraintActive);
  EXPECT_EQ(aim->aimVector, Engine::Vector3(0, 0, -1));
}

// The mesh is a strip of four walls: five columns of a bottom and a top vertex, ten in total. The
// fifth column repeats the first corner so that the texture can run on to the end of the last wall
// instead of jumping back to 0.
TEST_F(HelpersTest, AreaBlockWalls) {
  auto mesh = GamePlayCommon::GenerateAreaBlockMesh(4, 2, 2, true);
  ASSERT_EQ(mesh->vertices().size(), 10u);
  ASSERT_EQ(mesh->uv().size(), 10u);
  std::vector<float> top;
  // Odd indices are the top vertices, one per column.
  for (int i = 1; i < 10; i += 2) top.push_back(mesh->uv()[i].x);
  // With the flag set, u grows by wall length over height, which keeps the texture's proportions.
  // For 4 by 2 at height 2 the steps are 4/2, 2/2, 4/2 and 2/2, adding up to 0, 2, 3, 5, 6.
  EXPECT_EQ(top, (std::vector<float>{0, 2, 3, 5, 6}));
  EXPECT_EQ(mesh->vertices()[0], Engine::Vector3(-2, 0, -1)) << "centred on the origin";
  // Index 5 is the top of the third column, the corner opposite vertex 0.
  EXPECT_EQ(mesh->vertices()[5], Engine::Vector3(2, 2, 1));
  // Four walls of two triangles with three indices each.
  EXPECT_EQ(mesh->GetTriangles(0).size(), 24u);
  auto plain = GamePlayCommon::GenerateAreaBlockMesh(4, 2, 2, false);
  EXPECT_EQ(plain->uv()[9].x, 4) << "one texture width per wall";
  // Zero height would make length over height a division by zero, so the coordinates have to stay
  // finite.
  auto flat = GamePlayCommon::GenerateAreaBlockMesh(4, 2, 0, true);
  for (const Engine::Vector2& uv : flat->uv()) EXPECT_TRUE(std::isfinite(uv.x));
}

// Prepares one hit of 100 damage on a victim with 1000 base HP. The tests change data_ and attack_
// after SetUp and expect info_ to reflect it, so the hit must keep referring to these same
// objects.
class StrengthTest : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    Engine::GameObject* go = world().CreateGameObject("Victim");
    victim_ = go->AddComponent<CharacterBase>();
    data_ = std::make_shared<Data::CharacterData>();
    data_->baseHP = 1000;
    victim_->characterData = data_;
    attack_ = std::make_shared<Data::AttackDataEx>();
    attack_->blowStrength = 5;
    attack_->staggerStrength = 5;
    info_.victimBase = victim_;
    info_.damage = 100;
    info_.SetAttackData(attack_);
  }
  CharacterBase* victim_ = nullptr;
  std::shared_ptr<Data::CharacterData> data_;
  std::shared_ptr<Data::AttackDataEx> attack_;
  DamageInfo info_;
};

TEST_F(StrengthTest, HitStrengthOnEnemiesAndBosses) {
  // Blow 5 and stagger 5 give 0.5 each, and the damage share of 100/1000 adds 0.000333. The total
  // holds that share once: adding the two partial results below would give 1.000666.
  EXPECT_NEAR(GamePlayExtension_Project::GetStrength(&info_), 1.000333f, 1e-6);
  EXPECT_NEAR(GamePlayExtension_Project::GetStrengthStagger(&info_), 0.500333f, 1e-6);
  EXPECT_NEAR(GamePlayExtension_Project::GetStrengthBlow(&info_), 0.500333f, 1e-6);
  data_->isBoss = true;
  // A boss triples the whole value: 3 x 1.000333 is 3.000999, within the tolerance of 1e-5.
  EXPECT_NEAR(GamePlayExtension_Project::GetStrength(&info_), 3.001f, 1e-5);
  data_->isBoss = false;
  data_->baseHP = 0;
  EXPECT_FLOAT_EQ(GamePlayExtension_Project::GetStrength(&info_), 1.0f) << "no base HP: no share, still finite";
  // The override replaces the computed value outright, for the total as well as for the blow part,
  // and does not scale it.
  attack_->meatsuckerStrengthOverride = 0.25f;
  EXPECT_FLOAT_EQ(GamePlayExtension_Project::GetStrength(&info_), 0.25f);
  EXPECT_FLOAT_EQ(GamePlayExtension_Project::GetStrengthBlow(&info_), 0.25f);
  EXPECT_EQ(GamePlayExtension_Project::GetStrength(nullptr), 0);
}

// The game's classes install the rule the presentation events read; before that every hit
// reads 0.
TEST_F(StrengthTest, TheGamesClassesInstallTheHitStrengthRule) {
  // The slots are static and may have been filled earlier in the same process, so they are emptied
  // first to make the 0 below meaningful.
  HitStrength::strength = HitStrength::stagger = HitStrength::blow = nullptr;
  EXPECT_EQ(HitStrength::Of(&info_), 0);
  RegisterGamePlayProjectClasses();
  EXPECT_FLOAT_EQ(HitStrength::Of(&info_), GamePlayExtension_Project::GetStrength(&info_));
  EXPECT_FLOAT_EQ(HitStrength::StaggerOf(&info_), GamePlayExtension_Project::GetStrengthStagger(&info_));
  EXPECT_FLOAT_EQ(HitStrength::BlowOf(&info_), GamePlayExtension_Project::GetStrengthBlow(&info_));
  EXPECT_EQ(HitStrength::Of(nullptr), 0);
  // Leaves the slots empty so that tests running later do not depend on this one.
  HitStrength::strength = HitStrength::stagger = HitStrength::blow = nullptr;
}

// Tags are searched first, in list order, and the element field is the fallback. Heavy is no
// element and is skipped, so Water wins; of Wind and Earth the first wins. Names are
// case-sensitive, so "fire" does not match, but a numeral does: "2" resolves to Water and beats
// the field's Fire.
TEST_F(HelpersTest, AttackElement) {
  Data::AttackDataEx a;
  struct Case {
    std::vector<std::string> tags;
    std::string element;
    Element expected;
  } cases[] = {
      {{"Heavy", "Water"}, "", Element::Water},
      {{"fire"}, "", Element::NONE},
      {{"fire"}, "Fire", Element::Fire},
      {{"Melee", "2"}, "Fire", Element::Water},
      {{}, "Chaos", Element::Chaos},
      {{"Wind", "Earth"}, "", Element::Wind},
  };
  for (const Case& c : cases) {
    // The same row object is reused, so both inputs are overwritten for each case.
    a.tagList = c.tags;
    a.element.element = c.element;
    EXPECT_EQ(GamePlayExtension_Project::ElementType(&a), c.expected) << c.element;
  }
  // A base AttackData has to work as well: its tags are read without needing the extended row.
  Data::AttackData plain;
  plain.tagList = {"Light"};
  EXPECT_EQ(GamePlayExtension_Project::ElementType(&plain), Element::Light);
  EXPECT_EQ(GamePlayExtension_Project::ElementType(nullptr), Element::NONE);
}

// Existing points are found by name below the model, while a missing parry point is created.
// Running the fill again must not create a second one or replace a reference that is already set.
TEST_F(HelpersTest, ProjectMappingFillsItsPointsWhenMade) {
  Engine::GameObject* root = world().CreateGameObject("Model");
  Engine::GameObject* body = world().CreateGameObject("Hips", root->transform());
  world().CreateGameObject("KillCamPos", body->transform());
  // Added at run time: the fill runs at once, with the body falling back to the map's own object.
  auto* mapping = root->AddComponent<CharacterMappingProject>();
  ASSERT_TRUE(mapping->finishAttackPos);
  EXPECT_EQ(mapping->finishAttackPos->gameObject()->name(), "KillCamPos");
  ASSERT_TRUE(mapping->ParryPosition) << "made under the body";
  EXPECT_EQ(mapping->ParryPosition->gameObject()->name(), CharacterMappingProject::AutoParryPositionName);
  // No body is assigned, so the map's own object serves as one and becomes the parent, not the
  // Hips child.
  EXPECT_EQ(mapping->ParryPosition->parent(), root->transform());
  EXPECT_EQ(mapping->ParryPosition->localPosition(), Engine::Vector3(0, 1, 0.4f));
  Engine::Transform* made = mapping->ParryPosition.get();
  mapping->FillProjectPoints();
  EXPECT_EQ(mapping->ParryPosition.get(), made) << "a set point stays";
}

// ------------------------------------------------------------------ state behaviours

class StateBehaviourTest : public HelpersTest {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use controller_ and
  // anim_ without checking them again.
  void SetUp() override {
    HelpersTest::SetUp();
    controller_ = Engine::AnimatorController::Parse(R"({"name": "T",
      "parameters": [{"name": "Pick", "type": "Float"}, {"name": "Variant", "type": "Int"},
                     {"name": "Stacks", "type": "Int"}, {"name": "Switch", "type": "Bool"},
                     {"name": "LockAnyState", "type": "Bool"}, {"name": "CurrentHealth", "type": "Float"},
                     {"name": "TargetDistance", "type": "Float"}],
      "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})");
    ASSERT_TRUE(controller_);
    Engine::GameObject* go = world().CreateGameObject("Model");
    anim_ = go->AddComponent<Engine::Animator>();
    anim_->SetRuntimeAnimatorController(controller_);
    receiver_ = go->AddComponent<AnimationEventReceiver>();
  }
  // Calls the behaviour's enter hook by hand with an empty state info on layer 0, so no transition
  // or frame has to run.
  void Enter(Engine::StateMachineBehaviour& b) { b.OnStateEnter(*anim_, {}, 0); }

  std::shared_ptr<Engine::AnimatorController> controller_;
  Engine::Animator* anim_ = nullptr;
  AnimationEventReceiver* receiver_ = nullptr;
};

// The position advances before it is read, which is why three entries give 2, 3, 1, 2 and the
// first entry comes last in the round.
TEST_F(StateBehaviourTest, LoopPickStepsFromTheSecondEntry) {
  AnimationBehaviour_LoopPickSetFloat b;
  b.targetString = "Pick";
  b.loops = {1, 2, 3};
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    Enter(b);
    seen.push_back(anim_->GetFloat("Pick"));
  }
  EXPECT_EQ(seen, (std::vector<float>{2, 3, 1, 2}));
  // The last pick was the second entry, which this shorter list does not have, so the position
  // must be brought back into range.
  b.loops = {7};
  Enter(b);
  Enter(b);
  EXPECT_EQ(anim_->GetFloat("Pick"), 7);
  b.loops.clear();
  // Clears the 7 left from before, so that a write by the empty list would show.
  anim_->SetFloat("Pick", 0);
  Enter(b);
  EXPECT_EQ(anim_->GetFloat("Pick"), 0) << "an empty list sets nothing";
}

// The answer is kept per bool name inside the behaviour. The value must be in RemoteConfig and the
// config ready before the first enter.
TEST_F(StateBehaviourTest, ABSwitchReadsOncePerNameInAnyCase) {
  Engine::RemoteConfig::SetValue("Switch", "TRUE");
  Engine::RemoteConfig::MakeReady();
  AnimationBehaviour_GAABTest b;
  b.boolName = "Switch";
  Enter(b);
  EXPECT_TRUE(anim_->GetBool("Switch")) << "capitals count";
  Engine::RemoteConfig::SetValue("Switch", "yes");
  // With the config changed and the bool cleared, a true result can come only from the kept
  // answer.
  anim_->SetBool("Switch", false);
  Enter(b);
  EXPECT_TRUE(anim_->GetBool("Switch")) << "read once per name";
  // A new name on the same behaviour is looked up afresh. "yes" is neither true nor false, so it
  // is logged and counts as false.
  b.boolName = "LockAnyState";
  Engine::RemoteConfig::SetValue("LockAnyState", "yes");
  Engine::LogCapture log;
  Enter(b);
  EXPECT_FALSE(anim_->GetBool("LockAnyState"));
  EXPECT_TRUE(log.Contains("Unknown AB Test value: yes"));

  // Without a receiver nothing is set.
  Engine::GameObject* bare = world().CreateGameObject("Bare");
  auto* other = bare->AddComponent<Engine::Animator>();
  other->SetRuntimeAnimatorController(controller_);
  // The config says true here, so a bool that stays false points to the missing receiver.
  Engine::RemoteConfig::SetValue("Switch", "true");
  AnimationBehaviour_GAABTest c;
  c.boolName = "Switch";
  c.OnStateEnter(*other, {}, 0);
  EXPECT_FALSE(other->GetBool("Switch"));
}

// Stand-alone tutorial source whose state and step the test changes between calls.
class TutorialAt : public TutorialStateSource {
 public:
  bool in = true;
  int step = 1;
  bool IsInTutorial() const override { return in; }
  int CurrentStep() const override { return step; }
};

// With no usable config value the fallback decides. Calling GetABTestAnimationBool directly
// evaluates it again each time, so one behaviour can be asked repeatedly as the tutorial changes.
TEST_F(StateBehaviourTest, ABSwitchFallbacksByTutorialAndPrefs) {
  auto tutorial = std::make_shared<TutorialAt>();
  TutorialStateSource::Set(tutorial);
  Engine::RemoteConfig::MakeReady();
  AnimationBehaviour_GAABTest_OrPlayerPrefs prefs;
  prefs.boolName = "Switch";
  prefs.PlayerPrefsKey = "SeenSwitch";
  EXPECT_FALSE(prefs.GetABTestAnimationBool()) << "false during the tutorial";
  tutorial->in = false;
  EXPECT_TRUE(prefs.GetABTestAnimationBool()) << "true after it";
  tutorial->in = true;
  // A stored 1 outweighs the running tutorial, which alone would give false.
  Engine::PlayerPrefs::SetInt("SeenSwitch", 1);
  EXPECT_TRUE(prefs.GetABTestAnimationBool());

  AnimationBehaviour_GAABTest_OrAfterTutoriial after;
  after.boolName = "Switch";
  after.aftertutorialStep = 4;
  EXPECT_FALSE(after.GetABTestAnimationBool());
  // The threshold is inclusive: step 4 already satisfies a limit of 4.
  tutorial->step = 4;
  EXPECT_TRUE(after.GetABTestAnimationBool());
  after.aftertutorialStep = 0;
  tutorial->step = 1;
  EXPECT_TRUE(after.GetABTestAnimationBool()) << "no step: always";
  // The source is global, so it is removed before the next test. The checks above are non-fatal,
  // which means a failure still reaches this line.
  TutorialStateSource::Set(nullptr);
}

TEST_F(StateBehaviourTest, GameValuesNeedTheReceiversCharacter) {
  AnimationBehaviour_AnimatorParameterStackbyBuff stacks;
  stacks.animatorParam = "Stacks";
  stacks.targetbuffName = "Rage";
  // Starts from a non-zero value, since writing a stack count of 0 would otherwise go unnoticed.
  anim_->SetInteger("Stacks", 5);
  Enter(stacks);
  EXPECT_EQ(anim_->GetInteger("Stacks"), 5) << "no character: nothing";

  AnimationBehaviour_LockAnyState lock;
  AnimationBehaviour_UnLockAnyState unlock;
  // Locking and unlocking write the animator bool without a character, unlike the buff stacks
  // above.
  Enter(lock);
  EXPECT_TRUE(anim_->GetBool("LockAnyState"));
  Enter(unlock);
  EXPECT_FALSE(anim_->GetBool("LockAnyState"));

  Engine::LogCapture log;
  AnimationBehaviour_LockSkill lockSkill;
  lockSkill.skillID = 12;
  Enter(lockSkill);
  EXPECT_TRUE(log.Contains("AnimationBehaviour_LockSkill: Locking skill 12 for character Model is Duplicate"));
}

// The callbacks fire on crossing the range, not while staying on one side. Updates are called by
// hand, so the number of calls between two checks is exact.
TEST_F(HelpersTest, RangeCallbackFiresOnChangesOnly) {
  Engine::GameObject* go = world().CreateGameObject("C");
  auto* c = go->AddComponent<CharacterBase>();
  auto* target = world().CreateGameObject("T")->AddComponent<CharacterBase>();
  auto* range = go->AddComponent<RangeCallbackController>();
  range->distanceRange = 3;
  int in = 0, out = 0;
  range->inRangeCallback.AddListener(std::function<void()>([&] { ++in; }));
  range->outOfRangeCallback.AddListener(std::function<void()>([&] { ++out; }));
  range->characterUpdate(c);
  EXPECT_EQ(in + out, 0) << "no target";
  c->aimingTarget = target;
  target->transform()->SetPosition({3, 0, 0});
  range->characterUpdate(c);
  // A second update at the same distance must not raise the count again.
  range->characterUpdate(c);
  EXPECT_EQ(in, 1) << "exactly at the range is in range, once";
  target->transform()->SetPosition({4, 0, 0});
  range->characterUpdate(c);
  EXPECT_EQ(out, 1);
  // Losing the target is not a crossing: neither callback fires and inRange keeps its last value.
  c->aimingTarget.reset();
  range->characterUpdate(c);
  EXPECT_FALSE(range->inRange) << "the last state stays without a target";
  EXPECT_EQ(in + out, 2);
}

}  // namespace

// Buff, gauge, drag and swipe action events on the shipped rigs: Kaede's charge slash (focus
// stance, drag steering and sweep), her swift dash (swipe directions) and her entrance (rally).
#include <gtest/gtest.h>

#include <cmath>

#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Buff.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Drag.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/Input/InputTypes.h"
#include "engine/render/Camera.h"
#include "tests/combat/ActionEventFamiliesFixture.h"

namespace {

using namespace ActionEventFamilies;
using RavikCommon::Direction;
using Ravik::InputSystem::DragEventData;

// Passing this id to Make ties an event to the skill's control, while -1 makes an event that
// belongs to no skill.
constexpr int kChargeSlash = 11102;

// The battle core gives characters only their MP gauge; the posture gauge is set up here.
void AddPosture(CharacterBase* c) {
  // Each call makes its own data, so two characters share no gauge settings. The starting value is
  // not set here, which is why the tests compare with a value read beforehand.
  auto data = std::make_shared<Data::AccumulateStatusData>();
  data->key = "Posture";
  data->maxValue = 100;
  c->InitAccumulateStatus("Posture", data);
}

// A missing gauge gives -1 instead of a lookup error; a gauge stops at 0, so the two cannot be
// confused.
float Gauge(CharacterBase* c, const char* key) {
  auto it = c->accumulateStatusDict.find(key);
  return it == c->accumulateStatusDict.end() ? -1.0f : it->second->currentAccumulatedValue;
}

TEST_F(ActionEventFamiliesTest, FocusStanceStacksUntilTheSkillResets) {
  SkillControl* charge = Control(kaede_, kChargeSlash);
  ASSERT_TRUE(charge && charge->skillModule);
  auto* stance = EventAt<ActionEvent_AddBuff>(kaede_, "Kaede_ChargeSlash/Stance");
  ASSERT_TRUE(stance);
  EXPECT_EQ(stance->character.get(), kaede_) << "bound by the skill's set-up";

  charge->HoldTrigger();
  ASSERT_TRUE(charge->skillOn);
  // The start event needs a frame to run before its stack can be counted.
  Frames(1);
  EXPECT_EQ(Stacks(kaede_, "Focus"), 1) << "the start event adds the stance";
  // Each hold step adds one stack to the one from the start event: 1 + 1 + 1 = 3.
  charge->skillModule->OnHold(1.0f, false);
  charge->skillModule->OnHold(2.0f, false);
  EXPECT_EQ(Stacks(kaede_, "Focus"), 3);

  charge->OnSkillEnd();
  EXPECT_EQ(Stacks(kaede_, "Focus"), 0) << "the reset takes every stack, not one";

  // Without the flag the buff outlives the reset.
  auto* plain = Make<ActionEvent_AddBuff>("Plain", kaede_, -1);
  plain->buffKey = "Focus";
  plain->RunAction();
  // Two runs, two stacks, and both are still there after the reset, because removeBuffOnReset has
  // not been set on this event.
  plain->RunAction();
  plain->ResetAction();
  EXPECT_EQ(Stacks(kaede_, "Focus"), 2);
  auto* relax = EventAt<ActionEvent_RemoveBuff>(kaede_, "Kaede_ChargeSlash/Relax");
  ASSERT_TRUE(relax);
  // The line searched for below is written only with this flag on. One run of the removal then
  // takes both stacks.
  relax->DebugLog = true;
  Engine::LogCapture log;
  relax->RunAction();
  EXPECT_EQ(Stacks(kaede_, "Focus"), 0);
  EXPECT_TRUE(log.Contains("Remove Buff: Focus"));

  // An empty key does nothing, also when the owner has no buff control.
  plain->buffKey.clear();
  plain->RunAction();
  EXPECT_FALSE(kaede_->BuffControl()->GetBuffEntry(""));
  // With no owner there is nobody to give the buff to or take it from. Nothing is expected of
  // these calls except that they return.
  auto* unbound = Make<ActionEvent_AddBuff>("Unbound", nullptr, -1);
  unbound->buffKey = "Focus";
  unbound->RunAction();
  unbound->removeBuffOnReset = true;
  unbound->ResetAction();
}

TEST_F(ActionEventFamiliesTest, RallyGoesToTheWholePartyWithTheOwnerAsGiver) {
  auto* rally = EventAt<ActionEvent_AddBuffToParty>(kaede_, "Kaede_EntranceSlash/Rally");
  ASSERT_TRUE(rally);
  CharacterBase* husk = HuskInFront(kaede_, 3);
  ASSERT_TRUE(husk);
  // Any Rally already present is taken off first, so that the entries found below must come from
  // this run.
  kaede_->BuffControl()->PopOrPendBuffByKey("Rally");
  rowan_->BuffControl()->PopOrPendBuffByKey("Rally");

  rally->RunAction();
  BuffSystem::BuffEntry* onKaede = kaede_->BuffControl()->GetBuffEntry("Rally");
  BuffSystem::BuffEntry* onRowan = rowan_->BuffControl()->GetBuffEntry("Rally");
  ASSERT_TRUE(onKaede && onRowan) << "players on stage and waiting";
  EXPECT_FALSE(husk->BuffControl()->GetBuffEntry("Rally")) << "enemies are not in the mask";
  EXPECT_EQ(onRowan->Giver.get(), kaede_);
  float giverATK = 0;
  ASSERT_TRUE(onRowan->EvaluateFormula("GiverATK", giverATK));
  EXPECT_FLOAT_EQ(giverATK, kaede_->BuffControl()->StatOf("ATK"));
  // Proves that the two attacks differ. If they were equal, the check before it could not tell the
  // giver's stat from the holder's.
  EXPECT_NE(giverATK, rowan_->BuffControl()->StatOf("ATK")) << "the giver's attack, not the holder's";

  // The heal tick reads it: a tenth of the giver's attack, rounded up (Kaede's own, on stage).
  kaede_->characterData->currentHP = 100;
  // One frame more than a second lets a single heal tick through. An attack of 95, for example,
  // gives 9.5, rounded up to 10, and so 110 health.
  Frames(61);
  EXPECT_EQ(kaede_->characterData->currentHP, 100 + int(std::ceil(giverATK * 0.1f)));

  // The reset takes only the owner's buff.
  rally->removeBuffOnReset = true;
  rally->ResetAction();
  EXPECT_FALSE(kaede_->BuffControl()->GetBuffEntry("Rally"));
  EXPECT_TRUE(rowan_->BuffControl()->GetBuffEntry("Rally"));

  // Enemies only, scene objects skipped; an empty mask gives nobody anything.
  auto* toEnemies = Make<ActionEvent_AddBuffToParty>("ToEnemies", kaede_, -1);
  toEnemies->buffKey = "Slow";
  // The mask joins two groups by their bits: the husk is reached as an enemy, while Kaede belongs
  // to neither.
  toEnemies->targetParty = EntityPartyMask::Enemy | EntityPartyMask::SceneObject;
  toEnemies->RunAction();
  EXPECT_TRUE(husk->BuffControl()->GetBuffEntry("Slow"));
  EXPECT_FALSE(kaede_->BuffControl()->GetBuffEntry("Slow"));
  // Another key is used because the husk still carries Slow, which would hide whether the empty
  // mask gave it anything.
  toEnemies->buffKey = "Weakened";
  toEnemies->targetParty = EntityPartyMask::Nothing;
  toEnemies->RunAction();
  EXPECT_FALSE(husk->BuffControl()->GetBuffEntry("Weakened"));
}

TEST_F(ActionEventFamiliesTest, GaugesOfTheOwnerAndOfTheLastVictim) {
  CharacterBase* husk = HuskInFront(kaede_, 3);
  ASSERT_TRUE(husk);
  auto* crush = EventAt<ActionEvent_IncreaseAccumulateStatus_Victim>(kaede_, "Kaede_ChargeSlash/Crush");
  auto* slash = EventAt<ActionEvent_AttackBase>(kaede_, "Kaede_ChargeSlash/Slash");
  ASSERT_TRUE(crush && slash);
  // The slash's character-hit list, bound to the skill as the attack binds it.
  ActionEventUtil::InitActionEvent(slash->onAttackHitEvent.OnAttackHitCharacterEvent, kaede_, kChargeSlash);
  ASSERT_TRUE(crush->skillControl);
  EXPECT_EQ(crush->value, 20);
  AddPosture(husk);
  AddPosture(kaede_);
  const float before = Gauge(husk, "Posture");

  crush->RunAction();
  EXPECT_FLOAT_EQ(Gauge(husk, "Posture"), before) << "no hit yet: no victim";
  // Written by hand in place of a real hit. The victim events find their target through this field
  // of the skill control.
  crush->skillControl->lastVictim = husk;
  crush->RunAction();
  EXPECT_FLOAT_EQ(Gauge(husk, "Posture"), before + 20);
  auto* ease = Make<ActionEvent_DecreaseAccumulateStatus_Victim>("Ease", kaede_, kChargeSlash);
  ease->accumulateStatusKey = "Posture";
  ease->value = 5;
  ease->RunAction();
  EXPECT_FLOAT_EQ(Gauge(husk, "Posture"), before + 15);
  auto* outsideSkill = Make<ActionEvent_DecreaseAccumulateStatus_Victim>("Outside", kaede_, -1);
  outsideSkill->accumulateStatusKey = "Posture";
  outsideSkill->RunAction();
  EXPECT_FLOAT_EQ(Gauge(husk, "Posture"), before + 15) << "no skill control, no victim";
  husk->runtimeState->isDied = true;
  // One event would add 20 and the other take 5, so they cannot cancel out: had both run, the
  // gauge would stand at 30 above the start and not 15.
  crush->RunAction();
  ease->RunAction();
  EXPECT_FLOAT_EQ(Gauge(husk, "Posture"), before + 15) << "a dead victim is skipped";

  // The owner's own gauges: 10 up, 10 down, limited at 0; an unknown or empty key changes nothing.
  auto* up = Make<ActionEvent_IncreaseAccumulateStatus>("Up", kaede_, -1);
  auto* down = Make<ActionEvent_DecreseAccumulateStatus>("Down", kaede_, -1);
  EXPECT_EQ(up->value, 10);
  up->accumulateStatusKey = down->accumulateStatusKey = "Posture";
  const float own = Gauge(kaede_, "Posture");
  up->RunAction();
  EXPECT_FLOAT_EQ(Gauge(kaede_, "Posture"), own + 10);
  down->RunAction();
  down->RunAction();
  // One step up and two down leave the start less 10, held at 0. From 0 the gauge goes to 10, back
  // to 0, and stays there.
  EXPECT_FLOAT_EQ(Gauge(kaede_, "Posture"), std::max(0.0f, own - 10));
  up->accumulateStatusKey = "NoSuchGauge";
  // No expectation follows for the unknown and the empty key; getting through both calls is the
  // check.
  up->RunAction();
  up->accumulateStatusKey.clear();
  up->RunAction();

  // The entrance shakes off a stagger.
  auto* shakeOff = EventAt<ActionEvent_RemoveInterrupt>(kaede_, "Kaede_EntranceSlash/ShakeOff");
  ASSERT_TRUE(shakeOff);
  // The interrupt is confirmed first, so that its absence afterwards is the event's doing.
  kaede_->AddInterrupt("Stagger", {1.0f});
  ASSERT_TRUE(kaede_->GetInterrupt("Stagger"));
  shakeOff->RunAction();
  EXPECT_FALSE(kaede_->GetInterrupt("Stagger"));
}

TEST_F(ActionEventFamiliesTest, SwipeAnglesPickTheirList) {
  auto* dispatch = Make<ActionEvent_SwipeEventDispatch>("Swipe", kaede_, kChargeSlash);
  std::vector<std::string> heard;
  Hear(dispatch->upEvent, heard, "up");
  Hear(dispatch->downEvent, heard, "down");
  Hear(dispatch->leftEvent, heard, "left");
  Hear(dispatch->rightEvent, heard, "right");
  BaseSkill* module = Module(kaede_, kChargeSlash);
  ASSERT_TRUE(module);
  // Each quarter includes its lower edge and leaves out its upper one: right starts at 45, left at
  // 225 and up at 315. The cases sit on those edges or 0.1 beside them.
  const struct {
    float angle;
    const char* list;
  } cases[] = {{45, "right"}, {44.9f, "up"}, {315, "up"}, {314.9f, "left"}, {180, "down"}, {0, "up"}, {134.9f, "right"}};
  for (const auto& c : cases) {
    heard.clear();
    module->OnSwipe(c.angle);
    dispatch->RunAction();
    EXPECT_EQ(heard, std::vector<std::string>{c.list}) << c.angle;
  }
  heard.clear();
  // The swipe is not sent again. The module keeps the last angle, and the event fires its list on
  // every run, unlike the drag sweep, which remembers its direction.
  dispatch->RunAction();
  EXPECT_EQ(heard.size(), 1u) << "no repeat guard";

  // The compass itself, edges included.
  EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(-10), Direction::Up);
  // The angle is not wrapped: -100 would become 260, which is left. Whatever lies outside the
  // other three quarters, including NaN and huge values, ends up as up.
  EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(-100), Direction::Up);
  EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(225), Direction::Left);
  EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(NAN), Direction::Up);
  EXPECT_EQ(GamePlayCommon::ConvertAngleTo4Direction(1e30f), Direction::Up);

  // Outside a skill there is no swipe to read.
  auto* loose = Make<ActionEvent_SwipeEventDispatch>("Loose", kaede_, -1);
  Hear(loose->upEvent, heard, "loose");
  heard.clear();
  loose->RunAction();
  EXPECT_TRUE(heard.empty());
}

TEST_F(ActionEventFamiliesTest, DragSweepFiresEachDirectionOncePerTurn) {
  BaseSkill* module = Module(kaede_, kChargeSlash);
  ASSERT_TRUE(module);
  auto* sweep = Make<ActionEvent_DragEventDispatch>("Sweep", kaede_, kChargeSlash);
  std::vector<std::string> heard;
  Hear(sweep->upEvent, heard, "up");
  Hear(sweep->rightEvent, heard, "right");
  Hear(sweep->downEvent, heard, "down");
  // The sample is a local and goes to the module by pointer, so the event runs inside the lambda
  // while the sample is still alive.
  auto drag = [&](float angle) {
    const DragEventData sample = DragEventData::CreateDummyDragData(angle);
    module->OnDrag(&sample, true);
    sweep->RunAction();
  };
  // Thirteen samples go in, but three calls come out: 0 to 30 are up, 45 to 120 are right, and
  // down is reached by 180. A list fires when the direction changes.
  for (float a = 0; a <= 180; a += 15) drag(a);
  EXPECT_EQ(heard, (std::vector<std::string>{"up", "right", "down"}));
  drag(90);
  EXPECT_EQ(heard.back(), "right") << "turning back fires right again";
  heard.clear();
  drag(270);
  EXPECT_TRUE(heard.empty()) << "no left list";
  // A direction with no listeners still counts as the last one, so coming back from it to the
  // right would fire again.
  EXPECT_EQ(sweep->lastTriggeredDir, Direction::Left) << "still remembered";
  sweep->ResetAction();
  EXPECT_EQ(sweep->lastTriggeredDir, Direction::None);

  sweep->avoidRepeatCall = false;
  for (int i = 0; i < 10; ++i) drag(90);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "right"), 10);

  // A stick-only skill dispatches by the stick; the drag move and turn do nothing for it.
  module->runtimeInfo.dragEvent.reset();
  module->OnJoyDrag({0, -1}, true);
  heard.clear();
  sweep->RunAction();
  EXPECT_EQ(heard, std::vector<std::string>{"down"});
  auto* steer = EventAt<ActionEvent_DragMove>(kaede_, "Kaede_ChargeSlash/Steer");
  auto* face = EventAt<ActionEvent_DragRotate>(kaede_, "Kaede_ChargeSlash/Face");
  ASSERT_TRUE(steer && face);
  const Engine::Vector3 at = kaede_->transform()->position();
  const Engine::Quaternion facing = kaede_->transform()->rotation();
  for (int i = 0; i < 10; ++i) {
    steer->RunAction();
    face->RunAction();
    Frames(1);
  }
  EXPECT_LT((kaede_->transform()->position() - at).magnitude(), 0.01f);
  // The absolute value is taken because a quaternion and its negative stand for the same rotation.
  EXPECT_GT(std::fabs(Engine::Quaternion::Dot(kaede_->transform()->rotation(), facing)), 0.9999f);
}

TEST_F(ActionEventFamiliesTest, DragMoveGoesOneUnitASecondAlongTheDrag) {
  BaseSkill* module = Module(kaede_, kChargeSlash);
  auto* steer = EventAt<ActionEvent_DragMove>(kaede_, "Kaede_ChargeSlash/Steer");
  auto* face = EventAt<ActionEvent_DragRotate>(kaede_, "Kaede_ChargeSlash/Face");
  ASSERT_TRUE(module && steer && face);
  EXPECT_FALSE(steer->useCharacterMoveSpeed);
  EXPECT_FLOAT_EQ(steer->moveDistancePerSecond, 1);
  Engine::Camera* cam = system_->MainCam();
  ASSERT_TRUE(cam);

  // A drag to the right of the screen: the camera's right on the ground.
  const DragEventData sample = DragEventData::CreateDummyDragData(90);
  const Engine::Vector3 dir = sample.GetCameraProjectedForwardDirection(cam->transform());
  // Checked before dir is normalized below; a direction near zero would make the comparisons
  // meaningless.
  ASSERT_GT(dir.magnitude(), 0.5f);
  module->OnDrag(&sample, true);
  face->RunAction();
  // A single run with no frame after it, so the turn is immediate and not spread over time.
  EXPECT_GT(Engine::Vector3::Dot(kaede_->transform()->forward(), dir.normalized()), 0.999f) << "turned at once";

  const Engine::Vector3 from = kaede_->transform()->position();
  // The event runs once per frame and moves one frame's share each time, so sixty runs at one unit
  // a second add up to one unit.
  for (int i = 0; i < 60; ++i) {
    steer->RunAction();
    Frames(1);
  }
  // Height is dropped, so that slight changes in ground level do not count as distance.
  const Engine::Vector3 moved = Flat(kaede_->transform()->position() - from);
  EXPECT_NEAR(moved.magnitude(), 1.0f, 0.08f) << "one second of scaled time";
  EXPECT_GT(Engine::Vector3::Dot(moved.normalized(), dir.normalized()), 0.99f);

  // With the character's speed it goes as fast as she walks.
  steer->useCharacterMoveSpeed = true;
  const Engine::Vector3 from2 = kaede_->transform()->position();
  for (int i = 0; i < 30; ++i) {
    steer->RunAction();
    Frames(1);
  }
  // Thirty frames are half a second, hence half the movement speed.
  EXPECT_NEAR(Flat(kaede_->transform()->position() - from2).magnitude(), kaede_->currentMovementSpeed * 0.5f, 0.15f);
}

}  // namespace

/*
 * Runs the flow events, which are sequence, switch, compose, per-distance trigger, instantiate and
 * raycast, along with skill holders and constraints, by stepping frames and counting what fired.
 * Targets are mostly counters whose incrementID is the evidence. Several events act only in later
 * frames, so a check right after RunAction and one after Frames mean different things. Counts are
 * not reset within a test and add up from one phase to the next.
 */
#include <string>
#include <vector>

#include "engine/constraints/Constraints.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/combat/ActionEventFixture.h"

using namespace ActionEventTesting;

namespace {

class ActionEventFlowTest : public ActionEventTest {
 protected:
  // A sequence whose steps each fire their own counter.
  ActionEvent_Sequence* Sequence(const std::vector<float>& delays, std::vector<ActionEvent_Debug_WithCharactetAccess*>& steps) {
    // The delays count from the step before and not from the start of the run: {1, 2} fires at 1 s
    // and at 3 s. The counters are also appended to `steps`, in firing order, for the caller to
    // read.
    auto* seq = world().CreateGameObject("Sequence")->AddComponent<ActionEvent_Sequence>();
    for (size_t i = 0; i < delays.size(); ++i) {
      auto* step = Counter("Step" + std::to_string(i), seq->transform());
      ActionEvent_Sequence::TimeEntity entity;
      entity.invokeTime = delays[i];
      entity.eventList.Add(step, "RunAction");
      seq->entityList.push_back(std::move(entity));
      steps.push_back(step);
    }
    Frames(1);  // started
    return seq;
  }
  static std::vector<int> Fired(const std::vector<ActionEvent_Debug_WithCharactetAccess*>& steps) {
    std::vector<int> out;
    for (auto* s : steps) out.push_back(s->incrementID);
    return out;
  }
};

TEST_F(ActionEventFlowTest, SequenceStepsOnePerFrameOnScaledBattleTime) {
  std::vector<ActionEvent_Debug_WithCharactetAccess*> steps;
  // Even with no delay at all the steps do not collapse into one frame; three of them take three
  // frames after the one that called RunAction.
  ActionEvent_Sequence* seq = Sequence({0, 0, 0}, steps);
  seq->RunAction();
  EXPECT_EQ(Fired(steps), (std::vector<int>{0, 0, 0})) << "nothing fires at the start";
  Frames(1);
  EXPECT_EQ(Fired(steps), (std::vector<int>{1, 0, 0}));
  Frames(1);
  EXPECT_EQ(Fired(steps), (std::vector<int>{1, 1, 0}));
  Frames(1);
  EXPECT_EQ(Fired(steps), (std::vector<int>{1, 1, 1}));
  EXPECT_FALSE(seq->isRunning);

  // Delays 1 and 2 at quarter-second frames: at >= 1 s and >= 3 s of run time.
  std::vector<ActionEvent_Debug_WithCharactetAccess*> timed;
  ActionEvent_Sequence* slow = Sequence({1, 2}, timed);
  slow->RunAction();
  // Three frames reach 0.75 s and the fourth exactly 1 s; seven more stop at 2.75 s and the eighth
  // reaches 3 s. A quarter is exact in binary floating point, so the limits are met without
  // rounding error.
  Frames(3, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{0, 0}));
  Frames(1, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{1, 0})) << "at 1 s";
  Frames(7, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{1, 0}));
  Frames(1, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{1, 1})) << "at 3 s";

  // Time scale 0 and a paused battle freeze the clock.
  slow->RunAction();
  Engine::Time::SetTimeScale(0);
  // Eight frames would be 2 s, enough for the first step, so the unchanged clock is due to the
  // time scale alone. The scale is restored before the battle is paused, which keeps the two
  // causes apart.
  Frames(8, 0.25f);
  EXPECT_EQ(slow->currentTime, 0.0f);
  Engine::Time::SetTimeScale(1);
  GamePlaySystem::SetShouldUpdate(false);
  Frames(8, 0.25f);
  EXPECT_EQ(slow->currentTime, 0.0f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{1, 1}));
  GamePlaySystem::SetShouldUpdate(true);
  // The run begun before both freezes is still alive and needs its full first second, so four
  // frames raise the first counter to 2.
  Frames(4, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{2, 1}));

  // Pause, then a run starts again from the first step.
  slow->Pause();
  // The pause falls after the first step, at 1 s into the run. Starting again goes back to index
  // 0, so the first counter rises to 3 and the second stays at 1.
  EXPECT_FALSE(slow->isRunning);
  slow->RunAction();
  EXPECT_EQ(slow->currentEntityIndex, 0);
  Frames(4, 0.25f);
  EXPECT_EQ(Fired(timed), (std::vector<int>{3, 1}));
  slow->RunEntity(5);  // beyond the list: nothing
  EXPECT_EQ(Fired(timed), (std::vector<int>{3, 1}));
}

TEST_F(ActionEventFlowTest, SwitchFiresByItsConditionsOnlyThroughForceRun) {
  auto* sw = world().CreateGameObject("Switch")->AddComponent<ActionEvent_Switch>();
  auto* yes = Counter("Yes");
  auto* no = Counter("No");
  auto* no2 = Counter("No2");
  sw->trueActionList.resize(1);
  sw->trueActionList[0].Add(yes, "RunAction");
  // Two false lists show that all lists of the chosen side fire and not just the first.
  sw->falseActionList.resize(2);
  sw->falseActionList[0].Add(no, "RunAction");
  sw->falseActionList[1].Add(no2, "RunAction");
  Engine::EventList list;
  list.Add(sw, "ForceRun");
  EXPECT_EQ(ActionEventUtil::InitActionEvent(list, kaede_, -1).size(), 1u) << "the nested events are not gathered";
  EXPECT_EQ(yes->character.get(), kaede_) << "but they are bound";

  sw->ForceRun();
  EXPECT_EQ(yes->incrementID, 1) << "no conditions: the true lists";
  sw->conditionList.emplace_back(sw->gameObject()->AddComponent<IsHasTarget>());
  // The condition was added after the binding. Clearing the flag makes the next check set the
  // conditions up again and give the new one its character.
  sw->conditionInited = false;
  kaede_->aimingTarget = nullptr;
  sw->RunAction();
  EXPECT_EQ(yes->incrementID + no->incrementID + no2->incrementID, 1) << "RunAction fires nothing";
  // The list names ForceRun as its method, so invoking it takes the path that evaluates the
  // conditions, unlike the RunAction above.
  list.Invoke();
  EXPECT_EQ(yes->incrementID, 1);
  EXPECT_EQ(no->incrementID, 1);
  EXPECT_EQ(no2->incrementID, 1);
}

TEST_F(ActionEventFlowTest, ComposeResetsTheWholeBindingAndInvokePerDistanceMeasuresStraightLines) {
  Engine::GameObject* runner = world().CreateGameObject("Runner");
  auto* perDistance = world().CreateGameObject("PerDistance")->AddComponent<ActionEvent_InvokePerDistance>();
  perDistance->targetTransform = runner->transform();
  auto* step = Counter("Step");
  perDistance->triggerEvent.Add(step, "RunAction");
  auto* compose = world().CreateGameObject("Compose")->AddComponent<ActionEvent_Compose>();
  compose->events.Add(perDistance, "RunAction");
  auto* sibling = Counter("Sibling");
  Engine::EventList list;
  list.Add(sibling, "RunAction");
  list.Add(compose, "RunAction");
  // Nested events follow their container, so the compose pulls in PerDistance and that in turn
  // pulls in Step. This gathered list, Sibling included, is what a reset through the compose
  // covers.
  EXPECT_EQ(Names(ActionEventUtil::InitActionEvent(list, kaede_, -1)),
            (std::vector<std::string>{"Sibling", "Compose", "PerDistance", "Step"}));
  Frames(1);

  list.Invoke();
  EXPECT_TRUE(perDistance->isActivated);
  runner->transform()->SetPosition({0.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(step->incrementID, 0) << "exactly the interval: not beyond it";
  runner->transform()->SetPosition({0.6f, 0, 0});
  Frames(1);
  EXPECT_EQ(step->incrementID, 1);
  runner->transform()->SetPosition({0.2f, 0, 0});
  Frames(1);
  // The last firing was at 0.6, so 0.2 is 0.4 away and 0.9 is 0.3 away, both within 0.5. Adding up
  // the path would give 0.4 + 0.7 = 1.1 and would have fired.
  runner->transform()->SetPosition({0.9f, 0, 0});
  Frames(1);
  EXPECT_EQ(step->incrementID, 1) << "back and forth within the interval";
  runner->transform()->SetPosition({3.0f, 0, 0});
  Frames(1);
  EXPECT_EQ(step->incrementID, 2) << "a jump of several intervals fires once";

  // The compose resets everything its binding gathered, the per-distance event included.
  compose->ResetChildAction();
  EXPECT_FALSE(perDistance->isActivated);
  // The runner moves 6 from its last firing point, which would fire at once if the event were
  // still active.
  runner->transform()->SetPosition({9.0f, 0, 0});
  Frames(1);
  EXPECT_EQ(step->incrementID, 2);
}

TEST_F(ActionEventFlowTest, DebugLines) {
  auto* debug = world().CreateGameObject("Probe")->AddComponent<ActionEvent_Debug_WithCharactetAccess>();
  debug->debugMessage = "msg";
  Engine::LogCapture log;
  debug->RunAction();
  // The number printed is the count before this run, so the first line says 0 although incrementID
  // is 1 afterwards.
  EXPECT_TRUE(log.Contains("Invoked[0] : msg\n@Probe"));
  debug->RunAction();
  EXPECT_TRUE(log.Contains("Invoked[1] : msg\n@Probe"));

  Engine::GameObject* off = world().CreateGameObject("Off");
  auto* quiet = off->AddComponent<ActionEvent_Debug>();
  off->SetActive(false);
  quiet->RunAction();
  EXPECT_EQ(quiet->incrementID, 0) << "switched off by itself: nothing, not counted";
  off->SetActive(true);
  quiet->RunAction();
  EXPECT_EQ(quiet->incrementID, 1);
}

TEST_F(ActionEventFlowTest, HoldersOfTheFrostWardSkill) {
  Engine::GameObject* skill = FrostWard(kaede_->transform());
  ASSERT_TRUE(skill);
  auto* module = skill->GetComponent<BaseSkill>();
  // Setup is what binds the skill's nested events to Kaede, as the check on HoldMark's character
  // shows; FrostWard only instantiates the template.
  module->Setup(kaede_, nullptr);
  auto counter = [&](const char* path) {
    return skill->transform()->Find(path)->gameObject()->GetComponent<ActionEvent_Debug_WithCharactetAccess>();
  };
  ASSERT_EQ(module->onHoldEventList.size(), 1u);
  EXPECT_TRUE(module->onHoldEventList[0].isTimeTrigger);
  EXPECT_TRUE(OnHoldEvent{}.isTimeTrigger) << "timed by default";
  // The step from 0.4 to 0.6 crosses the mark. The samples at 0.8 and 1.0 are past it as well but
  // must not fire again.
  for (float t : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) module->OnHold(t, false);
  EXPECT_EQ(counter("HoldMark")->incrementID, 1) << "once, as the hold crosses 0.5 s";
  EXPECT_EQ(counter("HoldMark")->character.get(), kaede_);

  module->TriggerInputEvent({1, Ravik::InputSystem::TriggerType::Tap});
  EXPECT_EQ(counter("InputFirst")->incrementID, 1);
  EXPECT_EQ(counter("InputSecond")->incrementID, 0) << "only the first matching input";
  module->TriggerInputEvent({2, Ravik::InputSystem::TriggerType::Tap});
  EXPECT_EQ(counter("InputFirst")->incrementID, 1);

  OnAttackHitEvent hits;
  auto* a = Counter("A");
  auto* b = Counter("B");
  hits.OnAttackDamageDealedEvent.Add(a, "RunAction");
  hits.OnAttackHit.Add(b, "RunAction");
  // The damage list was filled first, yet B comes out first: the order is set by Init and not by
  // the order of adding.
  EXPECT_EQ(Names(hits.Init(kaede_, -1)), (std::vector<std::string>{"B", "A"}));
}

TEST_F(ActionEventFlowTest, InstantiatePlacesPooledEffectsWithARotationConstraint) {
  BattleField* field = system_->battleField();
  ASSERT_TRUE(field);
  Engine::GameObject* anchor = world().CreateGameObject("Anchor");
  anchor->transform()->SetPosition({2, 1, 3});
  auto* place = anchor->AddComponent<ActionEvent_InstantiateGameObject>();
  place->gameObjectTemplate = "GamePlay/VFX/FX_KatanaShieldSpark";
  place->targetTransform = anchor->transform();
  place->RunAction();
  // The first effect is parented to the battlefield and only takes the anchor's position; the
  // attached one further down is found under the anchor itself.
  Engine::Transform* fx = field->transform()->Find("FX_KatanaShieldSpark");
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->position(), Engine::Vector3(2, 1, 3));
  EXPECT_EQ(fx->localScale(), Engine::Vector3(1, 1, 1));

  // Attached to the target: a constraint toward the battlefield, active only with lockRotation.
  place->parentToTarget = true;
  place->RunAction();
  Engine::Transform* attached = anchor->transform()->Find("FX_KatanaShieldSpark");
  ASSERT_TRUE(attached);
  auto* constraint = attached->gameObject()->GetComponent<Engine::RotationConstraint>();
  ASSERT_TRUE(constraint);
  EXPECT_FALSE(constraint->constraintActive);
  ASSERT_EQ(constraint->sourceCount(), 1);
  EXPECT_EQ(constraint->sources[0].sourceTransform.get(), field->transform());

  // Locked: turning the target leaves the effect's rotation with the battlefield, solved late.
  place->lockRotation = true;
  // The effect was placed before lockRotation was set, so its constraint is switched on by hand
  // here.
  constraint->constraintActive = true;
  anchor->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  Frames(1);
  // As a child of the anchor the effect would have turned by 90 degrees with it; an angle near
  // zero shows that the constraint had the last word in the frame.
  EXPECT_LT(Engine::Quaternion::Angle(attached->rotation(), field->transform()->rotation()), 0.01f);

  // Without a target: nothing, warned.
  place->targetTransform = nullptr;
  Engine::LogCapture log;
  place->RunAction();
  EXPECT_TRUE(log.Contains("needs a running battle and a target"));
}

TEST_F(ActionEventFlowTest, RaycastMovesTargetsToThePointUnderThePointer) {
  Engine::Camera* cam = system_->MainCam();
  ASSERT_TRUE(cam);
  auto* cast = world().CreateGameObject("Cast")->AddComponent<ActionEvent_Raycast>();
  // Minus one has all bits of the mask set, so no layer is left out.
  cast->targetLayer = -1;

  const Engine::Vector2 pointer{float(cam->pixelWidth()) / 2, 40};
  auto source = std::make_unique<Engine::ScriptedInputSource>();
  source->At(0).MouseMove(pointer);
  Engine::InputSystem::Install(world()).SetSource(std::move(source));
  const Engine::Ray ray = cam->ScreenPointToRay({pointer.x, pointer.y, 0});
  Engine::GameObject* wall = world().CreateGameObject("Wall");
  wall->transform()->SetPosition(ray.origin + ray.direction * 20.0f);
  wall->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 4});
  // The frames let the scripted pointer position arrive and the new collider take part before the
  // cast is made.
  Frames(2);

  Engine::GameObject* marker = world().CreateGameObject("Marker");
  cast->targetTransformList.emplace_back(marker->transform());
  cast->RunAction();
  // The projection onto the ray gives the hit distance. A ray through the centre of a box of side
  // 4 enters it at least 2 before the centre, so with the centre at 20 the hit lies at 18 or
  // nearer.
  const float along = Engine::Vector3::Dot(marker->transform()->position() - ray.origin, ray.direction);
  EXPECT_GT(along, 17.0f);
  EXPECT_LT(along, 20.0f) << "on the wall's near face";

  cast->raycastDistance = 5;  // short of the wall: a miss moves nothing
  marker->transform()->SetPosition({0, -50, 0});
  cast->RunAction();
  EXPECT_EQ(marker->transform()->position(), Engine::Vector3(0, -50, 0));
}

TEST_F(ActionEventFlowTest, ConstraintsBlendWeightedSources) {
  Engine::RegisterConstraintClasses();
  Engine::GameObject* a = world().CreateGameObject("A");
  Engine::GameObject* b = world().CreateGameObject("B");
  a->transform()->SetPosition({0, 0, 0});
  b->transform()->SetPosition({4, 0, 0});
  Engine::GameObject* follower = world().CreateGameObject("Follower");
  auto* pos = follower->AddComponent<Engine::PositionConstraint>();
  pos->AddSource({a->transform(), 1});
  pos->AddSource({b->transform(), 3});
  // A source without a transform must not weigh in. The result is (0 * 1 + 4 * 3) / (1 + 3) = 3;
  // counting the weight of 5 would pull it down to about 1.33.
  pos->AddSource({nullptr, 5});
  Frames(1);
  EXPECT_EQ(follower->transform()->position(), Engine::Vector3(0, 0, 0)) << "inactive";
  pos->constraintActive = true;
  Frames(1);
  EXPECT_EQ(follower->transform()->position(), Engine::Vector3(3, 0, 0));

  auto* aim = world().CreateGameObject("Aimer")->AddComponent<Engine::AimConstraint>();
  aim->AddSource({b->transform(), 1});
  aim->constraintActive = true;
  Frames(1);
  // The aimer stands at the origin and B at (4, 0, 0), so its forward axis has to end up along (1,
  // 0, 0).
  const Engine::Vector3 forward = aim->transform()->rotation() * Engine::Vector3(0, 0, 1);
  EXPECT_LT(Engine::Vector3::Distance(forward, Engine::Vector3(1, 0, 0)), 1e-4f);
}

}  // namespace

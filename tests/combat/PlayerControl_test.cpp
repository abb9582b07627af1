/*
 * Drives player characters through a battle stage and checks their state machine, skills,
 * movement, aiming and the change between two members. Scripted touch and gamepad events pass
 * through the input system to an InputController, which hands gestures to the registered
 * character; other tests call the character directly and skip that recognition. Apart from the
 * first, the tests call StartStage and then PastDrama, so that Kaede is registered and out of her
 * entrance pause before anything is asked of her. Results are read from the current state's name,
 * the skill that state holds, positions and captured log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/Input/InputController.h"
#include "engine/anim/Animator.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/json/JSONNode.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;
using Ravik::InputSystem::InputController;
using TriggerType = Ravik::InputSystem::TriggerType;

// The game's kind of player: the automatic move state in place of the plain one.
class PlayerWithMoveStateEx : public CharacterControl {
 public:
  using Extends = Engine::Extends<PlayerWithMoveStateEx, CharacterControl>;
  // The two states go in before the base setup, and MoveStateEx must still be the one under "move"
  // after it; the test that uses this class checks that.
  void SetupStateMachine() override {
    // Made only when there is none, because assigning a new machine would destroy the old one with
    // its states.
    if (!stateMachine) stateMachine = std::make_unique<StateMachine>(this);
    stateMachine->AddState(std::make_unique<IdleState>(stateMachine.get()));
    stateMachine->AddState(std::make_unique<MoveStateEx>(stateMachine.get()));
    CharacterControl::SetupStateMachine();
  }
};

class PlayerControlTest : public BattlefieldTest {
 protected:
  void SetUp() override {
    BattlefieldTest::SetUp();
    // A character template can name its player class by this string, so the registration has to
    // come before a battle that uses it.
    Engine::ClassRegistry::Register<PlayerWithMoveStateEx>("Tests.PlayerWithMoveStateEx");
    // Touch positions are given in pixels, so the size is fixed: (960, 540) is the middle of the
    // screen.
    Engine::Screen::SetSize(1920, 1080);
    input_ = &Engine::InputSystem::Install(world());
    // The input system takes ownership of the source; script_ only points at it, to append events
    // later.
    script_ = &input_->SetSource(std::make_unique<Engine::ScriptedInputSource>());
  }

  // Stage 101 with Kaede and Rowan, past the bake; the controller feeds the player on stage.
  void StartStage() {
    // Opened before the battle starts, because BakeDone looks for the end of the bake in the lines
    // captured here.
    Engine::LogCapture log;
    ASSERT_TRUE(Start({Stage(101)}));
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    controller_ = world().CreateGameObject("Input")->AddComponent<InputController>();
    controller_->RegisterInterface(Kaede());
  }

  // Null when the member isn't there or isn't a CharacterControl, so tests assert the result
  // before using it.
  CharacterControl* Kaede() const { return dynamic_cast<CharacterControl*>(Player(1001)); }
  CharacterControl* Rowan() const { return dynamic_cast<CharacterControl*>(Player(1002)); }
  // Searches by character id, since playerDict is keyed by instance id. Empty entries are skipped,
  // and null means nobody matched.
  CharacterBase* Player(int id) const {
    for (const auto& [instanceID, c] : system_->playerDict)
      if (c && c->characterData->id == id) return c.get();
    return nullptr;
  }
  // Gives an empty string for a missing character, machine or state, so a comparison fails with a
  // readable message instead of crashing.
  static std::string State(CharacterControl* c) {
    return c && c->stateMachine && c->stateMachine->currentState ? c->stateMachine->currentState->StateName() : "";
  }
  // Looks at the first hurt box only and needs the list to hold at least one.
  static bool HurtBoxOn(CharacterBase* c) { return c->rig->hurtBoxList[0]->IsDamageColliderEnabled(); }
  static SkillControl* Skill(CharacterBase* c, int id) { return dynamic_cast<SkillControl*>(c->GetSkillControl(id)); }
  // Null in any state but attack, so a non-null result also proves that the character is
  // attacking.
  static SkillControl* Playing(CharacterControl* c) {
    auto* attack = dynamic_cast<AttackState*>(c->stateMachine->currentState);
    return attack ? attack->currentSkillControl.get() : nullptr;
  }

  // Returns once the script has run out, after as many frames as that takes. A finger left down
  // stays down for later calls, which is how a drag or hold is kept up over the frames between two
  // scripts.
  void Play(const std::string& json) {
    ASSERT_TRUE(script_->Append(Engine::JSONNode::Parse(json)));
    while (!script_->finished()) Frames(1);
  }
  // Past Kaede's 1.5 s entrance pause.
  void PastDrama() { Seconds(1.6f); }
  Engine::Transform* Camera() { return system_->MainCam()->transform(); }
  // Sets the bar directly. Kaede's press skill 11002 answers a touch down when she has the MP for
  // it, so tests of other gestures first set 0 to keep it out of the way.
  void SetMP(CharacterBase* c, float mp) { c->mpBar->currentAccumulatedValue = mp; }
  static bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // None of these three is owned here. controller_ stays null until StartStage or a test creates
  // the controller.
  Engine::InputSystem* input_ = nullptr;
  Engine::ScriptedInputSource* script_ = nullptr;
  InputController* controller_ = nullptr;
};

TEST_F(PlayerControlTest, KaedeWaitsInDramaThenIsSteeredAndFightsByTouch) {
  // Start alone, because the frames StartStage spends waiting for the bake would use up the 1.5 s
  // pause being measured.
  ASSERT_TRUE(Start({Stage(101)}));
  CharacterControl* kaede = Kaede();
  ASSERT_TRUE(kaede);
  EXPECT_EQ(kaede->gameObject()->tag(), "Player");
  EXPECT_EQ(State(kaede), "drama") << "a birth delay of 1.5 s";
  EXPECT_FALSE(HurtBoxOn(kaede));
  EXPECT_EQ(State(Rowan()), "idle") << "no birth delay";
  // 1.45 s and then 0.1 s more bracket the end of the pause at 1.5 s from both sides.
  Seconds(1.45f);
  EXPECT_EQ(State(kaede), "drama");
  Seconds(0.1f);
  EXPECT_EQ(State(kaede), "idle");
  EXPECT_TRUE(HurtBoxOn(kaede));
  // Both members have a state under the same key, but its type decides which gesture cancels a
  // blow-off: a tap for Kaede, a drag for Rowan.
  EXPECT_TRUE(dynamic_cast<BlowOffState_Tap*>(kaede->stateMachine->stateDict.at("blowOff").get()));
  EXPECT_TRUE(dynamic_cast<BlowOffState_Drag*>(Rowan()->stateMachine->stateDict.at("blowOff").get()));

  controller_ = world().CreateGameObject("Input")->AddComponent<InputController>();
  controller_->RegisterInterface(kaede);
  SetMP(kaede, 0);

  // A drag up the screen moves her along the camera's forward: the camera looks along +x.
  Camera()->SetRotation(Engine::Quaternion::Euler(30, 90, 0));
  Engine::Vector3 from = kaede->transform()->position();
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 640]}]}])");
  Frames(30);
  EXPECT_EQ(State(kaede), "move");
  // 30 frames at 60 a second are half a second, so 4 units a second make 2 units. The camera's
  // downward pitch of 30 degrees must neither shorten the step nor slow it.
  Engine::Vector3 moved = kaede->transform()->position() - from;
  EXPECT_NEAR(moved.x, 4.0f * 30 / 60, 0.15f) << "4 units a second along the camera";
  EXPECT_NEAR(moved.z, 0, 0.05f);
  Play(R"([{"touch": [{"id": 0, "up": [960, 640]}]}])");
  EXPECT_EQ(State(kaede), "idle");

  // A stick tilted halfway to the right moves at full speed along the camera's right (-z).
  from = kaede->transform()->position();
  Play(R"([{"gamepad": true, "stick": [0.5, 0]}])");
  Frames(30);
  moved = kaede->transform()->position() - from;
  EXPECT_NEAR(moved.z, -4.0f * 30 / 60, 0.15f);
  EXPECT_NEAR(moved.x, 0, 0.05f);
  EXPECT_FLOAT_EQ(kaede->AnimControl()->animator->GetFloat("MoveDirectionX"), 0.5f) << "the tilt as given";
  Play(R"([{"stick": [0, 0]}, {"gamepad": false}])");
  EXPECT_EQ(State(kaede), "idle");

  // Tap, swipe, hold and press start the active skill of their kind.
  Play(R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])");
  EXPECT_EQ(State(kaede), "attack");
  ASSERT_TRUE(Playing(kaede));
  EXPECT_EQ(Playing(kaede)->skillID, 11001);
  EXPECT_TRUE(Playing(kaede)->skillOn);
  // -1 ends the attack whichever skill is playing; a skill's own id ends it only while that skill
  // is the current one.
  kaede->OnAttackEnd(-1);
  EXPECT_EQ(State(kaede), "idle");

  // The finger travels 140 pixels to the right before it lifts, which must be read as a swipe and
  // not as a tap.
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [1100, 540]}]},
           {"touch": [{"id": 0, "up": [1100, 540]}]}])");
  ASSERT_TRUE(Playing(kaede));
  EXPECT_EQ(Playing(kaede)->skillID, 11101) << "the swipe dash";
  EXPECT_TRUE(Playing(kaede)->skillOn);
  kaede->OnAttackEnd(11101);
  EXPECT_EQ(State(kaede), "idle");

  // A hold starts nothing unless a Hold skill is active, so 11102 is prepared first. The finger
  // then rests for 15 frames, a quarter of a second.
  kaede->PrepareSkill(11102, false);
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}])");
  Frames(15);
  ASSERT_TRUE(Playing(kaede));
  EXPECT_EQ(Playing(kaede)->skillID, 11102) << "the charge slash on a hold";
  Play(R"([{"touch": [{"id": 0, "up": [960, 540]}]}])");
  kaede->OnAttackEnd(-1);

  // With MP to spend, the touch down starts the press skill at once, so it is checked before the
  // finger lifts.
  SetMP(kaede, 100);
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}])");
  ASSERT_TRUE(Playing(kaede));
  EXPECT_EQ(Playing(kaede)->skillID, 11002) << "the press skill on touch down";
  Play(R"([{"touch": [{"id": 0, "up": [960, 540]}]}])");
  kaede->OnAttackEnd(-1);
  EXPECT_EQ(State(kaede), "idle");
}

TEST_F(PlayerControlTest, AimSearchWhileMovingRunsEvery50msAndKeepsACloseTarget) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  Camera()->SetRotation(Engine::Quaternion::identity());
  const Engine::Vector3 at = kaede->transform()->position();
  BattleField* bf = system_->battleField();
  // With an unrotated camera, the move (0, 1) used below heads along +z, straight at the second
  // enemy and at a right angle to this one.
  CharacterBase* side = bf->CreateEnemyInstance(1011, at + Engine::Vector3(-2, 0, 0), false);
  CharacterBase* ahead = bf->CreateEnemyInstance(1011, at + Engine::Vector3(0, 0, 4), false);
  ASSERT_TRUE(side && ahead);
  Frames(2);

  // The target 2 units away stays while she moves toward another.
  kaede->AimSpecifyTarget(side);
  kaede->ControlMove(Engine::Vector2(0, 1));
  EXPECT_EQ(kaede->aimingTarget.get(), side);
  // False while the 0.05 s since the last search are still running; the next search has to wait
  // until it turns true.
  EXPECT_FALSE(kaede->moveAimValid);
  // At 3 units the enemy in sight takes over, once the 0.05 s have passed.
  side->WarpTo(kaede->transform()->position() + Engine::Vector3(-3, 0, 0));
  kaede->ControlMove(Engine::Vector2(0, 1));
  EXPECT_EQ(kaede->aimingTarget.get(), side) << "a second move within 0.05 s searches nothing";
  // 4 frames at 60 a second are about 0.067 s. 3 would land right on the 0.05 s limit.
  Frames(4);
  EXPECT_TRUE(kaede->moveAimValid);
  kaede->ControlMove(Engine::Vector2(0, 1));
  EXPECT_EQ(kaede->aimingTarget.get(), ahead);

  // The aim lock: on with the nearest, off again keeping the target.
  ASSERT_FALSE(kaede->isAimingLockOn);
  kaede->ToggleAimingLock();
  EXPECT_TRUE(kaede->isAimingLockOn);
  kaede->ToggleAimingLock();
  EXPECT_FALSE(kaede->isAimingLockOn);
  EXPECT_EQ(kaede->aimingTarget.get(), ahead);
  // With nobody in reach the lock stays off.
  kaede->AimSpecifyTarget(nullptr);
  // 15 units to either side of where she started, so both enemies still exist but neither can be
  // picked.
  side->WarpTo(at + Engine::Vector3(-15, 0, 0));
  ahead->WarpTo(at + Engine::Vector3(15, 0, 0));
  kaede->ToggleAimingLock();
  EXPECT_FALSE(kaede->isAimingLockOn);
  EXPECT_FALSE(kaede->aimingTarget);
}

TEST_F(PlayerControlTest, DashFollowsTheCameraAndTheMoveStateSticksToTheGround) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  Camera()->SetRotation(Engine::Quaternion::Euler(20, 180, 0));  // looking along -z
  const Engine::Vector3 from = kaede->transform()->position();
  // The angle is relative to the camera, with 0 straight ahead and 90 to the right. Added to the
  // camera's yaw of 180 it gives 270 degrees in the world, which is -x.
  kaede->ControlDash(90);
  EXPECT_FLOAT_EQ(kaede->AnimControl()->animator->GetFloat("SwipeDirectionX"), 1);
  Seconds(0.5f);
  const Engine::Vector3 moved = kaede->transform()->position() - from;
  EXPECT_LT(moved.x, -1.0f) << "a swipe to the right dashes to the camera's right";
  EXPECT_NEAR(moved.z, 0, 0.1f);

  // A drag at angle 0 is enough to enter the move state, where sticking to the ground is then
  // checked.
  kaede->Drag(InputController::DragEventData::CreateDummyDragData(0), false);
  ASSERT_EQ(State(kaede), "move");
  EXPECT_TRUE(kaede->ShouldStickToGround());
  // The flag wins over the move state, which by itself asks to stick to the ground.
  kaede->ForceSkipGravity = true;
  EXPECT_FALSE(kaede->ShouldStickToGround());
  kaede->ForceSkipGravity = false;
}

TEST_F(PlayerControlTest, WithInputOffOnlyTheCancelGestureReachesABlowOff) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  // Input goes off before the blow-off begins, so a gesture that still gets through can only do so
  // as the cancel.
  kaede->DisableControl();
  kaede->AddInterrupt("BlowOff", {1.0f, 0.5f, Engine::Vector3(0, 0, 1)});
  ASSERT_EQ(State(kaede), "blowOff");
  auto* blowOff = dynamic_cast<Ravik::GamePlay::Character::Interrupt::BlowOff*>(kaede->GetInterrupt("BlowOff"));
  ASSERT_TRUE(blowOff);
  // Opens the cancel before any gesture is tried. Otherwise the swipe and the drag would fail for
  // being too early, and the test would say nothing about their kind.
  blowOff->ReadyCancel();
  kaede->Swipe(90);
  kaede->Drag(InputController::DragEventData::CreateDummyDragData(90), false);
  EXPECT_FALSE(blowOff->isRisingUp) << "her cancel is the tap";
  kaede->Tap();
  EXPECT_TRUE(blowOff->isRisingUp);
  // The blow-off's end returns her to idle, and its control condition gives input back.
  kaede->RemoveInterrupt("BlowOff");
  EXPECT_EQ(State(kaede), "idle");
  EXPECT_TRUE(kaede->isReceivingInput);
}

TEST_F(PlayerControlTest, SwitchingMembersWaitsForTheAttackAndRaisesTheStageTriggers) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  CharacterControl* rowan = Rowan();
  std::vector<std::string> triggers;
  // In the checks below, code 8 comes from the member entering the stage and 9 from the one
  // leaving it.
  kaede->BuffControl()->OnTriggerEvent += [&](int code) { triggers.push_back("kaede:" + std::to_string(code)); };
  rowan->BuffControl()->OnTriggerEvent += [&](int code) { triggers.push_back("rowan:" + std::to_string(code)); };

  SetMP(kaede, 0);
  kaede->Tap();
  ASSERT_EQ(State(kaede), "attack");
  // Drops what the start of the attack raised, so that triggers[0] is the first one caused by the
  // change.
  triggers.clear();
  // Rowan comes on at once, but Kaede is in the middle of an attack and is only marked as pending.
  // Both are active until her attack ends.
  system_->ChangePlayerCharacter(rowan->instanceID);
  EXPECT_TRUE(kaede->IsOffStagePending());
  EXPECT_TRUE(kaede->gameObject()->activeSelf()) << "on stage until the attack ends";
  EXPECT_TRUE(rowan->gameObject()->activeSelf());
  ASSERT_FALSE(triggers.empty());
  EXPECT_EQ(triggers[0], "rowan:8");
  EXPECT_FALSE(Contains(triggers, "kaede:9")) << "not yet off stage";
  EXPECT_EQ(State(rowan), "attack") << "the on-stage skill";
  EXPECT_EQ(Playing(rowan)->skillID, 12103);

  Seconds(0.5f);
  EXPECT_TRUE(kaede->gameObject()->activeSelf()) << "still attacking";
  // The end of the attack is what releases the pending exit: trigger 9 is raised and the countdown
  // starts here, not at the change itself.
  kaede->OnAttackEnd(11001);
  EXPECT_EQ(State(kaede), "idle");
  EXPECT_EQ(triggers.back(), "kaede:9");
  // The exit takes 1 + 0.3 = 1.3 s. At 1.2 s she is still active, and at 1.35 s she must be gone.
  Seconds(1.2f);
  EXPECT_TRUE(kaede->gameObject()->activeSelf()) << "1 s, then the off-stage effect's 0.3 s";
  Seconds(0.15f);
  EXPECT_FALSE(kaede->gameObject()->activeSelf());
  EXPECT_FALSE(kaede->IsOffStagePending());

  // Blown off: the blow-off goes at once and the member leaves without waiting. The member
  // coming back (inactive, off the navigation mesh) arrives where the leaving one stands.
  rowan->OnAttackEnd(-1);
  // Moves Rowan more than 2 units from where Kaede was left. The 0.05 check below can then pass
  // only if she is brought to him.
  rowan->WarpTo(rowan->transform()->position() + Engine::Vector3(2, 0, 1));
  Seconds(0.1f);
  triggers.clear();
  rowan->AddInterrupt("BlowOff", {1.0f, 0.5f, Engine::Vector3(0, 0, 1)});
  ASSERT_EQ(State(rowan), "blowOff");
  // Read after the blow-off has begun and right before the change, with no frame between, so it is
  // the exact spot he leaves from.
  const Engine::Vector3 there = rowan->transform()->position();
  // Opened just before the change, so only a warning from this warp can be found in it.
  Engine::LogCapture warp;
  system_->ChangePlayerCharacter(kaede->instanceID);
  EXPECT_LT((kaede->transform()->position() - there).magnitude(), 0.05f);
  EXPECT_FALSE(warp.Contains("to warp to"));
  EXPECT_FALSE(rowan->GetInterrupt("BlowOff"));
  EXPECT_EQ(State(rowan), "idle");
  EXPECT_TRUE(Contains(triggers, "kaede:8"));
  EXPECT_TRUE(Contains(triggers, "rowan:9"));
  // 0.35 s covers the 0.3 s effect but not the 1 s wait, so he can be gone by now only if that
  // wait was skipped.
  Seconds(0.35f);
  EXPECT_FALSE(rowan->gameObject()->activeSelf());
  EXPECT_TRUE(kaede->gameObject()->activeSelf());

  // A second disable before the first has run schedules nothing new.
  Engine::LogCapture log;
  // The pending flag is set by hand, without a change of members. No frame runs between the two
  // calls, so the first is still waiting when the second arrives, and only the second logs the
  // line.
  kaede->isOffStagePending = true;
  kaede->OffStageDisable(1);
  kaede->OffStageDisable(1);
  EXPECT_EQ(LinesWith(log, "Disable Character is already scheduled!"), 1);
}

TEST_F(PlayerControlTest, MoveStateExMovesOnAfterASwipeUntilAPress) {
  // The template has to name the test's player class before StartStage, because the player is
  // built while the battle starts.
  nlohmann::json kaedeTemplate = Read("templates/characters/Kaede.json");
  for (auto& c : kaedeTemplate["components"])
    if (c["type"] == "Ravik.GamePlay.CharacterSetup") c["fields"]["playerClassName"] = "Tests.PlayerWithMoveStateEx";
  Write("templates/characters/Kaede.json", kaedeTemplate.dump());
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  ASSERT_TRUE(dynamic_cast<PlayerWithMoveStateEx*>(kaede));
  auto* move = dynamic_cast<MoveStateEx*>(kaede->stateMachine->stateDict.at("move").get());
  ASSERT_TRUE(move);
  // With the swipe dash unprepared and no MP for the press skill, the swipe starts no attack and
  // is left to the move state.
  kaede->UnPrepareSkill(11101);
  SetMP(kaede, 0);
  Camera()->SetRotation(Engine::Quaternion::identity());

  // The finger goes straight up, 60 pixels and then 100 more. With the unrotated camera set above,
  // that makes +z the direction of the last drag.
  const char* swipe = R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 600]}]},
                          {"touch": [{"id": 0, "move": [960, 700]}]}, {"touch": [{"id": 0, "up": [960, 700]}]}])";
  Play(swipe);
  ASSERT_EQ(State(kaede), "move") << "the finger is up, the move goes on";
  EXPECT_TRUE(move->isAutoMoving);
  // The automatic move gets its full time when the finger lifts and runs for dashLasting from then
  // on.
  EXPECT_FLOAT_EQ(move->autoMovingTime, kaede->characterData->dashLasting);
  const float z0 = kaede->transform()->position().z;
  Seconds(0.2f);
  EXPECT_GT(kaede->transform()->position().z, z0 + 0.5f) << "along the last drag";
  // Makes 0.35 s since the swipe ended, by which time dashLasting must have run out.
  Seconds(0.15f);
  EXPECT_EQ(State(kaede), "idle") << "after the dash time";

  Play(swipe);
  ASSERT_TRUE(move->isAutoMoving);
  // Another finger id makes this a new press and not more of the swipe. The move has to stop on
  // the touch down, before that finger lifts.
  Play(R"([{"touch": [{"id": 1, "down": [960, 540]}]}])");
  EXPECT_FALSE(move->isAutoMoving) << "a press stops it";
  EXPECT_EQ(State(kaede), "idle");
  Play(R"([{"touch": [{"id": 1, "up": [960, 540]}]}])");
}

TEST_F(PlayerControlTest, AttackStateRules) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  // Without MP, 11002 can't start through an ordinary press and 11003 can't be forced further
  // down.
  SetMP(kaede, 0);
  SkillControl* combo = Skill(kaede, 11001);
  SkillControl* rising = Skill(kaede, 11002);
  ASSERT_TRUE(combo && rising);
  Engine::LogCapture log;

  // A skill that takes a tap interruption: with no Tap skill the tap is swallowed, with one the
  // attack starts over with it.
  rising->acceptInputInterrupt_Tap = true;
  rising->acceptInputInterrupt_Drag = true;
  // Lets 11002 be forced more than once in this test although the MP is 0 and it has just been
  // used.
  rising->ignoreMP = rising->ignoreCD = true;
  kaede->ForceSkillAttack(11002);
  ASSERT_EQ(Playing(kaede), rising);
  // 11001 is the Tap skill, so without it the tap has nothing to start. The skill being played
  // must go on rather than be cut short for nothing.
  kaede->UnPrepareSkill(11001);
  kaede->Tap();
  EXPECT_EQ(Playing(kaede), rising);
  EXPECT_FALSE(combo->skillOn);
  // Prepared again, the same tap now finds a skill and replaces the one playing.
  kaede->PrepareSkill(11001, false);
  kaede->Tap();
  EXPECT_EQ(Playing(kaede), combo);
  EXPECT_TRUE(combo->skillOn);
  EXPECT_FALSE(rising->skillOn) << "force-stopped";

  // An end of another skill keeps the attack but ends that skill.
  rising->skillOn = true;
  // The skill was already stopped, so its flag was raised by hand above. Seeing it fall shows that
  // the call reached 11002 while 11001 plays on.
  kaede->OnAttackEnd(11002);
  EXPECT_EQ(Playing(kaede), combo);
  EXPECT_FALSE(rising->skillOn);
  kaede->OnAttackEnd(11001);
  EXPECT_EQ(State(kaede), "idle");

  // A drag interruption stops the skill and moves.
  kaede->ForceSkillAttack(11002);
  ASSERT_EQ(Playing(kaede), rising);
  ASSERT_TRUE(rising->skillOn);
  kaede->Drag(InputController::DragEventData::CreateDummyDragData(0), false);
  EXPECT_EQ(State(kaede), "move");
  EXPECT_FALSE(rising->skillOn);
  // Lifting the finger ends the drag. The move state would otherwise go on, as no finger was ever
  // really down.
  kaede->MouseUp({});
  EXPECT_EQ(State(kaede), "idle");

  // Parameters of "attack": another kind after a successful attack is silent, a missing skill
  // is an error; both end in idle.
  const size_t lines = log.Lines().size();
  // The attack state expects a skill id as an int. A string is no id, so the state gives up
  // without looking for a skill or logging an error.
  kaede->stateMachine->ChangeState("attack", {std::string("nonsense")});
  EXPECT_EQ(State(kaede), "idle");
  EXPECT_EQ(LinesWith(log, "SkillControl not found"), 0);
  kaede->stateMachine->ChangeState("attack", {424242});
  EXPECT_EQ(State(kaede), "idle");
  EXPECT_EQ(LinesWith(log, "SkillControl not found for AttackState: 424242"), 1);
  EXPECT_GT(log.Lines().size(), lines);
  kaede->ForceSkillAttack(424242);
  EXPECT_EQ(State(kaede), "idle") << "an unknown forced skill does nothing";
  SetMP(kaede, 0);
  // 11003 was not told to ignore MP as 11002 was, so forcing it is refused at 0 MP.
  kaede->ForceSkillAttack(11003);
  EXPECT_EQ(State(kaede), "idle") << "nor one short of MP";

  // A hold in idle starts only an active Hold skill: none, nothing logged.
  kaede->UnPrepareSkill(11102);
  kaede->HoldTrigger();
  EXPECT_EQ(State(kaede), "idle");
  // The capture spans the whole test, so the one match is the line for 424242 from above; the hold
  // must add none.
  EXPECT_EQ(LinesWith(log, "SkillControl not found"), 1);
}

TEST_F(PlayerControlTest, AGamepadButtonStartsTheSkillBoundToItsInput) {
  StartStage();
  PastDrama();
  CharacterControl* kaede = Kaede();
  // Created from the game's resource and not added bare as in StartStage, so that the button
  // bindings it comes with are the ones tested.
  auto* shipped = RavikCommon::ResourcesController::Create<InputController>("Input/InputController", nullptr);
  ASSERT_TRUE(shipped);
  // Kaede leaves the plain controller first; registered with both, she would get each gesture
  // twice.
  controller_->UnregisterInterface(kaede);
  shipped->RegisterInterface(kaede);
  // "b" is Evade; Kaede's swipe dash answers (Evade, Down), with no angle: straight ahead.
  Play(R"([{"gamepad": true, "buttonDown": ["b"]}])");
  ASSERT_EQ(State(kaede), "attack");
  EXPECT_EQ(Playing(kaede)->skillID, 11101);
  EXPECT_TRUE(Playing(kaede)->skillOn);
  Play(R"([{"buttonUp": ["b"]}])");
  kaede->OnAttackEnd(-1);
  // Input off: the button reaches nothing.
  kaede->DisableControl();
  Seconds(1.1f);
  Play(R"([{"buttonDown": ["b"]}, {"buttonUp": ["b"]}])");
  EXPECT_EQ(State(kaede), "idle");

  // A player that is destroyed leaves the controller, however it was registered.
  shipped->RegisterInterface(kaede);
  // She has been registered with this controller twice by now, and a single destroy must still
  // bring the subscriber count to 0.
  Engine::Destroy(kaede->gameObject());
  Frames(1);
  EXPECT_FALSE(shipped->IsRegistered(kaede));
  EXPECT_EQ(shipped->SubscriberCount(), 0u);
  // No expectation follows: it is enough that a tap and a button run through the controller
  // without a call reaching the destroyed player.
  Play(R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}, {"buttonDown": ["b"]}, {"buttonUp": ["b"]}])");
}

}  // namespace

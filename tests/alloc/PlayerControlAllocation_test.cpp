// A player steered by a held drag allocates nothing per frame once warmed up: recognition,
// the drag dispatch, the move along the camera, the aim search and the move state; with the
// battle's own controls, and with the game's (its classes registered: they stay registered for
// the tests after it, as in the whole-battle test).
#include <gtest/gtest.h>

#include <memory>

#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "engine/anim/Animator.h"
#include "combat/Input/InputController.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "tests/alloc/AllocationCounter.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_FinishAttack.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;
using Korvane::Testing::CountAllocations;

class PlayerControlAllocationTest : public BattlefieldTest {
 protected:
  void DragAndCount(bool gameControl);
};

void PlayerControlAllocationTest::DragAndCount(bool gameControl) {
  Engine::Screen::SetSize(1920, 1080);
  auto& input = Engine::InputSystem::Install(world());
  auto& script = input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
  Engine::LogCapture log;
  GamePlaySystem* s = Start({Stage(101)}, {1001});
  ASSERT_TRUE(s);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  Frames(100);  // past the entrance pause
  auto* kaede = dynamic_cast<CharacterControl*>(s->character.get());
  ASSERT_TRUE(kaede);
  const bool isGameControl = dynamic_cast<CharacterControl_FinishAttack*>(kaede) != nullptr;
  // The game's classes stay registered once a test registered them: in one process after such a
  // test the battle's own control is not built any more.
  if (!gameControl && isGameControl) GTEST_SKIP() << "the game's classes were registered by an earlier test";
  ASSERT_EQ(isGameControl, gameControl);
  ASSERT_EQ(kaede->stateMachine->currentState->StateName(), "idle");
  // Something to aim at ahead of her.
  ASSERT_TRUE(s->battleField()->CreateEnemyInstance(1011, kaede->transform()->position() + Engine::Vector3(0, 0, 4), false));
  // The enemies stand still: their attacks on her are another path than the player's.
  for (CharacterBase* c : s->GetAllCharacter()) HoldStill(c);
  auto* controller = world().CreateGameObject("Input")->AddComponent<Ravik::InputSystem::InputController>();
  controller->RegisterInterface(kaede);

  // The finger goes down, then swings left and right (a little forward) for the rest of the test.
  const int first = script.polls();
  script.At(first).TouchDown(0, {960, 540});
  for (int i = 1; i < 600; ++i) script.At(first + i).TouchMove(0, {i % 2 ? 1060.0f : 860.0f, 600});
  Frames(400);  // first uses of animator keys, the aim lists at size, the enemy's target marks made
  ASSERT_EQ(kaede->stateMachine->currentState->StateName(), "move");
  for (CharacterBase* c : s->GetAllCharacter()) HoldStill(c);  // a spawned enemy may have started its tree
  Frames(60);  // and an attack it began then lands before the count
  // An animator key's hash is kept on its first use, and which keys a drag first uses in the
  // counted frames depends on where the aim stands then (it differs after another test in the
  // same process): every parameter of her animator is used once before the count.
  CharacterAnimationControl* anim = kaede->AnimControl();
  ASSERT_TRUE(anim && anim->animator);
  for (const auto& parameter : anim->animator->parameters()) anim->GetKeyToHash(parameter.name);

  long allocations = 0;
  Engine::Log::SetDiagnosticsEnabled(false);
  const Engine::Vector3 from = kaede->transform()->position();
  {
    CountAllocations counter;
    Frames(60);
    allocations = counter.count();
  }
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_GT((kaede->transform()->position() - from).magnitude(), 1.0f) << "she moved";
  EXPECT_EQ(allocations, 0);
}

TEST_F(PlayerControlAllocationTest, ADraggingPlayerAllocatesNothingPerFrame) { DragAndCount(false); }

TEST_F(PlayerControlAllocationTest, ADraggingPlayerOfTheGameAllocatesNothingPerFrame) {
  Game::RegisterAllClasses();  // Kaede's template now builds the game's control (shield, finisher)
  DragAndCount(true);
}

}  // namespace

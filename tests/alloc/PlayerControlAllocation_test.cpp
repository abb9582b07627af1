// A player steered by a held drag allocates nothing per frame once warmed up: recognition,
// the drag dispatch, the move along the camera, the aim search and the move state.
#include <gtest/gtest.h>

#include <memory>

#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/Input/InputController.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;
using Korvane::Testing::CountAllocations;

class PlayerControlAllocationTest : public BattlefieldTest {};

TEST_F(PlayerControlAllocationTest, ADraggingPlayerAllocatesNothingPerFrame) {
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
  for (int i = 1; i < 240; ++i) script.At(first + i).TouchMove(0, {i % 2 ? 1060.0f : 860.0f, 600});
  Frames(120);  // first uses of animator keys and the aim lists at size
  ASSERT_EQ(kaede->stateMachine->currentState->StateName(), "move");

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

}  // namespace

// Battle frames with homing projectiles flying among enemies allocate nothing once warmed up:
// movement, life, the projectiles' hit boxes and their trigger contacts reuse what they have.
#include <gtest/gtest.h>

#include <memory>

#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/CharacterFixture.h"

namespace {

using namespace CharacterTesting;
using Korvane::Testing::CountAllocations;

// Twenty homing lances circle among three passive enemies, and 120 battle frames of that must
// allocate nothing. The test readies a one-member party, places the enemies, fires four volleys of
// a projectile without an end and points each lance at a target. A long warm-up then lets first
// hits and effects happen before counting starts. Checks on lost HP and open attacks show that the
// swarm is really working when the count is taken.
class ProjectileAllocationTest : public CharacterTest {};

TEST_F(ProjectileAllocationTest, HomingSwarmFramesAllocateNothing) {
  GamePlaySystem* s = CreateSystem();
  ASSERT_TRUE(s);
  s->Setup(Party({1002}), {Stage(101)}, nullptr);
  ASSERT_TRUE(FramesUntil([s] { return s->IsGamePlaySystemReady(); }));
  CharacterBase* rowan = s->character.get();
  const Engine::Vector3 at = rowan->transform()->position();
  std::vector<CharacterBase*> husks;
  for (int i = 0; i < 3; ++i) {
    CharacterBase* husk = s->CreateEnemy(1011, false);
    ASSERT_TRUE(husk);
    husk->WarpTo(at + Engine::Vector3(-6.0f + 6.0f * i, 0, 6));
    // Repeated hits must not kill a husk, since the lances need their targets through all the
    // counted frames.
    husk->characterData->currentHP = 1000000000;
    // Targets only: their own attacks (each start and end allocates) are not what is counted.
    if (auto* npc = dynamic_cast<NPCControl*>(husk)) {
      npc->DisableBehaviourTree();
      npc->behaviorTree = {};
    }
    for (const auto& hurtBox : husk->rig->hurtBoxList) hurtBox->hurtShakeInfoList.clear();
    husks.push_back(husk);
  }
  Frames(40);

  // The data is copied before it is edited, so the shared table entry keeps its own life time and
  // hit limit. The later check for twenty open attacks depends on zero meaning no limit in both
  // fields.
  auto endless = std::make_shared<Data::ProjectileData>(*ProjectileEmitter::GetProjectileDataList({130001}).at(0));
  endless->lifeTime = 0;
  endless->killHitCount = 0;
  SkillControlBase* frost = rowan->GetSkillControl(12002);
  ASSERT_TRUE(frost);
  for (int volley = 0; volley < 4; ++volley) {
    ProjectileEmitter* fan =
        frost->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(2), {}, rowan->transform(), nullptr);
    ASSERT_TRUE(fan);
    fan->projectileDataList = {endless};
    fan->Fire();
  }
  int lances = 0, hitting = 0;
  for (const auto& p : rowan->projectileList)
    if (auto* lance = dynamic_cast<Projectile_MovementModule*>(p.get())) {
      auto* trace = dynamic_cast<TraceTargetMovement*>(lance->movementModule.get());
      ASSERT_TRUE(trace);
      // The movement module has a life time of its own, apart from the projectile data's, so it is
      // cleared as well.
      trace->lifeTime = 0;
      // Targets are dealt in turn: lances 0, 3, 6 and so on go to the first husk, which gets seven
      // of the twenty.
      trace->SetTarget(husks[lances % husks.size()]->CenterRoot());
      ++lances;
    }
  ASSERT_EQ(lances, 20);
  const int hp = husks[0]->characterData->currentHP;
  Frames(240);  // first hits, reactions, hit effects and every list at size
  EXPECT_LT(husks[0]->characterData->currentHP, hp) << "the swarm reached its targets";
  for (const auto& p : rowan->projectileList)
    if (auto* lance = dynamic_cast<Projectile*>(p.get())) hitting += lance->hitBox->IsAttacking();
  EXPECT_EQ(hitting, 20) << "every lance still carries its open attack";

  long allocations = 0;
  // The log switch is global, so it is turned back on after the count, before the expectation
  // runs.
  Engine::Log::SetDiagnosticsEnabled(false);
  {
    CountAllocations counter;
    Frames(120);
    allocations = counter.count();
  }
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_EQ(allocations, 0);
}

}  // namespace

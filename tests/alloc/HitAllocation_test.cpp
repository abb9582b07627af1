// Battle frames in which a hit box lands a hit every frame allocate nothing once warmed up: the
// hit records, the damage formula and the trigger contacts reuse what the first hits made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/CharacterFixture.h"

namespace {

using namespace CharacterTesting;
using Korvane::Testing::CountAllocations;

class HitAllocationTest : public CharacterTest {};

TEST_F(HitAllocationTest, FramesWithHitsLandingAllocateNothing) {
  GamePlaySystem* s = CreateSystem();
  ASSERT_TRUE(s);
  s->Setup(Party({1001}), {Stage(101)}, nullptr);
  ASSERT_TRUE(FramesUntil([s] { return s->IsGamePlaySystemReady(); }));
  int reports = 0;
  s->eventHandler()->OnResolveDamageInfoEvent += [&reports](DamageInfo* d) { reports += d->damage > 0; };

  CharacterBase* kaede = s->character.get();
  CharacterBase* warden = s->CreateEnemy(1021, false);
  ASSERT_TRUE(warden);
  warden->transform()->SetPosition({0, 0, 8});
  warden->characterData->currentHP = 1000000000;  // survives every hit below
  ASSERT_FALSE(warden->rig->hurtBoxList.front()->hurtShakeInfoList.empty()) << "every hit shakes the body";

  std::shared_ptr<const Data::AttackData> combo;
  for (const auto& [id, row] : Game::RuntimeData::GetDatabase()->AttackDataDict())
    if (row && row->key == "Kaede_Combo_1") combo = row;
  std::shared_ptr<Data::HitBoxData> grind;
  for (const auto& row : GoogleSheetConnectTool::LoadTableAsset<Data::HitBoxDataDB>("HitBoxDataDB")->data)
    if (row && row->key == "Grind") grind = std::make_shared<Data::HitBoxData>(*row);
  ASSERT_TRUE(combo && grind);

  HitBox* weapon = kaede->rig->hitBoxList.front().get();
  weapon->transform()->SetPosition(warden->transform()->position() + Engine::Vector3(0, 0.9f, -0.5f));
  weapon->Attack(11001, combo, grind);
  Frames(40, 0.25f);  // the hurt shake, reactions and every list at size
  ASSERT_GT(reports, 0);

  const int before = reports;
  long allocations = 0;
  Engine::Log::SetDiagnosticsEnabled(false);  // as in a shipped build: no damage trace lines
  {
    CountAllocations counter;
    Frames(20, 0.25f);
    allocations = counter.count();
  }
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_EQ(reports - before, 20) << "a hit in every frame";
  EXPECT_EQ(allocations, 0);
}

}  // namespace

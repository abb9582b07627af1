// Projectiles and emitters on the shipped templates and tables: Rowan's homing Frost Lance,
// the fan and burst volleys, and a parried shard that turns on its first owner's side.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace CharacterTesting;
using BattlefieldTesting::HoldStill;

// On the shipped battlefield (its navigation baked), away from its spots.
class ProjectilesTest : public BattlefieldTesting::BattlefieldTest {
 protected:
  GamePlaySystem* Field(std::vector<int> party) { return BakedCourtyard(std::move(party)); }
  static CharacterBase* Husk(GamePlaySystem* s, Engine::Vector3 at) { return PlacedHusk(s, at); }
  // A projectile that has ended stays in the character's list until it is pooled, so the list's
  // size alone would count too many. The cast also skips null entries and other projectile types.
  static std::vector<Projectile*> Live(CharacterBase* c) {
    std::vector<Projectile*> out;
    for (const auto& p : c->projectileList)
      if (auto* q = dynamic_cast<Projectile*>(p.get()); q && !q->isEndTriggered) out.push_back(q);
    return out;
  }
  // The ground-plane heading in degrees, clockwise from +z.
  static float Yaw(const Engine::Transform* t) {
    // With x as the first argument, +z gives 0 and +x gives 90, which makes the angle grow
    // clockwise.
    const Engine::Vector3 f = t->forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  }
};

TEST_F(ProjectilesTest, FrostLanceHomesHitsOnceAndGoesBackToThePool) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* rowan = s->character.get();
  rowan->WarpTo(At(0, -12));
  rowan->transform()->SetRotation(Engine::Quaternion::identity());
  // Off the straight line of the shot, so only a homing lance reaches it.
  CharacterBase* husk = Husk(s, At(4, -8));
  ASSERT_TRUE(husk);
  Frames(40);
  rowan->AimSpecifyTarget(husk);
  const int hp = husk->characterData->currentHP;
  auto* frost = dynamic_cast<SkillControl*>(rowan->GetSkillControl(12002));
  ASSERT_TRUE(frost);
  rowan->mpBar->currentAccumulatedValue = 100;
  ASSERT_TRUE(frost->CanAttack());
  frost->MouseDown();
  ASSERT_TRUE(FramesUntil([&] { return !Live(rowan).empty(); }, 60)) << "\"hit\" fires the emitter row";
  auto* lance = dynamic_cast<Projectile_MovementModule*>(Live(rowan).front());
  ASSERT_TRUE(lance);
  EXPECT_EQ(lance->SkillID, 12002);
  EXPECT_EQ(lance->projectileData->id, 130001);
  auto* trace = dynamic_cast<TraceTargetMovement*>(lance->movementModule.get());
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->traceTarget.get(), husk->CenterRoot()) << "it homes on the aim target";
  // Compared with Rowan's yaw at this moment, not with the rotation set at the start, so a turn he
  // makes during the attack does not upset the check.
  EXPECT_NEAR(Yaw(lance->transform()), Yaw(rowan->transform()), 1.0f) << "fired along Rowan's facing";

  ASSERT_TRUE(FramesUntil([&] { return husk->characterData->currentHP < hp; }, 90));
  const int afterHit = husk->characterData->currentHP;
  EXPECT_TRUE(lance->isEndTriggered) << "one hit ends it";
  EXPECT_FALSE(lance->hitBox->IsAttacking());
  // Kept for the checks after the end: the pool deactivates the object and does not destroy it, so
  // the pointer stays usable.
  Engine::GameObject* go = lance->gameObject();
  EXPECT_TRUE(go->activeSelf());
  Engine::GameObject* effect = nullptr;
  // The effect is picked out by a part of its name among the objects that return to the pool by
  // themselves.
  for (auto* c : world().FindObjectsOfType<ObjectPool::ObjectPoolAutoCollect>(true))
    if (c->gameObject()->name().find("FX_FrostHit") != std::string::npos) effect = c->gameObject();
  ASSERT_TRUE(effect) << "the hit effect came from the pool";
  EXPECT_TRUE(effect->activeSelf());
  ASSERT_EQ(rowan->projectileList.size(), 1u) << "ended, still listed until pooled";

  // Back to the pool 2 s of game time after the end, leaving Rowan's list.
  Frames(115);
  // 115 frames after the hit are about 1.92 s, still short of the 2 s. The 10 frames below make
  // 125, about 2.08 s.
  EXPECT_TRUE(go->activeSelf());
  EXPECT_FALSE(effect->activeSelf()) << "the effect went back on its own";
  Frames(10);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_TRUE(rowan->projectileList.empty());
  EXPECT_EQ(husk->characterData->currentHP, afterHit) << "one hit only";
}

TEST_F(ProjectilesTest, FanAndBurstVolleys) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* rowan = s->character.get();
  rowan->WarpTo(At(0, -12));
  rowan->transform()->SetRotation(Engine::Quaternion::identity());
  // With no aim target, and none handed to the emitters below, the lances have nothing to home on,
  // so their headings stay those the emitter gave them.
  rowan->AimSpecifyTarget(nullptr);
  SkillControlBase* frost = rowan->GetSkillControl(12002);
  ASSERT_TRUE(frost);

  // Fan5: five shots in one call, -30 to 30 by 15; the emitter goes with the call.
  ProjectileEmitter* fan =
      frost->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(2), {130001}, rowan->transform(), nullptr);
  ASSERT_TRUE(fan);
  // The reference turns empty when the emitter is destroyed, so the end can be tested without
  // touching the raw pointer.
  const Engine::Ref<ProjectileEmitter> fanRef(fan);
  fan->Fire();
  // Read before any frame has passed, so all five shots must already exist when Fire returns. It
  // also allows the tight 0.01 degree tolerance below.
  std::vector<Projectile*> shots = Live(rowan);
  ASSERT_EQ(shots.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(Yaw(shots[i]->transform()), -30.0f + 15.0f * i, 0.01f) << i;
  Frames(1);
  EXPECT_FALSE(fanRef) << "ended at its last shot";
  // Ended shots drop out of Live, which keeps the fan from being counted with the burst.
  for (Projectile* p : shots) p->End();

  // Burst5: the same angles, one shot per 0.1 s; the emitter goes 0.1 s after the fifth.
  const size_t before = Live(rowan).size();
  ProjectileEmitter* burst =
      frost->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(3), {130001}, rowan->transform(), nullptr);
  ASSERT_TRUE(burst);
  const Engine::Ref<ProjectileEmitter> burstRef(burst);
  burst->Fire();
  // The first shot is entered as frame 0 without being measured. A frame is added whenever the
  // live shots outnumber the entries, so the second shot gives the second entry and the fifth shot
  // the fifth.
  std::vector<int> shotFrames{0};
  int frame = 0, goneAt = -1;
  // Shots are expected near frames 0, 6, 12, 18 and 24 and the emitter's end near 30, so 60 is
  // only a limit. The count relies on no burst shot ending before the loop does.
  while (frame < 60 && goneAt < 0) {
    Frames(1);
    ++frame;
    if (Live(rowan).size() - before > shotFrames.size()) shotFrames.push_back(frame);
    if (!burstRef) goneAt = frame;
  }
  ASSERT_EQ(shotFrames.size(), 5u);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(shotFrames[i] - shotFrames[i - 1], 6, 1) << i;
  EXPECT_NEAR(goneAt - shotFrames[4], 6, 1);
  std::vector<Projectile*> all = Live(rowan);
  // Shots are appended in firing order, so before + i is the burst's shot i. The tolerance is
  // wider than for the fan because these have already flown.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(Yaw(all[before + i]->transform()), -30.0f + 15.0f * i, 1.0f) << i;
}

TEST_F(ProjectilesTest, ParriedShardHitsItsFirstOwnersSide) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* rowan = s->character.get();
  rowan->WarpTo(At(0, -12));
  CharacterBase* shooter = Husk(s, At(0, -6));
  CharacterBase* behind = Husk(s, At(0, -14.5f));
  ASSERT_TRUE(shooter && behind);
  Frames(40);
  // Turned to face -z. Shooter, Rowan and the second Husk stand in one line at z -6, -12 and
  // -14.5, so a straight shot meets Rowan first.
  shooter->transform()->SetRotation(Engine::Quaternion::Euler(0, 180, 0));
  const int rowanHP = rowan->characterData->currentHP, behindHP = behind->characterData->currentHP;

  // Built directly and not through a skill. Setup names the shooter as owner and gives no target,
  // so the shard flies along the shooter's facing.
  ProjectileEmitter* emitter = ProjectileEmitter::CreateInstance(s->battleField()->transform());
  emitter->Setup(ProjectileEmitter::GetEmitterData(1), ProjectileEmitter::GetProjectileDataList({130002}), shooter,
                 shooter->transform(), nullptr, s);
  emitter->Fire();
  ASSERT_EQ(Live(shooter).size(), 1u);
  auto* shard = dynamic_cast<Projectile_Parryable*>(Live(shooter).front());
  ASSERT_TRUE(shard);
  ASSERT_TRUE(shard->hurtBox);
  // 15 frames are 0.25 s, in which the shard has not yet covered the 6 units to Rowan. The change
  // of owner therefore happens in flight.
  Frames(15);
  EXPECT_EQ(rowan->characterData->currentHP, rowanHP) << "not there yet";

  // Rowan takes it over: it flies on through him and hits the Husk behind.
  shard->ChangeOwner(rowan);
  EXPECT_EQ(shard->owner.get(), rowan);
  ASSERT_EQ(Live(rowan).size(), 1u);
  EXPECT_EQ(Live(rowan).front(), shard) << "it joined Rowan's list";
  // The shard has at most the 8.5 units from the shooter to the second Husk to cover, within 90
  // frames or 1.5 s.
  ASSERT_TRUE(FramesUntil([&] { return behind->characterData->currentHP < behindHP; }, 90));
  // Checked after the Husk behind was hit, when the shard has already passed through Rowan, its
  // new owner.
  EXPECT_EQ(rowan->characterData->currentHP, rowanHP);
}

}  // namespace

// The res-2 rig's effect centre: the shipped number templates play under their keys.
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Two pop-ups are played in turn through the centre that the run's rig owns. A damage number ends
// in an exclamation mark, a heal number does not.
TEST_F(GamePlayTest, TheRigsEffectCentrePlaysTheShippedNumbers) {
  GamePlaySystem_Project* run = ReadyRun({101});
  ASSERT_TRUE(run);
  GamePlayVFXCenter* center = run->rig->vfxCenter.get();
  ASSERT_TRUE(center);
  EXPECT_EQ(BuffSystem::BuffVFX::center, center) << "buffs play their effects through it";
  for (const char* key : {"FX_StepDust", "DamageText", "HealText"})
    EXPECT_TRUE(center->VFXDict().contains(key)) << key;

  CharacterBase* player = run->character.get();
  ASSERT_TRUE(player);
  DamageInfo hit;
  hit.victimBase = player;
  hit.damage = 25;
  VFXEntity* entity = nullptr;
  // The hit goes in by address, so it has to outlive the call, and the entity that was played
  // comes back through the second argument.
  center->PlayVFX("DamageText", entity, Engine::ToMessageArg(&hit));
  auto* text = dynamic_cast<DamageText*>(entity);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->textMesh->text, "25!");
  EXPECT_EQ(text->transform()->parent(), run->spaceRoot());

  HealInfo heal;
  heal.victimBase = player;
  heal.healedHP = 12;
  center->PlayVFX("HealText", entity, Engine::ToMessageArg(&heal));
  // The same variable is reused, so this cast also shows that the second call replaced the damage
  // text in it.
  ASSERT_TRUE(dynamic_cast<HealText*>(entity));
  EXPECT_EQ(dynamic_cast<HealText*>(entity)->textMesh->text, "12");
}

}  // namespace

// Interrupt kinds on the shipped characters: the blow-off of a real attack row, countdowns,
// control flags, parameter defaults and the posture break's buffs.
#include <gtest/gtest.h>

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/AttackInfo.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace CharacterTesting;
using BattlefieldTesting::HoldStill;
using Character::Interrupt::BlowOff;

// On the shipped battlefield (its navigation baked), away from its spots.
class InterruptTest : public BattlefieldTesting::BattlefieldTest {
 protected:
  // Tests check the result for null before using it.
  GamePlaySystem* Field() { return BakedCourtyard(); }
  // Searches the whole table by key and returns a copy, so a test can change the row without
  // touching the loaded database. An unknown key gives null.
  static std::shared_ptr<Data::AttackData> AttackRow(const std::string& key) {
    for (const auto& [id, row] : Game::RuntimeData::GetDatabase()->AttackDataDict())
      if (row && row->key == key) return std::make_shared<Data::AttackData>(*row);
    return nullptr;
  }
  // Resolves a hit directly, with no swing or overlap of boxes. It uses the first hit box of the
  // attacker and the first hurt box of the victim, so neither list may be empty.
  static void Hit(GamePlaySystem* s, CharacterBase* attacker, CharacterBase* victim,
                  std::shared_ptr<Data::AttackData> attack) {
    auto info = std::make_shared<HitBoxAttackInfo>();
    info->attackData = std::move(attack);
    // Takes a copy of the row keyed "Single"; if no row has that key, hitBoxData stays unset.
    auto table = GoogleSheetConnectTool::LoadTableAsset<Data::HitBoxDataDB>("HitBoxDataDB");
    for (const auto& row : table->data)
      if (row && row->key == "Single") info->hitBoxData = std::make_shared<Data::HitBoxData>(*row);
    s->battleSystem->ResolveBattle(attacker, victim, info, attacker->rig->hitBoxList.front().get(),
                                   victim->rig->hurtBoxList.front().get());
  }
  // Distance on the ground plane. The vectors are passed by value, so flattening them leaves the
  // caller's untouched.
  static float Flat(Engine::Vector3 a, Engine::Vector3 b) {
    a.y = b.y = 0;
    return Engine::Vector3::Distance(a, b);
  }
};

// Keeps triggers and resets in one list, since their order relative to each other is what gets
// checked.
struct Recorder : IInterruptControlEventListener {
  std::vector<std::string> heard;
  void OnCharacterInterruptControlTrigger(CharacterBase*, InterruptControlBase* i) override {
    heard.push_back("trigger " + i->key);
  }
  void OnCharacterInterruptControlReset(CharacterBase*, InterruptControlBase* i) override {
    heard.push_back("reset " + i->key);
  }
};

TEST_F(InterruptTest, BlowOffOfARealAttackFliesCancelsAndRises) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = s->CreateEnemy(1011, false);
  HoldStill(husk);
  kaede->WarpTo(At(0, -12));
  husk->WarpTo(At(0, -10));
  Frames(40);  // born
  // Measured after the birth frames, so the flight distances below start from where the hit lands.
  const Engine::Vector3 from = husk->transform()->position();
  Hit(s, kaede, husk, AttackRow("Kaede_RisingBlade"));  // 3 units over 0.6 s
  auto* blow = dynamic_cast<BlowOff*>(husk->GetInterrupt("BlowOff"));
  ASSERT_TRUE(blow);
  // The end point is an offset from the victim and not a place in the world, so its length is the
  // blow distance.
  EXPECT_NEAR(husk->extraForceEndPoint.magnitude(), 3.0f, 1e-3f);
  EXPECT_FLOAT_EQ(blow->blowingLastTime, 0.6f);
  EXPECT_TRUE(husk->currentControlCondition.disableControl);
  blow->Cancel();
  EXPECT_FALSE(blow->isRisingUp) << "no cancel before the clip says so";

  // The BlowOffStart state's trigger sends "blowCancelReady" at 0.6 of its 0.5 s clip.
  Frames(15);
  // 15 frames are 0.25 s, short of the 0.3 s (0.6 of 0.5 s) at which the clip sends its event.
  // Five more frames reach 0.33 s, past it.
  EXPECT_FALSE(blow->cancelReady);
  const float midway = Flat(husk->transform()->position(), from);
  EXPECT_GT(midway, 0.5f) << "the navigation agent carries it";
  EXPECT_LT(midway, 2.9f);
  Frames(5);
  EXPECT_TRUE(blow->cancelReady);
  // The flight runs out at 0.6 s, 3 units on; the rise clip's "blowRise" ends it.
  Frames(20);
  // 40 frames, or 0.67 s, have passed since the hit, so the 0.6 s flight is over.
  EXPECT_NEAR(Flat(husk->transform()->position(), from), 3.0f, 0.05f);
  EXPECT_TRUE(blow->isRisingUp);
  // The end of the flight only starts the rise; the interrupt stays until the clip reports that
  // the character is up.
  EXPECT_TRUE(husk->GetInterrupt("BlowOff"));
  ASSERT_TRUE(FramesUntil([&] { return !husk->GetInterrupt("BlowOff"); }, 90));
  EXPECT_EQ(husk->currentControlCondition, husk->defaultControlCondition);

  // A cancel once ready: it rises through the cancel transition and "blowRise" ends it.
  husk->AddInterrupt("BlowOff", {3.0f, 5.0f, Engine::Vector3(0, 0, 1)});
  blow = dynamic_cast<BlowOff*>(husk->GetInterrupt("BlowOff"));
  ASSERT_TRUE(blow);
  blow->OnRiseAnimationEnd();
  EXPECT_TRUE(husk->GetInterrupt("BlowOff")) << "blowRise before rising is ignored";
  ASSERT_TRUE(FramesUntil([&] { return blow->cancelReady; }, 30));
  blow->Cancel();
  EXPECT_TRUE(blow->isRisingUp);
  // Cancelling stops the push at once, with most of the 5 s still left.
  EXPECT_EQ(husk->ExtraForce(), Engine::Vector3::zero());
  ASSERT_TRUE(FramesUntil([&] { return !husk->GetInterrupt("BlowOff"); }, 90));

  // Moved by its transform, a character travels the blow distance over the blow time.
  CountingCharacter* bare = Bare();
  bare->AddInterrupt("BlowOff", {3.0f, 0.6f, Engine::Vector3(0, 0, 1)});
  // 18 frames are 0.3 s, half of the flight, so it must be well under way but not at its end.
  // Thirty more make 0.8 s, past the end.
  Frames(18);
  EXPECT_GT(bare->transform()->position().z, 0.5f);
  EXPECT_LT(bare->transform()->position().z, 2.9f);
  Frames(30);
  EXPECT_NEAR(bare->transform()->position().z, 3.0f, 0.05f);
  EXPECT_TRUE(dynamic_cast<BlowOff*>(bare->GetInterrupt("BlowOff"))->isRisingUp) << "the flight ran out";
}

TEST_F(InterruptTest, ImmunityRestartAndPull) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = s->CreateEnemy(1011, false);
  HoldStill(husk);
  Recorder rec;
  husk->RegisterInterruptControlEvent("BlowOff", &rec);
  // Distance, time and direction, in that order: 1 unit over 0.5 s along z.
  const ObjectParams blow{1.0f, 0.5f, Engine::Vector3(0, 0, 1)};
  husk->rig->isBlowOffImmune = true;
  husk->AddInterrupt("BlowOff", blow);
  InterruptControlBase* running = husk->GetInterrupt("BlowOff");
  husk->AddInterrupt("BlowOff", {1.0f, 2.0f, Engine::Vector3(1, 0, 0)});
  EXPECT_EQ(husk->GetInterrupt("BlowOff"), running) << "an immune rig keeps the running one";
  husk->RemoveInterrupt("BlowOff");
  husk->rig->isBlowOffImmune = false;
  // Drops what was heard while the rig was immune, so only the restart is compared.
  rec.heard.clear();
  husk->AddInterrupt("BlowOff", blow);
  husk->AddInterrupt("BlowOff", {1.0f, 2.0f, Engine::Vector3(1, 0, 0)});
  // Without immunity a second blow replaces the first: the old one is reset before the new one
  // triggers.
  EXPECT_EQ(rec.heard, (std::vector<std::string>{"trigger BlowOff", "reset BlowOff", "trigger BlowOff"}));
  husk->RemoveInterrupt("BlowOff");

  // A pull stops 1 unit short of where the attacker stood.
  kaede->WarpTo(At(0, -12));
  husk->WarpTo(At(0, -8));
  Frames(1);
  auto pull = AttackRow("Kaede_RisingBlade");
  // A negative distance pulls. Ten units would carry the victim past the attacker, so it is cut to
  // the gap less 1: 4 - 1 = 3.
  pull->blowDistance = -10;
  Hit(s, kaede, husk, pull);
  ASSERT_TRUE(husk->GetInterrupt("BlowOff"));
  EXPECT_NEAR(husk->extraForceEndPoint.magnitude(), 3.0f, 1e-3f) << "4 units away, pulled 3";
  // The victim stands at z = -8 and the attacker at -12, so the way to the attacker is negative.
  EXPECT_LT(husk->extraForceEndPoint.z, 0) << "toward the attacker";
  // 45 frames are 0.75 s, longer than the row's 0.6 s, so the pull has finished.
  Frames(45);
  EXPECT_NEAR(Flat(husk->transform()->position(), kaede->transform()->position()), 1.0f, 0.05f);
}

TEST_F(InterruptTest, CountdownsControlAndDefaults) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* husk = s->CreateEnemy(1011, false);
  HoldStill(husk);
  husk->WarpTo(At(0, -8));
  husk->AddInterrupt("Stagger", {0.0f});
  Frames(1);
  EXPECT_FALSE(husk->GetInterrupt("Stagger")) << "time 0 ends on the first update";
  husk->AddInterrupt("Stagger", {-1.0f});
  Frames(120);
  EXPECT_TRUE(husk->GetInterrupt("Stagger")) << "a negative time never ends";
  husk->RemoveInterrupt("Stagger");

  // Missing or wrong-kind parameters: a warning, and it lasts until removed.
  {
    Engine::LogCapture log;
    husk->AddInterrupt("Stagger", {std::string("long")});
    husk->AddInterrupt("PostureBreakExtend");
    // Taken before the blow-off without parameters is added, so any push from it would show in the
    // distance below.
    const Engine::Vector3 at = husk->transform()->position();
    husk->AddInterrupt("BlowOff");
    Frames(60);
    EXPECT_TRUE(husk->GetInterrupt("Stagger"));
    EXPECT_TRUE(husk->GetInterrupt("PostureBreakExtend"));
    EXPECT_TRUE(husk->GetInterrupt("BlowOff"));
    EXPECT_NEAR(Flat(husk->transform()->position(), at), 0, 1e-4f) << "no push";
    husk->RemoveAllInterrupt();
  }

  // Two control-taking interrupts: control comes back only with the last.
  husk->AddInterrupt("Stun");
  husk->AddInterrupt("Fear");
  EXPECT_TRUE(husk->currentControlCondition.disableControl);
  husk->RemoveInterrupt("Stun");
  EXPECT_TRUE(husk->currentControlCondition.disableControl);
  // Measured once the stun is gone, so only fear is left to move the character.
  const Engine::Vector3 start = husk->transform()->position();
  Frames(30);
  EXPECT_GT(Flat(husk->transform()->position(), start), 0.1f) << "fear runs about";
  // The limit is 5 units, with a little room for rounding.
  EXPECT_LE(Flat(husk->transform()->position(), start), 5.01f);
  husk->RemoveInterrupt("Fear");
  EXPECT_EQ(husk->currentControlCondition, husk->defaultControlCondition);
}

TEST_F(InterruptTest, PostureBreakLaysAndLiftsItsBuffs) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  CharacterBase* husk = s->CreateEnemy(1011, false);
  HoldStill(husk);
  BuffSystem::BuffControlBase* buffs = husk->BuffControl();
  ASSERT_TRUE(buffs);
  husk->AddInterrupt("PostureBreak", {0.5f});
  // All three buffs are laid together, but only the first two are lifted when the break ends; the
  // counter outlives it.
  for (const char* key : {"PostureBreakWeaken", "Finishable", "PostureBreakWeakenCounter"})
    EXPECT_TRUE(buffs->GetBuffEntry(key)) << key;
  EXPECT_TRUE(husk->currentControlCondition.disableLookAtTarget);
  // Had this one replaced the first, the time would read 9 and the break would outlast the frames
  // below.
  husk->AddInterrupt("PostureBreak", {9.0f});
  EXPECT_FLOAT_EQ(dynamic_cast<Character::Interrupt::PostureBreak*>(husk->GetInterrupt("PostureBreak"))->lastTime, 0.5f)
      << "a second break is dropped";
  // 0.5 s, 30 frames: still broken one frame before, ended one after.
  Frames(29);
  EXPECT_TRUE(husk->GetInterrupt("PostureBreak")) << "broken at 29 frames";
  // Goes from 29 to 31 frames and skips the 30th, where rounding in the summed steps could decide
  // either way.
  Frames(2);
  EXPECT_FALSE(husk->GetInterrupt("PostureBreak")) << "ended at 31 frames";
  EXPECT_FALSE(buffs->GetBuffEntry("PostureBreakWeaken"));
  EXPECT_FALSE(buffs->GetBuffEntry("Finishable"));
  EXPECT_TRUE(buffs->GetBuffEntry("PostureBreakWeakenCounter"));
}

}  // namespace

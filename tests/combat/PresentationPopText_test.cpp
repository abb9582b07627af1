// Damage and heal numbers on the shipped text templates: text, colour, size, placement, the
// finishing boss's faint number and the return to the pool.
#include <gtest/gtest.h>

#include <string>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/math/Random.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// Provides a player character, a normal enemy, a boss and an effect centre that knows the three
// number templates. Tests play an effect by key with a damage or heal payload and then read the
// text object that comes back.
class PopTextTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    system_ = Battle({1001});
    ASSERT_TRUE(system_);
    kaede_ = system_->character.get();
    // The colour table below expects the player's colour when this character is the victim, so it
    // has to be the controlled one.
    ASSERT_TRUE(kaede_ && kaede_->IsMe());
    husk_ = system_->CreateEnemy(1011, false);
    boss_ = system_->CreateEnemy(1011, true);
    ASSERT_TRUE(husk_ && boss_);
    boss_->characterData->currentHP = 1000000;
    husk_->transform()->SetPosition({4, 0, 2});
    center_ = world().CreateGameObject("Texts")->AddComponent<GamePlayVFXCenter>();
    // The key doubles as the last part of the resource path, so a renamed template has to change
    // in both roles.
    for (const char* key : {"DamageText", "HealText", "DamageText_UI"}) {
      VFXEntityInfo info;
      info.key = key;
      info.resourcePath = std::string("GamePlay/VFX/") + key;
      center_->vfxList.push_back(info);
    }
    ASSERT_EQ(center_->VFXDict().size(), 3u) << "the shipped text templates load";
  }
  // Plays a number without dealing damage: the payload only describes a hit. It lives on this
  // stack frame, so its address is good until the return and no longer. The result is null when
  // the centre yields no entity or one of another type, which is why callers assert on it.
  DamageText* Hit(CharacterBase* attacker, CharacterBase* victim, int damage, bool critical = false) {
    DamageInfo info;
    info.attacker = attacker;
    info.victimBase = victim;
    info.damage = damage;
    info.isCriticalHit = critical;
    VFXEntity* entity = nullptr;
    center_->PlayVFX("DamageText", entity, Engine::ToMessageArg(&info));
    return dynamic_cast<DamageText*>(entity);
  }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* kaede_ = nullptr;
  CharacterBase* husk_ = nullptr;
  CharacterBase* boss_ = nullptr;
  GamePlayVFXCenter* center_ = nullptr;
};

// Sizes stay between 3 and 10. With an attacker the damage is weighed against base attack, without
// one against the victim's base HP: 1000 over 200 is 5, the size the last row expects.
TEST_F(PopTextTest, TextColourAndSizeByVictimAndHit) {
  // Default-constructed, so the colours on the shipped template have to agree with the ones the
  // class declares.
  DamageText proto;  // the defaults
  kaede_->characterData->baseAttack = 100;
  husk_->characterData->baseHP = 200;
  struct Case {
    const char* what;
    CharacterBase* attacker;
    CharacterBase* victim;
    int damage;
    bool critical;
    std::string text;
    Engine::Color color;
    int fontSize;
  };
  const Case cases[] = {
      {"9 or less: empty", kaede_, husk_, 9, false, "", proto.normalColor, 3},
      {"plain", kaede_, husk_, 20, false, "20", proto.normalColor, 6},
      {"critical", kaede_, husk_, 20, true, "20!", proto.criticalColor, 6},
      {"huge is capped", kaede_, husk_, 100000, false, "100000", proto.normalColor, 10},
      {"the player, critical or not", husk_, kaede_, 50, true, "50!", proto.playerColor, 3},
      {"no attacker: per base HP", nullptr, husk_, 1000, false, "1000", proto.normalColor, 5},
  };
  husk_->characterData->baseAttack = 0;  // the husk hits Kaede with 0 base attack: capped high
  for (const Case& k : cases) {
    DamageText* t = Hit(k.attacker, k.victim, k.damage, k.critical);
    ASSERT_TRUE(t) << k.what;
    EXPECT_EQ(t->textMesh->text, k.text) << k.what;
    EXPECT_EQ(t->textMesh->color.r, k.color.r) << k.what;
    EXPECT_EQ(t->textMesh->color.g, k.color.g) << k.what;
    EXPECT_EQ(t->textMesh->color.a, 1.0f) << k.what;
    // The player row lists 3 in the table, but its attacker has 0 base attack, so 50 over 0 runs
    // to the upper cap and 10 is expected instead.
    const int expected = k.attacker == husk_ ? 10 : k.fontSize;
    EXPECT_EQ(t->textMesh->fontSize, expected) << k.what;
    EXPECT_TRUE(t->aimConstraint->constraintActive);
    EXPECT_EQ(t->aimConstraint->sourceCount(), 1) << "faces the camera";
  }
  // 0 damage over 0 attack is no number: the minimum size.
  DamageText* zero = Hit(husk_, kaede_, 0);
  EXPECT_EQ(zero->textMesh->fontSize, 3);
  // Damage of 0 also falls under the "9 or less" rule, so the text is blank.
  EXPECT_EQ(zero->textMesh->text, "");
}

TEST_F(PopTextTest, AFinishingBossShowsAFaintSmallNumberThatRisesTwoWithoutJitter) {
  ASSERT_TRUE(boss_->BuffControl());
  boss_->BuffControl()->AddBuff(std::make_shared<BuffSystem::BuffEntry>("Finishing"), nullptr, 1);
  ASSERT_TRUE(boss_->BuffControl()->GetBuffEntry("Finishing"));
  for (int round = 0; round < 3; ++round) {
    // Three different seeds, so a jitter that happened to be near zero for one of them could not
    // pass as no jitter.
    Engine::Random::InitState(round);
    DamageText* t = Hit(kaede_, boss_, 30, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->textMesh->text, "30!");
    EXPECT_FLOAT_EQ(t->textMesh->color.a, 0.1f);
    EXPECT_FLOAT_EQ(t->textMesh->transform()->localScale().x, 0.75f);
    EXPECT_EQ(t->endY, 2);
    EXPECT_EQ(t->randomY, 0);
    Frames(30);  // the rise ends at 0.5 s
    EXPECT_NEAR(t->textMesh->transform()->localPosition().y, 2.0f, 1e-3f);
    // Together with the 30 frames above this makes 1.5 s, longer than the number's 1.25 s life, so
    // the next round starts with it back in the pool.
    Frames(60);
  }
  // A normal enemy's number rises 1 with up to 0.5 either way.
  DamageText* t = Hit(kaede_, husk_, 30);
  // The pool may hand over the object the boss just used, so the rise, jitter and alpha checked
  // here must be set again at each play and not left from the finishing hit.
  EXPECT_EQ(t->endY, 1);
  EXPECT_EQ(t->randomY, 0.5f);
  EXPECT_FLOAT_EQ(t->textMesh->color.a, 1.0f);
}

TEST_F(PopTextTest, WithoutAHitBoxTheNumberStartsAtTheCentreDriftsSidewaysAndReturns) {
  // The payload carries no hit box, so the victim's centre is the only place left to start from.
  DamageText* t = Hit(kaede_, husk_, 40);
  ASSERT_TRUE(t);
  const Engine::Vector3 centre = husk_->CenterRoot()->position();
  const Engine::Vector3 p = t->transform()->position();
  EXPECT_NEAR((p - centre).magnitude(), 0.0f, 1e-3f);
  EXPECT_EQ(t->transform()->parent(), system_->spaceRoot());
  Frames(60);  // the drift ends at 1 s
  // The side is random, so the absolute value is compared: x ends at 3 or -3.
  EXPECT_NEAR(std::abs(t->textMesh->transform()->localPosition().x), 3.0f, 1e-3f) << "left or right";
  Frames(12);  // 1.2 s
  EXPECT_TRUE(t->gameObject()->activeSelf());
  // 60 + 12 + 4 frames are 76, or about 1.27 s at 60 frames a second.
  Frames(4);  // past 1.25 s
  EXPECT_FALSE(t->gameObject()->activeSelf()) << "back in the pool";
  EXPECT_FALSE(t->aimConstraint->constraintActive);
  EXPECT_NE(t->transform()->parent(), system_->spaceRoot());
  // The pool gives the same number out again, its animation restarted.
  EXPECT_EQ(Hit(kaede_, husk_, 40), t);
  EXPECT_FLOAT_EQ(t->textMesh->transform()->localScale().x, 1.0f);
}

TEST_F(PopTextTest, HealAndScreenNumbersShowTheirValuesAndReturn) {
  HealInfo heal;
  heal.victimBase = kaede_;
  heal.healedHP = 35;
  VFXEntity* entity = nullptr;
  center_->PlayVFX("HealText", entity, Engine::ToMessageArg(&heal));
  auto* h = dynamic_cast<HealText*>(entity);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->textMesh->text, "35");
  EXPECT_EQ(h->endY, 3);
  EXPECT_NEAR((h->transform()->position() - kaede_->CenterRoot()->position()).magnitude(), 0.0f, 1e-3f);

  // The screen number: no battle view places it, it still animates and returns.
  int placed = 0;
  // A static hook whose lambda holds `placed` by reference, so it has to be cleared before this
  // test returns.
  DamageText_UI::placeOnBattleView = [&](DamageText_UI*, float, float) { ++placed; };
  DamageInfo info;
  info.victimBase = husk_;
  info.damage = 77;
  center_->PlayVFX("DamageText_UI", entity, Engine::ToMessageArg(&info));
  auto* ui = dynamic_cast<DamageText_UI*>(entity);
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->textMesh->text(), "77");
  EXPECT_EQ(placed, 1);
  DamageText_UI::placeOnBattleView = nullptr;
  // With the hook null this second number plays without being placed, so the count stays at 1. No
  // entity is taken back, and `ui` still means the first number.
  center_->PlayVFX("DamageText_UI", Engine::ToMessageArg(&info));
  EXPECT_EQ(placed, 1);
  // 70 frames fall between the two lifetimes, so one number is gone while the other is still up;
  // 76 frames pass the longer one.
  Frames(70);  // 1.17 s: heal 1.25 s, screen number 1.1 s
  EXPECT_FALSE(ui->gameObject()->activeSelf());
  EXPECT_TRUE(h->gameObject()->activeSelf());
  Frames(6);
  EXPECT_FALSE(h->gameObject()->activeSelf());

  // A payload of another kind is refused and the text goes straight back.
  center_->PlayVFX("HealText", entity, Engine::ToMessageArg(&info));
  // The entity is handed back even though its payload was refused, so the caller gets an object
  // that is already inactive.
  EXPECT_FALSE(entity->gameObject()->activeSelf());
}

}  // namespace

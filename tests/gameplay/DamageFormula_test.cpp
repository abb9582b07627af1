/*
 * Checks the numbers that Calculation of BattleSystem_Project puts into a DamageInfo: damage,
 * critical, element edge, posture and random spread. The fixture builds one attacker and one
 * victim in a bare test world; a test sets their stats and an attack record, then calls Hit and
 * reads the result. Stats and accumulated posture stay on the two fighters from hit to hit within
 * a test, so the loops write their inputs again before a hit, and posture is compared as a
 * difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"
#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using Element = Game::GameEnum::ElementType;

namespace {

// A character whose stat entries are the test's numbers.
struct Fighter {
  CharacterBase* c = nullptr;
  std::shared_ptr<Data::CharacterData> data;
  // Shared, because the getters made in Set capture this pointer by value. The map thus outlives
  // the local Fighter that Make returns, and copies of a Fighter see the same numbers.
  std::shared_ptr<std::map<std::string, float>> stats = std::make_shared<std::map<std::string, float>>();

  // Writes the number first and then adds an entry whose getter looks it up at evaluation time, so
  // at(key) finds the key. Getters made earlier for the same key read the same slot and return the
  // new value too.
  void Set(const std::string& key, float value) {
    (*stats)[key] = value;
    auto s = stats;
    c->BuffControl()->AddFormulaEntry(std::make_shared<BuffSystem::FormulaEntry>(
        key, BuffSystem::FormulaEntry::GetValueFunc([s, key] { return s->at(key); })));
  }
  // Returns -1 when the character has no "Posture" accumulator, which keeps a missing one apart
  // from an empty one at 0.
  float Posture() const {
    auto it = c->accumulateStatusDict.find("Posture");
    return it == c->accumulateStatusDict.end() ? -1 : it->second->currentAccumulatedValue;
  }
};

class DamageTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterBattleCoreClasses();
    // A fixed seed makes the random rolls repeat from run to run.
    Engine::Random::InitState(7);
    attacker_ = Make("Attacker");
    victim_ = Make("Victim");
  }

  Fighter Make(const char* name) {
    Fighter f;
    Engine::GameObject* go = world().CreateGameObject(name);
    auto* rig = go->AddComponent<CharacterSetup>();
    rig->buffControl = go->AddComponent<BuffSystem::BuffControlBase>();
    f.c = go->AddComponent<CharacterBase>();
    f.data = std::make_shared<Data::CharacterData>();
    // No critical unless a test asks for one, so the other tests can expect exact damage.
    f.data->criticalChance = 0;
    f.data->criticalDamage = 1.5f;
    f.data->lv = 1;
    f.data->baseHP = f.data->currentHP = 1000;
    f.c->Setup(1, f.data, rig, nullptr);
    auto posture = std::make_shared<Data::AccumulateStatusData>();
    posture->key = "Posture";
    // Far above what the tests add up (the level table sums to 480), so the bar doesn't fill
    // halfway through a test.
    posture->maxValue = 1e6f;
    f.c->InitAccumulateStatus("Posture", posture);
    return f;
  }

  static std::shared_ptr<Data::AttackDataEx> Attack(const std::string& formula) {
    auto a = std::make_shared<Data::AttackDataEx>();
    a->damageFormula = formula;
    a->criticalChance = 0;
    // A negative value means "use the attacker's own critical damage", as the first row of
    // CriticalEdges shows; 0 would be taken as a real 0.
    a->criticalDamage = -1;
    return a;
  }

  // Runs the calculation alone, without a battle around it. Posture is added to the victim during
  // this call, so even a hit whose result is dropped changes the victim.
  DamageInfo Hit(const Data::AttackData& attack) {
    DamageInfo info;
    system_.Calculation(&info, attacker_.c, victim_.c, &attack, nullptr, nullptr);
    return info;
  }

  BattleSystem_Project system_;
  Fighter attacker_, victim_;
};

TEST_F(DamageTest, WorkedExampleAndTheDefenceEdges) {
  auto attack = Attack("100");
  victim_.data->defenceRatio = 0.2f;
  // DEF divides by 1 + DEF / 200: 100 gives 1.5 and 200 gives 2. At -200 the divisor would be 0
  // and below that negative, hence the floor of 0.1 that turns 100 into 1000 in the table.
  victim_.Set("DEF", 100);
  EXPECT_EQ(Hit(*attack).damage, 54) << "100 x 0.8 / 1.5 = 53.3, rounded up";
  EXPECT_EQ(Hit(*attack).predictDamage, 54);

  struct Case {
    float ratio, def, victimMultiplier;
    int damage;
    const char* why;
  } cases[] = {
      {1.0f, 100, 1, 1, "a ratio of 1 takes all, the floor gives 1"},
      {3.0f, 0, 1, 1, "a ratio above 1 counts as 1"},
      {-0.5f, 0, 1, 100, "a negative ratio changes nothing"},
      {0, -250, 1, 1000, "DEF -250: the divisor is floored at 0.1"},
      {0, -200, 1, 1000, "DEF -200 would divide by 0"},
      {0, 200, 1, 50, "DEF 200 halves"},
      {0, 0, -2, 0, "a negative victim multiplier gives 0"},
      {0, 0, 0.5f, 50, ""},
  };
  for (const Case& c : cases) {
    // All three inputs are written for each row, so nothing carries over from the row before or
    // from the worked example.
    victim_.data->defenceRatio = c.ratio;
    victim_.Set("DEF", c.def);
    victim_.Set("VictimDamageMultiplier", c.victimMultiplier);
    EXPECT_EQ(Hit(*attack).damage, c.damage) << c.why;
  }
}

TEST_F(DamageTest, CriticalEdges) {
  auto attack = Attack("100");
  struct Case {
    float attackChance, attackCritDamage, dataCritDamage;
    bool withEntry;
    float entry;
    bool critical;
    float multiplier;
    int damage;
    const char* why;
  } cases[] = {
      {1, -1, 1.5f, false, 0, true, 2.5f, 250, "-1 uses the attacker's own 1.5, + 1 without an entry"},
      {1, 0, 1.5f, true, 0.5f, false, 1, 100, "0 uses 0 (+ the entry 0.5): below 1, no critical"},
      {1, 0, 1.5f, true, 1.0f, false, 1, 100, "exactly 1 is no critical"},
      {2, 2, 0, true, 0, true, 2, 200, "a chance above 1 always hits"},
      {-1, 2, 0, true, 0, false, 1, 100, "a negative attack chance uses the attacker's 0: never"},
  };
  for (const Case& c : cases) {
    attack->criticalChance = c.attackChance;
    attack->criticalDamage = c.attackCritDamage;
    attacker_.data->criticalDamage = c.dataCritDamage;
    // Drops the entry of the row before. Without an entry the formula adds 1 to the critical
    // damage, while an entry of 0 adds 0, so a leftover would change the first kind of row.
    attacker_.c->BuffControl()->formulaEntryDict.erase("CriticalDamage");
    if (c.withEntry) attacker_.Set("CriticalDamage", c.entry);
    // The critical is a random roll, so one hit could agree by luck; the chances here are certain
    // or impossible and must hold on each repeat.
    for (int i = 0; i < 5; ++i) {
      const DamageInfo info = Hit(*attack);
      EXPECT_EQ(info.isCriticalHit, c.critical) << c.why;
      EXPECT_FLOAT_EQ(info.criticalMultipier, c.multiplier) << c.why;
      EXPECT_EQ(info.damage, c.damage) << c.why;
    }
  }
  // The attacker's entry adds to the chance.
  attack->criticalChance = 0.5f;
  // The entry left by the last row is 0, so the multiplier is 2 + 0 and passes the "above 1" rule.
  // The chance is 0.5 + 0.5 = 1, which makes the critical certain.
  attack->criticalDamage = 2;
  attacker_.Set("CriticalChance", 0.5f);
  EXPECT_TRUE(Hit(*attack).isCriticalHit);
}

TEST_F(DamageTest, ElementAndTagRules) {
  victim_.data->elementType = Element::Wind;
  // With the element multiplier at 1, an edge shows as 100 x (1 + 0.5) = 150 and no edge as 100.
  attacker_.Set("ElementDamageMultiplier", 1);
  auto attack = Attack("100");
  struct Case {
    const char* element;
    std::vector<std::string> tags;
    Element victim;
    int damage;
    const char* why;
  } cases[] = {
      {"Fire", {}, Element::Wind, 150, "Fire over Wind"},
      {"Fire", {"Heavy"}, Element::Wind, 150, "a tag that names no element keeps the row's element"},
      {"Fire", {"Heavy", "Water", "Fire"}, Element::Wind, 100, "the first element tag wins: Water has no edge on Wind"},
      {"", {"Heavy", "Earth"}, Element::Water, 150, "an element tag on a row without one"},
      {"Water", {}, Element::Water, 100, "no edge over the same element"},
      {"Light", {}, Element::NONE, 100, "no edge over NONE"},
      {"Chaos", {}, Element::Light, 150, ""},
      {"Bogus", {}, Element::Wind, 100, "no element"},
  };
  for (const Case& c : cases) {
    attack->element.element = c.element;
    attack->tagList = c.tags;
    victim_.data->elementType = c.victim;
    EXPECT_EQ(Hit(*attack).damage, c.damage) << c.why;
  }
  // The entries: the element multiplier on any element, the advantage entry on the edge only.
  attack->element.element = "Fire";
  attack->tagList.clear();
  attacker_.Set("ElementDamageMultiplier", 2);
  attacker_.Set("ElementAdvantageDamageMultiplier", 0.5f);
  victim_.data->elementType = Element::Wind;
  EXPECT_EQ(Hit(*attack).damage, 400) << "100 x 2 x (1 + 0.5 + 0.5)";
  // Same element, no edge: the multiplier still doubles 100 to 200, and the advantage entry of 0.5
  // adds nothing.
  victim_.data->elementType = Element::Fire;
  EXPECT_EQ(Hit(*attack).damage, 200);
  EXPECT_FLOAT_EQ(BattleSystem_Project::ElementDamageMap().at(Element::Earth).at(Element::Water), 0.5f);
  EXPECT_EQ(BattleSystem_Project::ElementDamageMap().count(Element::NONE), 0u);
}

TEST_F(DamageTest, PostureScalesWithLevelsAndStopsUnderABreak) {
  auto attack = Attack("1");
  attack->postureDamage = 40;
  // With d the attacker's level minus the victim's, held within -30 to 30, the factor is 1 + |d| /
  // 10: it multiplies when d is positive and divides when negative. At d = -10, 40 / 2 = 20; at d
  // = +10, 40 x 2 = 80.
  struct Case {
    int attackerLv, victimLv;
    float posture;
  } cases[] = {
      {1, 32, 10},   // -31: / 4
      {1, 31, 10},   // -30: / (1 + 3)
      {1, 11, 20},   // -10: halves
      {1, 1, 40},    // 0
      {31, 1, 160},  // +30: x (1 + 3)
      {32, 1, 160},  // +31: x 4
      {11, 1, 80},   // +10
  };
  for (const Case& c : cases) {
    attacker_.data->lv = c.attackerLv;
    victim_.data->lv = c.victimLv;
    // Posture adds up over the hits, so each row is measured from where the last one left it.
    const float before = victim_.Posture();
    Hit(*attack);
    EXPECT_NEAR(victim_.Posture() - before, c.posture, 1e-3f) << c.attackerLv << " vs " << c.victimLv;
  }
  attacker_.data->lv = victim_.data->lv = 5;
  victim_.Set("DEF", 200);
  attacker_.Set("PostureDamageBuffMultiplier", 3);
  victim_.Set("PostureVictimBuffMultiplier", 2);
  float before = victim_.Posture();
  Hit(*attack);
  // Equal levels give a factor of 1. DEF 200 halves posture as it does damage, the attacker's
  // entry multiplies and the victim's divides: 40 / 2 x 3 / 2 = 30.
  EXPECT_NEAR(victim_.Posture() - before, 40.0f / 2 * 3 / 2, 1e-3f);

  victim_.c->AddInterrupt("PostureBreak");
  ASSERT_TRUE(victim_.c->interruptDict.count("PostureBreak"));
  before = victim_.Posture();
  Hit(*attack);
  EXPECT_EQ(victim_.Posture(), before) << "a broken posture takes none";
}

TEST_F(DamageTest, FailuresGoOnWithAWarning) {
  Engine::LogCapture log;
  Data::AttackData plain;  // no posture data
  plain.damageFormula = "10";
  plain.criticalChance = 0;
  EXPECT_EQ(Hit(plain).damage, 10);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1) << "the record has no posture";

  auto attack = Attack("ATK");
  attacker_.Set("ATK", std::numeric_limits<float>::infinity());
  const DamageInfo info = Hit(*attack);
  EXPECT_EQ(info.damage, 0) << "not finite: 0";
  // 1e30 is finite but far beyond an int, and converting such a float directly is undefined in
  // C++, so the result has to be clamped first.
  attacker_.Set("ATK", 1e30f);
  EXPECT_EQ(Hit(*attack).damage, std::numeric_limits<int>::max()) << "the ceiling saturates";
  attacker_.Set("ATK", 100);
  attacker_.Set("FinalDamageMultiplier", 0.5f);
  EXPECT_EQ(Hit(*attack).damage, 50);
}

TEST_F(DamageTest, AmplitudeStaysWithinItsBandAndFollowsTheSeed) {
  auto attack = Attack("100");
  attack->damageAmplitude = 0.2f;
  // Both start outside the expected band, so the first hit replaces them.
  int low = 1000, high = 0;
  for (int i = 0; i < 200; ++i) {
    const int d = Hit(*attack).damage;
    low = std::min(low, d);
    high = std::max(high, d);
  }
  // The amplitude is the full width of the band: 0.2 allows 0.1 to either side, 100 x 0.9 to 100 x
  // 1.1.
  EXPECT_GE(low, 90);
  EXPECT_LE(high, 110);
  // Without this, a calculation that ignored the amplitude and gave 100 each time would pass.
  EXPECT_LT(low, high);
  Engine::Random::InitState(3);
  const int first = Hit(*attack).damage;
  Engine::Random::InitState(3);
  EXPECT_EQ(Hit(*attack).damage, first);
}

}  // namespace

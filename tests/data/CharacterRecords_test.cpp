/*
 * Checks character records from JSON row to running game: defaults, level growth, hit points,
 * cloning, and the gauges, settings and resources fetched on demand. It also checks the rich text
 * built for break bonuses. Some records get their data through sources installed globally, so
 * these tests put a small fake in place through a scope object that removes it at the end. Several
 * expectations concern identity, not content, because they tell a cached object from one built
 * again.
 */
#include <gtest/gtest.h>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/BreakInfoData.h"
#include "Programme/Data/CharacterData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "engine/core/Log.h"
#include "tests/data/RecordTestSupport.h"

using Data::CharacterData;
using Data::CharacterDataBase;
using Korvane::Testing::ExpectStableRoundTrip;
using ElementType = Game::GameEnum::ElementType;

namespace {

// Mixes quoted and bare numbers on purpose, along with a gauge maximum that is no number and an
// ability list with a blank piece and a trailing comma.
constexpr const char* kKnightRow = R"({"id":"1001","key":"Knight","baseHP":"1000","maxMP":100,"baseAttack":120,
  "baseDefence":"80","defenceRatio":0.3,"criticalChance":"0.1","criticalDamage":1.5,"dashLasting":0.25,
  "aimRadius":"8","aimHeight":3,"sameTimeAttackTolerance":2,"staggerThreshold":10,"corpseCollectTime":"4",
  "resourcePath":"Character/Knight","aiResourcePath":"AI/Knight","element":"Fire","postureMax":"100",
  "postureDecrease":"5.5","postureResist":"0.2, 0.5","postureBreakTime":"3","burnMax":"x",
  "baseAbilityList":"Dash, ,Guard,"})";

}  // namespace

TEST(CharacterRecords, BaseRowKeepsDefaultsForMissingKeys) {
  // A column that is absent or can't be read leaves the member's initial value in place, so "fast"
  // gives the default speed of 3 and not 0.
  auto row = CharacterDataBase::DecodeFromJson(R"({"id":3,"baseHP":"500","moveSpeedPerSecond":"fast"})");
  EXPECT_EQ(row->id, 3);
  EXPECT_EQ(row->baseHP, 500);
  EXPECT_EQ(row->moveSpeedPerSecond, 3.0f);  // unreadable: kept
  EXPECT_EQ(row->dashSpeedPerSecond, 20.0f);
  EXPECT_FLOAT_EQ(row->dashLasting, 0.3f);
  EXPECT_EQ(row->moveMaxAngleDeltaPerSec, 360.0f);
  EXPECT_EQ(row->aimRadius, -1.0f);
  ExpectStableRoundTrip<CharacterDataBase>(kKnightRow);
  ExpectStableRoundTrip<CharacterDataBase>(R"({})");
}

TEST(CharacterRecords, AimFlags) {
  // Both ranges start out as infinite; the radius default is -1. Zero is a real limit, not another
  // way to say infinite, and with both at 0 the character can't aim.
  CharacterDataBase fresh;
  EXPECT_TRUE(fresh.CanAim());
  EXPECT_TRUE(fresh.IsInfiniteAimRadius());
  EXPECT_TRUE(fresh.IsInfiniteAimHeight());
  fresh.aimRadius = 0;
  fresh.aimHeight = 0;
  EXPECT_FALSE(fresh.CanAim());
  EXPECT_FALSE(fresh.IsInfiniteAimRadius());
}

TEST(CharacterRecords, RuntimeHp) {
  CharacterData row;
  row.baseHP = 1000;
  row.extraHP = 200;
  // Current hit points are 0 until SetupRuntime runs, so a freshly filled record counts as dead.
  // That call must come before any check on life.
  EXPECT_TRUE(row.IsDead());
  row.SetupRuntime();
  // Starts at the base value, not at the maximum of 1000 + 200, so a character with extra hit
  // points begins at about 83 percent.
  EXPECT_EQ(row.currentHP, 1000);
  EXPECT_EQ(row.MaxHP(), 1200);
  EXPECT_FLOAT_EQ(row.CurrentHPPersent(), 1000.0f / 1200.0f);
  EXPECT_FALSE(row.IsDead());
  row.injuredHP = 150;
  // The injured amount comes off the full maximum, extra points included: 1200 - 150 = 1050.
  EXPECT_EQ(row.InjuredMaxHP(), 1050);
  CharacterDataBase empty;
  EXPECT_EQ(empty.CurrentHPPersent(), 0.0f);  // no maximum: 0, not a division by zero
}

TEST(CharacterRecords, LevelStatusInSinglePrecision) {
  CharacterData row;
  row.baseHP = 1000;
  row.baseAttack = 100;
  row.baseDefence = 250;
  struct Case {
    int lv;
    float hpGrow, atkGrow, defGrow;
    int hp, atk, def;
  };
  // Each value is multiplied by 1 + (lv - 1) x grow and rounded up. Level 1 leaves the base values
  // as they are whatever the growth, and level 11 at 0.1 doubles them.
  const Case cases[] = {
      {1, 0.5f, 0.5f, 0.5f, 1000, 100, 250},
      {11, 0.1f, 0.1f, 0.0f, 2000, 200, 250},
      // 1 + 3 x 0.3 is 1.9000001 in single precision, so the values round up past the whole
      // numbers a double would give (1900, 190, 475).
      {4, 0.3f, 0.3f, 0.3f, 1901, 191, 476},
      // 1 + 2 x 0.1 is 1.20000005: only the product with 100 lands above a whole number.
      {3, 0.1f, 0.1f, 0.1f, 1200, 121, 300},
  };
  for (const Case& c : cases) {
    Game::GameCommon::Status s = row.GetLevelStatus_Simple(c.lv, c.hpGrow, c.atkGrow, c.defGrow);
    EXPECT_EQ(s.HP, c.hp) << "lv " << c.lv;
    EXPECT_EQ(s.ATK, c.atk) << "lv " << c.lv;
    EXPECT_EQ(s.DEF, c.def) << "lv " << c.lv;
  }
}

TEST(CharacterRecords, GameRowReadsElementGaugesAndAbilities) {
  Engine::LogCapture log;
  auto knight = CharacterData::DecodeFromJson(kKnightRow);
  EXPECT_TRUE(log.Contains("DecodeFromJson CharacterData: "));
  EXPECT_EQ(knight->id, 1001);
  EXPECT_EQ(knight->baseDefence, 80);
  EXPECT_EQ(knight->elementType, ElementType::Fire);
  // The blank piece between two commas stays as an empty entry and only the trailing one is
  // dropped; buff groups and skill tags drop both.
  EXPECT_EQ(knight->baseAbilityList, (std::vector<std::string>{"Dash", "", "Guard"}));
  EXPECT_EQ(knight->NameKey(), "Character/Name_1001");

  const auto& posture = knight->PostureData();
  EXPECT_EQ(posture->key, "Posture");
  EXPECT_EQ(posture->maxValue, 100.0f);
  EXPECT_FLOAT_EQ(posture->decreaseValuePerSecond, 5.5f);
  EXPECT_EQ(posture->GetMaxResist(), 0.5f);
  EXPECT_TRUE(posture->resetWhenTrigger);
  // Compares pointers: a second call must return the same gauge, so that what happens to it during
  // play isn't lost.
  EXPECT_EQ(knight->PostureData(), posture);  // built once
  EXPECT_EQ(knight->BurnData()->key, "Burn");
  EXPECT_EQ(knight->BurnData()->maxValue, 0.0f);  // "x" is not a number
  // The row has no resist for this gauge, and an empty list counts as 1.
  EXPECT_EQ(knight->WetData()->GetMaxResist(), 1.0f);
  EXPECT_EQ(knight->ErodeData()->key, "Erode");
}

TEST(CharacterRecords, ElementComesOnlyFromItsOwnKey) {
  struct Case {
    const char* row;
    ElementType element;
  };
  // The column accepts a name or a number, quoted or bare. A number outside the enum, a name in
  // the wrong case and the unused key "elementType" all end in NONE.
  const Case cases[] = {
      {R"({"elementType":2})", ElementType::NONE},
      {R"({"element":"Water"})", ElementType::Water},
      {R"({"element":"3"})", ElementType::Wind},
      {R"({"element":4})", ElementType::Earth},
      {R"({"element":"9"})", ElementType::NONE},
      {R"({"element":"fire"})", ElementType::NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterData::DecodeFromJson(c.row)->elementType, c.element) << c.row;
}

TEST(CharacterRecords, GameRowRoundTrips) {
  Engine::LogCapture log;
  const char* const rows[] = {
      kKnightRow,
      R"({})",
      R"({"element":"Chaos","baseAbilityList":"","postureResist":" , 0.1"})",
      R"({"id":"x","baseHP":"1.5","aimRadius":"0"})",
  };
  for (const char* row : rows) ExpectStableRoundTrip<CharacterData>(row);
  std::string written = CharacterData::EncodeToJson(*CharacterData::DecodeFromJson(kKnightRow));
  EXPECT_TRUE(log.Contains("EncodeToJson CharacterData: 1001"));
  auto back = CharacterData::DecodeFromJson(written);
  EXPECT_EQ(back->elementType, ElementType::Fire);
  // The resist column is kept as its original text in the record, so even the blank after the
  // comma returns unchanged.
  EXPECT_EQ(back->postureResist, "0.2, 0.5");
  EXPECT_EQ(back->baseAbilityList, (std::vector<std::string>{"Dash", "", "Guard"}));
  Engine::JSONNode node = Engine::JSONNode::Parse(written);
  // An empty entry is written as a blank between commas, which reads back as an empty entry. The
  // trailing comma of the source row isn't written.
  EXPECT_EQ(node["baseAbilityList"].Value(), "Dash, ,Guard");
  EXPECT_EQ(node["element"].Value(), "Fire");
}

TEST(CharacterRecords, CloneCopiesRowAndOwnsItsLists) {
  auto knight = CharacterData::DecodeFromJson(kKnightRow);
  // These members aren't set by the row, so they show that Clone copies the state of the object
  // and doesn't decode the row again.
  knight->baseBuffList = {"AtkUp"};
  knight->currentHP = 40;
  knight->JustGuardPushLevelAdjust = 2;
  std::shared_ptr<CharacterDataBase> copy = knight->Clone();
  // Clone returns a pointer to the base type; the cast proves that the object behind it is still
  // the derived one and wasn't cut down to its base part.
  auto* game = dynamic_cast<CharacterData*>(copy.get());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->currentHP, 40);
  EXPECT_EQ(game->elementType, ElementType::Fire);
  EXPECT_EQ(game->JustGuardPushLevelAdjust, 2);
  game->baseBuffList.push_back("DefUp");
  EXPECT_EQ(knight->baseBuffList.size(), 1u);
  // A base record must clone to a base record. The temporaries live until the end of the full
  // expression, so the raw pointer is valid during the cast.
  EXPECT_EQ(dynamic_cast<CharacterData*>(CharacterDataBase().Clone().get()), nullptr);
}

TEST(BreakInfoRecords, StatLinesWithoutBuff) {
  Data::BreakInfoData info;
  info.hp = 0.1f;
  // Fractions are shown as percent, so 0.1 becomes +10%, and a stat of 0 gets no entry at all. The
  // size argument of 20 has no effect as long as there is no buff key.
  EXPECT_EQ(info.GetTranslatedString(1, 5, true, 10, "FFAA00", 20), "<indent=10%><sprite name=\"hp\"> +10% </indent>");
  info.atk = 0.05f;
  info.def = 0.2f;
  EXPECT_EQ(info.GetTranslatedString(0, 0, false, 0, "FFAA00", 20),
            "<indent=0%><sprite name=\"hp\"> +10% <sprite name=\"atk\"> +5% <sprite name=\"def\"> +20% </indent>");
  EXPECT_EQ(Data::BreakInfoData().GetTranslatedString(0, 0, false, 5, "FFAA00", 20), "<indent=5%></indent>");
}

namespace {

// Knows a single group with two entries. For other names it returns no value, which makes the
// caller treat the key as that of a single buff.
class GroupSource : public Data::BuffTextSource {
 public:
  std::optional<std::vector<Data::BuffTextEntry>> GetBuffEntryListInGroup(std::string_view groupName) const override {
    if (groupName != "Guardian") return std::nullopt;
    Data::BuffTextEntry a;
    a.key = "DefUp";
    a.groupKey = "Guardian";
    Data::BuffTextEntry b;
    b.key = "HpRegen";
    b.groupKey = "Guardian";
    return std::vector<Data::BuffTextEntry>{a, b};
  }
};

// Installs a source for the lifetime of one test. Resetting it in the destructor also covers a
// test that returns early from a failed assertion, so the fake can't leak into the next one.
struct SourceScope {
  explicit SourceScope(std::shared_ptr<const Data::BuffTextSource> source) {
    Data::DataExtension::SetBuffTextSource(std::move(source));
  }
  ~SourceScope() { Data::DataExtension::SetBuffTextSource(nullptr); }
};

}  // namespace

TEST(BreakInfoRecords, BuffLinesAfterSizedStatLine) {
  SourceScope scope(std::make_shared<GroupSource>());
  // Builds the expected text with the production function itself, so the test is about order, line
  // breaks and wrapping, not about the wording of a description.
  auto describe = [](const std::string& key, const std::string& group) {
    Data::BuffTextEntry entry;
    entry.key = key;
    entry.groupKey = group;
    return Data::DataExtension::GetTranslatedDescription(&entry, "00FF00", -1, -1, 1) + "\n";
  };

  Data::BreakInfoData group;
  group.buffKey = "Guardian";
  group.atk = 0.1f;
  // With a buff key the stat line gets the full size of 24, followed by a spacer line at half of
  // it, 12. The group's entries come next in the order the source gave them.
  EXPECT_EQ(group.GetTranslatedString(2, 5, true, 8, "00FF00", 24),
            "<size=24><indent=8%><sprite name=\"atk\"> +10% </size>\n<size=12> </size>\n" +
                describe("DefUp", "Guardian") + describe("HpRegen", "Guardian") + "</indent>");

  // No stats means no sized line and no spacer. "Thorns" is not a known group, so it is described
  // as one buff with an empty group key.
  Data::BreakInfoData single;
  single.buffKey = "Thorns";
  EXPECT_EQ(single.GetTranslatedString(2, 5, true, 8, "00FF00", 24), "<indent=8%>" + describe("Thorns", "") + "</indent>");
}

namespace {

class OneCharacterSource : public Data::AccountSource {
 public:
  // Counts misses as well as hits, and can hold back the setting to act out data that arrives
  // late.
  std::shared_ptr<Data::CharacterSettingData> GetCharacterSetting(int characterID) const override {
    ++settingLookups;
    return characterID == 1001 && settingReady ? setting : nullptr;
  }
  std::shared_ptr<Data::CharacterResourceData> GetCharacterResourceData(int characterID) const override {
    return characterID == 1001 ? resource : nullptr;
  }
  std::shared_ptr<Data::CharacterSettingData> setting = std::make_shared<Data::CharacterSettingData>();
  std::shared_ptr<Data::CharacterResourceData> resource = std::make_shared<Data::CharacterResourceData>();
  // Mutable because the lookup is const, as the interface demands.
  mutable int settingLookups = 0;
  bool settingReady = false;
};

// Same pattern as SourceScope: the account source is global and has to be cleared however the test
// ends.
struct AccountScope {
  explicit AccountScope(std::shared_ptr<const Data::AccountSource> source) { Data::AccountSource::Set(std::move(source)); }
  ~AccountScope() { Data::AccountSource::Set(nullptr); }
};

}  // namespace

TEST(CharacterRecords, SettingIsCachedOnceFoundAndResourceFallsBackToPlaceholder) {
  auto source = std::make_shared<OneCharacterSource>();
  AccountScope scope(source);
  CharacterData knight;
  knight.id = 1001;
  EXPECT_EQ(knight.GetSettingData(), nullptr);
  // The scope holds the source as const; the test keeps its own pointer so it can switch the
  // setting on between two calls.
  source->settingReady = true;
  EXPECT_EQ(knight.Setting(), source->setting);  // looked up again after a miss
  EXPECT_EQ(knight.GetSettingData(), source->setting);
  // One miss, then one hit; the third call is answered from the record. A miss must not be
  // remembered, or the setting could never appear later.
  EXPECT_EQ(source->settingLookups, 2);  // cached once found

  EXPECT_EQ(knight.ResourceData(), source->resource);
  CharacterData stranger;
  stranger.id = 77;
  // Held until the end of the test, so the second placeholder can't be given the same address and
  // make the comparison below fail by chance.
  auto placeholder = stranger.ResourceData();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->id, 77);
  EXPECT_TRUE(placeholder->iconPath.empty());
  EXPECT_NE(stranger.ResourceData(), placeholder);  // not cached
}

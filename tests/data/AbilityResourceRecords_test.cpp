/*
 * Decodes JSON rows into typed data records, checks the fields, and encodes the records again to
 * see that nothing is lost. The rows mix plain numbers with numbers written as text; the readers
 * accept both, while the writers settle on one form per field. Sparse and odd rows go through the
 * shared round-trip helper, and direct expectations pin defaults, lists and the written type of a
 * field.
 */
#include <gtest/gtest.h>

#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSkillDescData.h"
#include "Programme/Data/GamePlayBalancingData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/WeaponResourceData.h"
#include "tests/data/RecordTestSupport.h"

using Data::CharacterResourceData;
using Data::CharacterSkillDescData;
using Data::GamePlayBalancingData;
using Data::RuntimeAbilityData;
using Data::WeaponResourceData;
using Korvane::Testing::ExpectStableRoundTrip;

TEST(AbilityRecords, ReadsAndRoundTrips) {
  const char* const rows[] = {
      R"({"id":"301","key":"Dash","name":"Quick dash","tag":"Move, Speed,","buffKey":"DashUp","rarity":"2",
          "prerequisite":300,"restrictCharacterID":"1001","restrictStageID":"101, x,103","probability":"0.25",
          "iconPath":"Icon/Dash"})",
      R"({})",
      R"({"tag":"a, ,b","restrictStageID":",,"})",
  };
  // The empty row and the row of bare commas are checked only here; the field checks below use the
  // first row.
  for (const char* row : rows) ExpectStableRoundTrip<RuntimeAbilityData>(row);
  auto ability = RuntimeAbilityData::DecodeFromJson(rows[0]);
  EXPECT_EQ(ability->id, 301);
  EXPECT_EQ(ability->name, "Quick dash");
  // List text is split at commas, blanks are trimmed and empty parts dropped, so "Move, Speed,"
  // gives two tags. Stage ids also lose parts that are no number: "101, x,103" gives 101 and 103.
  EXPECT_EQ(ability->tagList, (std::vector<std::string>{"Move", "Speed"}));
  EXPECT_EQ(ability->rarity, 2);
  EXPECT_EQ(ability->prerequisite, 300);
  EXPECT_EQ(ability->restrictCharacterID, 1001);
  EXPECT_EQ(ability->restrictStageID, (std::vector<int>{101, 103}));
  EXPECT_FLOAT_EQ(ability->probability, 0.25f);
  EXPECT_EQ(ability->NameKey(), "RuntimeAbility/Dash");
  Engine::JSONNode written = RuntimeAbilityData::EncodeToJsonNode(*ability);
  // The writer joins what was kept, so blanks and dropped parts do not come back. The rarity, read
  // from the text "2", is written as a number.
  EXPECT_EQ(written["restrictStageID"].Value(), "101,103");
  EXPECT_EQ(written["tag"].Value(), "Move,Speed");
  EXPECT_TRUE(written["rarity"].IsNumber());
}

// The id goes in as the number 1001, is written as text and must be read back as the same number;
// a reader that took only numbers would lose it on the second read.
TEST(ResourceRecords, IdsSurviveBeingWrittenAsText) {
  auto character = CharacterResourceData::DecodeFromJson(
      R"({"id":1001,"key":"Knight","iconPath":"Icon/Knight","soulCrystalPath":"Soul/Knight","preview3dPath":"Preview/Knight","largeViewPath":"Large/Knight"})");
  Engine::JSONNode written = CharacterResourceData::EncodeToJsonNode(*character);
  EXPECT_TRUE(written["id"].IsString());
  auto back = CharacterResourceData::DecodeFromJson(written);
  EXPECT_EQ(back->id, 1001);
  EXPECT_EQ(back->largeViewPath, "Large/Knight");
  ExpectStableRoundTrip<CharacterResourceData>(R"({"id":"7"})");

  // An id of -1 marks a record that was never filled, so it can be told apart from one whose id is
  // 0.
  EXPECT_EQ(CharacterResourceData().id, -1);
  EXPECT_EQ(WeaponResourceData().id, -1);
  auto weapon = WeaponResourceData::DecodeFromJson(R"({"id":"12","key":"Sword","modelPath":"Weapon/Sword","part":"RightHand"})");
  EXPECT_EQ(weapon->id, 12);
  EXPECT_EQ(weapon->part, "RightHand");
  EXPECT_EQ(WeaponResourceData::DecodeFromJson(WeaponResourceData::EncodeToJson(*weapon))->id, 12);
  ExpectStableRoundTrip<WeaponResourceData>(R"({})");
}

// The values 1 and 2 are taken as they are, also when written as text. Others fall back to
// ActiveSkill, as 5 and -1 show.
TEST(SkillDescRecords, SkillTypeOnlyFromKnownValues) {
  struct Case {
    const char* row;
    CharacterSkillDescData::SkillType type;
  };
  const Case cases[] = {
      {R"({"skillType":5})", CharacterSkillDescData::SkillType::ActiveSkill},
      {R"({"skillType":"2"})", CharacterSkillDescData::SkillType::PassiveSkill},
      {R"({"skillType":1})", CharacterSkillDescData::SkillType::LongPressSkill},
      {R"({"skillType":-1})", CharacterSkillDescData::SkillType::ActiveSkill},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterSkillDescData::DecodeFromJson(c.row)->skillType, c.type) << c.row;
    ExpectStableRoundTrip<CharacterSkillDescData>(c.row);
  }
  auto desc = CharacterSkillDescData::DecodeFromJson(R"({"skillKey":"Slash","videoPath":"Video/Slash","skillType":1})");
  // The type is written as the text of its number, so LongPressSkill becomes "1".
  EXPECT_EQ(CharacterSkillDescData::EncodeToJsonNode(*desc)["skillType"].Value(), "1");
  EXPECT_TRUE(CharacterSkillDescData::EncodeToJsonNode(*desc)["skillType"].IsString());
  // Without a loaded term the translation is the term itself.
  EXPECT_EQ(desc->GetTranslatedName(), "Character/SkillName_Slash");
  EXPECT_EQ(desc->GetTranslatedShortDesc(), "Character/SkillShortDesc_Slash");
  EXPECT_EQ(desc->GetTranslatedDesc(), "Character/SkillDesc_Slash");
}

TEST(BalancingRecords, RoundTrips) {
  const char* row =
      R"({"id":"1","key":"Run1","character":"Knight","time":"95.5","boss":"Golem","dps":1234.5,"date":"2026-01-02",
          "user":"qa","hurt":"3200","normalAttackDamage":1,"heavyAttackDamage":"2","skillAttackDamage":3,
          "elementAttackDamage":4.5,"buff":"AtkUp","version":"1.2.0"})";
  std::string written = ExpectStableRoundTrip<GamePlayBalancingData>(row);
  // Decodes the helper's output and not the original row, so the checks below see values that have
  // already been through a write.
  auto run = GamePlayBalancingData::DecodeFromJson(written);
  EXPECT_FLOAT_EQ(run->time, 95.5f);
  EXPECT_EQ(run->hurt, 3200);
  EXPECT_EQ(run->version, "1.2.0");
  // For a fractional hurt only a stable round trip is required; the value it decodes to is not
  // pinned.
  ExpectStableRoundTrip<GamePlayBalancingData>(R"({"hurt":"1.5"})");
}

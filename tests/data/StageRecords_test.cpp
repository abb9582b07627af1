/*
 * Checks the stage records, which nest as stage, spots, waves and enemies, along with the
 * battlefield row. Most tests decode a small JSON text and look at the resulting fields, defaults
 * or written form, while a few build records in code to check the writer, Clone and CreateDummy.
 * Questions such as HasBoss are answered from the nested lists, so they depend on the whole chain
 * having been read. Where a message matters, a LogCapture is created before the decoding that
 * writes it.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Data/BattlefieldData.h"
#include "combat/GamePlay/Data/StageData.h"
#include "engine/core/Log.h"
#include "tests/data/RecordTestSupport.h"

using Data::BattlefieldData;
using Data::SpotData;
using Data::StageData;
using Data::WaveData;
using Data::WaveEnemyData;
using Korvane::Testing::ExpectStableRoundTrip;

namespace {

// Numbers appear both bare and as text, and both forms have to be read. The second spot has
// nothing but its link id, so it shows the defaults for a missing end condition and wave list.
constexpr const char* kStageRow = R"({"id":"12","key":"Cave","battleFieldID":3,"spotList":[
  {"battleFieldLinkedSpotID":"2","isKeySpot":true,
   "endCondition":{"type":"1","param":["4"]},
   "waveList":[{"waveEnemy":[{"enemyID":1011,"count":"2","spawnPoints":[1,2]},
                             {"enemyID":1012,"count":1,"isBoss":true,"extraBuffs":["Rage"]}],
                "autoEndTime":"12.5","autoEndType":1}]},
  {"battleFieldLinkedSpotID":5}]})";

}  // namespace

TEST(StageRecords, ReadsNestedSpotsWavesAndEnemies) {
  Engine::LogCapture log;
  auto stage = StageData::DecodeFromJson(kStageRow);
  EXPECT_EQ(stage->id, 12);
  EXPECT_EQ(stage->key, "Cave");
  EXPECT_EQ(stage->battleFieldID, 3);
  // The size is asserted because the lines below keep references into the list, and a failed read
  // has to end the test before they are taken.
  ASSERT_EQ(stage->spotList.size(), 2u);
  const SpotData& spot = stage->spotList[0];
  EXPECT_EQ(spot.battleFieldLinkedSpotID, 2);
  EXPECT_TRUE(spot.isKeySpot);
  EXPECT_EQ(spot.endCondition.type, SpotData::EndCondition::Type::KillCount);
  EXPECT_EQ(spot.endCondition.parameterList, std::vector<std::string>{"4"});
  ASSERT_EQ(spot.waveList.size(), 1u);
  const WaveData& wave = spot.waveList[0];
  EXPECT_FLOAT_EQ(wave.autoEndTime, 12.5f);
  EXPECT_EQ(wave.autoEndType, Data::WaveEndType::Lose);
  ASSERT_EQ(wave.enemyDataList.size(), 2u);
  EXPECT_EQ(wave.enemyDataList[0].count, 2);
  EXPECT_EQ(wave.enemyDataList[0].spawnPoints, (std::vector<int>{1, 2}));
  EXPECT_EQ(wave.enemyDataList[1].extraBuffs, std::vector<std::string>{"Rage"});
  // The stage finds its boss two levels down, in the second enemy of the first spot's wave. The
  // wave returns that enemy's id, 1012.
  EXPECT_TRUE(stage->HasBoss());
  EXPECT_EQ(wave.FindBossEnemyID(), 1012);
  // The second spot has no end condition: KillAll without parameters.
  EXPECT_EQ(stage->spotList[1].endCondition.type, SpotData::EndCondition::Type::KillAll);
  EXPECT_TRUE(stage->spotList[1].waveList.empty());
  EXPECT_TRUE(log.Contains("battleFieldLinkedSpotID"));  // the spot list goes to the log
}

TEST(StageRecords, RoundTripsEveryRecord) {
  struct Case {
    const char* name;
    const char* row;
  };
  // The rows cover the forms a spot list can take: nested array, missing, empty text, and a whole
  // array packed into a string. In the packed form the quotes are escaped once for the outer JSON
  // and the inner text is parsed again. Other rows have a number with blanks around it and a
  // condition type of -1.
  const Case stages[] = {
      {"nested", kStageRow},
      {"no spot list", R"({"id":1,"key":"A","battleFieldID":2})"},
      {"empty spot text", R"({"id":1,"spotList":""})"},
      {"spot list as text", R"({"id":"4","spotList":"[{\"battleFieldLinkedSpotID\":\"7\",\"waveList\":[{\"waveEnemy\":[{\"enemyID\":3}]}]}]"})"},
      {"numbers as text", R"({"id":" 9 ","battleFieldID":"1"})"},
      {"condition none", R"({"spotList":[{"endCondition":{"type":-1}}]})"},
  };
  for (const Case& c : stages) {
    // The helper gets just the row, so the trace adds the case name to a failure.
    SCOPED_TRACE(c.name);
    ExpectStableRoundTrip<StageData>(c.row);
  }
  ExpectStableRoundTrip<BattlefieldData>(
      R"({"id":"3","key":"Forest","resourcePath":"Battlefield/Forest","loadSceneName":"Forest","loadVolumeProfilePath":"Volume/Forest"})");
  ExpectStableRoundTrip<BattlefieldData>(R"({"id":4})");
  // The boss flag is given here as upper-case text and the spawn points as an empty array.
  ExpectStableRoundTrip<WaveData>(R"({"waveEnemy":[{"enemyID":"5","spawnPoints":[],"isBoss":"TRUE"}]})");
  ExpectStableRoundTrip<SpotData::EndCondition>(R"({"type":"1","param":["3","Boss"]})");
}

TEST(StageRecords, StagesWithoutSpotsHaveNoBoss) {
  Engine::LogCapture log;
  // A missing key, an empty text and an empty array all mean a stage without spots, and the boss
  // search has to cope with the empty list.
  for (const char* row : {R"({"id":1})", R"({"id":1,"spotList":""})", R"({"id":1,"spotList":[]})"}) {
    auto stage = StageData::DecodeFromJson(row);
    EXPECT_TRUE(stage->spotList.empty()) << row;
    EXPECT_FALSE(stage->HasBoss()) << row;
  }
  // A spot list text that is not an array is reported, not read.
  auto broken = StageData::DecodeFromJson(R"({"id":8,"spotList":"not json"})");
  EXPECT_TRUE(broken->spotList.empty());
  // The message names the record class and the row's id, so a broken cell can be found in the
  // table.
  EXPECT_TRUE(log.Contains("StageData 8"));
}

TEST(StageRecords, EndConditionTypes) {
  struct Case {
    const char* row;
    SpotData::EndCondition::Type type;
    size_t params;
  };
  // The unknown type 7 falls back to KillAll and loses its parameter, whereas KillCount keeps its
  // own. -1 is a real choice, None, and differs from a missing type, which reads as KillAll.
  const Case cases[] = {
      {R"({"type":7,"param":["1"]})", SpotData::EndCondition::Type::KillAll, 0},
      {R"({"type":-1})", SpotData::EndCondition::Type::None, 0},
      {R"({"type":"1","param":["10"]})", SpotData::EndCondition::Type::KillCount, 1},
      {R"({})", SpotData::EndCondition::Type::KillAll, 0},
  };
  for (const Case& c : cases) {
    auto condition = SpotData::EndCondition::DecodeFromJson(c.row);
    EXPECT_EQ(condition->type, c.type) << c.row;
    EXPECT_EQ(condition->parameterList.size(), c.params) << c.row;
  }
  SpotData::EndCondition plain;
  std::string written = SpotData::EndCondition::EncodeToJson(plain);
  // The type is written as text, and the param key is left out when there are no parameters. The
  // line below shows that the reader accepts this short form.
  EXPECT_EQ(written, R"({"type":"0"})");
  EXPECT_TRUE(SpotData::EndCondition::DecodeFromJson(written)->parameterList.empty());
}

TEST(StageRecords, WaveDefaultsAndBossLookups) {
  auto wave = WaveData::DecodeFromJson(R"({"waveEnemy":[{"enemyID":1}]})");
  EXPECT_EQ(wave->autoEndTime, 0.0f);  // the reader's 0, not the constructor's -1
  EXPECT_EQ(WaveData().autoEndTime, -1.0f);
  EXPECT_FALSE(wave->HasBoss());
  // -1 stands for no boss and goes together with HasBoss being false.
  EXPECT_EQ(wave->FindBossEnemyID(), -1);
}

TEST(StageRecords, EnemyIdsInOrderOfFirstAppearance) {
  auto spot = SpotData::DecodeFromJson(R"({"waveList":[
    {"waveEnemy":[{"enemyID":1011},{"enemyID":1012}]},
    {"waveEnemy":[{"enemyID":1011},{"enemyID":1013}]}]})");
  // Enemy 1011 is in both waves but is listed once, at its first place. The 1013 from the second
  // wave follows the ids of the first.
  EXPECT_EQ(spot->GetAllEnemyIDList(), (std::vector<int>{1011, 1012, 1013}));
  EXPECT_TRUE(SpotData().GetAllEnemyIDList().empty());
}

TEST(StageRecords, SpotWriterForms) {
  SpotData spot;
  spot.battleFieldLinkedSpotID = 7;
  spot.isKeySpot = true;
  Engine::JSONNode out = SpotData::EncodeToJsonNode(spot);
  // The link id is an int in the record but is written as text, whereas isKeySpot stays a JSON
  // boolean. The condition and the wave list are written even though this spot leaves them at
  // their defaults.
  EXPECT_TRUE(out["battleFieldLinkedSpotID"].IsString());
  EXPECT_EQ(out["battleFieldLinkedSpotID"].Value(), "7");
  EXPECT_TRUE(out["endCondition"].IsObject());
  EXPECT_TRUE(out["waveList"].IsArray());
  EXPECT_TRUE(out["isKeySpot"].IsBool());
  StageData stage;
  stage.spotList.push_back(spot);
  EXPECT_TRUE(StageData::EncodeToJsonNode(stage)["spotList"][0].IsObject());  // nested, not a string
}

TEST(StageRecords, EnemyEntryCloneIsNeverBoss) {
  WaveEnemyData boss;
  boss.enemyID = 2001;
  boss.count = 1;
  boss.isBoss = true;
  boss.spawnPoints = {3};
  boss.extraBuffs = {"Enrage"};
  // Clone copies the id and the lists but resets the boss flag. A caller that needs a second boss
  // has to set isBoss itself.
  WaveEnemyData copy = boss.Clone();
  copy.spawnPoints.push_back(4);
  EXPECT_FALSE(copy.isBoss);
  EXPECT_EQ(copy.enemyID, 2001);
  EXPECT_EQ(copy.extraBuffs, boss.extraBuffs);
  // The copy's spawn list grew to two entries while the original keeps one, so the lists are not
  // shared.
  EXPECT_EQ(boss.spawnPoints.size(), 1u);
}

TEST(StageRecords, DummyStage) {
  auto stage = StageData::CreateDummy(42);
  EXPECT_EQ(stage->id, 0);
  EXPECT_EQ(stage->key, "Dummy");
  // The argument becomes the battlefield id, and the stage's own id stays 0.
  EXPECT_EQ(stage->battleFieldID, 42);
  ASSERT_EQ(stage->spotList.size(), 1u);
  const SpotData& spot = stage->spotList[0];
  EXPECT_EQ(spot.battleFieldLinkedSpotID, 0);
  EXPECT_FALSE(spot.isKeySpot);
  EXPECT_EQ(spot.endCondition.type, SpotData::EndCondition::Type::KillAll);
  ASSERT_EQ(spot.waveList.size(), 3u);
  // Expected values per wave: 2, 3 and 1 enemies of id 1011. The first two waves have an end time
  // of 5, and the last has -1, the same value a newly constructed wave holds.
  const int counts[] = {2, 3, 1};
  const float ends[] = {5, 5, -1};
  for (int i = 0; i < 3; ++i) {
    const WaveData& wave = spot.waveList[static_cast<size_t>(i)];
    ASSERT_EQ(wave.enemyDataList.size(), 1u);
    EXPECT_EQ(wave.enemyDataList[0].enemyID, 1011);
    EXPECT_EQ(wave.enemyDataList[0].count, counts[i]);
    EXPECT_EQ(wave.autoEndTime, ends[i]);
    EXPECT_EQ(wave.autoEndType, Data::WaveEndType::NextWave);
  }
  EXPECT_FALSE(stage->HasBoss());
}

TEST(StageRecords, BattlefieldAndEnemyRowsKeepDefaultsForMissingKeys) {
  auto enemy = WaveEnemyData::DecodeFromJson(R"({"enemyID":"1011","spawnPoints":"1,2","isBoss":1})");
  EXPECT_EQ(enemy->enemyID, 1011);
  // Comma-separated text, as used for list cells in the table rows, is not accepted for spawn
  // points. The list stays empty and the rest of the row is still read.
  EXPECT_TRUE(enemy->spawnPoints.empty());  // lists are JSON arrays
  EXPECT_TRUE(enemy->isBoss);
  auto field = BattlefieldData::DecodeFromJson(R"({"key":"Plain"})");
  EXPECT_EQ(field->id, 0);
  EXPECT_EQ(field->key, "Plain");
  EXPECT_EQ(field->loadSceneName, "");
}

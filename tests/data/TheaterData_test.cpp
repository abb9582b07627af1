/*
 * Checks how theaters are read from JSON, resolved to stage rows, rated, turned into drops and
 * coins, and written back. The fixture installs a stage table and a settings object as the global
 * sources, and ReadList then decodes each element of kTheaterList on its own. Theaters consult
 * those sources again when a default rating or a prerequisite is asked for, so the tests change a
 * source after reading and query the same theater once more. The list mixes numbers and text for
 * the same kinds of field, and the expected values show which form the reader settles on.
 */
#include "Programme/Data/TheaterData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/math/Random.h"
#include "tests/support/TestWorld.h"

using Data::TheaterData;
using Data::TheaterDataPtr;
using Data::TheaterRatingData;
using Status = Data::TheaterRatingData::Status;

namespace {

// A stage table and the player's cleared theaters.
class Stages : public Data::TheaterSource {
 public:
  std::map<int, std::shared_ptr<Data::StageData>> stages;
  // Looked up on each HasClearRecord call, so a test can insert an id after the list is read and
  // see the same theater answer differently.
  std::set<std::string> cleared;

  explicit Stages(std::vector<int> ids) {
    for (int id : ids) {
      auto stage = std::make_shared<Data::StageData>();
      stage->id = id;
      stages[id] = stage;
    }
  }
  std::shared_ptr<Data::StageData> FindStage(int stageID) const override {
    auto it = stages.find(stageID);
    // Null stands for a stage without a row; main stage 9999 of the list depends on this.
    return it == stages.end() ? nullptr : it->second;
  }
  bool HasClearRecord(std::string_view theaterID) const override { return cleared.count(std::string(theaterID)) > 0; }
};

// Hands out one shared settings object. Callers get it as const, while a test can still fill it
// through the member.
class Settings : public Data::AccountSource {
 public:
  std::shared_ptr<Data::GameSettingData> setting = std::make_shared<Data::GameSettingData>();
  std::shared_ptr<const Data::GameSettingData> Setting() const override { return setting; }
};

// The theater list as the server sends it: numbers partly as text, an empty drop element, an
// empty rating object, a stage without a row and a daily theater.
constexpr const char* kTheaterList = R"({"theaterList": [
  {"id": "Normal_1_1", "nameKey": "Theater/Normal_1_1", "mainStageID": "1010", "prefixStage": "1001, 1002",
   "inGroupWeight": 3, "stamina": 6, "exp": "12", "rankRequire": 1, "path": "Normal/Chapter1", "pathWeight": 1,
   "isDaily": false, "canSweep": "true", "startTime": "100", "endTime": 200, "gold": 100, "recommendedLv": 5,
   "enemyLv": 4, "enemyBuffList": "Atk_1, ,Def_2,", "playerBuffList": "",
   "rating": {"rating": {
       "1": {"ratingSlot": 1, "requirementType": 1, "requirementValue": 120,
             "rewardItem": [{"id": "1_2", "itemType": 1, "subID": 2, "quantity": 10}]},
       "2": {"ratingSlot": 2, "requirementType": 2, "requirementValue": 0, "rewardItem": []}},
     "allClearRewardItem": [{"id": "2_0", "itemType": 2, "subID": 0, "quantity": 500}]},
   "drop": [
     {"dropItem": [{"id": "9_1", "itemType": 9, "subID": 1, "quantity": 2},
                   {"id": "2_0", "itemType": 2, "subID": 0, "quantity": 50}], "ratio": 0.5, "requireTotalRating": 0},
     {},
     {"dropItem": [{"id": "9_1", "itemType": 9, "subID": 1, "quantity": 1},
                   {"id": "9_3", "itemType": 9, "subID": 3, "quantity": 1}], "ratio": "0.25", "requireTotalRating": 2}]},
  {"id": "Normal_1_2", "mainStageID": "9999", "prefixStage": "1001", "prerequisite": "Normal_1_1",
   "path": "Normal/Chapter1", "gold": 50, "rating": {}, "drop": []},
  {"id": "Daily_Gold", "mainStageID": "1010", "isDaily": true, "path": "Daily/Gold"}
]})";

class TheaterListTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The three ids cover the list's stages except 9999, which makes Normal_1_2 the theater with a
    // missing row.
    stages_ = std::make_shared<Stages>(std::vector<int>{1001, 1002, 1010});
    Data::TheaterSource::Set(stages_);
    settings_ = std::make_shared<Settings>();
    // The default goal has requirement value 3, which none of the list's own goals has, so a test
    // can tell the fallback from a theater's own rating.
    settings_->setting->theaterDefaultRating = Engine::JSONNode::Parse(
        R"({"rating": {"1": {"ratingSlot": 1, "requirementType": 2, "requirementValue": 3, "rewardItem": []}},
            "allClearRewardItem": []})");
    Data::AccountSource::Set(settings_);
  }

  // The list read as the theater-list request reads it: each element's text, by id.
  std::map<std::string, TheaterDataPtr> ReadList(Engine::LogCapture* log = nullptr) {
    std::map<std::string, TheaterDataPtr> theaters;
    // The list has no random stage groups, so the seed has no effect on the stage ids; decoding
    // just needs a random source.
    Engine::RandomSource random(5);
    for (const Engine::JSONNode& element : Engine::JSONNode::Parse(kTheaterList)["theaterList"].Children()) {
      // DecodeFromJson takes text, so the parsed element is turned back into text first.
      TheaterDataPtr theater = TheaterData::DecodeFromJson(element.ToString(), random);
      theaters[theater->id] = theater;
    }
    return theaters;
  }

  std::shared_ptr<Stages> stages_;
  std::shared_ptr<Settings> settings_;
};

// Reads the ids from the resolved rows, not from StageIDList, so comparing the two lists shows
// which stages have no row.
std::vector<int> StageIDs(const TheaterData& theater) {
  std::vector<int> ids;
  for (const auto& stage : theater.StageDataList()) ids.push_back(stage->id);
  return ids;
}

TEST_F(TheaterListTest, ListResolvesStagesAndFields) {
  // The capture is open before the list is read, so the warning about stage 9999 lands in it.
  Engine::LogCapture log;
  auto theaters = ReadList();
  ASSERT_EQ(theaters.size(), 3u);

  const TheaterData& first = *theaters["Normal_1_1"];
  // Prefix stages come first and the main stage last: "1001, 1002" and "1010" give 1001, 1002,
  // 1010.
  EXPECT_EQ(first.StageIDList(), (std::vector<int>{1001, 1002, 1010}));
  EXPECT_EQ(StageIDs(first), (std::vector<int>{1001, 1002, 1010}));
  EXPECT_EQ(first.prefixStage, "1001,1002");
  // Conversion goes both ways: the text "12" becomes the number 12, and further down the number 5
  // becomes the text "5".
  EXPECT_EQ(first.exp, 12);
  EXPECT_TRUE(first.canSweep);
  EXPECT_EQ(first.startTime, 100);
  EXPECT_EQ(first.recommendedLv, "5");
  // A blank piece between commas is kept as an empty string, while the comma at the end adds
  // nothing, so "Atk_1, ,Def_2," gives three entries and not four.
  EXPECT_EQ(first.enemyBuffList, (std::vector<std::string>{"Atk_1", "", "Def_2"}));
  EXPECT_TRUE(first.playerBuffList.empty());
  EXPECT_TRUE(first.landmarkKey.empty());

  // A stage without a row stays in the ids and is left out of the rows.
  const TheaterData& second = *theaters["Normal_1_2"];
  EXPECT_EQ(second.StageIDList(), (std::vector<int>{1001, 9999}));
  EXPECT_EQ(StageIDs(second), (std::vector<int>{1001}));
  EXPECT_TRUE(log.Contains("Stage 9999 is not found in DB!"));

  // Callers get a list of their own.
  auto copy = first.GetStageDataList();
  copy.clear();
  EXPECT_EQ(first.StageDataList().size(), 3u);

  EXPECT_TRUE(theaters["Daily_Gold"]->isDaily);
  // This theater has no "drop" key at all, and that reads the same as an empty list.
  EXPECT_TRUE(theaters["Daily_Gold"]->dropDataList.empty());
}

TEST_F(TheaterListTest, RatingsOwnDefaultAndDaily) {
  auto theaters = ReadList();
  auto own = theaters["Normal_1_1"]->Rating();
  ASSERT_TRUE(own);
  ASSERT_EQ(own->ratingDict.Count(), 2u);
  EXPECT_EQ(own->ratingDict.At(0).first, "1");
  // Find gives a pointer to the stored entry, which is itself a pointer, hence the two
  // dereferences.
  const TheaterRatingData& time = **own->ratingDict.Find("1");
  EXPECT_EQ(time.RequirementType(), Game::GameEnum::BattleRatingType::TimeCount);
  EXPECT_EQ(time.requirementValue, 120);
  ASSERT_EQ(time.rewardItem.size(), 1u);
  EXPECT_EQ(time.rewardItem[0]->quantity, 10);
  ASSERT_EQ(own->allClearRewardItem.size(), 1u);
  EXPECT_EQ(own->allClearRewardItem[0]->quantity, 500);

  // An empty rating object falls back to the settings' default goals.
  auto fallback = theaters["Normal_1_2"]->Rating();
  // The field stays null; the default comes from the Rating() call and is not written into the
  // theater.
  EXPECT_FALSE(theaters["Normal_1_2"]->rating);
  ASSERT_TRUE(fallback);
  ASSERT_EQ(fallback->ratingDict.Count(), 1u);
  EXPECT_EQ((*fallback->ratingDict.Find("1"))->requirementValue, 3);

  // A daily theater without goals gets none, even though the settings still hold a default here.
  EXPECT_FALSE(theaters["Daily_Gold"]->Rating());
  // Without an account source there is no default to fall back on, and Rating() gives null.
  Data::AccountSource::Set(nullptr);
  EXPECT_FALSE(theaters["Normal_1_2"]->Rating());
}

TEST_F(TheaterListTest, DropsMergeAndCoinsSpreadOverStages) {
  auto theaters = ReadList();
  const TheaterData& first = *theaters["Normal_1_1"];
  ASSERT_EQ(first.dropDataList.size(), 2u);  // the empty element gives no entry
  EXPECT_FLOAT_EQ(first.dropDataList[1]->ratio, 0.25f);
  EXPECT_EQ(first.dropDataList[1]->requireTotalRating, 2);

  // Items of all entries are merged by id: 9_1 stands in both entries but comes out once. The
  // result is not in order of first appearance, since 9_3 from the second entry comes before 2_0
  // from the first. Quantities are zero because the list only tells what may drop.
  auto drops = first.GetPossibleDropList();
  std::vector<std::string> ids;
  for (const auto& item : drops) {
    ids.push_back(item->id);
    EXPECT_EQ(item->quantity, 0);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"9_1", "9_3", "2_0"}));
  EXPECT_EQ(first.dropDataList[0]->dropItem[0]->quantity, 2);  // the entries keep their amounts

  // The gold is first divided by the number of stage ids as whole numbers, then scaled by
  // clearCount / totalEnemies and rounded down. Daily_Gold has no gold in the list, so it gives 0.
  struct Case {
    const char* theater;
    int clearCount, totalEnemies, coins;
  } cases[] = {
      {"Normal_1_1", 3, 10, 9},    // 100 / 3 stages = 33 a stage; floor(0.3 x 33)
      {"Normal_1_1", 10, 10, 33},  // the whole stage's share, the remainder of the division dropped
      {"Normal_1_1", 0, 10, 0},   {"Normal_1_1", 1, 0, 0},  // no enemies: nothing, never a division by zero
      {"Normal_1_2", 1, 2, 12},                             // 50 / 2 stages (the missing row counts) = 25
      {"Daily_Gold", 5, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(theaters[c.theater]->GetCoinDropAmount(c.clearCount, c.totalEnemies), c.coins)
        << c.theater << " " << c.clearCount << "/" << c.totalEnemies;

  // SetupRuntime has not run, so there are no stage ids, and the division by the stage count must
  // not happen.
  TheaterData noStages;
  noStages.gold = 100;
  EXPECT_EQ(noStages.GetCoinDropAmount(1, 1), 0);
}

TEST_F(TheaterListTest, PrerequisiteAndNewMainStage) {
  auto theaters = ReadList();
  // Normal_1_1 names no prerequisite, which counts as passed.
  EXPECT_TRUE(theaters["Normal_1_1"]->IsPrerequisitePassed());
  EXPECT_FALSE(theaters["Normal_1_2"]->IsPrerequisitePassed());
  stages_->cleared.insert("Normal_1_1");
  EXPECT_TRUE(theaters["Normal_1_2"]->IsPrerequisitePassed());

  // Three things must hold: no clear record, a short id (two characters pass, six do not) and a
  // path under "Normal/" in exactly that case. The bare "Normal" is not enough.
  struct Case {
    const char* id;
    const char* path;
    bool cleared, isNew;
  } cases[] = {
      {"N1", "Normal/Chapter1", false, true},
      {"N1", "Normal/Chapter1", true, false},
      {"N1Long", "Normal/Chapter1", false, false},
      {"N1", "Event/Summer", false, false},
      {"N1", "Normal", false, false},
      {"N1", "normal/Chapter1", false, false},
  };
  for (const Case& c : cases) {
    // The set lives in the fixture, so a record left by one case would make the next "N1" look
    // cleared.
    stages_->cleared.clear();
    if (c.cleared) stages_->cleared.insert(c.id);
    TheaterData theater;
    theater.id = c.id;
    theater.path = c.path;
    EXPECT_EQ(theater.IsNewMainStage(), c.isNew) << c.id << " " << c.path << " " << c.cleared;
  }
}

TEST_F(TheaterListTest, RatingTextsAndStatuses) {
  Engine::Localization::LoadLanguageJson("en", R"({"terms": {
      "UI/BattleRating_TimeCount": "Clear within {0} s", "UI/BattleRating_DieCount": "Fall {0} times or fewer",
      "UI/BattleRating_DieCountZero": "Never fall", "UI/BattleRating_AllComplete": "Complete every goal"}})");
  // Types 1 and 2 have terms of their own, and type 2 has a separate one for zero. Other types
  // fall back to the plain "type <=  value" text, with two blanks before the value.
  struct TextCase {
    int type, value;
    const char* text;
  } texts[] = {
      {1, 120, "Clear within 120 s"},
      {2, 2, "Fall 2 times or fewer"},
      {2, 0, "Never fall"},
      {3, 7, "3 <=  7"},
      {0, 5, "0 <=  5"},
  };
  for (const TextCase& c : texts) {
    TheaterRatingData goal;
    goal.requirementType = c.type;
    goal.requirementValue = c.value;
    EXPECT_EQ(goal.GetRatingString(), c.text);
  }

  using List = std::vector<std::string>;
  // The list all holds the slots reached so far and fresh those reached just now. A slot is
  // matched by its text, so "02" does not complete slot "2".
  struct StatusCase {
    List all, fresh;
    Status slot2, allClear;
  } statuses[] = {
      {{"1", "2"}, {"2"}, Status::NewComplete, Status::NewComplete},
      {{"1", "2"}, {}, Status::Completed, Status::Completed},
      {{"2"}, {"2"}, Status::NewComplete, Status::NotComplete},
      {{"1", "02"}, {}, Status::NotComplete, Status::Completed},  // counts only: two entries, two goals
      {{}, {}, Status::NotComplete, Status::NotComplete},
  };
  auto theaters = ReadList();
  auto rating = theaters["Normal_1_1"]->Rating();
  ASSERT_TRUE(rating);
  EXPECT_EQ(rating->GetAllClearRequipmentString(), "Complete every goal");
  const TheaterRatingData& slot2 = **rating->ratingDict.Find("2");
  // In the third case slot 2 is newly reached, but one entry against two goals leaves the whole
  // rating NotComplete. In the first case two entries meet two goals and fresh is not empty, so
  // both results are NewComplete.
  for (const StatusCase& c : statuses) {
    EXPECT_EQ(slot2.GetStatus(c.all, c.fresh), c.slot2);
    EXPECT_EQ(rating->GetAllClearStatus(c.all, c.fresh), c.allClear);
  }
}

// Writer, reader and writer again give the same text, for every theater of the list.
TEST_F(TheaterListTest, EveryTheaterRoundTrips) {
  // The temporary map lives until the loop ends, so the references bound here stay valid.
  for (const auto& [id, theater] : ReadList()) {
    const std::string written = TheaterData::EncodeToJson(*theater).ToString();
    Engine::RandomSource random(5);
    TheaterDataPtr again = TheaterData::DecodeFromJson(written, random);
    // The two written texts are compared with each other, not with the source text, because
    // reading already changes forms such as "1001, 1002" to "1001,1002".
    EXPECT_EQ(TheaterData::EncodeToJson(*again).ToString(), written) << id;
    EXPECT_EQ(again->enemyBuffList, theater->enemyBuffList) << id;
    EXPECT_EQ(again->StageIDList(), theater->StageIDList()) << id;
    // A theater without goals must still have none after the round trip; the default rating must
    // not slip into the written text.
    EXPECT_EQ(static_cast<bool>(again->rating), static_cast<bool>(theater->rating)) << id;
  }
  const Engine::JSONNode written = TheaterData::EncodeToJson(*ReadList()["Normal_1_1"]);
  EXPECT_EQ(written.Keys().front(), "id");
  EXPECT_EQ(written["mainStageID"].Value(), "1010");
  EXPECT_TRUE(written["isDaily"].IsBool());
  EXPECT_TRUE(written["enemyBuffList"].IsArray());
  // The source has three drop elements; the empty one was left out when reading and does not come
  // back.
  EXPECT_EQ(written["drop"].Count(), 2);
}

TEST_F(TheaterListTest, MalformedTheaterLogsAndReadsEmpty) {
  Engine::LogCapture log;
  Engine::RandomSource random(1);
  TheaterDataPtr theater = TheaterData::DecodeFromJson("{not json", random);
  // Unreadable text gives an empty theater instead of null, and the warning is what tells the
  // failure.
  ASSERT_TRUE(theater);
  EXPECT_TRUE(theater->StageIDList().empty());
  EXPECT_GE(log.Count(Engine::LogLevel::Warning), 1);
}

}  // namespace

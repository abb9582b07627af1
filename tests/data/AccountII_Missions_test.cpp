/*
 * Checks missions, their tasks and the player's records of them: which rewards can be claimed, how
 * loosely typed JSON is read, and what survives writing and reading again. The claim tests pair a
 * mission, which holds the score rewards, with a record, which holds the score and the claimed
 * ids. The two sides meet only through the reward ids, so the helpers below must agree on how
 * these are formed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TaskData.h"
#include "Programme/Data/TaskRecordData.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using namespace Data;
using Engine::JSONNode;
using Korvane::Testing::AccountII::AccountTest;

class AccountIIMissions : public AccountTest {};

// Builds the mission by way of JSON, so the claim tests also run the decoder. A reward's id is "r"
// followed by its score, 50 giving r50; a score listed twice would therefore end up as a single
// reward.
MissionDataPtr MissionWithRewards(const std::vector<int>& scores) {
  JSONNode rewards = JSONNode::Object();
  // Indexing with a new key creates the nested object on the fly, so no empty reward has to be set
  // up first.
  for (int score : scores) rewards["r" + std::to_string(score)]["score"] = score;
  JSONNode json = JSONNode::Object();
  json["id"] = "Daily";
  json["reward"] = rewards;
  return MissionData::DecodeFromJson(json);
}

// The claimed ids must follow the "r" plus score pattern of MissionWithRewards, or they match no
// reward.
MissionRecordData RecordWith(int totalScore, std::vector<std::string> claimed) {
  MissionRecordData record;
  record.totalScore = totalScore;
  record.claimedReward = std::move(claimed);
  return record;
}

TEST_F(AccountIIMissions, ScoreRewardClaimStates) {
  struct Case {
    const char* name;
    std::vector<int> rewards;
    int total;
    std::vector<std::string> claimed;
    bool canClaimScoreReward;
    // Stays true at the top score as long as the top reward is unclaimed, and also for a mission
    // without score rewards.
    bool maxScoreNotReached;
  };
  // In the first case the total of 60 covers the rewards at 20 and 50; r20 is taken, so r50 is
  // open, and r100 is still ahead. A reward whose score equals the total counts as reached.
  const std::vector<Case> cases = {
      {"reward at 50 open", {20, 50, 100}, 60, {"r20"}, true, true},
      {"all claimed at the top", {20, 50, 100}, 100, {"r20", "r50", "r100"}, false, false},
      {"top reached, top unclaimed", {20, 50, 100}, 100, {"r20", "r50"}, true, true},
      {"above the top, all claimed", {20, 50, 100}, 250, {"r20", "r50", "r100"}, false, false},
      {"nothing reached yet", {20, 50, 100}, 10, {}, false, true},
      {"reward exactly at the score", {20}, 20, {}, true, true},
      {"rewards in any order", {100, 20, 50}, 100, {"r20", "r50", "r100"}, false, false},
      {"no score rewards", {}, 40, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionDataPtr mission = MissionWithRewards(c.rewards);
    MissionRecordData record = RecordWith(c.total, c.claimed);
    EXPECT_EQ(record.HaveCanClaimScoreReward(*mission), c.canClaimScoreReward);
    EXPECT_EQ(record.MaxScoreNotReached(*mission), c.maxScoreNotReached);
  }
}

TEST_F(AccountIIMissions, TaskClaimStates) {
  struct Case {
    bool canClaim;
    bool claimed;
    // Expected to hold when canClaim is set and claimed is not.
    bool claimable;
  };
  for (const Case& c : std::vector<Case>{{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.canClaim) + "/" + std::to_string(c.claimed));
    JSONNode json = JSONNode::Object();
    json["task"]["t1"]["canClaim"] = c.canClaim;
    json["task"]["t1"]["claimed"] = c.claimed;
    // The second task can never be claimed, so the answer for the whole record hangs on t1 alone;
    // leaving out "claimed" also covers the default.
    json["task"]["t2"]["canClaim"] = false;
    MissionRecordDataPtr record = MissionRecordData::DecodeFromJson(json);
    ASSERT_EQ(record->taskRecordDict.Count(), 2u);
    EXPECT_EQ((*record->taskRecordDict.Find("t1"))->HaveCanClaimTask(), c.claimable);
    EXPECT_EQ(record->HaveAnyCanClaimTask(), c.claimable);
  }
}

// An extraInfo object is searched for the theater and kept as compact text, while extraInfo that
// arrives as text is kept as it is and leaves the theater empty.
TEST_F(AccountIIMissions, TaskTheaterOnlyFromAnObject) {
  TaskDataPtr fromObject = TaskData::DecodeFromJson(R"({"taskType":17,"count":3,"extraInfo":{"theater":"Theater_4"}})");
  EXPECT_EQ(fromObject->theater, "Theater_4");
  EXPECT_EQ(fromObject->extraInfo, R"({"theater":"Theater_4"})");
  EXPECT_EQ(fromObject->taskType, Game::GameEnum::TaskType::ClearStage);

  TaskDataPtr fromText = TaskData::DecodeFromJson(R"({"extraInfo":"{\"theater\":\"Theater_4\"}"})");
  EXPECT_EQ(fromText->theater, "");
  EXPECT_EQ(fromText->extraInfo, R"({"theater":"Theater_4"})");

  // The theater travels inside "extraInfo" when written.
  TaskDataPtr again = TaskData::DecodeFromJson(TaskData::EncodeToJson(fromObject));
  // Text would have lost the theater, as shown above, so the encoder has to write extraInfo as an
  // object.
  EXPECT_EQ(again->theater, "Theater_4");
  EXPECT_EQ(again->count, 3);
}

TEST_F(AccountIIMissions, RecordReadingAndRoundTrip) {
  // Numbers may arrive as text, so "9" reads as 9, and absent sections leave zero or an empty
  // list.
  MissionRecordDataPtr bare = MissionRecordData::DecodeFromJson(R"({"startTime":5,"endTime":"9"})");
  EXPECT_EQ(bare->startTime, 5);
  EXPECT_EQ(bare->endTime, 9);
  EXPECT_EQ(bare->totalScore, 0);
  EXPECT_TRUE(bare->claimedReward.empty());
  EXPECT_TRUE(bare->missionPassClassList.empty());
  // Malformed text gives null and not an empty record, so callers have to test the pointer.
  EXPECT_EQ(MissionRecordData::DecodeFromJson("{not json"), nullptr);

  MissionRecordDataPtr full = MissionRecordData::DecodeFromJson(
      R"({"startTime":1,"endTime":2,"task":{"b":{"id":"ignored","canClaim":"true","count":"4","progress":2,"taskType":4},
          "a":{"claimed":true}},"summary":{"score":70,"claimedReward":["x","y"]},"class":[0,2]})");
  ASSERT_EQ(full->taskRecordDict.Count(), 2u);
  EXPECT_EQ(full->taskRecordDict.At(0).first, "b");  // document order kept
  const TaskRecordData& b = **full->taskRecordDict.Find("b");
  // The key of the task object is the id; the "id" field inside the entry is passed over.
  EXPECT_EQ(b.id, "b");
  EXPECT_TRUE(b.canClaim);
  EXPECT_EQ(b.count, 4);
  EXPECT_EQ(b.taskType, Game::GameEnum::TaskType::KillEnemy);

  MissionRecordDataPtr again = MissionRecordData::DecodeFromJson(MissionRecordData::EncodeToJson(full));
  // Comparing the written text checks the order of the tasks too, which a field by field
  // comparison would miss.
  EXPECT_EQ(MissionRecordData::EncodeToJson(again).ToString(), MissionRecordData::EncodeToJson(full).ToString());
  EXPECT_EQ(again->missionPassClassList, (std::vector<int>{0, 2}));
  EXPECT_EQ(again->claimedReward, (std::vector<std::string>{"x", "y"}));
}

// Rewards and tasks keep document order: r9 stays ahead of r1 although both its id and its score
// are higher.
TEST_F(AccountIIMissions, MissionRoundTripKeepsOrder) {
  MissionDataPtr mission = MissionData::DecodeFromJson(
      R"({"id":"Weekly","nameKey":"Mission/Name_Weekly","firstDate":"a","lastDate":"b","startTime":"10","endTime":20,
          "reward":{"r9":{"score":9,"item":[{"id":"2_0","itemType":2,"subID":0,"quantity":5,"info":""}]},"r1":{"score":1}},
          "task":{"z":{"taskType":2,"count":1,"score":3,"extraInfo":""},"m":"{\"taskType\":3}"}})");
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->startTime, 10);
  ASSERT_EQ(mission->scoreRewardDict.Count(), 2u);
  EXPECT_EQ(mission->scoreRewardDict.At(0).first, "r9");
  EXPECT_EQ((*mission->scoreRewardDict.Find("r9"))->itemList.at(0)->quantity, 5);
  ASSERT_EQ(mission->taskDict.Count(), 2u);
  EXPECT_EQ((*mission->taskDict.Find("z"))->taskID, "z");
  EXPECT_EQ((*mission->taskDict.Find("m"))->taskType, Game::GameEnum::TaskType::UseStamina);  // a task given as text
  const std::string written = MissionData::EncodeToJson(mission).ToString();
  // The comparison is between two writings and not with the input, because the first one already
  // normalises it, for example a start time given as "10".
  EXPECT_EQ(MissionData::EncodeToJson(MissionData::DecodeFromJson(written)).ToString(), written);
  // A term without a translation reads as the term.
  EXPECT_EQ(mission->GetName(), "Mission/Name_Weekly");
}

}  // namespace

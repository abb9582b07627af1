/*
 * Checks season passes, month passes and forever passes. For a season, the level comes from the
 * total score divided by the points per level, and a reward opens once its level is reached and
 * its class is owned; the tests combine the season built below with hand-made mission records.
 * Month passes depend on the clock and on the claimed days, and the daily items of both record
 * types are looked up in the installed settings by the pass id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using namespace Data;
using Engine::JSONNode;
using Korvane::Testing::AccountII::AccountTest;
using Korvane::Testing::AccountII::InstallSetting;

class AccountIIPasses : public AccountTest {};

// A season of 100 points per level: a Basic reward at level 1, a VIP one at 3, a VVIP one at 5.
MissionPassDataPtr Season(int levelScore = 100) {
  // Four rewards on three levels, with v3 listed before b3 so that the order within level 3 can be
  // checked. The points per level are spliced in so that zero and negative values can be tried.
  return MissionPassData::DecodeFromJson(R"({"id":"s1","levelScore":)" + std::to_string(levelScore) +
                                         R"(,"reward":{"b1":{"lv":1,"class":0},"v3":{"lv":3,"class":1},
                                           "w5":{"lv":5,"class":2},"b3":{"lv":3,"class":0}}})");
}

TEST_F(AccountIIPasses, LevelAndScore) {
  struct Case {
    int levelScore;
    int total;
    int level;
    int score;
  };
  // With 100 points per level a total of 250 gives level 2 with 50 left over, and 300 gives level
  // 3 with nothing left. A level score of zero or less yields level 0 and score 0, whatever the
  // total.
  const std::vector<Case> cases = {
      {100, 250, 2, 50}, {100, 99, 0, 99}, {100, 0, 0, 0}, {100, 300, 3, 0},
      {0, 250, 0, 0},    // no levels: no division by zero
      {-20, 250, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levelScore) + " per level, total " + std::to_string(c.total));
    MissionPassDataPtr season = Season(c.levelScore);
    // Starting from -1, which no case expects, shows up an output that was left unwritten.
    int level = -1;
    int score = -1;
    season->GetLevelAndScore(c.total, level, score);
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(score, c.score);
  }
  // The highest level is taken from the rewards themselves, here that of w5, so a pass without
  // rewards has a maximum of 0.
  EXPECT_EQ(Season()->GetMaxLevel(), 5);
  EXPECT_EQ(MissionPassData::DecodeFromJson("{}")->GetMaxLevel(), 0);
}

TEST_F(AccountIIPasses, RewardClaimStates) {
  struct Case {
    const char* name;
    const char* rewardID;
    int total;
    std::vector<int> classes;
    std::vector<std::string> claimed;
    bool result, progressReach, unlocked, isClaimed;
  };
  // At 100 points per level v3 needs 300, so 299 falls one short. The result covers progress and
  // class but not claiming: b1 is already claimed and still returns true, so a caller has to look
  // at the claimed output as well. An unknown reward id clears every output.
  const std::vector<Case> cases = {
      {"VIP reached, no VIP owned", "v3", 300, {0}, {}, false, true, false, false},
      {"VIP reached and owned", "v3", 300, {0, 1}, {}, true, true, true, false},
      {"VIP owned, not reached", "v3", 299, {1}, {}, false, false, true, false},
      {"Basic reached, already claimed", "b1", 300, {0}, {"b1"}, true, true, true, true},
      {"no such reward", "zz", 900, {0, 1, 2}, {}, false, false, false, false},
  };
  MissionPassDataPtr season = Season();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionRecordData record;
    record.totalScore = c.total;
    record.missionPassClassList = c.classes;
    record.claimedReward = c.claimed;
    bool progressReach = false, unlocked = false, claimed = false;
    EXPECT_EQ(MissionPassData::RewardCanClaim(*season, c.rewardID, &record, progressReach, unlocked, claimed), c.result);
    EXPECT_EQ(progressReach, c.progressReach);
    EXPECT_EQ(unlocked, c.unlocked);
    EXPECT_EQ(claimed, c.isClaimed);
  }
  // Preset to true so that the check below proves the call with a null record writes false to the
  // three outputs.
  bool progressReach = true, unlocked = true, claimed = true;
  EXPECT_FALSE(MissionPassData::RewardCanClaim(*season, "b1", nullptr, progressReach, unlocked, claimed));
  EXPECT_FALSE(progressReach || unlocked || claimed);
}

// Here claimed rewards do not count, unlike in the result of RewardCanClaim.
TEST_F(AccountIIPasses, AnyClaimable) {
  struct Case {
    const char* name;
    int total;
    std::vector<int> classes;
    std::vector<std::string> claimed;
    bool any;
  };
  // At 300 the Basic rewards b1 and b3 are both reached, so the first case has nothing left and
  // the second still has b3. The VVIP reward sits at level 5 and needs 500, one more than 499.
  const std::vector<Case> cases = {
      {"claimed Basic rewards are ignored", 300, {0}, {"b1", "b3"}, false},
      {"one Basic reward left", 300, {0}, {"b1"}, true},
      {"VIP reward of an owned class", 300, {1}, {}, true},
      {"VVIP needs level 5", 499, {2}, {}, false},
      {"nothing reached", 99, {0, 1, 2}, {}, false},
  };
  MissionPassDataPtr season = Season();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionRecordData record;
    record.totalScore = c.total;
    record.missionPassClassList = c.classes;
    record.claimedReward = c.claimed;
    EXPECT_EQ(MissionPassData::HaveAnyCanClaim(*season, &record), c.any);
  }
  EXPECT_FALSE(MissionPassData::HaveAnyCanClaim(*season, nullptr));
}

TEST_F(AccountIIPasses, LevelRewardsByLevel) {
  MissionPassDataPtr season = Season();
  auto byLevel = season->GetLevelToRewardDataDict();
  // Four rewards fall on the levels 1, 3 and 5; level 2 and level 4 get no entry.
  ASSERT_EQ(byLevel.size(), 3u);
  ASSERT_EQ(byLevel[3].size(), 2u);
  EXPECT_EQ(byLevel[3][0]->id(), "v3");  // in the order of the rewards
  EXPECT_EQ(byLevel[3][1]->id(), "b3");
  // The required score is the level times the points per level: 3 times 100.
  EXPECT_EQ(byLevel[3][0]->GetRequiredScore(season->levelScore), 300);
  EXPECT_EQ(MissionPassData::GetHighlightRewardList(), (std::vector<int>{10, 20, 30, 40, 50}));

  const std::string written = MissionPassData::EncodeToJson(season).ToString();
  EXPECT_EQ(MissionPassData::EncodeToJson(MissionPassData::DecodeFromJson(written)).ToString(), written);
  // A missing price item is an item with no id and type 0.
  EXPECT_EQ(season->vipGem->id, "");
  EXPECT_EQ(season->vipGem->itemType, 0);
}

TEST_F(AccountIIPasses, MonthPassAvailability) {
  // The cases at now and now + 1 sit right at the limit, so they hold only while the clock the
  // records read stands at kNow.
  const int now = static_cast<int>(kNow);
  struct Case {
    int claimedDay;
    int endTime;
    bool available;
    bool expired;
  };
  // Up to 30 claimed days the pass is available, and 31 is too many. It expires at the very second
  // of its end time, so now counts as expired and now + 1 does not. Running out of days does not
  // make it expired.
  const std::vector<Case> cases = {
      {31, now + 3600, false, false}, {30, now + 3600, true, false}, {0, now + 1, true, false},
      {5, now, false, true},          {5, now - 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.claimedDay) + " days, ends at now + " + std::to_string(c.endTime - now));
    MonthPassRecordData pass;
    pass.claimedDay = c.claimedDay;
    pass.endTime = c.endTime;
    EXPECT_EQ(pass.IsMonthPassAvailable(), c.available);
    EXPECT_EQ(pass.IsExpired(), c.expired);
  }
}

TEST_F(AccountIIPasses, PassRecordsAndDailyRewards) {
  // Empty text gives null for both pass types, not a record with default values.
  EXPECT_EQ(MonthPassRecordData::DecodeFromJson(""), nullptr);
  EXPECT_EQ(ForeverPassRecordData::DecodeFromJson(""), nullptr);

  MonthPassRecordDataPtr month = MonthPassRecordData::DecodeFromJson(
      R"({"claimedDay":3,"startTime":100,"startDate":"d1","endTime":"200","endDate":"d2"})");
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->endTime, 200);
  // The end time was read from the text "200" and is written back as a number; comparing the text
  // also fixes the order of the keys.
  EXPECT_EQ(MonthPassRecordData::EncodeToJson(month).ToString(),
            R"({"claimedDay":3,"startTime":100,"startDate":"d1","endTime":200,"endDate":"d2"})");
  ForeverPassRecordDataPtr forever = ForeverPassRecordData::DecodeFromJson(R"({"claimedDay":9,"startTime":7,"startDate":"d"})");
  EXPECT_EQ(ForeverPassRecordData::EncodeToJson(forever).ToString(), R"({"claimedDay":9,"startTime":7,"startDate":"d"})");

  // Without settings there is no daily reward.
  month->SetID("month_a");
  EXPECT_TRUE(month->DailyRewardItemList().empty());
  // The same month record gave an empty list a moment ago, so the items must be looked up at each
  // call and not stored in the record.
  InstallSetting(R"({"monthPassItem":{"month_a":[{"id":"1_2","itemType":1,"subID":2,"quantity":60,"info":""}]},
                     "foreverPassItem":{"forever_a":[{"id":"2_0","itemType":2,"subID":0,"quantity":9,"info":""}]}})");
  ASSERT_EQ(month->DailyRewardItemList().size(), 1u);
  EXPECT_EQ(month->DailyRewardItemList()[0]->quantity, 60);
  forever->SetID("forever_a");
  ASSERT_EQ(forever->DailyRewardItemList().size(), 1u);
  // The id is not part of the pass JSON but set from outside, and it alone selects the reward; one
  // that the settings do not list gives an empty list.
  forever->SetID("other");
  EXPECT_TRUE(forever->DailyRewardItemList().empty());
}

}  // namespace

/*
 * Checks the user record in its two roles: the player data decoded from the server's JSON, and the
 * credentials kept on the device through PlayerPrefs. Many tests save or read the store, call
 * PlayerPrefs::ResetForTests to stand for a new process, and read again, so that what they see
 * comes from disk and not from memory. The last tests follow the tokens through logs, debug text
 * and the files of the store, including records and stores that break off in the middle of a
 * token.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Programme/Data/ABTestFlags.h"
#include "Programme/Data/LoginPayload.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "Programme/Data/UserData.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using namespace Data;
using Engine::JSONNode;
using Engine::PlayerPrefs;
using Korvane::Testing::AccountII::AccountTest;
using Korvane::Testing::AccountII::FixtureJson;
using Korvane::Testing::AccountII::InstallSetting;
using Korvane::Testing::AccountII::ReadFixture;

class AccountIIUser : public AccountTest {};

TEST_F(AccountIIUser, FreshDeviceGetsOneToken) {
  EXPECT_FALSE(PlayerPrefs::HasKey("deviceToken"));
  UserDataPtr first = UserData::LocalUserData();
  // The pattern is that of a random UUID in lower case: the third group starts with the version
  // digit 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(first->deviceToken,
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << first->deviceToken;
  EXPECT_EQ(first->id, "");
  EXPECT_EQ(first->rank, 1);
  // A second read has to find the stored token; creating one at each call would give the device a
  // new identity every time.
  EXPECT_EQ(UserData::LocalUserData()->deviceToken, first->deviceToken);
  // The token is on disk at once: a new process reads the same one.
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(UserData::LocalUserData()->deviceToken, first->deviceToken);
  EXPECT_NE(UserData::CreateDeviceToken(), UserData::CreateDeviceToken());
  EXPECT_FALSE(first->LocalUserExist());  // no account id stored yet
}

TEST_F(AccountIIUser, LoginTypeFollowsStoredKeys) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
    UserData::LoginType type;
  };
  // A non-empty id is needed before anything else counts; after that an e-mail outranks a guest
  // token. The fourth case has all three keys and ends as Email.
  const std::vector<Case> cases = {
      {"nothing stored", {}, UserData::LoginType::NONE},
      {"an id alone registers again", {{"id", "p1"}}, UserData::LoginType::NONE},
      {"guest", {{"id", "p1"}, {"guessToken", "g"}}, UserData::LoginType::Guess},
      {"e-mail wins over guest", {{"id", "p1"}, {"guessToken", "g"}, {"email", "a@b"}}, UserData::LoginType::Email},
      {"e-mail", {{"id", "p1"}, {"email", "a@b"}}, UserData::LoginType::Email},
      {"a guest token without an id", {{"guessToken", "g"}}, UserData::LoginType::NONE},
      {"empty id", {{"id", ""}, {"email", "a@b"}}, UserData::LoginType::NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the keys of the case before, then the new ones are stored ahead of LocalUserData,
    // which reads them.
    PlayerPrefs::DeleteAll();
    for (const auto& [key, value] : c.keys) PlayerPrefs::SetString(key, value);
    UserDataPtr local = UserData::LocalUserData();
    EXPECT_EQ(local->GetHighestPriorityLoginType(), c.type);
    // The stored keys decide, not the record's fields.
    UserData other;
    // If the fields counted, this address could turn a case such as "guest" into Email.
    other.email = "someone@else";
    EXPECT_EQ(other.GetHighestPriorityLoginType(), c.type);
  }
}

TEST_F(AccountIIUser, SaveToDeviceSurvivesANewProcess) {
  // Reading the local user creates the device token before the save. The server's record carries
  // none, and saving it must not wipe the stored one, as checked further down.
  const std::string deviceToken = UserData::LocalUserData()->deviceToken;
  UserDataPtr server = UserData::FromJson(FixtureJson("user.json"));
  // The login token is set on the record before saving, so the test can show that SaveToDevice
  // leaves it out of the store.
  server->SetJWT("in.memory.only");
  server->SaveToDevice();

  PlayerPrefs::ResetForTests();
  UserDataPtr local = UserData::LocalUserData();
  EXPECT_EQ(local->id, "p-7c21");
  EXPECT_EQ(local->name, "Tamsin");
  EXPECT_EQ(local->guessToken, "g-fixture-token");
  EXPECT_EQ(local->email, "tamsin@example.invalid");
  EXPECT_EQ(local->authID, "auth-fixture-id");
  EXPECT_EQ(local->deviceToken, deviceToken);
  EXPECT_EQ(local->GetJWT(), "");
  EXPECT_TRUE(local->LocalUserExist());
  EXPECT_EQ(local->GetHighestPriorityLoginType(), UserData::LoginType::Email);
  // No login token anywhere in the store.
  std::ifstream file(PlayerPrefs::FilePath());
  std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Proves that the file was really read; with an empty string the next check would pass without
  // saying anything.
  EXPECT_NE(stored.find("p-7c21"), std::string::npos);
  EXPECT_EQ(stored.find("in.memory.only"), std::string::npos);
}

TEST_F(AccountIIUser, UserObjectFieldByField) {
  UserDataPtr user = UserData::FromJson(ReadFixture("user.json"));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->id, "p-7c21");
  EXPECT_EQ(user->rank, 14);
  EXPECT_EQ(user->rankEXP, 2310);
  EXPECT_EQ(user->gem_Free, 340);
  EXPECT_EQ(user->gem_Paid, 25);
  // Free and paid gems together: 340 + 25.
  EXPECT_EQ(user->TotalGem(), 365);
  EXPECT_EQ(user->gold, 98000);
  EXPECT_EQ(user->stone, 12);
  EXPECT_EQ(user->currEquippings, (std::vector<std::string>{"10_a91f", "10_b002"}));
  EXPECT_EQ(user->stamina, 87);
  EXPECT_EQ(user->lastStaminaTime, 1773450000);
  EXPECT_EQ(user->gifts.size(), 2u);
  EXPECT_EQ(user->totalLoginDay, 33);
  EXPECT_FALSE(user->tutorialCompleted);
  EXPECT_EQ(user->nextWatchAdGetStoneTime, 1773460000);
  EXPECT_EQ(user->dailyMissionJoinCount, 2);
  EXPECT_EQ(user->watchAdGetStoneCount, 1);
  EXPECT_EQ(user->staminaAdRecoverCount, 0);
  EXPECT_EQ(user->staminaGemRecoveredCount, 2);
  // Decoding the user object leaves both tokens empty: the device token lives in the local store,
  // and the login token is handed over through SetJWT.
  EXPECT_EQ(user->deviceToken, "");
  EXPECT_EQ(user->jsonWebToken, "");

  ASSERT_EQ(user->dailyMissionRecordDict.count("Daily_Theater_1"), 1u);
  EXPECT_EQ(user->dailyMissionRecordDict["Daily_Theater_1"]->score, 880);
  EXPECT_TRUE(user->IsDailyMissionRecordAvailable("Daily_Theater_1"));
  EXPECT_FALSE(user->IsDailyMissionRecordAvailable("Theater_1_1"));

  ASSERT_EQ(user->missionRecordDict.size(), 2u);
  const MissionRecordData& daily = *user->missionRecordDict["Daily"];
  // The record takes its id from its key in the dictionary.
  EXPECT_EQ(daily.id, "Daily");
  EXPECT_EQ(daily.totalScore, 60);
  EXPECT_TRUE(daily.HaveAnyCanClaimTask());
  EXPECT_EQ(user->missionRecordDict["season_c"]->missionPassClassList, (std::vector<int>{0}));

  ASSERT_EQ(user->monthPassRecordDict.size(), 1u);
  EXPECT_EQ(user->monthPassRecordDict["month_noads"]->ID(), "month_noads");
  EXPECT_EQ(user->monthPassRecordDict["month_noads"]->endDate, "2026-04-07");
  EXPECT_EQ(user->foreverPassRecordDict["forever_gold"]->claimedDay, 40);
  EXPECT_EQ(user->GetLoginEvent_LoginDayCount("spring_login"), 3);
  // An event the player has no record of counts as 0 days.
  EXPECT_EQ(user->GetLoginEvent_LoginDayCount("other"), 0);

  // Groups flattened; the first group naming an id wins.
  EXPECT_EQ(user->bundlePurchaseRecordDict, (std::map<std::string, int>{{"bundle_a", 1}, {"bundle_b", 2}, {"bundle_c", 1}}));
  EXPECT_EQ(user->exchangePurchaseRecordDict, (std::map<std::string, int>{{"ex_1", 3}}));
  EXPECT_EQ(user->IAPPurchaseRecordDict, (std::map<std::string, int>{{"iap_month", 1}}));
  EXPECT_EQ(user->gachaRecordDict["Normal"]["pity"], 9);
  EXPECT_EQ(user->refreshTimeDict["gacha"]["free_draw"], 1773500000);

  ASSERT_EQ(user->teamSetDict.size(), 2u);
  EXPECT_EQ(user->teamSetDict["0"]->SlotID(), "0");
  EXPECT_EQ(user->teamSetDict["0"]->memberDict["1"], "11_1005");
  // The repeated 102 has to stay, so the list must not be treated as a set.
  EXPECT_EQ(user->teamSetDict["0"]->skillTreeIDList, (std::vector<int>{101, 102, 102}));

  // Cleared with a count, uncleared with 0, cleared without a count; a daily theater raises the flag.
  EXPECT_EQ(user->theaterClearRecordDict.size(), 2u);
  EXPECT_EQ(user->theaterClearRecordDict.count("Theater_1_2"), 1u);
  EXPECT_EQ(user->theaterUnClearRecordDict.size(), 1u);
  EXPECT_EQ(user->theaterUnClearRecordDict.count("Daily_Theater_1"), 1u);
  EXPECT_TRUE(user->HaveDailyTheaterClearRecord());
  EXPECT_FLOAT_EQ(user->theaterClearRecordDict["Theater_1_1"]->bestTime, 61.5f);

  // Reading an empty optional through the arrow is undefined, so the test must stop here if there
  // is no record.
  ASSERT_TRUE(user->tutorialRecord.has_value());
  EXPECT_EQ(user->tutorialRecord->step, Game::TutorialRecord::TutorialStep::AddTeam);
}

TEST_F(AccountIIUser, MissingKeysOfTheUserObject) {
  // Besides leaving out most keys, this gives three sections the wrong type: a number, an array,
  // and a group that holds a number. They have to read as empty without failing the whole user.
  UserDataPtr user = UserData::FromJson(R"({"id":"p","dailyRefresh":5,"battleRecord":[1],"bundleRecord":{"g":7}})");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->rank, 0);  // a missing key is 0, unlike a new record's 1
  EXPECT_EQ(UserData().rank, 1);
  // This flag is the odd one out: a missing key reads as true, whereas the sample, which is still
  // in the tutorial, reads as false.
  EXPECT_TRUE(user->tutorialCompleted);
  EXPECT_EQ(user->dailyMissionJoinCount, 0);
  EXPECT_EQ(user->staminaAdRecoverCount, 0);
  EXPECT_TRUE(user->dailyMissionRecordDict.empty());
  EXPECT_TRUE(user->theaterClearRecordDict.empty());
  EXPECT_TRUE(user->bundlePurchaseRecordDict.empty());
  EXPECT_FALSE(user->HaveDailyTheaterClearRecord());
  // Decoding creates a tutorial record even when the key is missing, while a user built directly
  // has none, so its presence tells the two apart.
  ASSERT_TRUE(user->tutorialRecord.has_value());
  EXPECT_FALSE(UserData().tutorialRecord.has_value());
  EXPECT_EQ(UserData::FromJson("{oops"), nullptr);
}

TEST_F(AccountIIUser, StaminaGemCostRepeatsTheLastEntry) {
  InstallSetting(R"({"staminaRecoverGemCost":[50,100,200]})");
  // The number of recoveries so far is the index into the cost list, held within its bounds: 3 and
  // 9 both take the last entry, 200, and -1 takes the first, 50.
  const std::vector<std::pair<int, int>> cases = {{0, 50}, {1, 100}, {2, 200}, {3, 200}, {9, 200}, {-1, 50}};
  for (const auto& [recovered, cost] : cases) {
    SCOPED_TRACE(recovered);
    UserData user;
    user.staminaGemRecoveredCount = recovered;
    EXPECT_EQ(user.GetStaminaRecoverGemCost(), cost);
  }
  // An empty cost list must give 0 and not an index into nothing.
  InstallSetting("{}");
  EXPECT_EQ(UserData().GetStaminaRecoverGemCost(), 0);
}

TEST_F(AccountIIUser, SkipAdsByPassOrTestGroup) {
  // Fixes the test group, so that in the table below the passes alone decide.
  ABTestFlags::SetPlayerIDSource([] { return std::string("a"); });  // hashes to group A
  struct Case {
    const char* monthPass;
    const char* foreverPass;
    bool skip;
  };
  // What counts is "noads" anywhere in the pass id, in upper or lower case: forever_NOADS_2
  // matches, month_ads does not.
  for (const Case& c : std::vector<Case>{{"", "", false}, {"Month_NoAds", "", true}, {"", "forever_NOADS_2", true},
                                          {"month_ads", "forever_gold", false}}) {
    SCOPED_TRACE(std::string(c.monthPass) + "|" + c.foreverPass);
    UserData user;
    // The records keep their default values, since the rows differ only in the key; empty text
    // stands for no pass.
    if (*c.monthPass) user.monthPassRecordDict[c.monthPass] = std::make_shared<MonthPassRecordData>();
    if (*c.foreverPass) user.foreverPassRecordDict[c.foreverPass] = std::make_shared<ForeverPassRecordData>();
    EXPECT_EQ(user.IsSkipAds(), c.skip);
  }
  ABTestFlags::SetForceSkipAds(true);
  EXPECT_TRUE(UserData().IsSkipAds());
}

TEST_F(AccountIIUser, RefreshMissionRecordMerges) {
  UserDataPtr user = UserData::FromJson(FixtureJson("user.json"));
  MissionRecordDataPtr passBefore = user->missionRecordDict["season_c"];
  // Neither an empty node nor an object without missionRecord may clear or change what is there.
  user->RefreshMissionRecord(JSONNode());
  user->RefreshMissionRecord(JSONNode::Parse(R"({"other":1})"));
  EXPECT_EQ(user->missionRecordDict.size(), 2u);
  user->RefreshMissionRecord(
      JSONNode::Parse(R"({"missionRecord":{"Daily":{"summary":{"score":90}},"Weekly":{"summary":{"score":5}}}})"));
  // Daily is replaced and Weekly added, which makes three with season_c, a record the update does
  // not name.
  EXPECT_EQ(user->missionRecordDict.size(), 3u);
  EXPECT_EQ(user->missionRecordDict["Daily"]->totalScore, 90);
  EXPECT_EQ(user->missionRecordDict["Daily"]->id, "Daily");
  EXPECT_EQ(user->missionRecordDict["Weekly"]->totalScore, 5);
  // The same pointer as before, so the record was left alone and not rebuilt.
  EXPECT_EQ(user->missionRecordDict["season_c"], passBefore);
}

TEST_F(AccountIIUser, CredentialsStayOutOfLogsAndDebugText) {
  // Starts before the decoding, so that the lines of reading, saving and loading are all looked
  // at.
  Engine::LogCapture log;
  UserDataPtr user = UserData::FromJson(FixtureJson("user.json"));
  user->SetJWT("jwt-secret-value");
  user->SaveToDevice();
  // Makes the next read load the store from disk, which brings the loading code's log lines into
  // the check.
  PlayerPrefs::ResetForTests();
  UserDataPtr local = UserData::LocalUserData();
  const std::string debug = UserData::ToJson(user);
  // The debug text must hold the id, or the searches for secrets would also pass on empty text.
  EXPECT_NE(debug.find("p-7c21"), std::string::npos);
  for (const std::string& secret : {std::string("g-fixture-token"), std::string("auth-fixture-id"),
                                    std::string("jwt-secret-value"), local->deviceToken}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(debug.find(secret), std::string::npos);
    EXPECT_EQ(UserData::ToJson(local).find(secret), std::string::npos);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  }
}

// Records cut off inside a token (a sign-in answer inside the login token, a user record inside
// the guest token, a row inside any text) are reported by source and byte offset: no log line
// holds any part of the token that was read.
TEST_F(AccountIIUser, TruncatedRecordsLeaveNoTokenInTheLog) {
  struct Source {
    std::string text;
    std::vector<std::string> tokens;
  };
  const std::vector<Source> sources = {
      {ReadFixture("user.json"), {"g-fixture-token", "auth-fixture-id", "tamsin@example.invalid"}},
      {ReadFixture("login_payload.json"), {"fixture.jwt.signature", "g-fixture-token"}},
  };
  Engine::LogCapture log;
  // Searching an empty log finds nothing wrong, so this count has to prove that failures were
  // logged at all.
  int reports = 0;
  for (const Source& source : sources) {
    for (const std::string& token : source.tokens) {
      const size_t at = source.text.find(token);
      ASSERT_NE(at, std::string::npos) << token;
      // Tries a break after each character of the token. For the guest token, a read of 5 makes
      // the text end in "g-fix".
      for (size_t read = 1; read <= token.size(); ++read) {
        const std::string cut = source.text.substr(0, at + read);
        // Drops the lines of the previous length, so the ones checked below belong to this text.
        log.Clear();
        EXPECT_EQ(UserData::FromJson(cut), nullptr);
        // From here the same broken text goes through the other readers in turn, as a sign-in
        // answer, a mission record and a stage row, since each could log it in its own way.
        const JSONNode answer = JSONNode::Parse(cut, "SignIn");
        LoginPayload::Records records;
        LoginPayload::Apply(LoginPayload::TargetOf(records), answer);
        (void)UserData::FromJson(answer["user"]);
        JSONNode out;
        EXPECT_FALSE(RecordJson::ParseText(cut, "MissionData", out));
        (void)Data::RecordText::ParseRow(cut, "StageData");
        for (const auto& line : log.Lines()) {
          // The parser fails where the text ends, so the reported byte equals the length of the
          // text.
          if (line.text.find("malformed JSON: parse error at byte " + std::to_string(cut.size())) != std::string::npos)
            ++reports;
          // One to three characters could turn up in an ordinary log message by chance, so the
          // search starts at four.
          if (read >= 4) EXPECT_EQ(line.text.find(token.substr(0, read)), std::string::npos) << line.text;
          EXPECT_EQ(line.text.find("last read"), std::string::npos) << line.text;
        }
      }
    }
  }
  EXPECT_GT(reports, 0);  // the failures were reported, by source and offset
}

// A save interrupted before its rename leaves a temporary copy of the store; a store that cannot
// be read is set aside. Tokens stay in owner-only files of the store and nowhere else.
TEST_F(AccountIIUser, TokensStayInTheOwnerOnlyStore) {
  namespace fs = std::filesystem;
  Engine::LogCapture log;
  UserData::FromJson(FixtureJson("user.json"))->SaveToDevice();
  // Keeps the token of the first store; once that store is set aside the device may get another,
  // and the search below looks for this one.
  const std::string deviceToken = UserData::LocalUserData()->deviceToken;
  const fs::path store = PlayerPrefs::FilePath();
  const fs::path folder = store.parent_path();
  std::ifstream in(store, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the store is loaded again.
  std::ofstream(folder / ".prefs.json.Ab12Cd", std::ios::binary) << saved;  // a save killed mid-way

  PlayerPrefs::ResetForTests();
  // This read loads the store, which must ignore the leftover copy and, as the next line checks,
  // remove it.
  EXPECT_EQ(UserData::LocalUserData()->guessToken, "g-fixture-token");
  EXPECT_FALSE(fs::exists(folder / ".prefs.json.Ab12Cd"));

  // Five characters into the token, so the store ends in "g-fix". The search for "g-fixture" below
  // does not match that file, which leaves the device token to identify it.
  const size_t inToken = saved.find("g-fixture-token") + 5;
  std::ofstream(store, std::ios::binary | std::ios::trunc) << saved.substr(0, inToken);
  ::chmod(store.c_str(), 0644);
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(UserData::LocalUserData()->guessToken, "");
  // Writes a new store beside the one set aside, so both are there for the walk through the
  // folder.
  PlayerPrefs::Save();

  int holders = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // Looks for the beginning of the guest token or the whole device token; files with neither are
    // of no interest here.
    const bool holds = text.find("g-fixture") != std::string::npos || text.find(deviceToken) != std::string::npos;
    if (!holds) continue;
    ++holders;
    const std::string name = entry.path().filename().string();
    // Calling rfind with position 0 tests for a prefix, so whatever follows "prefs.json.corrupt-"
    // is accepted.
    EXPECT_TRUE(name == "prefs.json" || name.rfind("prefs.json.corrupt-", 0) == 0) << name;
    // The mode must be exactly read and write for the owner. The broken store was opened up to
    // 0644 above, so setting it aside has to narrow its permissions again.
    EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
  EXPECT_GE(holders, 1);  // the store set aside
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("g-fixture"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(deviceToken), std::string::npos) << line.text;
  }
}

}  // namespace

// A hostile client against the real server: battle reports and skill trees that no play could
// have produced are refused and grant nothing; the honest ones the game sends still pass.
#include "tests/server/Rows.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;

class Forged : public ServerTest {
 public:
  // What the account holds and was issued, every row as text, to compare before and after.
  std::string Holdings(const std::string& id) {
    Rows rows(accountFile());
    std::string out;
    for (const char* sql : {
             "SELECT gold, gem_paid, gem_free, stone, rank, rank_exp, stamina, last_stamina_time, team_set, "
             "tutorial_reported FROM accounts WHERE id = ?",
             "SELECT item_id, quantity, info FROM inventory WHERE account_id = ? ORDER BY item_id",
             "SELECT mission_id, task_id, progress, claimed FROM mission_tasks WHERE account_id = ? ORDER BY 1, 2",
             "SELECT theater_id, ratings, completed_count FROM theater_records WHERE account_id = ?",
             "SELECT theater_id, score, grade FROM daily_records WHERE account_id = ?",
             "SELECT path, currency, delta FROM ledger WHERE account_id = ? ORDER BY rowid",
             "SELECT battle_id, reported FROM battles WHERE account_id = ? ORDER BY rowid"}) {
      for (const auto& row : rows.Query(sql, id)) {
        for (const auto& column : row) out += column + "|";
        out += "\n";
      }
      out += "--\n";
    }
    return out;
  }
  std::string Enter(const Account& acc, const std::string& theater = "Sample_1") {
    Answer a = Authed("/enterBattle", acc.jwt, {{"theaterID", theater}});
    EXPECT_EQ(a.code(), 0) << a.http.body;
    return a.code() == 0 ? a.data().value("battleID", "") : "";
  }
  // A battle record as the game writes it.
  static Json Record(const std::string& battle, std::vector<int> stages, int kills, int bosses,
                     const std::string& theater = "Sample_1") {
    return {{"theaterID", theater},      {"battleID", battle},          {"completedStageIDList", stages},
            {"totalStageAmount", 3},     {"midBossStageIndexList", {2}}, {"rewardRuntimeAbilityList", Json::object()},
            {"usedCharacterIDList", {1001, 1002}}, {"deadCharacterIDList", Json::array()}, {"clearTime", -1},
            {"isTimeAttack", false},      {"maxDamageApplied", 457},     {"totalDamageApplied", 14928},
            {"damageReceived", 877},      {"bonusActionCount", 0},       {"enemyKillCount", kills},
            {"bossKillCount", bosses}};
  }
  Answer Report(const Account& acc, const Json& record) {
    return Authed("/battleReport", acc.jwt, {{"theaterID", record["theaterID"]}, {"battleRecord", record}});
  }
};

// Sample_1 is stages 101, 102 and 103. Their waves spawn 7, 11 and 3 enemies (the last stage's
// Warden the one boss) and each battlefield's spawner one more: 24 at most.
TEST_F(Forged, AReportNoRunCouldMakeIsRefusedWithNothingGrantedAndTheBattleStaysOpen) {
  const Account acc = NewAccount();
  const std::string battle = Enter(acc);
  now_ += 128;  // as long as the shipped victory run
  const std::string before = Holdings(acc.id);
  struct Row {
    const char* name;
    std::vector<int> stages;
    int kills, bosses;
    const char* refusal;
  } rows[] = {
      {"the stages 1, 2, 3 of no theater", {1, 2, 3}, 21, 1, "StageNotInTheater"},
      {"one stage three times", {101, 101, 101}, 21, 1, "StageNotInTheater"},
      {"out of their order", {102, 101, 103}, 21, 1, "StageNotInTheater"},
      {"a stage past the theater's", {101, 102, 103, 103}, 21, 1, "StageNotInTheater"},
      {"100,000 kills", {101, 102, 103}, 100000, 1, "KillsOutOfReach"},
      {"one kill past what the stages spawn", {101, 102, 103}, 25, 1, "KillsOutOfReach"},
      {"two bosses of a theater with one", {101, 102, 103}, 21, 2, "KillsOutOfReach"},
      {"a stop in stage 102 with more than 101 and 102 spawn", {101}, 8 + 12 + 1, 0, "KillsOutOfReach"},
  };
  for (const Row& row : rows) {
    const Answer a = Report(acc, Record(battle, row.stages, row.kills, row.bosses));
    EXPECT_EQ(a.http.status, 200) << row.name;
    EXPECT_EQ(a.code(), 1) << row.name << " " << a.http.body;
    EXPECT_EQ(a.data(), row.refusal) << row.name;
    EXPECT_EQ(Holdings(acc.id), before) << row.name;
  }
  // The battle is still open: its true report gets the full clear, as a first report would.
  const Answer honest = Report(acc, Record(battle, {101, 102, 103}, 23, 1));
  ASSERT_EQ(honest.code(), 0) << honest.http.body;
  EXPECT_EQ(honest.data()["gold"], 90);
  EXPECT_EQ(honest.data()["newCompletedRating"], Json::array({"1", "2"}));
  EXPECT_EQ(honest.data()["rankEXP"], 120);
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT progress FROM mission_tasks WHERE account_id = ? AND task_id = 'p_kill'", acc.id), 23);
  EXPECT_EQ(Report(acc, Record(battle, {101, 102, 103}, 23, 1)).data(), "BattleAlreadyReported");
}

// The least a clear of Sample_1 takes: the one wait between waves of 101 and of 102 (1.5 s each)
// and after each of the first two battlefields the 2 s wait and the 0.4 s loading fade: 7.8 s,
// 7 whole seconds on the server's clock. A stop after 101 alone: its 1.5 s.
TEST_F(Forged, AReportSoonerThanTheBattlesOwnWaitsIsRefused) {
  const Account acc = NewAccount();
  struct Row {
    const char* name;
    std::vector<int> stages;
    std::vector<int> seconds;  // after entering, each report of the same battle in turn
    std::vector<int> codes;
  } rows[] = {
      {"the full clear", {101, 102, 103}, {0, 6, 7}, {1, 1, 0}},
      {"the first stage only", {101}, {0, 1}, {1, 0}},
  };
  for (const Row& row : rows) {
    const std::string battle = Enter(acc);
    const std::int64_t entered = now_.load();
    for (size_t i = 0; i < row.seconds.size(); ++i) {
      now_ = entered + row.seconds[i];
      const std::string before = Holdings(acc.id);
      const Answer a = Report(acc, Record(battle, row.stages, 0, 0));
      EXPECT_EQ(a.code(), row.codes[i]) << row.name << " after " << row.seconds[i] << " s: " << a.http.body;
      if (row.codes[i] != 0) {
        EXPECT_EQ(a.data(), "ReportTooEarly") << row.name;
        EXPECT_EQ(Holdings(acc.id), before) << row.name;
      }
    }
  }
  // The tutorial's battle is issued by no request: its report has no time to check.
  EXPECT_EQ(Report(acc, Record("tutorial", {101, 102, 103}, 0, 0)).code(), 0);
}

// The skill tree of the shipped table: node 1 (rank 1, three levels, 100 gold a level), its
// children 2 (rank 5, three levels, 100 gold a level) and 3 (rank 5, one level, 200 gold), 2 and 3
// exclusive; one level per rank.
TEST_F(Forged, ASkillTreeAgainstTheRulesIsRefusedWithNothingCharged) {
  const Account acc = NewAccount();
  auto save = [&](std::vector<int> tree, int price) {
    return Authed("/setTeamSkillTree", acc.jwt, {{"slotID", "0"}, {"skillTree", tree}, {"price", price}});
  };
  auto setRank = [&](int rank) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(accountFile().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const std::string sql = "UPDATE accounts SET rank = " + std::to_string(rank) + " WHERE id = '" + acc.id + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  struct Row {
    const char* name;
    int rank;
    std::vector<int> tree;
    int price;
    const char* refusal;  // empty: bought
  } rows[] = {
      {"a rank-1 account buys a rank-5 child without its parent", 1, {2}, 100, "RankTooLow"},
      {"and with its parent, still below the child's rank", 1, {1, 2}, 200, "RankTooLow"},
      {"at rank 5 the child without its parent", 5, {2}, 100, "NoParentPicked"},
      {"the child before its parent", 5, {2, 1}, 200, "NoParentPicked"},
      {"the parent and then the child", 5, {1, 2}, 200, ""},
      {"the other of the exclusive pair", 5, {1, 2, 3}, 200, "ExclusiveInGroup"},
      {"a stored level left out", 5, {1}, 0, "NodeRemoved"},
      {"a right tree at a wrong price", 5, {1, 2, 1}, 1, "WrongPrice"},
      {"the root to its three levels", 5, {1, 2, 1, 1}, 200, ""},
      {"a fourth level", 5, {1, 2, 1, 1, 1}, 100, "MaxLevelReached"},
      {"a second level of a node whose rank is not below its levels", 5, {1, 2, 1, 1, 2}, 100, ""},
      {"a sixth level at rank 5", 5, {1, 2, 1, 1, 2, 2}, 100, "NotEnoughPoints"},
      {"the sixth at rank 6", 6, {1, 2, 1, 1, 2, 2}, 100, ""},
      {"a fourth level of node 2", 7, {1, 2, 1, 1, 2, 2, 2}, 100, "MaxLevelReached"},
      {"a node the table lacks", 7, {1, 2, 1, 1, 2, 2, 99}, 0, "NoSuchNode"},
  };
  for (const Row& row : rows) {
    setRank(row.rank);
    const std::string before = Holdings(acc.id);
    const Answer a = save(row.tree, row.price);
    if (*row.refusal) {
      EXPECT_EQ(a.code(), 1) << row.name << " " << a.http.body;
      EXPECT_EQ(a.data(), row.refusal) << row.name;
      EXPECT_EQ(Holdings(acc.id), before) << row.name;
    } else {
      ASSERT_EQ(a.code(), 0) << row.name << " " << a.http.body;
      EXPECT_EQ(a.data()["team"]["skillTree"], Json(row.tree)) << row.name;
      Rows db(accountFile());
      EXPECT_EQ(db.Int("SELECT gold FROM accounts WHERE id = ?", acc.id), a.data()["gold"].get<int>()) << row.name;
    }
  }
  Rows db(accountFile());
  EXPECT_EQ(db.Int("SELECT gold FROM accounts WHERE id = ?", acc.id), 6000 - 200 - 200 - 100 - 100);
}

}  // namespace

// Missions by the day and the week: task progress from the server's own events (sign-ins,
// battle reports), task claims once, score rewards once.
#include <algorithm>
#include <climits>

#include "server/Api.h"

namespace Korvane::Server {

namespace {

constexpr std::int64_t kDay = 86400;
// Limit handed to StrList for a claim that names several tasks. Claiming all is not bound by it,
// because that list comes from the mission's own task table.
constexpr size_t kMaxTasks = 32;

// Integer division rounds toward zero, so a time before 1970 that is not on a day boundary needs
// one more day taken off: -1 gives 0 - 1 = -1 day, or -86400, while 90000 gives 86400.
std::int64_t FloorDay(std::int64_t t) { return (t / kDay - ((t % kDay != 0) && (t < 0))) * kDay; }

// A mission pass season: one period from its start to its end, scored by pass levels.
bool IsPass(const Json& mission) { return mission.contains("levelScore"); }

// Achievements and the home chapters' rewards never reset: their one period starts at 0 and has
// no end.
bool IsForever(const Json& mission) { return mission.value("period", std::string()) == "forever"; }

// The theater a task is tied to ("extraInfo": {"theater": id}); empty for none.
std::string TaskTheater(const Json& task) {
  // The object check has to come first, because value() throws on JSON that is not an object; a
  // missing or odd extraInfo thus reads as no theater.
  const Json extra = task.value("extraInfo", Json());
  return extra.is_object() ? extra.value("theater", std::string()) : std::string();
}

// The home chapters' rewards: their theater tasks follow the best progress there, not events.
bool IsChapterRewards(const Json& mission) { return mission.value("id", std::string()) == "Home"; }

// The period a mission runs in at `now`: the UTC day, or the week from Monday; a pass's season.
std::int64_t PeriodStart(const Json& mission, std::int64_t now) {
  // The start is part of the database key, so a season's rows share one key whatever `now` is.
  if (IsPass(mission)) return mission.value("startTime", std::int64_t{0});
  if (IsForever(mission)) return 0;
  const std::int64_t day = FloorDay(now);
  // Any period other than "week", a missing one included, runs by the day.
  if (mission.value("period", std::string()) != "week") return day;
  // Counts days since Monday, 0 to 6. Day 0 gives (0 + 7 + 3) % 7 = 3, a Thursday; day 4 gives 14
  // % 7 = 0, a Monday. The added 7 keeps the sum positive for days before 1970, where % yields a
  // negative remainder.
  const std::int64_t weekday = ((day / kDay) % 7 + 7 + 3) % 7;  // 1970-01-01 was a Thursday
  return day - weekday * kDay;
}

// Expects the start that PeriodStart returned for the same mission. The end is exclusive: a week's
// end is the start of the next one. For missions that never reset, 0 stands for no end.
std::int64_t PeriodEnd(const Json& mission, std::int64_t start) {
  if (IsPass(mission)) return mission.value("endTime", std::int64_t{0});
  if (IsForever(mission)) return 0;
  return start + (mission.value("period", std::string()) == "week" ? 7 : 1) * kDay;
}

}  // namespace

// The pointer refers into content_, so it holds only while that list is left unchanged. With
// duplicate ids the first entry wins.
const Json* Api::FindMission(const std::string& id) const {
  for (const Json& m : content_.missions)
    if (m.is_object() && m.value("id", std::string()) == id) return &m;
  return nullptr;
}

const Json* Api::FindPass(const std::string& id) const {
  for (const Json& m : content_.passes)
    if (m.is_object() && m.value("id", std::string()) == id) return &m;
  return nullptr;
}

// Adds the amount to each task of the given type, in missions and passes alike. Nothing resets old
// progress: a new day or week changes period_start, so the next event opens a fresh row. Stored
// progress may run past the task's count; MissionRecord caps it for display.
void Api::MissionEvent(const std::string& account, int taskType, std::int64_t amount, std::int64_t now,
                       const std::string& theater) {
  if (amount <= 0) return;
  for (const Json* list : {&content_.missions, &content_.passes})
  for (const Json& mission : *list) {
    if (!mission.is_object()) continue;
    // Kept in a named variable because items() only refers to its object; called on a temporary,
    // it could leave the loop reading destroyed data.
    const Json tasks = mission.value("task", Json::object());
    for (const auto& [taskId, task] : tasks.items()) {
      if (!task.is_object() || task.value("taskType", 0) != taskType) continue;
      // An untied task counts events from everywhere, a tied one only those of its own theater.
      // Tied chapter tasks are left to TheaterTaskProgress, since adding events here would mix a
      // sum with a best value.
      if (const std::string tied = TaskTheater(task); !tied.empty() && (IsChapterRewards(mission) || tied != theater))
        continue;
      // The conflict clause needs a unique key over these four columns. Both MINs hold progress
      // within a signed 32-bit integer: 2147483000 plus 1000 stores 2147483647. The claimed flag
      // is not named, so progress made after a claim leaves it as it was.
      db_.Prepare("INSERT INTO mission_tasks(account_id, mission_id, period_start, task_id, progress) "
                  "VALUES(?1, ?2, ?3, ?4, MIN(?5, 2147483647)) ON CONFLICT(account_id, mission_id, period_start, task_id) "
                  "DO UPDATE SET progress = MIN(progress + excluded.progress, 2147483647)")
          .Bind(1, account).Bind(2, mission.value("id", std::string())).Bind(3, PeriodStart(mission, now)).Bind(4, taskId)
          .Bind(5, amount)
          .Run();
    }
  }
}

// Takes the progress reached so far, not an increase, and keeps the maximum. Reports of 3, 5 and
// then 4 leave 5, so repeating a report does no harm.
void Api::TheaterTaskProgress(const std::string& account, const std::string& theaterID, std::int64_t progress,
                              std::int64_t now) {
  if (progress <= 0 || theaterID.empty()) return;
  for (const Json& mission : content_.missions) {
    if (!mission.is_object() || !IsChapterRewards(mission)) continue;
    const Json tasks = mission.value("task", Json::object());
    for (const auto& [taskId, task] : tasks.items()) {
      // The theater alone selects the task; its taskType is not compared. Untied tasks cannot
      // match, because an empty theaterID was turned away at the top.
      if (!task.is_object() || TaskTheater(task) != theaterID) continue;
      db_.Prepare("INSERT INTO mission_tasks(account_id, mission_id, period_start, task_id, progress) "
                  "VALUES(?1, ?2, ?3, ?4, MIN(?5, 2147483647)) ON CONFLICT(account_id, mission_id, period_start, task_id) "
                  "DO UPDATE SET progress = MAX(progress, excluded.progress)")
          .Bind(1, account).Bind(2, mission.value("id", std::string())).Bind(3, PeriodStart(mission, now)).Bind(4, taskId)
          .Bind(5, progress)
          .Run();
    }
  }
}

// Builds the reply from the mission's definition and fills in what the database holds for the
// current period; it writes nothing. A task without a row shows progress 0 and unclaimed.
Json Api::MissionRecord(const std::string& account, const Json& mission, std::int64_t now) {
  const std::string id = mission.value("id", std::string());
  const std::int64_t start = PeriodStart(mission, now);
  Json tasks = Json::object();
  const Json taskTable = mission.value("task", Json::object());
  for (const auto& [taskId, task] : taskTable.items()) {
    auto t = db_.Prepare("SELECT progress, claimed FROM mission_tasks WHERE account_id = ?1 AND mission_id = ?2 AND "
                         "period_start = ?3 AND task_id = ?4");
    const bool found = t.Bind(1, account).Bind(2, id).Bind(3, start).Bind(4, taskId).Step();
    const std::int64_t count = task.value("count", std::int64_t{1});
    // Columns are read only when Step found a row. A count of 5 with 8 stored shows 5. canClaim
    // below compares just these two numbers, so claiming a task does not turn it off.
    const std::int64_t progress = found ? std::min(t.Int(0), count) : 0;
    const bool claimed = found && t.Int(1) != 0;
    tasks[taskId] = {{"id", taskId}, {"count", count}, {"progress", progress}, {"claimed", claimed},
                     {"canClaim", progress >= count}, {"taskType", task.value("taskType", 0)}};
  }
  auto sc = db_.Prepare("SELECT score, claimed_rewards, classes FROM mission_scores WHERE account_id = ?1 AND "
                        "mission_id = ?2 AND period_start = ?3");
  std::int64_t score = 0;
  // Class 0 is held by everyone, and ClassOf gives 0 to a reward that names no class, so such
  // rewards need no joining.
  Json claimedRewards = Json::array(), classes = Json::array({0});
  if (sc.Bind(1, account).Bind(2, id).Bind(3, start).Step()) {
    score = sc.Int(0);
    // With exceptions switched off, unreadable text gives a discarded value instead of throwing;
    // that is no array, so the defaults take over.
    claimedRewards = Json::parse(sc.Text(1), nullptr, false);
    if (!claimedRewards.is_array()) claimedRewards = Json::array();
    classes = Json::parse(sc.Text(2), nullptr, false);
    if (!classes.is_array()) classes = Json::array({0});
  }
  Json record = {{"startTime", start}, {"endTime", PeriodEnd(mission, start)}, {"task", tasks},
                 {"summary", {{"score", score}, {"claimedReward", claimedRewards}}}};
  // ClaimPassRewards and MissionPassRequest read this field, and only a mission with a levelScore
  // has it.
  if (IsPass(mission)) record["class"] = classes;
  return record;
}

// Serves missions and passes, for one task, a list or all. A single claim fails with a reason,
// while the other two skip what cannot be claimed and still answer Ok, possibly with no items.
Reply Api::ClaimMissionTasks(const Session& s, const Json& body, bool pass, TaskClaim claim, std::int64_t now) {
  const bool all = claim == TaskClaim::All;
  const bool single = claim == TaskClaim::One;
  std::string missionId, taskId;
  std::vector<std::string> wanted;
  if (!Str(body, pass ? "missionPassID" : "missionID", 128, missionId) ||
      (single && !Str(body, "taskID", 128, taskId)) ||
      (!all && !single && !StrList(body, "taskID", kMaxTasks, 128, wanted)))
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json* mission = pass ? FindPass(missionId) : FindMission(missionId);
  if (!mission) return Reply::Fail(kFail, "NoSuchMission");
  const Json tasks = mission->value("task", Json::object());
  if (all) {
    for (const auto& [id, task] : tasks.items()) wanted.push_back(id);
  } else if (single) {
    wanted.push_back(taskId);
  } else {
    std::vector<std::string> distinct;
    // Keeps the first of each id in the order sent: a, b, a becomes a, b.
    for (const std::string& t : wanted)
      if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) distinct.push_back(t);
    wanted = std::move(distinct);
  }
  const std::string id = mission->value("id", std::string());
  // Only the current period can be claimed: once a daily mission passes midnight UTC, the previous
  // day's finished tasks are no longer found under this key.
  const std::int64_t start = PeriodStart(*mission, now);
  Json items = Json::array();
  std::int64_t gained = 0;
  for (const std::string& taskId : wanted) {
    auto task = tasks.find(taskId);
    if (task == tasks.end()) {
      if (single) return Reply::Fail(kFail, "NoSuchTask");
      continue;
    }
    auto t = db_.Prepare("SELECT progress, claimed FROM mission_tasks WHERE account_id = ?1 AND mission_id = ?2 AND "
                         "period_start = ?3 AND task_id = ?4");
    const bool found = t.Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, taskId).Step();
    // The row is checked before its columns are read. The default count of 1 must match the one in
    // MissionRecord, or the reply would show a task as claimable that is refused here.
    if (!found || t.Int(1) != 0 || t.Int(0) < task->value("count", std::int64_t{1})) {
      if (single) return Reply::Fail(kFail, "TaskNotClaimable");
      continue;
    }
    // The flag belongs to this period's row, so a daily or weekly task can be claimed again in its
    // next period.
    db_.Prepare("UPDATE mission_tasks SET claimed = 1 WHERE account_id = ?1 AND mission_id = ?2 AND period_start = ?3 AND task_id = ?4")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, taskId)
        .Run();
    for (const Json& item : task->value("reward", Json::array())) {
      Credit(s.account, item);
      items.push_back(item);
    }
    // A negative score counts as 0, so a claim cannot lower the total.
    gained += std::max<std::int64_t>(task->value("score", std::int64_t{0}), 0);
  }
  if (gained > 0)
    db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, score) VALUES(?1, ?2, ?3, MIN(?4, 2147483647)) "
                "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET score = MIN(score + excluded.score, 2147483647)")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, gained)
        .Run();
  // Read again after the writes, so the reply carries the new flags and score.
  return Reply::Ok({{"missionRecord", MissionRecord(s.account, *mission, now)}, {"item", items}});
}

// Grants every reward the score has reached and that is not yet claimed. The score is compared,
// not spent: at 60, rewards set at 20 and 50 are given and one at 100 waits.
Reply Api::ClaimMissionScoreRewards(const Session& s, const Json& body, std::int64_t now) {
  std::string missionId;
  if (!Str(body, "missionID", 128, missionId)) return Reply::Fail(kBadRequest, "BadRequest");
  const Json* mission = FindMission(missionId);
  if (!mission) return Reply::Fail(kFail, "NoSuchMission");
  const Json record = MissionRecord(s.account, *mission, now);
  const std::int64_t score = record["summary"]["score"].get<std::int64_t>();
  Json claimed = record["summary"]["claimedReward"];
  Json items = Json::array(), ids = Json::array();
  const Json rewards = mission->value("reward", Json::object());
  for (const auto& [rewardId, reward] : rewards.items()) {
    // A reward without a score falls back to the largest 64-bit value, which the capped total
    // cannot reach, so it is never granted.
    if (!reward.is_object() || reward.value("score", INT64_MAX) > score) continue;
    if (std::find(claimed.begin(), claimed.end(), Json(rewardId)) != claimed.end()) continue;
    for (const Json& item : reward.value("item", Json::array())) {
      Credit(s.account, item);
      items.push_back(item);
    }
    claimed.push_back(rewardId);
    ids.push_back(rewardId);
  }
  // Replaces the whole stored list, which works because `claimed` began as the list read above.
  // The score and classes of an existing row stay untouched.
  db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, claimed_rewards) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET claimed_rewards = excluded.claimed_rewards")
      .Bind(1, s.account).Bind(2, mission->value("id", std::string())).Bind(3, PeriodStart(*mission, now)).Bind(4, claimed.dump())
      .Run();
  return Reply::Ok({{"newClaimedItem", items}, {"missionRecord", MissionRecord(s.account, *mission, now)},
                    {"newClaimedRewardID", ids}});
}

Json Api::MissionRecords(const std::string& account, std::int64_t now) {
  Json records = Json::object();
  // Both lists fill one object keyed by id, so ids must differ between missions and passes, or the
  // pass would replace the mission's record.
  for (const Json* list : {&content_.missions, &content_.passes})
    for (const Json& mission : *list)
      if (mission.is_object()) records[mission.value("id", std::string())] = MissionRecord(account, mission, now);
  return records;
}

Reply Api::GetMissionRecord(const Session& s, std::int64_t now) {
  return Reply::Ok({{"missionRecord", MissionRecords(s.account, now)}});
}

// ---- Mission pass

namespace {

int ClassOf(const Json& reward) { return static_cast<int>(reward.value("class", std::int64_t{0})); }

}  // namespace

// Appends the granted items to `items` and returns the ids of the new rewards. It does not check
// that the season is running; MissionPassRequest does so before calling.
Json Api::ClaimPassRewards(const std::string& account, const Json& pass, std::int64_t now, Json& items) {
  const Json record = MissionRecord(account, pass, now);
  const std::int64_t levelScore = pass.value("levelScore", std::int64_t{0});
  // Only full levels count: 250 points at 100 a level make level 2. The test also keeps a missing
  // levelScore from dividing by zero.
  const std::int64_t level = levelScore > 0 ? record["summary"]["score"].get<std::int64_t>() / levelScore : 0;
  const Json classes = record["class"];
  Json claimed = record["summary"]["claimedReward"], ids = Json::array();
  const Json rewards = pass.value("reward", Json::object());
  for (const auto& [rewardId, reward] : rewards.items()) {
    if (!reward.is_object() || reward.value("lv", INT64_MAX) > level) continue;
    // Classes are matched by membership, not rank, so holding 2 alone would not open class 1
    // rewards. A reward skipped here is not marked claimed, so joining later still grants it for
    // levels already reached.
    if (std::find(classes.begin(), classes.end(), Json(ClassOf(reward))) == classes.end()) continue;
    if (std::find(claimed.begin(), claimed.end(), Json(rewardId)) != claimed.end()) continue;
    for (const Json& item : reward.value("item", Json::array())) {
      Credit(account, item);
      items.push_back(item);
    }
    claimed.push_back(rewardId);
    ids.push_back(rewardId);
  }
  db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, claimed_rewards) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET claimed_rewards = excluded.claimed_rewards")
      .Bind(1, account).Bind(2, pass.value("id", std::string())).Bind(3, PeriodStart(pass, now)).Bind(4, claimed.dump())
      .Run();
  return ids;
}

// LevelUp buys points and returns without claiming. The other steps end in ClaimPassRewards, the
// join steps after payment.
Reply Api::MissionPassRequest(const Session& s, const Json& body, PassStep step, std::int64_t now) {
  std::string passId;
  if (!Str(body, "missionPassID", 128, passId)) return Reply::Fail(kBadRequest, "BadRequest");
  const Json* pass = FindPass(passId);
  if (!pass) return Reply::Fail(kFail, "NoSuchPass");
  const std::string id = pass->value("id", std::string());
  const std::int64_t start = PeriodStart(*pass, now);
  if (now < start || now >= PeriodEnd(*pass, start)) return Reply::Fail(kFail, "PassNotRunning");
  // The pair of a string and a number becomes an object with the id as its key and the quantity as
  // its value, the form handed to PayCost.
  auto gemCost = [](const Json& item) { return Json{{item.value("id", std::string("1_1")), item.value("quantity", std::int64_t{0})}}; };
  if (step == PassStep::LevelUp) {
    const std::int64_t levelScore = pass->value("levelScore", std::int64_t{0});
    if (levelScore <= 0) return Reply::Fail(kFail, "NoLevels");
    // Payment comes before the score is written, so a refused payment leaves the level alone. One
    // purchase adds a full level's points and keeps the remainder: 250 becomes 350 at 100 a level.
    if (!PayCost(s.account, path_, gemCost(pass->value("levelUpGem", Json::object())), now))
      return Reply::Fail(kFail, "NotEnoughGem");
    db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, score) VALUES(?1, ?2, ?3, MIN(?4, 2147483647)) "
                "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET score = MIN(score + excluded.score, 2147483647)")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, levelScore)
        .Run();
    const Json record = MissionRecord(s.account, *pass, now);
    return Reply::Ok({{"score", record["summary"]["score"]}, {"gemP", Balance(s.account, "gem_paid")},
                      {"gemF", Balance(s.account, "gem_free")}});
  }
  Json data = Json::object();
  if (step == PassStep::JoinVip || step == PassStep::JoinVvip) {
    const bool vvip = step == PassStep::JoinVvip;
    Json classes = MissionRecord(s.account, *pass, now)["class"];
    const int joined = vvip ? 2 : 1;
    // Checked before payment, so a repeated join costs nothing. Joining as vvip also grants class
    // 1, so a later vip request ends here too.
    if (std::find(classes.begin(), classes.end(), Json(joined)) != classes.end()) return Reply::Fail(kFail, "AlreadyJoined");
    if (!PayCost(s.account, path_, gemCost(pass->value(vvip ? "vvipGem" : "vipGem", Json::object())), now))
      return Reply::Fail(kFail, "NotEnoughGem");
    // Adds the lower class as well: [0] becomes [0, 1, 2] for vvip and [0, 1] for vip. Classes
    // already held are not added twice.
    for (int c = 1; c <= joined; ++c)
      if (std::find(classes.begin(), classes.end(), Json(c)) == classes.end()) classes.push_back(c);
    db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, classes) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET classes = excluded.classes")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, classes.dump())
        .Run();
    // Setting gemP also marks the request as a join; the check near the end looks for this key
    // before refreshing the balances.
    data["gemP"] = Balance(s.account, "gem_paid");
    data["gemF"] = Balance(s.account, "gem_free");
  }
  Json items = Json::array();
  // Has to follow the write of the classes, because ClaimPassRewards reads them back from the
  // database; run earlier, it would miss the rewards just opened.
  data["newClaimedRewardID"] = ClaimPassRewards(s.account, *pass, now, items);
  data["newClaimedItem"] = items;
  data["missionRecord"] = MissionRecord(s.account, *pass, now);
  if (data.contains("gemP")) {  // the totals after the rewards, some of which may be gems
    data["gemP"] = Balance(s.account, "gem_paid");
    data["gemF"] = Balance(s.account, "gem_free");
  }
  return Reply::Ok(std::move(data));
}

}  // namespace Korvane::Server

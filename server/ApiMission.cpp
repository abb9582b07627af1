// Missions by the day and the week: task progress from the server's own events (sign-ins,
// battle reports), task claims once, score rewards once.
#include <algorithm>
#include <climits>

#include "server/Api.h"

namespace Korvane::Server {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr size_t kMaxTasks = 32;

std::int64_t FloorDay(std::int64_t t) { return (t / kDay - ((t % kDay != 0) && (t < 0))) * kDay; }

// The period a mission runs in at `now`: the UTC day, or the week from Monday.
std::int64_t PeriodStart(const Json& mission, std::int64_t now) {
  const std::int64_t day = FloorDay(now);
  if (mission.value("period", std::string()) != "week") return day;
  const std::int64_t weekday = ((day / kDay) % 7 + 7 + 3) % 7;  // 1970-01-01 was a Thursday
  return day - weekday * kDay;
}

std::int64_t PeriodEnd(const Json& mission, std::int64_t start) {
  return start + (mission.value("period", std::string()) == "week" ? 7 : 1) * kDay;
}

}  // namespace

const Json* Api::FindMission(const std::string& id) const {
  for (const Json& m : content_.missions)
    if (m.is_object() && m.value("id", std::string()) == id) return &m;
  return nullptr;
}

void Api::MissionEvent(const std::string& account, int taskType, std::int64_t amount, std::int64_t now) {
  if (amount <= 0) return;
  for (const Json& mission : content_.missions) {
    if (!mission.is_object()) continue;
    const Json tasks = mission.value("task", Json::object());
    for (const auto& [taskId, task] : tasks.items()) {
      if (!task.is_object() || task.value("taskType", 0) != taskType) continue;
      db_.Prepare("INSERT INTO mission_tasks(account_id, mission_id, period_start, task_id, progress) "
                  "VALUES(?1, ?2, ?3, ?4, MIN(?5, 2147483647)) ON CONFLICT(account_id, mission_id, period_start, task_id) "
                  "DO UPDATE SET progress = MIN(progress + excluded.progress, 2147483647)")
          .Bind(1, account).Bind(2, mission.value("id", std::string())).Bind(3, PeriodStart(mission, now)).Bind(4, taskId)
          .Bind(5, amount)
          .Run();
    }
  }
}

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
    const std::int64_t progress = found ? std::min(t.Int(0), count) : 0;
    const bool claimed = found && t.Int(1) != 0;
    tasks[taskId] = {{"id", taskId}, {"count", count}, {"progress", progress}, {"claimed", claimed},
                     {"canClaim", !claimed && progress >= count}, {"taskType", task.value("taskType", 0)}};
  }
  auto sc = db_.Prepare("SELECT score, claimed_rewards FROM mission_scores WHERE account_id = ?1 AND mission_id = ?2 AND period_start = ?3");
  std::int64_t score = 0;
  Json claimedRewards = Json::array();
  if (sc.Bind(1, account).Bind(2, id).Bind(3, start).Step()) {
    score = sc.Int(0);
    claimedRewards = Json::parse(sc.Text(1), nullptr, false);
    if (!claimedRewards.is_array()) claimedRewards = Json::array();
  }
  return {{"startTime", start}, {"endTime", PeriodEnd(mission, start)}, {"task", tasks},
          {"summary", {{"score", score}, {"claimedReward", claimedRewards}}}};
}

Reply Api::ClaimMissionTasks(const Session& s, const Json& body, const std::string& path, std::int64_t now) {
  auto mid = body.find("missionID");
  if (mid == body.end() || !mid->is_string()) return Reply::Fail(kBadRequest, "BadRequest");
  const Json* mission = FindMission(mid->get<std::string>());
  if (!mission) return Reply::Fail(kFail, "NoSuchMission");
  const Json tasks = mission->value("task", Json::object());
  std::vector<std::string> wanted;
  if (path == "/claimAllMissionTask") {
    for (const auto& [taskId, task] : tasks.items()) wanted.push_back(taskId);
  } else {
    auto tid = body.find("taskID");
    if (tid == body.end()) return Reply::Fail(kBadRequest, "BadRequest");
    if (path == "/claimMissionTask") {
      if (!tid->is_string()) return Reply::Fail(kBadRequest, "BadRequest");
      wanted.push_back(tid->get<std::string>());
    } else {
      if (!tid->is_array() || tid->size() > kMaxTasks) return Reply::Fail(kBadRequest, "BadRequest");
      for (const Json& t : *tid)
        if (t.is_string() && std::find(wanted.begin(), wanted.end(), t.get<std::string>()) == wanted.end())
          wanted.push_back(t.get<std::string>());
    }
  }
  const std::string id = mission->value("id", std::string());
  const std::int64_t start = PeriodStart(*mission, now);
  const bool single = path == "/claimMissionTask";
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
    if (!found || t.Int(1) != 0 || t.Int(0) < task->value("count", std::int64_t{1})) {
      if (single) return Reply::Fail(kFail, "TaskNotClaimable");
      continue;
    }
    db_.Prepare("UPDATE mission_tasks SET claimed = 1 WHERE account_id = ?1 AND mission_id = ?2 AND period_start = ?3 AND task_id = ?4")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, taskId)
        .Run();
    for (const Json& item : task->value("reward", Json::array())) {
      Credit(s.account, item);
      items.push_back(item);
    }
    gained += std::max<std::int64_t>(task->value("score", std::int64_t{0}), 0);
  }
  if (gained > 0)
    db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, score) VALUES(?1, ?2, ?3, MIN(?4, 2147483647)) "
                "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET score = MIN(score + excluded.score, 2147483647)")
        .Bind(1, s.account).Bind(2, id).Bind(3, start).Bind(4, gained)
        .Run();
  return Reply::Ok({{"missionRecord", MissionRecord(s.account, *mission, now)}, {"item", items}});
}

Reply Api::ClaimMissionScoreRewards(const Session& s, const Json& body, std::int64_t now) {
  auto mid = body.find("missionID");
  if (mid == body.end() || !mid->is_string()) return Reply::Fail(kBadRequest, "BadRequest");
  const Json* mission = FindMission(mid->get<std::string>());
  if (!mission) return Reply::Fail(kFail, "NoSuchMission");
  const Json record = MissionRecord(s.account, *mission, now);
  const std::int64_t score = record["summary"]["score"].get<std::int64_t>();
  Json claimed = record["summary"]["claimedReward"];
  Json items = Json::array(), ids = Json::array();
  const Json rewards = mission->value("reward", Json::object());
  for (const auto& [rewardId, reward] : rewards.items()) {
    if (!reward.is_object() || reward.value("score", INT64_MAX) > score) continue;
    if (std::find(claimed.begin(), claimed.end(), Json(rewardId)) != claimed.end()) continue;
    for (const Json& item : reward.value("item", Json::array())) {
      Credit(s.account, item);
      items.push_back(item);
    }
    claimed.push_back(rewardId);
    ids.push_back(rewardId);
  }
  db_.Prepare("INSERT INTO mission_scores(account_id, mission_id, period_start, claimed_rewards) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(account_id, mission_id, period_start) DO UPDATE SET claimed_rewards = excluded.claimed_rewards")
      .Bind(1, s.account).Bind(2, mission->value("id", std::string())).Bind(3, PeriodStart(*mission, now)).Bind(4, claimed.dump())
      .Run();
  return Reply::Ok({{"newClaimedItem", items}, {"missionRecord", MissionRecord(s.account, *mission, now)},
                    {"newClaimedRewardID", ids}});
}

Reply Api::GetMissionRecord(const Session& s, std::int64_t now) {
  Json records = Json::object();
  for (const Json& mission : content_.missions)
    if (mission.is_object()) records[mission.value("id", std::string())] = MissionRecord(s.account, mission, now);
  return Reply::Ok({{"missionRecord", records}});
}

}  // namespace Korvane::Server

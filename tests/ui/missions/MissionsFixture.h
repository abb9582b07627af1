/*
 * Gives mission UI tests a sample account, a mission table read from the content JSON, and helpers
 * that file progress and read back the listed cells. SetUp fills the table in RuntimeData after
 * the base account is ready; a test then files records with SetRecord and, if it needs a home
 * screen, calls UseHome. That host source points into the fixture, so TearDown removes it before
 * the base is torn down.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TaskRecordData.h"
#include "Programme/UI/Mission/MissionTaskUnit.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "tests/ui/items/ItemsFixture.h"

namespace Korvane::Testing {

// A home screen standing in for the real one: the chapters reached and the dots it was given.
struct FakeHome : Game::IHomeMissionHost {
  std::vector<std::string> theaters;
  // Integers rather than bools, so that a dot switched off (0) differs from a dot that was not
  // touched (-1).
  int giftDot = -1, achievementDot = -1, passDot = -1;  // -1: never set
  std::vector<std::string> ReachedTheaterIDs() const override { return theaters; }
  void SetGiftDot(bool on) override { giftDot = on; }
  void SetAchievementDot(bool on) override { achievementDot = on; }
  void SetMissionPassDot(bool on) override { passDot = on; }
};

// The sample account with the shipped missions, and records the test writes.
class MissionsTest : public SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    Engine::JSONNode list = Engine::JSONNode::Parse(ReadContentText("server/missions.json"));
    auto& table = Game::RuntimeData::GetInstance().missionDataDict;
    // The table lives in a singleton, so it is emptied first; older entries would otherwise count
    // towards the total below.
    table.Clear();
    for (int i = 0; i < list.Count(); ++i) {
      Data::MissionDataPtr m = Data::MissionData::DecodeFromJson(list[i]);
      // A failed assertion in SetUp makes the framework skip the test body, so tests don't run on
      // half a table.
      ASSERT_TRUE(m);
      table.TryAdd(m->id, m);
    }
    ASSERT_EQ(table.Count(), 4u);
  }
  void TearDown() override {
    Game::IHomeMissionHost::SetSource({});
    SampleAccountTest::TearDown();
  }

  // Meant for brace lists, so the field order matters: task id, canClaim, claimed, progress.
  struct TaskState {
    std::string task;
    bool canClaim, claimed;
    int progress;
  };
  // Files the player's record of a mission, replacing an older one.
  Data::MissionRecordDataPtr SetRecord(const std::string& mission, const std::vector<TaskState>& tasks, int totalScore = 0,
                                       std::vector<std::string> claimedRewards = {}, int endTime = 0) {
    auto record = std::make_shared<Data::MissionRecordData>();
    record->id = mission;
    record->totalScore = totalScore;
    record->claimedReward = std::move(claimedRewards);
    record->endTime = endTime;
    for (const TaskState& t : tasks) {
      auto r = std::make_shared<Data::TaskRecordData>();
      r->id = t.task;
      r->canClaim = t.canClaim;
      r->claimed = t.claimed;
      r->progress = t.progress;
      record->taskRecordDict.TryAdd(t.task, r);
    }
    // The user data and the caller share this one record, so a test can go on changing it through
    // the returned pointer.
    Game::RuntimeData::UserData()->missionRecordDict[mission] = record;
    return record;
  }
  // Returns a copy of the table whose entries still point to the shared missions. Keep the copy in
  // a variable while using pointers from Find.
  static Game::OrderedDictionary<std::string, Data::MissionDataPtr> Missions() {
    return Game::RuntimeData::GetInstance().missionDataDict;
  }
  // The task ids of the shown cells under a list root, top first.
  static std::vector<std::string> Shown(Engine::Transform* root) {
    std::vector<std::string> out;
    for (int i = 0; root && i < root->childCount(); ++i) {
      Engine::GameObject* go = root->GetChild(i)->gameObject();
      // Inactive children are skipped, so a list that hides spare cells instead of destroying them
      // still reads correctly.
      if (!go->activeSelf()) continue;
      if (auto* cell = go->GetComponent<Game::MissionTaskUnit>()) out.push_back(cell->taskID);
    }
    return out;
  }
  FakeHome home_;
  // Hands out the address of home_, so what a test writes to home_ later is seen by the code that
  // asks for the host.
  void UseHome() {
    Game::IHomeMissionHost::SetSource([this] { return static_cast<Game::IHomeMissionHost*>(&home_); });
  }
};

}  // namespace Korvane::Testing

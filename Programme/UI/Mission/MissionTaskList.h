#pragma once
#include <functional>
#include <stack>
#include <string>
#include <vector>

#include "Programme/Data/MissionData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/UI/Mission/MissionTaskUnit.h"

// What the mission lists share: the task order, the recycled cells and the achievement page's
// one-open-task-per-kind build.
namespace Game::MissionTaskList {

// Task id -> cell, in the order the cells were stored (the pool is filled in that order).
using CellDict = Game::OrderedDictionary<std::string, Engine::Ref<MissionTaskUnit>>;
using CellPool = std::stack<Engine::Ref<MissionTaskUnit>>;

// The mission's tasks by taskType x 100 + count, equal keys in the mission's order.
std::vector<Data::TaskDataPtr> SortedTasks(const Game::OrderedDictionary<std::string, Data::TaskDataPtr>& taskDict);
inline std::vector<Data::TaskDataPtr> SortedTasks(const Data::MissionData& mission) { return SortedTasks(mission.taskDict); }

// The player's record of one task, or null.
Data::TaskRecordDataPtr RecordOf(const Data::MissionRecordData* record, const std::string& taskID);

// Every cell hidden and pushed to the pool (they stay children of their root); the dict empties.
void Recycle(CellDict& dict, CellPool& pool);
// A pooled cell, or a new one under `root`; shown.
MissionTaskUnit* Take(CellPool& pool, Engine::Transform* root);

// The kind an open achievement is grouped by; `listable` false keeps it off the list without
// noting its kind.
struct Kind {
  std::string key;
  bool listable = true;
};

// Builds the achievement list under `root`: every claimed task at the end, one open task per
// kind (the first in task order) near the top, claimable ones on top. Answers whether any
// unclaimed task is claimable, shown or not.
bool BuildAchievements(const std::string& missionID, const Data::MissionData& mission, const Data::MissionRecordData* record,
                       CellDict& dict, CellPool& pool, Engine::Transform* root,
                       const std::function<Kind(const Data::TaskData&)>& kindOf, const MissionTaskUnit::ClaimAction& onClaim);

}  // namespace Game::MissionTaskList

namespace Engine {
class ScrollRect;
}

namespace Game::MissionTaskList {
// The list at its top, 0.1 s of scaled time from now (after the layout has placed the cells).
void ScrollToTopSoon(Engine::ScrollRect* scrollRect);
}  // namespace Game::MissionTaskList

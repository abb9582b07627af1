/*
 * Orders a mission's tasks, recycles their cells and lays out the achievement list. A rebuild
 * first moves the current cells from the dict to the pool, then takes cells back for the tasks it
 * shows and stores them by task id. The sibling order under the root is what puts claimable tasks
 * first and claimed ones last. A delayed scroll can then bring the list back to its top.
 */
#include "Programme/UI/Mission/MissionTaskList.h"

#include <algorithm>
#include <set>

#include "engine/core/GameObject.h"

namespace Game::MissionTaskList {

std::vector<Data::TaskDataPtr> SortedTasks(const Game::OrderedDictionary<std::string, Data::TaskDataPtr>& taskDict) {
  std::vector<Data::TaskDataPtr> tasks;
  for (const auto& [id, task] : taskDict)
    if (task) tasks.push_back(task);
  // Type value 2 with count 30 gives 230 and sorts before type value 3 with count 5, which gives
  // 305. The widening to long long comes before the multiplication.
  auto key = [](const Data::TaskDataPtr& t) { return static_cast<long long>(t->taskType) * 100 + t->count; };
  std::stable_sort(tasks.begin(), tasks.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return tasks;
}

Data::TaskRecordDataPtr RecordOf(const Data::MissionRecordData* record, const std::string& taskID) {
  if (!record) return nullptr;
  const Data::TaskRecordDataPtr* found = record->taskRecordDict.Find(taskID);
  return found ? *found : nullptr;
}

// Null cells are dropped here. The pool is a stack, so the cell stored last in the dict is the
// first one reused.
void Recycle(CellDict& dict, CellPool& pool) {
  for (const auto& [id, cell] : dict)
    if (cell) {
      cell->gameObject()->SetActive(false);
      pool.push(cell);
    }
  dict.Clear();
}

MissionTaskUnit* Take(CellPool& pool, Engine::Transform* root) {
  MissionTaskUnit* cell = nullptr;
  // Pooled references can be null by now; those are popped and skipped until a usable cell turns
  // up.
  while (!cell && !pool.empty()) {
    cell = pool.top().get();
    pool.pop();
  }
  if (!cell && root) cell = MissionTaskUnit::CreateInstance(root);
  if (cell) cell->gameObject()->SetActive(true);
  return cell;
}

bool BuildAchievements(const std::string& missionID, const Data::MissionData& mission, const Data::MissionRecordData* record,
                       CellDict& dict, CellPool& pool, Engine::Transform* root,
                       const std::function<Kind(const Data::TaskData&)>& kindOf, const MissionTaskUnit::ClaimAction& onClaim) {
  Recycle(dict, pool);
  std::set<std::string> shown;
  std::vector<MissionTaskUnit*> claimable;
  bool anyClaimable = false;
  for (const Data::TaskDataPtr& task : SortedTasks(mission)) {
    const Data::TaskRecordDataPtr taskRecord = RecordOf(record, task->taskID);
    const bool claimed = taskRecord && taskRecord->claimed;
    bool isClaimable = false;
    if (!claimed) {
      isClaimable = taskRecord && taskRecord->canClaim;
      // Counted before the kind filter below, so a claimable task that stays off the list still
      // makes the result true.
      anyClaimable = anyClaimable || isClaimable;
      const Kind kind = kindOf(*task);
      // Claimed tasks never reach this test, so they neither use up a kind nor get hidden by one.
      if (!kind.listable || shown.count(kind.key)) continue;
      shown.insert(kind.key);
    }
    MissionTaskUnit* cell = Take(pool, root);
    if (!cell) continue;
    cell->Setup(missionID, task->taskID, task, taskRecord, onClaim);
    dict.GetOrAdd(task->taskID) = cell;
    if (claimed) {
      cell->transform()->SetAsLastSibling();
      continue;
    }
    // Positions count every child of the root, hidden pooled cells too.
    cell->transform()->SetSiblingIndex(dict.Count() < 3 ? 0 : 1);
    if (isClaimable) claimable.push_back(cell);
  }
  // Each move goes to the front, so the last claimable task in task order ends up topmost.
  for (MissionTaskUnit* cell : claimable) cell->transform()->SetAsFirstSibling();
  return anyClaimable;
}

}  // namespace Game::MissionTaskList

#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"

namespace Game::MissionTaskList {

void ScrollToTopSoon(Engine::ScrollRect* scrollRect) {
  if (!scrollRect) return;
  Engine::Ref<Engine::ScrollRect> ref(scrollRect);
  Engine::Tween::DelayedCall(
      0.1f,
      [ref] {
        if (!ref || !ref->content) return;
        // Ends any scrolling still under way, which could otherwise carry the content off the
        // position set next.
        ref->StopMovement();
        ref->SetContentPosition({ref->content->anchoredPosition().x, 0});
      },
      false);
}

}  // namespace Game::MissionTaskList

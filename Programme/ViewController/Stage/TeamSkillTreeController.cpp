/*
 * Decides which skill tree nodes a team may pick, from the node rows, the team's picked ids and
 * the player's current rank. BuildData fills dataSet, the copied rows that are walked in order,
 * and dataDict, which is used to look up a node's values by id. SetPickedIDList derives the level
 * counts and the duplicate-free list that IsNodeCanPick reads, so it must be called again after
 * the picked list changes. The two searches, for an affordable node and for the last node, first
 * fall back on the active team and then run that same test.
 */
#include "Programme/ViewController/Stage/TeamSkillTreeController.h"

#include <algorithm>

#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"

namespace Game {

namespace {

using Result = TeamSkillTreeController::CanPickResultEnum;

bool Holds(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

std::vector<Data::TeamSkillTreeDataPtr> TableRows() {
  std::vector<Data::TeamSkillTreeDataPtr> rows;
  if (auto db = RuntimeData::GetDatabase<RuntimeDB_Project>())
    for (const auto& [id, row] : db->TeamSkillTreeDataDict())
      if (row) rows.push_back(row);
  return rows;
}

int Rank() {
  auto user = RuntimeData::UserData();
  return user ? user->rank : 0;
}

int Gold() {
  auto user = RuntimeData::UserData();
  return user ? user->gold : 0;
}

}  // namespace

TeamSkillTreeController::TeamSkillTreeController() { BuildData(TableRows()); }

TeamSkillTreeController::TeamSkillTreeController(const std::vector<Data::TeamSkillTreeDataPtr>& dataList) {
  BuildData(dataList);
}

// The rows are cloned so that linking children changes the copies and not the table. Linking comes
// after the first loop because each row needs the complete set.
void TeamSkillTreeController::BuildData(const std::vector<Data::TeamSkillTreeDataPtr>& dataList) {
  dataSet.clear();
  for (const auto& row : dataList)
    if (row) dataSet.push_back(row->Clone());
  dataDict.clear();
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  for (Data::TeamSkillTreeData& row : dataSet) {
    row.SetupChildNodeList(dataSet);
    const Data::TeamSkillTreeDataPtr* table = db ? db->TeamSkillTreeDataDict().Find(row.id) : nullptr;
    if (table && *table) {
      dataDict[row.id] = *table;
    } else {
      Engine::Log::Warning(std::to_string(row.id) + " is not found in TeamSkillTreeDataDB!");
      auto empty = std::make_shared<Data::TeamSkillTreeData>();
      empty->id = row.id;
      dataDict[row.id] = empty;
    }
  }
}

// The list 5, 5, 7 gives node 5 level 2 and node 7 level 1, with 5, 7 as the filtered list. The
// caller's vector must outlive its use here.
void TeamSkillTreeController::SetPickedIDList(std::vector<int>* list) {
  _pickedIDList = list ? list : &emptyList_;
  pickedIDCountDict.clear();
  pickedIDList_Filtered.clear();
  for (int id : *_pickedIDList)
    if (pickedIDCountDict[id]++ == 0) pickedIDList_Filtered.push_back(id);
}

int TeamSkillTreeController::GetPickedCount() const {
  return _pickedIDList ? static_cast<int>(_pickedIDList->size()) : 0;
}

int TeamSkillTreeController::PickedLevel(int id) const {
  auto it = pickedIDCountDict.find(id);
  return it == pickedIDCountDict.end() ? 0 : it->second;
}

// The first rule that fails sets the result: known node, rank, level, parents, then exclusive
// groups.
bool TeamSkillTreeController::IsNodeCanPick(int id, CanPickResultEnum& result) const {
  auto found = dataDict.find(id);
  if (found == dataDict.end() || !found->second) {
    Engine::Log::Warning("Skill tree node " + std::to_string(id) + " is not in the controller");
    result = Result::ExceedMaxLevel;
    return false;
  }
  const Data::TeamSkillTreeData& node = *found->second;
  const int rank = Rank();
  if (rank < node.requiredLv) {
    result = Result::ExceedMaxLevel;
    return false;
  }
  // The first test keeps an unpicked node with a maxLevel of 0 from counting as complete.
  if (PickedLevel(id) > 0 && PickedLevel(id) >= node.maxLevel) {
    result = node.requiredLv == rank ? Result::MaxLevelPicked : Result::MaxLevelReached;
    return false;
  }
  // One picked parent is enough, and a node without parents passes.
  if (!node.parentNodeList.empty() &&
      std::none_of(node.parentNodeList.begin(), node.parentNodeList.end(),
                   [&](int parent) { return Holds(pickedIDList_Filtered, parent); })) {
    result = Result::NoParentIsPicked;
    return false;
  }
  // Groups are read from the other rows: if row 9 lists 3 and 4 and node 3 is picked, node 4 is
  // refused.
  for (const Data::TeamSkillTreeData& other : dataSet) {
    if (other.id == id || !Holds(other.exclusiveGroup, id)) continue;
    for (int picked : pickedIDList_Filtered)
      if (picked != id && Holds(other.exclusiveGroup, picked)) {
        result = Result::ExclusiveInGroup;
        return false;
      }
  }
  result = node.requiredLv == rank ? Result::MaxLevelNotPick : Result::CanPick;
  return true;
}

// The filtered list is tested, so a list that was set but is empty gets replaced too.
void TeamSkillTreeController::TakeActiveTeamWhenEmpty() {
  if (!pickedIDList_Filtered.empty()) return;
  auto user = RuntimeData::UserData();
  if (!user) return;
  auto team = user->teamSetDict.find("0");
  if (team != user->teamSetDict.end() && team->second) SetPickedIDList(&team->second->skillTreeIDList);
}

bool TeamSkillTreeController::isAnyNodeCanPick() {
  auto user = RuntimeData::UserData();
  if (!user || user->rank < 2 || user->teamSetDict.empty()) return false;
  TakeActiveTeamWhenEmpty();
  for (const Data::TeamSkillTreeData& row : dataSet) {
    Result result;
    if (IsNodeCanPick(row.id, result) && Gold() >= dataDict[row.id]->pointCost) return true;
  }
  return false;
}

// Nodes are tried from the highest requiredLv down; among equals the later row comes first, as the
// sort is stable and read backwards. A completed node counts only if its requiredLv equals the
// current rank.
int TeamSkillTreeController::GetLastNode() {
  TakeActiveTeamWhenEmpty();
  std::vector<int> ids;
  for (const Data::TeamSkillTreeData& row : dataSet) ids.push_back(row.id);
  std::stable_sort(ids.begin(), ids.end(),
                   [&](int a, int b) { return dataDict[a]->requiredLv < dataDict[b]->requiredLv; });
  std::erase_if(ids, [&](int id) { return dataDict[id]->subSkillId == -1; });
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    Result result;
    IsNodeCanPick(*it, result);
    if (result == Result::CanPick || result == Result::MaxLevelNotPick || result == Result::MaxLevelPicked) return *it;
  }
  return -1;
}

}  // namespace Game

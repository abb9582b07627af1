#pragma once
#include <map>
#include <memory>
#include <vector>

#include "Programme/Data/TeamSkillTreeData.h"

namespace Game {

// The team skill tree's pick rules over the node table and one team set's picked list (a node id
// once per level bought). Rank and gold are read live from the user record at each test.
class TeamSkillTreeController {
 public:
  enum class CanPickResultEnum {
    CanPick = 0,
    IsBaseNode = 1,
    MaxLevelReached = 2,
    NoParentIsPicked = 3,
    ExclusiveInGroup = 4,
    CanTemporarilyPick = 5,
    ExceedMaxLevel = 6,
    MaxLevelNotPick = 7,
    MaxLevelPicked = 8,
  };

  // Every row of the node table, in table order.
  TeamSkillTreeController();
  explicit TeamSkillTreeController(const std::vector<Data::TeamSkillTreeDataPtr>& dataList);

  void BuildData(const std::vector<Data::TeamSkillTreeDataPtr>& dataList);
  // Keeps the list by reference (the team set's own list) and recounts it. A null list is empty.
  void SetPickedIDList(std::vector<int>* list);
  int GetPickedCount() const;
  // True only with CanPick or MaxLevelNotPick. A node is complete when its picked level reaches
  // its maxLevel; its own pick never clashes with its group.
  bool IsNodeCanPick(int id, CanPickResultEnum& result) const;
  // The red-dot test: some node passes the pick test and the player's gold covers its cost.
  bool isAnyNodeCanPick();
  // The node to scroll to on opening, or -1.
  int GetLastNode();
  // The node's picked level (0 when not picked).
  int PickedLevel(int id) const;

  std::vector<Data::TeamSkillTreeData> dataSet;
  std::map<int, Data::TeamSkillTreeDataPtr> dataDict;
  std::map<int, int> pickedIDCountDict;
  std::vector<int> pickedIDList_Filtered;

 private:
  // Team set "0"'s list when nothing is picked yet.
  void TakeActiveTeamWhenEmpty();
  std::vector<int>* _pickedIDList = nullptr;
  std::vector<int> emptyList_;
};

}  // namespace Game

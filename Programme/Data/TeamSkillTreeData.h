#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class TeamSkillTreeData;
using TeamSkillTreeDataPtr = std::shared_ptr<TeamSkillTreeData>;

// A node of the team skill tree: flat stats per learned level and buff keys for every character
// of the team set that learned it. A team set lists a node id once per learned level.
class TeamSkillTreeData {
 public:
  int id = 0;
  std::string key;
  std::string iconPath;
  int requiredLv = 0;
  std::vector<int> parentNodeList;
  int baseHP = 0;
  int baseATK = 0;
  int baseDEF = 0;
  std::vector<std::string> buffKey;
  int maxLevel = 0;
  int pointCost = 0;
  std::vector<int> exclusiveGroup;
  int subSkillId = 0;
  // Derived: the nodes that hang from this one (SetupChildNodeList).
  std::vector<int> childNodeList;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("parentNodeList", parentNodeList, RecordText::Cell{});
    v("baseHP", baseHP);
    v("baseATK", baseATK);
    v("baseDEF", baseDEF);
    v("buffKey", buffKey, RecordText::Cell{});
    v("maxLevel", maxLevel);
    v("pointCost", pointCost);
    v("exclusiveGroup", exclusiveGroup, RecordText::Cell{});
    v("iconPath", iconPath);
    v("requiredLv", requiredLv);
    v("subSkillId", subSkillId);
  }

  // The list columns are comma-separated cells (empty pieces dropped; int pieces that are not
  // integers skipped).
  KORVANE_RECORD_DECODERS(TeamSkillTreeData)
  // The keys in the table's column order, the lists as comma-joined cells.
  static std::string EncodeToJson(const TeamSkillTreeData& targetData);

  // A copy with lists of its own.
  TeamSkillTreeData Clone() const { return *this; }
  // The ids of the other nodes of `dataList` whose parents include this node, in list order.
  void SetupChildNodeList(const std::vector<TeamSkillTreeDataPtr>& dataList);
  void SetupChildNodeList(const std::vector<TeamSkillTreeData>& dataList);
  // The stats of one learned level.
  Game::GameCommon::Status GetStatus() const;
  // Rich text: per stat above 0 its sprite, "+" level x value (in `statColorCode` when given,
  // the colour tag left open) and "(+extra)" in `extraLevelColorCode` when extraLevel > 0; then
  // the buffs' descriptions, one a line, after a spacer line when stats were written.
  std::string GetTranslatedString(int level, int extraLevel, std::string_view statColorCode,
                                  std::string_view extraLevelColorCode) const;
};

}  // namespace Data

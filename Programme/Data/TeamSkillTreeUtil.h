#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/TeamSkillTreeData.h"

class TeamSetData;

namespace Data {

// Sums what a team set has learned of the team skill tree.
class TeamSkillTreeUtil {
 public:
  TeamSkillTreeUtil() = delete;

  struct AbilitySummary {
    Game::GameCommon::Status status;
    std::vector<std::string> buffKeys;  // distinct, in order of first appearance
  };

  // The node of an id, or null.
  using NodeLookup = std::function<std::shared_ptr<const TeamSkillTreeData>(int nodeID)>;

  // The signed-in player's team set of that id, with the nodes of the skill-tree table (both
  // through the account source). Zero and no keys without the set or its nodes.
  static AbilitySummary GetLearnedAbilities(std::string_view teamSetID);
  // The same over a given set and node table: each listed id adds its node's stats (a node
  // listed n times adds them n times) and its non-empty buff keys once; unknown ids are skipped.
  static AbilitySummary GetLearnedAbilities(const TeamSetData* teamSet, const NodeLookup& findNode);
};

}  // namespace Data

/*
 * Adds up the stats and buff keys a team set has learned. The overload taking an id fetches the
 * set from the account source and passes a node lookup to the other overload, which does the
 * summing and can work on any set and table.
 */
#include "Programme/Data/TeamSkillTreeUtil.h"

#include <algorithm>

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/TeamSetData.h"

namespace Data {

namespace {

void AddKeys(std::vector<std::string>& keys, const std::vector<std::string>& nodeKeys) {
  for (const std::string& key : nodeKeys)
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

}  // namespace

TeamSkillTreeUtil::AbilitySummary TeamSkillTreeUtil::GetLearnedAbilities(std::string_view teamSetID) {
  const AccountSource& account = AccountSource::Get();
  const auto teamSet = account.GetTeamSet(teamSetID);
  // The local teamSet keeps the set alive while its raw pointer is in use.
  return GetLearnedAbilities(teamSet.get(), [&account](int nodeID) { return account.GetTeamSkillTreeData(nodeID); });
}

TeamSkillTreeUtil::AbilitySummary TeamSkillTreeUtil::GetLearnedAbilities(const TeamSetData* teamSet,
                                                                         const NodeLookup& findNode) {
  AbilitySummary summary;
  if (!teamSet || !findNode) return summary;
  for (int nodeID : teamSet->skillTreeIDList) {
    const auto node = findNode(nodeID);
    if (!node) continue;
    // Ids 4, 4, 7 with 10 and 5 HP per level give 25 HP, while node 4's buff keys are added once.
    summary.status.AddStatus(node->GetStatus());
    AddKeys(summary.buffKeys, node->buffKey);
  }
  return summary;
}

}  // namespace Data

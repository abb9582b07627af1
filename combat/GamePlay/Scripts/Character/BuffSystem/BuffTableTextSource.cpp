/*
 * Answers the text queries of buff descriptions by building run-time entries through
 * BuffSystemUtility and copying out just their text fields. The entries are temporary and are
 * dropped when the query returns. Group member names are the exception: they come straight from
 * the group table, with no entry built. Descriptions can read through this source once
 * InstallBuffTextSource has run.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffTableTextSource.h"

#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"

namespace Ravik::GamePlay::BuffSystem {

namespace {
Data::BuffTextEntry TextOf(const BuffEntry& e) {
  Data::BuffTextEntry t;
  t.key = e.key;
  t.formula = e.formula;
  t.actionCallbackKey = e.actionCallbackKey;
  t.buffGroupName = e.buffGroupName;
  // Set only for an entry built as a group member; it names the group actually used, whereas
  // buffGroupName is whatever the row says.
  if (e.group) t.groupKey = e.group->key;
  return t;
}
}  // namespace

std::optional<std::vector<Data::BuffTextEntry>> BuffTableTextSource::GetBuffEntryListInGroup(
    std::string_view groupName) const {
  auto group = BuffSystemUtility::GetBuffEntryListInGroup(groupName);
  // Passes on the difference between an unknown group (nullopt) and one without members (empty
  // list).
  if (!group) return std::nullopt;
  std::vector<Data::BuffTextEntry> out;
  for (const auto& e : *group) out.push_back(TextOf(*e));
  return out;
}

Data::BuffTextEntry BuffTableTextSource::CreateBuffEntry(std::string_view key) const {
  return TextOf(*BuffSystemUtility::CreateBuffEntry(key));
}

std::vector<Data::BuffTextEntry> BuffTableTextSource::CreateBuffEntries(std::string_view buffKeys) const {
  std::vector<Data::BuffTextEntry> out;
  for (const auto& [key, entry] : BuffSystemUtility::CreateBuffDict(buffKeys)) out.push_back(TextOf(*entry));
  return out;
}

std::vector<std::string> BuffTableTextSource::BuffGroupMembers(std::string_view groupKey) const {
  auto db = Game::RuntimeData::GetDatabase();
  // Unlike GetBuffEntryListInGroup, an unknown group and a missing database both end as an empty
  // list here.
  const std::vector<std::string>* members = db ? db->BuffGroupDict().Find(groupKey) : nullptr;
  return members ? *members : std::vector<std::string>{};
}

void InstallBuffTextSource() { Data::DataExtension::SetBuffTextSource(std::make_shared<BuffTableTextSource>()); }

}  // namespace Ravik::GamePlay::BuffSystem

// The buff-entry builders of BuffSystemUtility, over the registry's buff tables.
#include <cctype>

#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"

namespace Ravik::GamePlay::BuffSystem {

// Never returns null: without a database or a row for the key, the result is an entry that knows
// only its key, so callers may dereference it unchecked.
std::shared_ptr<BuffEntry> BuffSystemUtility::CreateBuffEntry(std::string_view key) {
  std::shared_ptr<Data::BuffData> row;
  if (auto db = Game::RuntimeData::GetDatabase()) db->BuffDataDict().TryGetValue(key, row);
  return row ? std::make_shared<BuffEntry>(*row) : std::make_shared<BuffEntry>(std::string(key));
}

// Gives nullopt when the database or the group is missing, but an engaged, empty list for a group
// without members. Each call builds new entries, so two calls never share state.
std::optional<std::vector<std::shared_ptr<BuffEntry>>> BuffSystemUtility::GetBuffEntryListInGroup(
    std::string_view groupName) {
  auto db = Game::RuntimeData::GetDatabase();
  const std::vector<std::string>* members = db ? db->BuffGroupDict().Find(groupName) : nullptr;
  if (!members) return std::nullopt;
  auto group = std::make_shared<BuffGroup>(std::string(groupName));
  std::vector<std::shared_ptr<BuffEntry>> list;
  for (const std::string& memberKey : *members) {
    auto entry = CreateBuffEntry(memberKey);
    // The entry owns the group while the group points back weakly, so the two form no ownership
    // cycle and the returned list is what keeps the members alive.
    entry->group = group;
    group->buffEntryList.push_back(entry);
    list.push_back(std::move(entry));
  }
  return list;
}

Game::OrderedDictionary<std::string, std::shared_ptr<BuffEntry>> BuffSystemUtility::CreateBuffDict(
    std::string_view buffKeys) {
  Game::OrderedDictionary<std::string, std::shared_ptr<BuffEntry>> dict;
  size_t start = 0;
  for (;;) {
    const size_t comma = buffKeys.find(',', start);
    std::string piece;
    // Whitespace is dropped inside a name too, not just around it: "A, B C" gives the pieces "A"
    // and "BC".
    for (char c : buffKeys.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start))
      if (!std::isspace(static_cast<unsigned char>(c))) piece.push_back(c);
    if (!piece.empty()) {
      auto group = GetBuffEntryListInGroup(piece);
      // A group takes precedence over a buff of the same name; an empty or unknown group falls
      // through to the single buff.
      if (group && !group->empty()) {
        for (auto& member : *group) dict.TryAdd(member->key, member);
      } else {
        dict.TryAdd(piece, CreateBuffEntry(piece));
      }
    }
    // Tested after the piece is handled, so the text behind the last comma still counts. An empty
    // input makes one empty piece and ends here with an empty dictionary.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return dict;
}

}  // namespace Ravik::GamePlay::BuffSystem

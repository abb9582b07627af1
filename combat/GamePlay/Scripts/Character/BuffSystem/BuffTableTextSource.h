#pragma once
#include "Programme/Core/Scripts/DataExtension.h"

namespace Ravik::GamePlay::BuffSystem {

// The buff descriptions' view of the registry's buff table and buff groups.
class BuffTableTextSource : public Data::BuffTextSource {
 public:
  std::optional<std::vector<Data::BuffTextEntry>> GetBuffEntryListInGroup(std::string_view groupName) const override;
  Data::BuffTextEntry CreateBuffEntry(std::string_view key) const override;
  std::vector<Data::BuffTextEntry> CreateBuffEntries(std::string_view buffKeys) const override;
  std::vector<std::string> BuffGroupMembers(std::string_view groupKey) const override;
};

// Makes the table-backed source the one buff descriptions read.
void InstallBuffTextSource();

}  // namespace Ravik::GamePlay::BuffSystem

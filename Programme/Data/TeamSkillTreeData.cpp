/*
 * Decodes and encodes skill-tree nodes, links them to their children and renders their effects as
 * rich text. Rows store only parent ids, so SetupChildNodeList has to run over the whole list
 * after decoding before childNodeList can be used. GetTranslatedString lays out the stats first
 * and then the buff descriptions taken from the buff text source.
 */
#include "Programme/Data/TeamSkillTreeData.h"

#include <algorithm>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "engine/text/Format.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

bool HasParent(const TeamSkillTreeData& node, int parentID) {
  return std::find(node.parentNodeList.begin(), node.parentNodeList.end(), parentID) != node.parentNodeList.end();
}

}  // namespace

TeamSkillTreeDataPtr TeamSkillTreeData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<TeamSkillTreeData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

TeamSkillTreeDataPtr TeamSkillTreeData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TeamSkillTreeData"));
}

std::string TeamSkillTreeData::EncodeToJson(const TeamSkillTreeData& targetData) {
  return RecordFields::Write(targetData).ToString();
}

// Clearing first lets the list be rebuilt at any time. If node 2 has parent 1 and node 3 has
// parents 1 and 2, node 1 gets children 2 and 3, and node 2 gets child 3. Null entries are
// skipped, as is a node naming itself as parent.
void TeamSkillTreeData::SetupChildNodeList(const std::vector<TeamSkillTreeDataPtr>& dataList) {
  childNodeList.clear();
  for (const auto& node : dataList)
    if (node && node->id != id && HasParent(*node, id)) childNodeList.push_back(node->id);
}

void TeamSkillTreeData::SetupChildNodeList(const std::vector<TeamSkillTreeData>& dataList) {
  childNodeList.clear();
  for (const auto& node : dataList)
    if (node.id != id && HasParent(node, id)) childNodeList.push_back(node.id);
}

Game::GameCommon::Status TeamSkillTreeData::GetStatus() const {
  Game::GameCommon::Status status;
  status.HP = baseHP;
  status.ATK = baseATK;
  status.DEF = baseDEF;
  return status;
}

// With level 3, extraLevel 2 and baseHP 50, the HP part reads +150 followed by (+100).
std::string TeamSkillTreeData::GetTranslatedString(int level, int extraLevel, std::string_view statColorCode,
                                                   std::string_view extraLevelColorCode) const {
  struct StatLine {
    const char* sprite;
    int base;
  };
  const StatLine stats[] = {
      {"<sprite name=\"hp\">", baseHP}, {"<sprite name=\"atk\">", baseATK}, {"<sprite name=\"def\">", baseDEF}};
  std::string out;
  bool wroteStat = false;
  for (const StatLine& stat : stats) {
    if (stat.base <= 0) continue;
    wroteStat = true;
    out += stat.sprite;
    const int amount = Game::IntRange::Multiply(level, stat.base, "TeamSkillTreeData.GetTranslatedString");
    if (statColorCode.empty()) {
      out += " +" + std::to_string(amount);
    } else {
      out += Engine::Format("<color=#{1}> +{0}", amount, statColorCode);
    }
    if (extraLevel > 0)
      out += Engine::Format(" <color=#{1}>(+{0})</color>",
                            Game::IntRange::Multiply(extraLevel, stat.base, "TeamSkillTreeData.GetTranslatedString"),
                            extraLevelColorCode);
    out += ' ';
  }
  // Without buffs the text ends in the space written after the last stat, with no spacer line.
  if (buffKey.empty()) return out;

  if (wroteStat) out += "\n<size=12> </size>\n";
  const BuffTextSource& buffs = DataExtension::GetBuffTextSource();
  for (const std::string& buff : buffKey) {
    if (buff.empty()) continue;
    std::vector<BuffTextEntry> entries;
    // Only a missing group falls back to the key's own entry; a group that is present but empty
    // adds no line.
    if (auto group = buffs.GetBuffEntryListInGroup(buff)) {
      entries = std::move(*group);
    } else {
      entries.push_back(buffs.CreateBuffEntry(buff));
    }
    for (const BuffTextEntry& entry : entries) {
      out += DataExtension::GetTranslatedDescription(&entry, "000000", -1.0f, -1.0f, 1);
      out += '\n';
    }
  }
  return out;
}

}  // namespace Data

/*
 * Checks skill tree rows from their JSON cells through to the summed stats and the text shown for
 * a node. The row tests need no shared state and use plain TEST. The other tests depend on
 * installed sources and use a world fixture: GetLearnedAbilities asks the account for a team set
 * and then for the node behind each id in it, while the description combines base stats, levels,
 * localized terms and buff groups.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "Programme/Data/TeamSkillTreeUtil.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

using Data::TeamSkillTreeData;
using Data::TeamSkillTreeDataPtr;
using Data::TeamSkillTreeUtil;

namespace {

// Builds a node from just the fields these tests need, leaving the others at their defaults.
// Parents come last, so a node with parents but no buffs passes {} for the buffs.
TeamSkillTreeDataPtr Node(int id, int hp, int atk, int def, std::vector<std::string> buffs = {},
                          std::vector<int> parents = {}) {
  auto node = std::make_shared<TeamSkillTreeData>();
  node->id = id;
  node->baseHP = hp;
  node->baseATK = atk;
  node->baseDEF = def;
  node->buffKey = std::move(buffs);
  node->parentNodeList = std::move(parents);
  return node;
}

TEST(SkillTreeRow, ReadsCellsAndRoundTrips) {
  auto node = TeamSkillTreeData::DecodeFromJson(
      R"({"id": "4", "key": "Guard", "iconPath": "Icons/Guard", "requiredLv": 10, "parentNodeList": "1, 2,,x",
          "baseHP": "25", "baseATK": 0, "baseDEF": 4, "buffKey": "Atk_1, ,Def_1", "maxLevel": 5, "pointCost": 2,
          "exclusiveGroup": "", "subSkillId": 301})");
  EXPECT_EQ(node->id, 4);
  // Number lists drop what does not parse, so "1, 2,,x" leaves 1 and 2. The text list below keeps
  // its blank middle part as an empty string, yet a wholly empty cell such as exclusiveGroup gives
  // no entries at all.
  EXPECT_EQ(node->parentNodeList, (std::vector<int>{1, 2}));
  EXPECT_EQ(node->baseHP, 25);
  EXPECT_EQ(node->buffKey, (std::vector<std::string>{"Atk_1", "", "Def_1"}));
  EXPECT_TRUE(node->exclusiveGroup.empty());
  EXPECT_EQ(node->subSkillId, 301);

  const std::string written = TeamSkillTreeData::EncodeToJson(*node);
  const Engine::JSONNode json = Engine::JSONNode::Parse(written);
  // The writer has its own key order: iconPath and requiredLv move from near the front of the row
  // to near the end.
  EXPECT_EQ(json.Keys(), (std::vector<std::string>{"id", "key", "parentNodeList", "baseHP", "baseATK", "baseDEF",
                                                   "buffKey", "maxLevel", "pointCost", "exclusiveGroup", "iconPath",
                                                   "requiredLv", "subSkillId"}));
  // Lists are written from the parsed values, so the dropped parts and the blank do not come back.
  // In the same way baseHP, read from the text "25", is written as a number.
  EXPECT_EQ(json["parentNodeList"].Value(), "1,2");
  EXPECT_EQ(json["exclusiveGroup"].Value(), "");
  EXPECT_TRUE(json["baseHP"].IsNumber());
  auto again = TeamSkillTreeData::DecodeFromJson(written);
  EXPECT_EQ(TeamSkillTreeData::EncodeToJson(*again), written);
  EXPECT_EQ(again->buffKey, node->buffKey);
}

TEST(SkillTreeRow, ChildNodesAndClones) {
  // Children are found by searching the other rows' parent lists. Rows 2 and 3 name 1 as a parent,
  // while row 4 names just 3 and so is a grandchild, which is not listed.
  std::vector<TeamSkillTreeDataPtr> tree{Node(1, 0, 0, 0), Node(2, 0, 0, 0, {}, {1}), Node(3, 0, 0, 0, {}, {2, 1}),
                                         Node(1, 0, 0, 0, {}, {1}), Node(4, 0, 0, 0, {}, {3})};
  // The stale 99 must be gone afterwards, so the set-up rebuilds the list and does not append to
  // it.
  tree[0]->childNodeList = {99};
  tree[0]->SetupChildNodeList(tree);
  EXPECT_EQ(tree[0]->childNodeList, (std::vector<int>{2, 3}));  // the second row of id 1 is not its child
  tree[4]->SetupChildNodeList(tree);
  EXPECT_TRUE(tree[4]->childNodeList.empty());

  // Clone returns a value with its own child list, so the 7 added to it must not reach the node in
  // the tree.
  TeamSkillTreeData clone = tree[0]->Clone();
  clone.childNodeList.push_back(7);
  EXPECT_EQ(tree[0]->childNodeList, (std::vector<int>{2, 3}));
}

// Fake account holding team sets by slot and nodes by id. Both lookups answer an unknown key with
// null, which is what the cases for set "2" and node 99 rely on.
class Account : public Data::AccountSource {
 public:
  std::map<std::string, std::shared_ptr<TeamSetData>> teams;
  std::map<int, TeamSkillTreeDataPtr> nodes;

  std::shared_ptr<const TeamSetData> GetTeamSet(std::string_view slotID) const override {
    auto it = teams.find(std::string(slotID));
    return it == teams.end() ? nullptr : it->second;
  }
  std::shared_ptr<TeamSkillTreeData> GetTeamSkillTreeData(int nodeID) const override {
    auto it = nodes.find(nodeID);
    return it == nodes.end() ? nullptr : it->second;
  }
};

class SkillTreeSum : public Korvane::Testing::WorldTest {};

TEST_F(SkillTreeSum, LearnedAbilitiesOfATeamSet) {
  auto account = std::make_shared<Account>();
  account->nodes[1] = Node(1, 10, 5, 0, {"Atk_1"});
  account->nodes[2] = Node(2, 0, 0, 3, {"Atk_1", "", "Def_1"});
  auto team = [](std::vector<int> ids) {
    auto set = std::make_shared<TeamSetData>();
    set->skillTreeIDList = std::move(ids);
    return set;
  };
  // A node's level is the number of times its id is in the list. Node 1 gives 3 * 10 = 30 HP and 3
  // * 5 = 15 ATK, and node 2 adds 3 DEF once. Atk_1 belongs to both nodes but is listed once, and
  // the empty key is left out.
  account->teams["0"] = team({1, 1, 1, 2, 99});  // node 1 at level 3; 99 has no node
  account->teams["1"] = team({});
  Data::AccountSource::Set(account);

  struct Case {
    const char* teamSet;
    int hp, atk, def;
    std::vector<std::string> buffKeys;
  } cases[] = {
      {"0", 30, 15, 3, {"Atk_1", "Def_1"}},
      {"1", 0, 0, 0, {}},
      {"2", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const auto summary = TeamSkillTreeUtil::GetLearnedAbilities(c.teamSet);
    EXPECT_EQ(summary.status.HP, c.hp) << c.teamSet;
    EXPECT_EQ(summary.status.ATK, c.atk) << c.teamSet;
    EXPECT_EQ(summary.status.DEF, c.def) << c.teamSet;
    EXPECT_EQ(summary.buffKeys, c.buffKeys) << c.teamSet;
  }

  Data::AccountSource::Set(nullptr);  // nobody signed in
  // The same slot had 30 HP a moment ago, so with no account the summary is empty and nothing is
  // kept from the earlier call.
  EXPECT_EQ(TeamSkillTreeUtil::GetLearnedAbilities("0").status.HP, 0);
}

// Buffs by key, and one group of two.
class Buffs : public Data::BuffTextSource {
 public:
  std::optional<std::vector<Data::BuffTextEntry>> GetBuffEntryListInGroup(std::string_view name) const override {
    // No value means that the name is not a group, which is different from a group without
    // members. A key such as Atk_1 gets this answer and is then shown by its own term.
    if (name != "Guard_Group") return std::nullopt;
    std::vector<Data::BuffTextEntry> members{CreateBuffEntry("Def_1"), CreateBuffEntry("Hp_1")};
    for (auto& member : members) member.groupKey = "Guard_Group";
    return members;
  }
};

TEST_F(SkillTreeSum, DescriptionTexts) {
  Engine::Localization::LoadLanguageJson(
      "en", R"({"terms": {"Buff/Atk_1": "Attack rises", "Buff/Def_1": "Defence rises", "Buff/Hp_1": "Health rises"}})");
  Data::DataExtension::SetBuffTextSource(std::make_shared<Buffs>());
  const std::string hp = "<sprite name=\"hp\">", atk = "<sprite name=\"atk\">", def = "<sprite name=\"def\">";
  // Each stat shows base times level, with base times extra level in brackets: 10 at level 2 with
  // 1 extra gives +20 and (+10). A base of 0 or below prints nothing, but a positive base at level
  // 0 still prints +0. Each buff ends its line, empty keys are skipped, and a group is replaced by
  // its members in order. The small spacer line appears when there are both stats and buffs.
  struct Case {
    const char* name;
    TeamSkillTreeDataPtr node;
    int level, extraLevel;
    const char* statColor;
    const char* extraColor;
    std::string text;
  } cases[] = {
      {"stats", Node(1, 10, 5, 0), 3, 0, "", "", hp + " +30 " + atk + " +15 "},
      {"coloured", Node(1, 10, 0, 0), 2, 1, "FFCC00", "00FF00",
       hp + "<color=#FFCC00> +20 <color=#00FF00>(+10)</color> "},
      {"extra without stat colour", Node(1, 0, 0, 4), 1, 2, "", "00FF00", def + " +4 <color=#00FF00>(+8)</color> "},
      {"level 0", Node(1, 0, 0, 4), 0, 0, "", "", def + " +0 "},
      {"only buffs", Node(1, 0, 0, 0, {"Atk_1"}), 1, 0, "", "", "Attack rises\n"},
      {"stats and buffs", Node(1, 10, 0, 0, {"Atk_1", ""}), 1, 0, "", "",
       hp + " +10 \n<size=12> </size>\nAttack rises\n"},
      {"a group", Node(1, 0, 0, 0, {"Guard_Group", "Atk_1"}), 1, 0, "", "",
       "Defence rises\nHealth rises\nAttack rises\n"},
      {"nothing", Node(1, 0, -5, 0), 4, 1, "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.node->GetTranslatedString(c.level, c.extraLevel, c.statColor, c.extraColor), c.text) << c.name;
}

}  // namespace

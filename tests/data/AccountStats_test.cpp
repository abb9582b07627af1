/*
 * Checks how character and equipment records turn into levels, stats, buff lists, upgrade answers
 * and attribute text. The stats tests fill the fake session held in `source`, decode a record from
 * JSON and query it; the record looks up its settings, design row and rank in that session, so
 * these must be in place before the query. AccountStats supplies growth rates, clamps and
 * character 7, and AccountFinalStats builds on it with character 8, worn equipment and two teams.
 * AccountAttributeLines starts from the bare session instead and installs language terms and a
 * buff source. Expected stats are worked from round base values, and fractions round up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Data/BaseAttributeInfo.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "Programme/Data/SubAttributePoolInfoData.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/data/AccountTestSupport.h"

namespace {

using Data::CharacterServerData;
using Data::CharacterSettingData;
using Data::EquipmentServerData;
using Data::EquipmentSettingData;
using Data::ItemData;
using Data::ItemDataPtr;
using ET = Game::GameEnum::EquipmentType;
using IT = Game::GameEnum::ItemType;
using Korvane::Testing::AccountTest;
using Status = Game::GameCommon::Status;

// Uses non-fatal checks, so one wrong stat doesn't hide the other two.
void ExpectStatus(const Status& s, int hp, int atk, int def) {
  EXPECT_EQ(s.HP, hp);
  EXPECT_EQ(s.ATK, atk);
  EXPECT_EQ(s.DEF, def);
}

// Base fixture for the stats tests. The growth rates and base values are chosen so that each bonus
// gives a recognisable factor; changing one here shifts the expected numbers in many tests below.
class AccountStats : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    auto& s = *source->setting;
    // Indexed by grade: grade 0 caps the level at 10, grade 1 at 20, grade 2 at 60. There is no
    // entry for grade 3, which the clamp test relies on.
    s.characterLevelClamp = {10, 20, 60};
    s.characterGradeClamp = 5;
    s.equipmentGradeClamp = 5;
    // Growth counts levels above 1, so level 11 multiplies HP by 0.05 x 10 + 1 = 1.5.
    s.characterGrowStatus_HP = 0.05f;
    s.characterGrowStatus_ATK = 0.1f;
    s.equipmentGrowStatus_HP = 0.5f;
    s.equipmentGrowStatus_ATK = 0.25f;
    s.equipmentGrowStatus_DEF = 1.0f;
    // High enough that the grade clamp decides the level; tests about rank lower it themselves.
    source->rank = 99;
    AddCharacterRow(7, 1000, 200, 50);
    // Character 7: break levels 0 and 1 add 10% and 20% HP; level 2 costs limit-break items.
    source->characterSettings[7] = CharacterSettingData::DecodeFromJson(Engine::JSONNode::Parse(R"({
      "id": 7, "gradeUpInfo": [{"2_0": 500, "7_101": 2}],
      "breakLevelInfo": [{"hp": 0.1, "atk": 0.5, "buffKey": "B0"}, {"hp": 0.2, "def": 0.25},
                         {"buffKey": "B2", "cost": {"12_7": 3}}]})"));
  }

  void AddCharacterRow(int id, int hp, int atk, int def) {
    auto row = std::make_shared<Data::CharacterData>();
    row->id = id;
    row->baseHP = hp;
    row->baseAttack = atk;
    row->baseDefence = def;
    source->characterRows[id] = row;
  }

  // Builds the record as JSON text and decodes it, so the tests go through the real reader. `info`
  // is pasted in as a nested object and must be valid JSON on its own.
  static std::shared_ptr<CharacterServerData> Character(int id, const std::string& info) {
    return CharacterServerData::DecodeFromJson(R"({"id":"11_)" + std::to_string(id) + R"(","itemType":11,"subID":)" +
                                               std::to_string(id) + R"(,"quantity":1,"info":)" + info + "}");
  }
};

TEST_F(AccountStats, CharacterLevelAndBreakLevelStats) {
  // Grade 1 is needed here: at grade 0 the clamp of 10 would cut level 11.
  auto c = Character(7, R"({"level": 11, "break": 1, "grade": 1})");
  ASSERT_EQ(c->Level(), 11);
  // 1 + 0.1 + 0.2 is 1.3000001 in single precision: ceil(1300.0001) = 1301.
  ExpectStatus(c->GetBaseStatus(-1), 1301, 300, 63);
  // An explicit break level overrides the record's own. Level 0 gives HP 1000 x 1.1 = 1100 and ATK
  // 200 x 1.5 = 300; the DEF bonus belongs to level 1, where 50 x 1.25 = 62.5 rounds up to 63.
  ExpectStatus(c->GetBaseStatus(0), 1100, 300, 50);
  // Leaving the argument out means the same as -1: use the record's own break level, here 1.
  ExpectStatus(c->GetBaseStatus(), 1301, 300, 63);
  // ceil(1.5 x 1301) = ceil(1951.5) = 1952; ATK grows by (0.1 x 10 + 1) = 2, DEF not at all.
  ExpectStatus(c->GetLevelStatus(11, -1), 1952, 600, 63);
  // At level 1 the growth factor is 1, so the result equals the base status at break level 0.
  ExpectStatus(c->GetLevelStatus(1, 0), 1100, 300, 50);
  // The list gathers keys from level 0 up to the requested one and skips levels without a key.
  // Level 1 has none, so the record's own level yields just B0.
  EXPECT_EQ(c->GetBreakLevel_BuffList(-1), (std::vector<std::string>{"B0"}));
  EXPECT_EQ(c->GetBreakLevel_BuffList(2), (std::vector<std::string>{"B0", "B2"}));
  // The maximum is the last index of breakLevelInfo, not its size: three entries give 2.
  EXPECT_EQ(c->MaxBreakLevel(), 2);
  EXPECT_FALSE(c->MaxBreakLevelReached());

  // Without settings or a design row the stats read as no bonus and no base.
  auto unknown = Character(99, R"({"level": 3})");
  // Capturing starts before the query because the missing row is reported when the stats are asked
  // for.
  Engine::LogCapture log;
  ExpectStatus(unknown->GetLevelStatus(3, -1), 0, 0, 0);
  EXPECT_TRUE(log.Contains("no design row for character 99"));
  // With no settings the maximum is 0, and a record that has no break level already stands there,
  // so it counts as reached.
  EXPECT_EQ(unknown->MaxBreakLevel(), 0);
  EXPECT_TRUE(unknown->MaxBreakLevelReached());
  EXPECT_TRUE(unknown->GetGradeUpItemList(0).empty());
}

// Level() raises the stored level to at least 1 and then caps it by both the grade's clamp and the
// rank. With 50 stored at grade 2, rank 35 gives 35 and rank 80 leaves 50, while 70 stops at the
// clamp of 60. A grade outside the table has a clamp of 0, and that cap wins over the minimum of
// 1.
TEST_F(AccountStats, LevelIsClampedByGradeAndRank) {
  struct Case {
    int storedLevel, grade, rank, level;
  } cases[] = {
      {0, 0, 99, 1},   {-3, 0, 99, 1},  {15, 0, 99, 10}, {15, 1, 99, 15}, {50, 2, 35, 35},
      {50, 2, 80, 50}, {70, 2, 80, 60}, {5, 3, 99, 0},   {5, -1, 99, 0},
  };
  for (const Case& k : cases) {
    // Set before the record is decoded, so the case holds whether the cap is applied on decoding
    // or on reading.
    source->rank = k.rank;
    auto c = Character(
        7, R"({"level": )" + std::to_string(k.storedLevel) + R"(, "grade": )" + std::to_string(k.grade) + "}");
    EXPECT_EQ(c->Level(), k.level) << k.storedLevel << " grade " << k.grade << " rank " << k.rank;
  }
  source->rank = 35;
  // The setting itself returns the smaller of rank and table entry, so callers get the rank limit
  // without applying it again.
  EXPECT_EQ(source->setting->GetCharacterLevelClamp(2), 35);
  source->rank = 80;
  EXPECT_EQ(source->setting->GetCharacterLevelClamp(2), 60);
  // Equipment looks up its level clamp by rarity: entry 2 gives 20, and rarity 3 lies past the end
  // and gives 0.
  source->setting->equipmentLevelClamp = {0, 10, 20};
  EXPECT_EQ(source->setting->GetEquipmentLevelClamp(3), 0);
  // Kind 301 has no settings in this test; the clamp needs nothing but the rarity.
  EXPECT_EQ(Piece("10_a", 301, 2)->MaxLevelClamped(), 20);
  EXPECT_EQ(Piece("10_a", 301, 3)->MaxLevelClamped(), 0);
}

// There are two ways to a yes. Below the level cap the player needs gold for the next level; at
// the cap, the limit-break items listed under the current break level. Grade 1 caps at 20, so the
// rank is the cap in these cases. At level 3 and rank 3 with break level 2, three items pass
// without any gold and two do not. A break level that lists no items answers no, even with items
// in the bag.
TEST_F(AccountStats, CanUpgrade) {
  // Indexed by the current level: leaving level 1 costs 100 and leaving level 3 costs 300. Level 4
  // has no entry, so even 1000 gold is not enough.
  source->setting->characterLevelUpCurrencyTable = {0, 100, 200, 300};
  struct Case {
    const char* name;
    int level, breakLevel, rank, gold, limitBreakItems;
    bool designRow;
    bool canUpgrade;
  } cases[] = {
      {"gold for the next level", 1, 0, 5, 100, 0, true, true},
      {"one gold short", 1, 0, 5, 99, 0, true, false},
      {"level at the rank", 3, 0, 3, 1000, 0, true, false},
      {"limit break affordable", 3, 2, 3, 0, 3, true, true},
      {"one limit-break item short", 3, 2, 3, 0, 2, true, false},
      {"no requirement is no hint", 3, 0, 3, 0, 3, true, false},
      {"beyond the last break level", 3, 3, 3, 0, 3, true, false},
      {"no design row", 3, 2, 3, 0, 3, false, false},
      {"the table's last level", 3, 0, 9, 300, 0, true, true},
      {"just past the cost table", 4, 0, 9, 1000, 0, true, false},
      {"level beyond the cost table", 5, 0, 9, 1000, 0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    source->rank = k.rank;
    source->gold = k.gold;
    // A new inventory per case keeps items from one case out of the next.
    source->inventory = std::make_shared<Data::InventoryData>();
    if (k.limitBreakItems > 0)
      inventory().AddItem(std::make_shared<ItemData>(IT::CharacterLimitBreak, 7, k.limitBreakItems, 1));
    // Removes the row the fixture added; the end of the loop body puts it back for the cases that
    // follow.
    if (!k.designRow) source->characterRows.erase(7);
    const std::string info =
        R"({"level": )" + std::to_string(k.level) + R"(, "grade": 1, "break": )" + std::to_string(k.breakLevel) + "}";
    // The same answer whether or not a stat query came first.
    EXPECT_EQ(Character(7, info)->CanUpgrade(), k.canUpgrade);
    auto queried = Character(7, info);
    // The result is dropped on purpose: the call is there to show that an earlier query leaves the
    // answer unchanged.
    queried->GetBaseStatus();
    EXPECT_EQ(queried->CanUpgrade(), k.canUpgrade);
    // Overwrites the row if it is still there, so it can run after each case alike.
    AddCharacterRow(7, 1000, 200, 50);
  }
}

// The material check reads the session's inventory at the moment of the call, so the same level
// object changes its answer as items are added.
TEST_F(AccountStats, BreakLevelMaterials) {
  const auto& levels = source->characterSettings[7]->breakLevelInfo;
  EXPECT_TRUE(levels[0].HasBreakLevelMaterial()) << "nothing required";
  EXPECT_FALSE(levels[2].HasBreakLevelMaterial()) << "no limit-break items at all";
  // Five items exceed the three required, so the refusal can come from nothing but the sub ID: the
  // cost key 12_7 asks for 7, not 8.
  inventory().AddItem(std::make_shared<ItemData>(IT::CharacterLimitBreak, 8, 5, 1));
  EXPECT_FALSE(levels[2].HasBreakLevelMaterial()) << "another character's items";
  inventory().AddItem(std::make_shared<ItemData>(IT::CharacterLimitBreak, 7, 3, 1));
  EXPECT_TRUE(levels[2].HasBreakLevelMaterial());

  auto c = Character(7, "{}");
  // The argument is the grade to leave, used as an index. Grade 0 lists both entries, gold
  // included; an index past the end or below zero gives an empty list.
  auto items = c->GetGradeUpItemList(0);
  ASSERT_EQ(items.size(), 2u);
  // The 2_0 entry is the one counted as gold; the 7_101 entry does not add to it.
  EXPECT_EQ(source->characterSettings[7]->gradeUpInfo[0].GetGoldCost(), 500);
  EXPECT_TRUE(c->GetGradeUpItemList(1).empty());
  EXPECT_TRUE(c->GetGradeUpItemList(-1).empty());
}

// Adds what a battle total is summed from: a weapon and an armor in the inventory, the list of
// worn ids, and two teams with skill nodes. Several entries are there to be ignored, so that
// counting them would change a sum.
class AccountFinalStats : public AccountStats {
 protected:
  void SetUp() override {
    AccountStats::SetUp();
    AddCharacterRow(8, 1000, 200, 50);
    // Character 8: its own break-level buff, no stat bonus.
    source->characterSettings[8] = CharacterSettingData::DecodeFromJson(
        Engine::JSONNode::Parse(R"({"id": 8, "gradeUpInfo": [], "breakLevelInfo": [{"buffKey": "CB0"}]})"));
    auto weapon = AddEquipmentKind(301, ET::Weapon, 100, 40);
    // One entry makes break level 0 the last. The weapon's info names no break level, so this
    // entry applies to it.
    weapon->breakLevelInfo.resize(1);
    weapon->breakLevelInfo[0].hp = 0.5f;
    weapon->breakLevelInfo[0].buffKey = "EB0";
    // Two keys, but the weapon's rarity grants one, so BA2 must not appear. The armor below is the
    // reverse case: two granted, one key present.
    weapon->baseAttributeKeys = {"BA1", "BA2"};
    auto armor = AddEquipmentKind(302, ET::Armor, 300, 0);
    armor->baseAttributeKeys = {"BA3"};
    // Rarity 7 is display tier 4 (one base attribute), rarity 11 tier 5 (two).
    inventory().AddItem(
        ItemData::DecodeFromJson(std::string_view(R"({"id":"10_w","itemType":10,"subID":301,"quantity":1,"info":{
        "rarity":7,"level":3,"subAttribute":{"a":{"buffKey":"S1","rolledValue":2},"b":{"buffKey":"S2","rolledValue":5}}}})")));
    inventory().AddItem(ItemData::DecodeFromJson(
        std::string_view(R"({"id":"10_a","itemType":10,"subID":302,"quantity":1,"info":{"rarity":11}})")));
    // The blank entry and 10_x, which is not in the inventory, must be passed over without
    // disturbing the pieces around them.
    source->currEquippings = {"10_w", "", "10_x", "10_a"};
    auto team = std::make_shared<TeamSetData>();
    team->skillTreeIDList = {5, 5, 6};  // node 5 learned twice; 6 has no row
    source->teamSets["0"] = team;
    // A second team with the same node: if it counted, HP would be 10 higher and T5 would appear a
    // third time.
    auto other = std::make_shared<TeamSetData>();
    other->skillTreeIDList = {5};
    source->teamSets["1"] = other;
    auto node = std::make_shared<Data::TeamSkillTreeData>();
    node->id = 5;
    node->baseHP = 10;
    node->baseATK = 2;
    node->baseDEF = 1;
    node->buffKey = {"T5"};
    source->skillTree[5] = node;
  }
};

// The overload without a level takes the worn ids from the session, not from the character's own
// slots, and adds the skill tree of team slot 0.
TEST_F(AccountFinalStats, BattleStatsAddWornEquipmentAndTheMainTeamsSkillTree) {
  auto c = Character(8, R"({"level": 1})");
  Status status;
  // Starts with an entry to show that buffs are appended and what the caller had is kept.
  std::vector<std::string> buffs{"kept"};
  std::vector<std::shared_ptr<Data::SubAttributeInfoData>> subs;
  Engine::LogCapture log;
  c->GetFinalStatus(status, buffs, subs);
  // Weapon at level 3: HP 100 x 1.5 = 150, grown x 2 = 300; ATK 40 grown x 1.5 = 60; no DEF.
  // Armor at level 1: HP 300. Node 5 twice: HP 20, ATK 4, DEF 2.
  ExpectStatus(status, 1000 + 300 + 300 + 20, 200 + 60 + 4, 50 + 2);
  // The order is the weapon's break-level key, the base attributes piece by piece, then one skill
  // key for each time the node was learned. The character's own CB0 is not part of this list; the
  // overload taking a level adds it.
  EXPECT_EQ(buffs, (std::vector<std::string>{"kept", "EB0", "BA1", "BA3", "T5", "T5"}));
  EXPECT_TRUE(log.Contains("equipment 10_a has no base attribute 2"));
  // Both sub-attributes come from the weapon, in the order of its info; the armor has none.
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0]->buffKey, "S1");
  EXPECT_EQ(subs[1]->rolledValue, 5);
}

// Given a level and break level, the totals use the slots stored in the character's info instead
// of the worn list. Just the weapon counts: the id in slot 8 is not in the inventory, and neither
// the armor nor the skill tree takes part. The buff list holds the break-level keys, the
// character's first, and no base attributes.
TEST_F(AccountFinalStats, StatsAtALevelWithTheCharactersOwnSlots) {
  auto c = Character(8, R"({"level": 1, "equipment": {"1": "10_w", "8": "10_missing"}})");
  Status status;
  std::vector<std::string> buffs;
  c->GetFinalStatus(status, buffs, 1, 0);
  ExpectStatus(status, 1000 + 300, 200 + 60, 50);
  EXPECT_EQ(buffs, (std::vector<std::string>{"CB0", "EB0"}));
}

TEST_F(AccountStats, EquipmentStats) {
  auto kind = AddEquipmentKind(301, ET::Weapon, 100, 40);
  kind->breakLevelInfo.resize(2);
  kind->breakLevelInfo[0].def = 0.5f;
  kind->breakLevelInfo[1].hp = 0.5f;
  kind->breakLevelInfo[1].buffKey = "E1";
  auto piece = Piece("10_a", 301, 3, 5);
  // Set on the record because the info text that Piece writes carries no break level.
  piece->breakLevel = 1;
  // HP 100 x 1.5 = 150, grown x (0.5 x 4 + 1) = 450; ATK 40 grown x 2 = 80; DEF stays 0.
  ExpectStatus(piece->GetLevelStatus(5, -1), 450, 80, 0);
  // Level 0 has a DEF bonus alone, and half of a base of 0 is still 0.
  ExpectStatus(piece->GetBaseStatus(0), 100, 40, 0);
  EXPECT_EQ(piece->GetBreakLevel_BuffList(), (std::vector<std::string>{"E1"}));
  EXPECT_EQ(piece->EquipmentType(), ET::Weapon);
  // Two entries make 1 the last break level.
  EXPECT_TRUE(piece->MaxBreakLevelReached());

  Engine::LogCapture log;
  // A kind without settings still answers: stats of zero, an undefined type and a log message, so
  // callers need no check of their own.
  auto homeless = Piece("10_b", 999, 3);
  ExpectStatus(homeless->GetLevelStatus(5, -1), 0, 0, 0);
  EXPECT_EQ(homeless->EquipmentType(), ET::UNDEFINED);
  EXPECT_TRUE(log.Contains("no settings for kind 999"));
}

// Ash is looked up at rarity minus 1: rarity 1 gives 5 and rarity 3 gives 20. A rarity outside the
// table takes the nearest end and logs, so -2 gives 5 and 11 gives 20.
TEST_F(AccountStats, SellEquipmentAshNeverReadsOutsideItsTable) {
  struct Case {
    int rarity, ash;
    bool warns;
  } cases[] = {{1, 5, false}, {3, 20, false}, {0, 5, true}, {-2, 5, true}, {4, 20, true}, {11, 20, true}};
  source->setting->equipmentAshConvertRate = {5, 10, 20};
  for (const Case& k : cases) {
    // A new capture per case, so that a warning from one rarity cannot satisfy the next.
    Engine::LogCapture log;
    EXPECT_EQ(Piece("10_a", 301, k.rarity)->SellEquipmentAsh(), k.ash) << k.rarity;
    EXPECT_EQ(log.Contains("SellEquipmentAsh"), k.warns) << k.rarity;
  }
  // An empty table has no nearest entry, so the result is 0.
  source->setting->equipmentAshConvertRate.clear();
  EXPECT_EQ(Piece("10_a", 301, 1)->SellEquipmentAsh(), 0);
}

// Covers decoding, cloning and the choice of pieces that can be used up for a limit break.
TEST_F(AccountStats, EquipmentRecordsAndTheirInfo) {
  AddEquipmentKind(301, ET::Weapon);
  auto piece = EquipmentServerData::DecodeFromJson(R"({"id":"10_a","itemType":10,"subID":301,"quantity":1,"info":{
      "rarity":5,"level":9,"exp":3,"grade":1,"break":2,
      "subAttribute":{"q":{"buffKey":"S1","rolledValue":1},"r":{"buffKey":"S2","rolledValue":2},
                      "s":{"buffKey":"S3","rolledValue":"3"},"t":{"buffKey":"S4","rolledValue":4}}}})");
  ASSERT_NE(piece, nullptr);
  ASSERT_EQ(piece->SubAttributes.size(), 3u) << "the first three in document order";
  EXPECT_EQ(piece->SubAttributes[2].buffKey, "S3");
  EXPECT_EQ(piece->SubAttributes[2].rolledValue, 3);
  // `rarity` and `Rarity` are separate members. The 5 in the info goes to `Rarity`, as the clone
  // below shows, while `rarity` reads 1.
  EXPECT_EQ(piece->rarity, 1);

  // Clone reads growth from the info text, not from the record.
  piece->Level = 30;
  auto clone = piece->Clone();
  EXPECT_EQ(clone->Level, 9);
  EXPECT_EQ(clone->Rarity, 5);
  EXPECT_EQ(clone->breakLevel, 2);

  // Three pieces separate the conditions: 10_a is the piece itself, 10_b shares its kind but
  // differs in rarity and level, and 10_c shares its rarity but not its kind. Kind decides, and
  // the piece never offers itself.
  inventory().AddItem(piece);
  inventory().AddItem(Piece("10_b", 301, 2, 50));
  inventory().AddItem(Piece("10_c", 302, 5));
  auto selectable = piece->GetSelectableBreakLimitItemList();
  ASSERT_EQ(selectable.size(), 1u);
  EXPECT_EQ(selectable[0]->id, "10_b");

  // An empty object or an item of another type yields null rather than a half-filled record, so
  // callers must test the result.
  EXPECT_EQ(EquipmentServerData::DecodeFromJson("{}"), nullptr);
  EXPECT_EQ(EquipmentServerData::CastFromItemData(std::make_shared<ItemData>(IT::Ticket, 1, 1, 1)), nullptr);
}

// A character has an entry for all 13 slots from the start, with an empty id where nothing is
// worn. Keys that are out of range or not a number are dropped without adding an entry or spoiling
// the valid one.
TEST_F(AccountStats, CharacterEquipmentSlots) {
  auto c = Character(7, R"({"equipment": {"7": "10_k", "13": "10_x", "99": "10_y", "-1": "10_z", "two": "10_q"}})");
  ASSERT_EQ(c->equipmentDict.size(), 13u);
  EXPECT_EQ(c->equipmentDict[ET::Katana], "10_k");
  for (const auto& [slot, id] : c->equipmentDict) {
    if (slot != ET::Katana) {
      EXPECT_EQ(id, "") << static_cast<int>(slot);
    }
  }
  EXPECT_EQ(CharacterServerData::DecodeFromJson("[]"), nullptr);
  EXPECT_EQ(CharacterServerData::CastFromItemData(std::make_shared<ItemData>(IT::Equipment, 1, 1, 1)), nullptr);
  // An item without info text still becomes a full character: empty slots and level 1.
  auto plain = CharacterServerData::CastFromItemData(std::make_shared<ItemData>(IT::Character, 7, 1, 1));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->equipmentDict.size(), 13u);
  EXPECT_EQ(plain->Level(), 1);
}

// Covers the list rules of both settings classes: grade lists are cut at the session's cap, break
// levels keep their index, and numbers may arrive as text.
TEST_F(AccountStats, SettingsReadTheirLists) {
  source->setting->characterGradeClamp = 5;
  auto character = CharacterSettingData::DecodeFromJson(Engine::JSONNode::Parse(R"({
      "id": 3, "nameKey": "Character/Name_3", "expose": "TRUE",
      "gradeUpInfo": [{"7_1":1},{"7_1":2},{"7_1":3},{"7_1":4},{"7_1":5},{"7_1":6},{"7_1":7}],
      "breakLevelInfo": [{}, {"hp": "0.5", "cost": {"12_3": "2"}, "buffKey": "K"}]})"));
  // Seven entries are given and the cap is 5. The fifth having quantity 5 shows that the first
  // ones are kept, in order.
  ASSERT_EQ(character->gradeUpInfo.size(), 5u) << "no more than the grade cap";
  EXPECT_EQ(character->gradeUpInfo[4].requireItemList[0]->quantity, 5);
  EXPECT_TRUE(character->expose);
  ASSERT_EQ(character->breakLevelInfo.size(), 2u) << "an empty level keeps its place";
  EXPECT_EQ(character->breakLevelInfo[0].hp, 0.0f);
  EXPECT_TRUE(character->breakLevelInfo[0].buffKey.empty());
  EXPECT_EQ(character->breakLevelInfo[1].hp, 0.5f);
  ASSERT_EQ(character->breakLevelInfo[1].requireItemList.size(), 1u);
  EXPECT_EQ(character->breakLevelInfo[1].requireItemList[0]->id, "12_3");
  EXPECT_EQ(character->breakLevelInfo[1].requireItemList[0]->quantity, 2);

  // The cap is read while decoding, so it must be changed before the call. At 1, the second grade
  // entry is dropped.
  source->setting->equipmentGradeClamp = 1;
  Engine::LogCapture log;
  auto equipment = EquipmentSettingData::DecodeFromJson(R"({"id": 301, "type": 7, "baseHP": "120",
      "gradeUpInfo": [{"2_0": 100, "9_1": 3}, {"2_0": 200}], "breakLevelInfo": [{}, {"atk": 0.1, "buffKey": "E"}]})");
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment->equipmentType, ET::Katana);
  EXPECT_EQ(equipment->baseHP, 120);
  ASSERT_EQ(equipment->gradeUpInfo.size(), 1u);
  EXPECT_EQ(equipment->gradeUpInfo[0].GetGoldCost(), 100);
  // Gold stays in the list as an ordinary entry at index 0, so the other item is at index 1.
  EXPECT_EQ(equipment->gradeUpInfo[0].requireItemList[1]->id, "9_1");
  ASSERT_EQ(equipment->breakLevelInfo.size(), 2u);
  EXPECT_EQ(equipment->breakLevelInfo[1].atk, 0.1f);
  EXPECT_TRUE(equipment->subAttributeInfo.empty());
  EXPECT_TRUE(equipment->baseAttributeKeys.empty());
  // Missing sub-attribute and base attribute lists are accepted without a message. This check has
  // to come before the next decode, which does log into the same capture.
  EXPECT_FALSE(log.Contains("should be arrays"));
  EquipmentSettingData::DecodeFromJson(R"({"id": 302})");
  EXPECT_TRUE(log.Contains("EquipmentSettingData 302: gradeUpInfo and breakLevelInfo should be arrays"));
}

// Attribute lines read buff groups and descriptions through the buff text source.
class GroupSource : public Data::BuffTextSource {
 public:
  // An empty optional means the key names no group; the attribute line is then built from the
  // single entry that CreateBuffEntry returns.
  std::optional<std::vector<Data::BuffTextEntry>> GetBuffEntryListInGroup(std::string_view group) const override {
    if (group == "Pair") return std::vector<Data::BuffTextEntry>{Entry("Atk", "10"), Entry("Hp", "0.05")};
    if (group == "Named") {
      // The group key and group name are what set this group apart from Pair and let a rolled line
      // show one name for the whole group.
      Data::BuffTextEntry e = Entry("Atk", "10");
      e.groupKey = "Named";
      e.buffGroupName = {"Fury"};
      return std::vector<Data::BuffTextEntry>{e};
    }
    return std::nullopt;
  }
  Data::BuffTextEntry CreateBuffEntry(std::string_view key) const override {
    return Entry(std::string(key), key == "Atk" ? "10" : "");
  }
  static Data::BuffTextEntry Entry(std::string key, std::string formula) {
    Data::BuffTextEntry e;
    e.key = std::move(key);
    e.formula = std::move(formula);
    return e;
  }
};

// Needs no characters or clamps, so it derives from the plain session fixture. The terms hold a
// {0} where the value goes, which lets the tests see exactly what the colour tags enclose.
class AccountAttributeLines : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // A fatal check in SetUp keeps the test body from running, so missing terms don't show up as a
    // string of text mismatches.
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", R"({"terms":{
      "Buff/Atk":"ATK +{0}", "Buff/Hp":"HP +{0}%", "Buff/Fury":"Fury"}})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    Data::DataExtension::SetBuffTextSource(std::make_shared<GroupSource>());
  }
};

TEST_F(AccountAttributeLines, RolledPoolAndBaseLines) {
  // The value shown is formula times roll: 10 x 3 = 30.
  Data::SubAttributeInfoData rolled("Atk", 3);
  EXPECT_EQ(rolled.GetTranslatedString(5, "FF0000", 20), "<indent=5%>ATK +<color=#FF0000>30</color>\n</indent>");
  // A roll below 1 counts as 1, so -4 shows 10 and not -40.
  rolled.rolledValue = -4;
  EXPECT_EQ(rolled.GetTranslatedString(5, "FF0000"), "<indent=5%>ATK +<color=#FF0000>10</color>\n</indent>");

  // A pool line shows its minimum and maximum as they are; the formula's 10 is not multiplied in.
  Data::SubAttributePoolInfoData pool;
  pool.buffKey = "Atk";
  pool.min = 5;
  pool.max = 10;
  EXPECT_EQ(pool.GetTranslatedString(0, "00FF00"), "<indent=0%>ATK +<color=#00FF00>5 - 10</color>\n</indent>");

  // A group lists every member; a group of one named group shows the name, for rolled lines only.
  Data::SubAttributeInfoData pair("Pair", 2);
  // Members keep the group's order. HP is 0.05 x 2 = 0.1, shown as 10 in front of the term's own
  // percent sign, which stays outside the colour tag.
  EXPECT_EQ(pair.GetTranslatedString(1, "ABCDEF"),
            "<indent=1%>ATK +<color=#ABCDEF>20</color>\nHP +<color=#ABCDEF>10</color>%\n</indent>");
  Data::SubAttributeInfoData named("Named", 1);
  // The name stands alone, without value, colour or line break.
  EXPECT_EQ(named.GetTranslatedString(2, "ABCDEF"), "<indent=2%>Fury</indent>");
  pool.buffKey = "Named";
  EXPECT_EQ(pool.GetTranslatedString(2, "ABCDEF"), "<indent=2%>ATK +<color=#ABCDEF>5 - 10</color>\n</indent>");
  Data::SubAttributeInfoData empty("", 1);
  EXPECT_EQ(empty.GetTranslatedString(3, "ABCDEF"), "<indent=3%></indent>");

  // Indexed by rarity. Entry 1 becomes 0080FF, since 0.5 x 255 = 127.5 rounds to 128, or 80 in
  // hexadecimal.
  source->colors = {Engine::Color(1, 1, 1), Engine::Color(0, 0.5f, 1)};
  // The base attribute is a component, so it lives on a game object in the test's world instead of
  // being built directly.
  auto* go = world().CreateGameObject("Attribute");
  auto* base = go->AddComponent<Data::BaseAttributeInfo>();
  base->buffKey = "Atk";
  base->rolledValue = 2;
  base->rarity = 1;
  // No colour is passed in: the line takes it from the rarity.
  EXPECT_EQ(base->GetTranslatedString(4), "<indent=4%>ATK +<color=#0080FF>20</color>\n</indent>");
  base->rarity = 6;
  Engine::LogCapture log;
  EXPECT_EQ(base->RarityColorCode(), "0080FF") << "the nearest colour";
  EXPECT_TRUE(log.Contains("no colour for rarity 6"));
}

}  // namespace

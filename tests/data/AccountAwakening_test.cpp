/*
 * Checks the list of equipment pieces that can be awakened, which the inventory keeps up to date
 * as pieces are gained, sold and changed. The helpers change the inventory or the record first and
 * then tell the index, which is sorted by rarity, type and kind. One change can alter the verdict
 * on other pieces of the group, so the kept list is compared with written expectations and with a
 * second inventory that builds its index from nothing. Changes reach the index with a number: here
 * 0 goes with a sale, 1 with a replaced record and 2 with a raised rarity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"
#include "engine/core/Log.h"
#include "tests/data/AccountTestSupport.h"

namespace {

using Data::EquipmentServerDataPtr;
using Data::InventoryData;
using ET = Game::GameEnum::EquipmentType;
using Korvane::Testing::AccountTest;
using Ids = std::vector<std::string>;

// Sorted, without the "10_" that every equipment id here starts with.
Ids Names(Ids ids) {
  // Sorting makes the comparisons independent of the order in which the inventory lists the ids.
  // An id shorter than the three cut characters would make substr throw.
  for (std::string& id : ids) id = id.substr(3);
  std::sort(ids.begin(), ids.end());
  return ids;
}

class AccountAwakening : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Kinds 301 and 302 are weapons, 303 armor.
    AddEquipmentKind(301, ET::Weapon);
    // A second weapon kind allows cases in which the type matches but the kind does not.
    AddEquipmentKind(302, ET::Weapon);
    AddEquipmentKind(303, ET::Armor);
  }

  // Gains a piece as the game controller does: into the inventory, then into the index.
  EquipmentServerDataPtr Gain(const std::string& name, int kind, int rarity) {
    // The piece is indexed as AddItem returns it, so the index refers to the record the inventory
    // holds.
    auto held =
        std::dynamic_pointer_cast<Data::EquipmentServerData>(inventory().AddItem(Piece("10_" + name, kind, rarity)));
    inventory().AddEquipmentDict(held);
    return held;
  }

  void Sell(const std::string& name) {
    const std::string id = "10_" + name;
    // Fetched before the removal, because the index change afterwards still needs the record; the
    // pointer keeps it alive in between.
    auto piece = inventory().EquipmentDict()[id];
    inventory().RemoveItem(id);
    inventory().ChangeEquipmentDict(piece, 0);
  }

  void Awaken(const std::string& name) {
    auto piece = inventory().EquipmentDict()["10_" + name];
    // The rarity changes in the shared record before the index hears of it, so the index still has
    // the piece under its old rarity and must take it out there.
    piece->Rarity += 1;
    inventory().ChangeEquipmentDict(piece, 2);
  }

  // The list a full rebuild of the same inventory gives.
  Ids Rebuilt() {
    InventoryData fresh;
    // The records are shared, but the index of the fresh inventory starts empty, so its list
    // cannot inherit an error from earlier step-by-step updates.
    fresh.inventoryDict = inventory().inventoryDict;
    fresh.RefreshEquipmentDict();
    return Names(fresh.AwakableEquipIDList);
  }

  Ids Listed() { return Names(inventory().AwakableEquipIDList); }
};

// The cases show different ways of counting. Rarity 4 needs two pieces of one type, so kinds 301
// and 302 count together while 303 does not. Rarity 6 needs a second copy of its own kind, and
// rarities 0, 2 and 11 need three copies of one kind.
TEST_F(AccountAwakening, RulesByRarity) {
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, int, int>> pieces;  // id, kind, rarity
    Ids awakable;
  } cases[] = {
      {"one rarity-4 piece", {{"a", 301, 4}}, {}},
      {"two rarity-4 of one type, other kinds", {{"a", 301, 4}, {"b", 302, 4}}, {"a", "b"}},
      {"rarity 4 of other types", {{"a", 301, 4}, {"b", 303, 4}}, {}},
      {"rarity 5 does not count itself", {{"a", 301, 4}, {"e", 302, 5}}, {}},
      {"rarity 5 with two rarity 4", {{"a", 301, 4}, {"b", 301, 4}, {"e", 302, 5}}, {"a", "b", "e"}},
      {"rarity 6 needs a second copy", {{"a", 301, 6}, {"b", 302, 6}}, {}},
      {"two rarity-6 copies", {{"a", 301, 6}, {"b", 301, 6}}, {"a", "b"}},
      {"rarity 8 with one rarity 7", {{"s", 302, 7}, {"e", 301, 8}}, {"e"}},
      {"rarity 9 without rarity 7", {{"e", 301, 9}, {"s", 303, 7}}, {}},
      {"rarity 10 with other kinds' rarity 7", {{"t", 301, 10}, {"a", 302, 7}, {"b", 302, 7}}, {"a", "b"}},
      {"rarity 10 with its own kind's rarity 7", {{"t", 301, 10}, {"a", 301, 7}, {"b", 301, 7}}, {"a", "b", "t"}},
      {"three rarity-2 copies", {{"a", 301, 2}, {"b", 301, 2}, {"c", 301, 2}}, {"a", "b", "c"}},
      {"three rarity-2 of two kinds", {{"a", 301, 2}, {"b", 301, 2}, {"c", 302, 2}}, {}},
      {"three rarity-11 copies", {{"a", 301, 11}, {"b", 301, 11}, {"c", 301, 11}}, {"a", "b", "c"}},
      {"three rarity-0 copies", {{"a", 301, 0}, {"b", 301, 0}, {"c", 301, 0}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pieces left from the previous case would count towards this one's groups.
    source->inventory = std::make_shared<InventoryData>();
    for (const auto& [id, kind, rarity] : c.pieces) Gain(id, kind, rarity);
    EXPECT_EQ(Listed(), c.awakable) << "after the gains";
    EXPECT_EQ(Rebuilt(), c.awakable) << "after a full rebuild";
  }
}

TEST_F(AccountAwakening, SellingAndAwakeningRejudgeTheGroup) {
  Gain("a", 301, 2);
  Gain("b", 301, 2);
  Gain("c", 301, 2);
  Sell("b");
  EXPECT_EQ(Listed(), Ids{}) << "selling one of three copies takes all out";

  Gain("p", 301, 4);
  Gain("q", 302, 4);
  Gain("r", 301, 4);
  Gain("v", 302, 5);
  EXPECT_EQ(Listed(), (Ids{"p", "q", "r", "v"}));
  Awaken("p");  // now a rarity-5 piece; two rarity-4 pieces are left
  EXPECT_EQ(Listed(), (Ids{"p", "q", "r", "v"}));
  // Only r is left at rarity 4, and two are needed. So r drops out, and with it the rarity-5
  // pieces p, q and v, which depend on the same two.
  Awaken("q");  // one rarity-4 piece left
  EXPECT_EQ(Listed(), Ids{});
  EXPECT_EQ(Listed(), Rebuilt());
  // The piece must be found under its new rarity only; an entry left at 4 would go on counting for
  // the pieces there.
  EXPECT_EQ(inventory().equipmentDictOnRarityTypesSubId[5][ET::Weapon][301].count("10_p"), 1u);
  EXPECT_EQ(inventory().equipmentDictOnRarityTypesSubId[4][ET::Weapon][301].count("10_p"), 0u);
}

TEST_F(AccountAwakening, EveryIndexChangeRaisesTheEquipmentEvent) {
  Gain("a", 301, 2);
  // The two calls in Gain raise one event together, and each index change below adds one more.
  EXPECT_EQ(source->equipEvents, 1);
  auto piece = inventory().EquipmentDict()["10_a"];
  inventory().ChangeEquipmentDict(piece, 1);
  EXPECT_EQ(source->equipEvents, 2);
  inventory().ChangeEquipmentDict(Piece("10_unknown", 301, 2), 0);
  EXPECT_EQ(source->equipEvents, 3) << "also when the piece is not indexed";

  // A level-up in place replaces the indexed record.
  auto levelled = Piece("10_a", 301, 2, 10);
  inventory().ChangeEquipmentDict(levelled, 1);
  // Compares the records themselves: the index must hold the new object under the unchanged
  // rarity, not the old one.
  EXPECT_EQ(inventory().equipmentDictOnRarityTypesSubId[2][ET::Weapon][301]["10_a"], levelled);

  Engine::LogCapture log;
  // Kind 999 was never set up, so there is no type to index the piece under; it is logged and left
  // out.
  inventory().AddEquipmentDict(Piece("x", 999, 2));
  EXPECT_TRUE(log.Contains("x has no equipment settings and is not indexed"));
}

TEST_F(AccountAwakening, AnIdIsIndexedOnce) {
  Gain("a", 301, 11);
  Gain("b", 301, 11);
  Gain("c", 301, 11);
  // The same piece gained again at another rarity leaves its old place.
  Gain("c", 301, 12);
  // Three copies at rarity 11 were awakable; with c moved to 12 only two remain. Had its old entry
  // stayed, the size below would be 3 and a and b would still be listed.
  EXPECT_EQ(Listed(), Ids{});
  EXPECT_EQ(Listed(), Rebuilt());
  EXPECT_EQ(inventory().equipmentDictOnRarityTypesSubId[11][ET::Weapon][301].size(), 2u);
}

// Random gains, sales, awakenings and level-ups: after every step the kept list is the list a
// full rebuild gives.
TEST_F(AccountAwakening, IncrementalListMatchesAFullRebuild) {
  // The fixed seed gives the same sequence on every run, so a failing step can be repeated. Plain
  // remainders are used because the results of the standard distributions differ between
  // libraries.
  std::mt19937 rng(20240611);
  const int kinds[] = {301, 302, 303};
  int next = 0;
  for (int step = 0; step < 600; ++step) {
    // A copy, so the iterator taken from it does not depend on the dictionary that a sale changes.
    const auto owned = inventory().EquipmentDict();
    const int action = static_cast<int>(rng() % 10);
    // Of ten values, 0 to 4 gain, 5 and 6 sell, 7 and 8 awaken and 9 levels up. An empty inventory
    // forces a gain, and gains outnumber sales, so groups tend to grow large enough to matter.
    if (owned.empty() || action < 5) {
      const int kind = kinds[rng() % 3];
      const int rarity = static_cast<int>(rng() % 13);
      Gain(std::to_string(next++), kind, rarity);
    } else {
      auto it = owned.begin();
      std::advance(it, static_cast<long>(rng() % owned.size()));
      const std::string name = it->first.substr(3);
      if (action < 7) {
        Sell(name);
      } else if (action < 9) {
        Awaken(name);
      } else {
        inventory().ChangeEquipmentDict(Piece(it->first, it->second->subID, it->second->Rarity, 20), 1);
      }
    }
    ASSERT_EQ(Listed(), Rebuilt()) << "step " << step;
  }
  // Two lists that stayed empty throughout would also have matched at every step.
  EXPECT_FALSE(inventory().AwakableEquipIDList.empty());
}

}  // namespace

/*
 * Fixes the results of the game's rule functions with tables of inputs and expected values, from
 * enum numbers, rarity tiers and levels to item grouping, sorting, texts and JSON. Table loops use
 * non-fatal checks, so one bad row does not hide the others. Item builds the records, and Describe
 * flattens a list into one string so that order, kind and amount are compared together. The test
 * of item texts uses a fixture with a few loaded terms, and the rest run without one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/TutorialRecord.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

using Data::ItemData;
using Data::ItemDataPtr;
using Game::GameCommon;
using Game::GameEnumExtension;
using IT = Game::GameEnum::ItemType;

namespace {

// Rarity is fixed at 1. Without an id the one made by the constructor stays, such as "5_2" for a
// ticket of sub id 2; kinds with no stackable id, like unique containers, need one passed in to be
// told apart.
ItemDataPtr Item(IT type, int sub, int qty, std::string id = {}) {
  auto item = std::make_shared<ItemData>(type, sub, qty, 1);
  if (!id.empty()) item->id = std::move(id);
  return item;
}

// Writes type:sub, then x and the quantity, with a space after every item, so expected strings end
// in a space. Items are dereferenced unchecked, so the list must hold no null.
std::string Describe(const std::vector<ItemDataPtr>& list) {
  std::string out;
  for (const auto& i : list) out += std::to_string(i->itemType) + ":" + std::to_string(i->subID) + "x" + std::to_string(i->quantity) + " ";
  return out;
}

class GameRulesTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Just six terms are loaded on purpose: a lookup outside them shows the fallback, which
    // returns the term itself.
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", R"({"terms":{
      "Keyword/Gem":"Gems", "Keyword/Gem_Paid":"Paid gems", "Keyword/Gold":"Gold",
      "Item/Desc_gem_Free":"Free gems to spend", "Item/Name_ticket_Normal":"Ticket",
      "UI/TaskType_KillBoss":"Defeat bosses"
    }})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  }
};

TEST(GameEnumRules, StackableAndCurrencyKinds) {
  // The range goes one past both ends of the item types, 0 to 17, so numbers without an enumerator
  // must answer false as well.
  for (int v = -1; v <= 18; ++v) {
    const auto type = static_cast<IT>(v);
    // The numbers left out are 0 to 4, 10 and 17, so currencies and stamina do not count as
    // stackable here, nor do equipment and unique containers.
    const bool stackable = (v >= 5 && v <= 9) || (v >= 11 && v <= 16);
    EXPECT_EQ(GameEnumExtension::IsStackableItem(type), stackable) << v;
    EXPECT_EQ(GameEnumExtension::IsCurrency(type), v >= 1 && v <= 3) << v;
  }
  EXPECT_FALSE(GameEnumExtension::IsStackableItem(IT::Equipment));
  EXPECT_FALSE(GameEnumExtension::IsStackableItem(IT::ItemContainer_Unique));
  EXPECT_TRUE(GameEnumExtension::IsStackableItem(IT::Character));
  EXPECT_FALSE(GameEnumExtension::IsCurrency(IT::Stamina));
}

// Every enumerator's number and its name as text (both travel outside: payloads, terms, sprites).
TEST(GameEnumRules, EveryEnumeratorKeepsItsNumberAndName) {
  // Holds what the code yields next to what is expected, so a failure can name the enumerator in
  // question.
  struct Row {
    const char* enumName;
    std::string_view name;  // the enumerator's name as the code gives it
    int value;              // its number as the code gives it
    const char* expectedName;
    int expectedValue;
  };
// ROW(ItemType, Gem, 1) yields "ItemType", the runtime name and number of ItemType::Gem, then
// "Gem" and 1. Since N is also used as an enumerator, removing or renaming one breaks the build
// instead of failing a check.
#define ROW(E, N, V) Row{#E, Engine::EnumName(Game::GameEnum::E::N), static_cast<int>(Game::GameEnum::E::N), #N, V}
  // Kept by hand, so a new enumerator goes unchecked until it gets a row. CharacterGradeType
  // numbers are the element times 100 plus the size: Chaos is 6 and L is 3, giving 603.
  const std::vector<Row> rows = {
      ROW(ItemType, NONE, 0),
      ROW(ItemType, Gem, 1),
      ROW(ItemType, Gold, 2),
      ROW(ItemType, Stone, 3),
      ROW(ItemType, Stamina, 4),
      ROW(ItemType, Ticket, 5),
      ROW(ItemType, CharacterExp, 6),
      ROW(ItemType, CharacterGrade, 7),
      ROW(ItemType, ReinforceStone, 8),
      ROW(ItemType, ForgeMaterial, 9),
      ROW(ItemType, Equipment, 10),
      ROW(ItemType, Character, 11),
      ROW(ItemType, CharacterLimitBreak, 12),
      ROW(ItemType, StaminaRecover, 13),
      ROW(ItemType, EventItem, 14),
      ROW(ItemType, EquipmentAsh, 15),
      ROW(ItemType, Trophy, 16),
      ROW(ItemType, ItemContainer_Unique, 17),
      ROW(GemType, Gem_Paid, 1),
      ROW(GemType, Gem_Free, 2),
      ROW(TicketType, Premium, 1),
      ROW(TicketType, Normal, 2),
      ROW(CommonSMLType, S, 1),
      ROW(CommonSMLType, M, 2),
      ROW(CommonSMLType, L, 3),
      ROW(ElementType, NONE, 0),
      ROW(ElementType, Fire, 1),
      ROW(ElementType, Water, 2),
      ROW(ElementType, Wind, 3),
      ROW(ElementType, Earth, 4),
      ROW(ElementType, Light, 5),
      ROW(ElementType, Chaos, 6),
      ROW(CharacterGradeType, Fire_S, 101),
      ROW(CharacterGradeType, Fire_M, 102),
      ROW(CharacterGradeType, Fire_L, 103),
      ROW(CharacterGradeType, Water_S, 201),
      ROW(CharacterGradeType, Water_M, 202),
      ROW(CharacterGradeType, Water_L, 203),
      ROW(CharacterGradeType, Wind_S, 301),
      ROW(CharacterGradeType, Wind_M, 302),
      ROW(CharacterGradeType, Wind_L, 303),
      ROW(CharacterGradeType, Earth_S, 401),
      ROW(CharacterGradeType, Earth_M, 402),
      ROW(CharacterGradeType, Earth_L, 403),
      ROW(CharacterGradeType, Light_S, 501),
      ROW(CharacterGradeType, Light_M, 502),
      ROW(CharacterGradeType, Light_L, 503),
      ROW(CharacterGradeType, Chaos_S, 601),
      ROW(CharacterGradeType, Chaos_M, 602),
      ROW(CharacterGradeType, Chaos_L, 603),
      ROW(TaskType, Login, 1),
      ROW(TaskType, JoinBattle, 2),
      ROW(TaskType, UseStamina, 3),
      ROW(TaskType, KillEnemy, 4),
      ROW(TaskType, KillBoss, 5),
      ROW(TaskType, UseGold, 6),
      ROW(TaskType, LevelUpCharacter, 7),
      ROW(TaskType, LevelUpEquipment, 8),
      ROW(TaskType, FinishDailyMission, 9),
      ROW(TaskType, GradeUpCharacter, 10),
      ROW(TaskType, GradeUpEquipment, 11),
      ROW(TaskType, ClearStage, 17),
      ROW(MissionPassClass, Basic, 0),
      ROW(MissionPassClass, VIP, 1),
      ROW(MissionPassClass, VVIP, 2),
      ROW(EquipmentType, UNDEFINED, 0),
      ROW(EquipmentType, Weapon, 1),
      ROW(EquipmentType, Core, 2),
      ROW(EquipmentType, Up, 3),
      ROW(EquipmentType, Down, 4),
      ROW(EquipmentType, Left, 5),
      ROW(EquipmentType, Right, 6),
      ROW(EquipmentType, Katana, 7),
      ROW(EquipmentType, Armor, 8),
      ROW(EquipmentType, Necklace, 9),
      ROW(EquipmentType, Belt, 10),
      ROW(EquipmentType, Ring, 11),
      ROW(EquipmentType, Skill, 12),
      ROW(BundleType, Daily, 1),
      ROW(BundleType, Weekly, 2),
      ROW(BundleType, Monthly, 3),
      ROW(BundleType, Rank, 4),
      ROW(BundleType, Event, 5),
      ROW(ExchangeType, Normal, 1),
      ROW(ExchangeType, Daily, 2),
      ROW(ExchangeType, Weekly, 3),
      ROW(ExchangeType, Monthly, 4),
      ROW(BattleRatingType, TimeCount, 1),
      ROW(BattleRatingType, DieCount, 2),
      ROW(LanguageType, EN, 1),
      ROW(LanguageType, ZH, 2),
      ROW(LanguageType, ZH_CN, 3),
      ROW(LanguageType, JA, 4),
      ROW(LanguageType, KO, 5),
      ROW(EquipmentDisplayRarity, Normal, 0),
      ROW(EquipmentDisplayRarity, Great, 1),
      ROW(EquipmentDisplayRarity, Rare, 2),
      ROW(EquipmentDisplayRarity, Epic, 3),
      ROW(EquipmentDisplayRarity, Legendary, 4),
      ROW(EquipmentDisplayRarity, Mythic, 5),
  };
#undef ROW
  for (const Row& r : rows) {
    EXPECT_EQ(r.value, r.expectedValue) << r.enumName << "." << r.expectedName;
    // With a string_view on one side this compares the text, not two pointers.
    EXPECT_EQ(r.name, r.expectedName) << r.enumName << " " << r.expectedValue;
  }
  // No enumerator in the gap of TaskType, and its term falls back to the number.
  for (int gap = 12; gap <= 16; ++gap)
    EXPECT_EQ(Engine::EnumName(static_cast<Game::GameEnum::TaskType>(gap)), "") << gap;
}

// Two functions map a rarity to a tier, one returning the enum and one a number, and they must
// agree from 1 upwards. At 0 and below they part: the first gives Mythic and the second tier 0, so
// the comparison between them starts at 1.
TEST(GameEnumRules, RarityTiersAgree) {
  using R = Game::GameEnum::EquipmentDisplayRarity;
  // Indexed by rarity from 0 to 12, so the loop below must not go past the last entry.
  const R table[] = {R::Mythic, R::Normal, R::Great, R::Rare, R::Epic, R::Epic, R::Epic,
                     R::Legendary, R::Legendary, R::Legendary, R::Legendary, R::Mythic, R::Mythic};
  for (int rarity = 0; rarity <= 12; ++rarity) {
    EXPECT_EQ(GameEnumExtension::EquipmentRarityToDisplay(rarity), table[rarity]) << rarity;
    // The threshold list 1, 2, 3, 4, 7, 11 gives the same tier for 1 and above.
    if (rarity >= 1) {
      EXPECT_EQ(GameCommon::CalculateEquipmentDisplayRarity(rarity), static_cast<int>(table[rarity])) << rarity;
    }
  }
  EXPECT_EQ(GameEnumExtension::EquipmentRarityToDisplay(-3), R::Mythic);

  // From rarity 1 upwards, base is the lowest rarity of the tier and sub is the distance from it:
  // rarity 9 lies in tier 4, which starts at 7, so sub is 2.
  struct Row {
    int rarity, tier, sub, base;
  };
  // Zero and negative rarities are treated like 1, giving tier 0, sub 0 and base 1, so sub never
  // turns negative. The top tier has no upper end: 14 is still tier 5, with sub 3.
  const Row rows[] = {{-1, 0, 0, 1}, {0, 0, 0, 1},  {1, 0, 0, 1},  {2, 1, 0, 2},   {3, 2, 0, 3},  {4, 3, 0, 4},
                      {6, 3, 2, 4},  {7, 4, 0, 7},  {9, 4, 2, 7},  {10, 4, 3, 7}, {11, 5, 0, 11}, {14, 5, 3, 11}};
  for (const Row& r : rows) {
    EXPECT_EQ(GameCommon::CalculateEquipmentDisplayRarity(r.rarity), r.tier) << r.rarity;
    EXPECT_EQ(GameCommon::CalculateEquipmentSubRarity(r.rarity), r.sub) << r.rarity;
    EXPECT_EQ(GameCommon::CalculateEquipmentNoSubRarity(r.rarity), r.base) << r.rarity;
  }
  // Pairs sit on both sides of a limit: 499 gives tier 0 and 500 gives 1, 13999 gives 4 and 14000
  // gives 5. Larger amounts stay at 5.
  const std::pair<int, int> gems[] = {{0, 0}, {79, 0}, {80, 0}, {499, 0}, {500, 1}, {13999, 4}, {14000, 5}, {100000, 5}};
  for (auto [amount, tier] : gems) EXPECT_EQ(GameCommon::CalculateGemsDisplayRarity(amount), tier) << amount;
}

TEST(GameCommonRules, RomanNumeralsAndGrades) {
  // 1994 is M, CM, XC and IV joined. Zero and negatives give an empty text, and since M is the
  // largest symbol, 4000 is written as four of them.
  const std::pair<int, const char*> rows[] = {{-5, ""}, {0, ""},  {1, "I"},       {4, "IV"},        {9, "IX"},
                                              {14, "XIV"}, {40, "XL"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"}};
  for (auto [n, text] : rows) EXPECT_EQ(GameCommon::ToRomanNumeral(n), text) << n;
  const char* const oneToTwenty[] = {"I",  "II",  "III",  "IV",  "V",  "VI",  "VII",  "VIII",  "IX",  "X",
                                     "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX", "XX"};
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(GameCommon::ToRomanNumeral(n), oneToTwenty[n - 1]) << n;
  const char* grades[] = {"C", "B", "A", "S"};
  // Grades count upwards from 0, so C is the lowest index and S the highest; numbers outside 0 to
  // 3 give an empty text.
  for (int g = 0; g < 4; ++g) EXPECT_EQ(GameCommon::GetGradeText(g), grades[g]);
  EXPECT_EQ(GameCommon::GetGradeText(4), "");
  EXPECT_EQ(GameCommon::GetGradeText(-1), "");
}

// An entry holds the total experience at which its level begins, the first entry standing for
// level 1. The level is that of the last entry reached, and the remainder is what lies beyond that
// entry.
TEST(GameCommonRules, LevelFromCumulativeExperience) {
  struct Row {
    std::vector<int> table;
    int exp, level, remain;
  };
  // With 30 experience in the eight-entry table, the last entry reached is 27, the sixth, so the
  // level is 6 and 3 remain. At the top level the excess is dropped: 1000 gives level 3 with 0
  // left. Below a first entry of 10 the level is still 1 and all 5 points remain.
  const Row rows[] = {
      {{0, 100, 300}, 0, 1, 0},     {{0, 100, 300}, 50, 1, 50},  {{0, 100, 300}, 100, 2, 0},
      {{0, 100, 300}, 299, 2, 199}, {{0, 100, 300}, 300, 3, 0},  {{0, 100, 300}, 1000, 3, 0},
      {{10, 20}, 5, 1, 5},          {{0, 5, 9, 14, 20, 27, 35, 44}, 30, 6, 3},
      {{0, 5, 9, 14, 20, 27, 35, 44}, 4, 1, 4},
  };
  for (const Row& r : rows) {
    // Starting from -1, which no row expects, reveals an output that was never written.
    int level = -1, remain = -1;
    GameCommon::CalculateLevelByExp(r.table, r.exp, level, remain);
    EXPECT_EQ(level, r.level) << r.exp;
    EXPECT_EQ(remain, r.remain) << r.exp;
  }
  EXPECT_EQ(GameCommon::CalculateCharacterLevelUpCost(42), 42);

  // Tables the rule cannot use: an error line and an answer inside the table, never a crash.
  Engine::LogCapture log;
  int level = -1, remain = -1;
  // An empty table gives level 1 and hands all the experience back as the remainder.
  GameCommon::CalculateLevelByExp({}, 70, level, remain);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(remain, 70);
  // For a table out of order only the range of the level is promised, 1 to its three entries, not
  // which one comes out.
  GameCommon::CalculateLevelByExp({0, 300, 100}, 200, level, remain);
  EXPECT_GE(level, 1);
  EXPECT_LE(level, 3);
  // The capture begins after the valid rows, and each of the two bad tables has to log one error.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
}

TEST(GameCommonRules, StatusAddsAndPrints) {
  GameCommon::Status s;
  EXPECT_EQ(s.ToString(), "HP:0 ATK:0 DEF:0");
  GameCommon::Status b;
  b.HP = 10;
  b.ATK = -2;
  b.DEF = 3;
  // Adding the same status twice shows that the fields accumulate and that negative values pass
  // through: ATK goes from 0 to -2 to -4.
  s.AddStatus(b);
  s.AddStatus(b);
  EXPECT_EQ(s.ToString(), "HP:20 ATK:-4 DEF:6");
}

// Items of equal type and sub id become one item with the summed quantity. The result consists of
// new objects, so changing a grouped item leaves the caller's list alone.
TEST(GameCommonRules, GroupItemListMergesInOrderOfFirstAppearance) {
  const std::vector<ItemDataPtr> gold = {Item(IT::Gold, 0, 100), Item(IT::Gem, 2, 5), Item(IT::Gold, 0, 50)};
  EXPECT_EQ(Describe(GameCommon::GroupItemList(gold)), "2:0x150 1:2x5 ");
  EXPECT_EQ(gold[0]->quantity, 100);  // the input is not changed

  const std::vector<ItemDataPtr> mixed = {Item(IT::Ticket, 2, 1), Item(IT::Gold, 0, 10), Item(IT::Ticket, 1, 2),
                                          Item(IT::Ticket, 2, 3), nullptr, Item(IT::Gem, 1, 4)};
  // Types come in order of first appearance, and the sub ids of a type stay together in theirs.
  // Ticket 1 therefore precedes the gold that stood before it in the input, ticket 2 adds up 1 and
  // 3, and the null entry is skipped.
  EXPECT_EQ(Describe(GameCommon::GroupItemList(mixed)), "5:2x4 5:1x2 2:0x10 1:1x4 ");

  // Equal sub ids merge even when the ids differ.
  const std::vector<ItemDataPtr> containers = {Item(IT::ItemContainer_Unique, 3, 1, "17_a"),
                                               Item(IT::ItemContainer_Unique, 3, 1, "17_b")};
  auto grouped = GameCommon::GroupItemList(containers);
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped[0]->quantity, 2);
  // The merged item keeps the id of the first one met; the id "17_b" does not appear in the
  // result.
  EXPECT_EQ(grouped[0]->id, "17_a");
  EXPECT_NE(grouped[0], containers[0]);  // clones

  // Quantities from the server that would pass the int range stop at its end, with a warning.
  Engine::LogCapture log;
  // INT_MAX - 1 plus 5 would overflow a signed int, which is undefined behaviour in C++, so the
  // sum has to be limited instead of simply added.
  const std::vector<ItemDataPtr> huge = {Item(IT::Gold, 0, INT_MAX - 1), Item(IT::Gold, 0, 5)};
  EXPECT_EQ(GameCommon::GroupItemList(huge)[0]->quantity, INT_MAX);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

// A score is a base for the type plus the sub id. Tickets and gems subtract it instead, so a lower
// sub id ranks higher there: ticket 1 scores 70000 - 1 = 69999 and gem 2 scores 60000 - 2 = 59998.
TEST(GameCommonRules, ProductSortingScores) {
  struct Row {
    IT type;
    int sub, score;
  };
  const Row rows[] = {{IT::ItemContainer_Unique, 2, 110002}, {IT::Character, 5, 100005}, {IT::CharacterLimitBreak, 5, 90005},
                      {IT::Equipment, 7, 80007},           {IT::Stone, 0, 75000},     {IT::Ticket, 1, 69999},
                      {IT::Gem, 2, 59998},                 {IT::StaminaRecover, 0, 50000}, {IT::ForgeMaterial, 1, 45001},
                      {IT::ReinforceStone, 2, 40002},      {IT::CharacterGrade, 101, 35101}, {IT::CharacterExp, 3, 30003},
                      {IT::EquipmentAsh, 0, 22500},        {IT::EventItem, 4, 21004},  {IT::Stamina, 0, 15000},
                      {IT::Trophy, 0, 10000},              {IT::Gold, 0, 5000},       {IT::NONE, 9, 9}};
  for (const Row& r : rows) EXPECT_EQ(GameCommon::GetItemSortingScore(*Item(r.type, r.sub, 1)), r.score) << static_cast<int>(r.type);

  const std::vector<ItemDataPtr> list = {Item(IT::Gold, 0, 1), Item(IT::Gem, 1, 1), Item(IT::Trophy, 0, 1),
                                         Item(IT::Stone, 0, 1), Item(IT::Gold, 0, 2)};
  // Highest score first: stone 75000, gem 59999, trophy 10000, gold 5000. The two gold entries tie
  // and keep their input order, and unlike grouping, sorting does not merge them.
  EXPECT_EQ(Describe(GameCommon::SortProductItemList(list)), "3:0x1 1:1x1 16:0x1 2:0x1 2:0x2 ");

  // Sub ids at the int edge keep the score in range (a warning each), never overflow.
  Engine::LogCapture log;
  EXPECT_EQ(GameCommon::GetItemSortingScore(*Item(IT::Character, INT_MAX, 1)), INT_MAX);
  // Tickets subtract the sub id, so INT_MIN pushes the score past the upper end, not the lower
  // one.
  EXPECT_EQ(GameCommon::GetItemSortingScore(*Item(IT::Ticket, INT_MIN, 1)), INT_MAX);
  EXPECT_EQ(GameCommon::GetItemSortingScore(*Item(IT::EventItem, INT_MIN, 1)), 21000 + INT_MIN);  // in range
  // Two and not three, because the event item adds INT_MIN to 21000 and needs no limiting.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
}

// Two kinds of miss are kept apart: a known item whose term is not loaded shows the term itself,
// while a sub id that names nothing gives an empty text.
TEST_F(GameRulesTest, ItemTextsAndIconTags) {
  EXPECT_EQ(GameCommon::GetItemText(IT::Gem, 0), "Gems");
  EXPECT_EQ(GameCommon::GetItemText(IT::Gem, 1), "Paid gems");
  EXPECT_EQ(GameCommon::GetItemText(IT::Gem, 2), "Keyword/Gem_Free");  // missing term: the term
  // Sub id 0 has the general name "Gems", yet its description is that of the free gems.
  EXPECT_EQ(GameCommon::GetItemDescriptionText(IT::Gem, 0), "Free gems to spend");
  EXPECT_EQ(GameCommon::GetItemText(IT::Ticket, 2), "Ticket");
  EXPECT_EQ(GameCommon::GetItemText(IT::Ticket, 3), "");
  EXPECT_EQ(GameCommon::GetItemDescriptionText(IT::Ticket, 3), "");
  // The sub id is turned into its enumerator name to form the term: 101 is Fire_S. No enumerator
  // has 104, so that lookup further down gives an empty text.
  EXPECT_EQ(GameCommon::GetItemText(IT::CharacterGrade, 101), "Item/Name_characterGrade_Fire_S");
  EXPECT_EQ(GameCommon::GetItemDescriptionText(IT::CharacterGrade, 603), "Item/Desc_characterGrade_Chaos_L");
  EXPECT_EQ(GameCommon::GetItemText(IT::CharacterGrade, 104), "");
  EXPECT_EQ(GameCommon::GetItemText(IT::CharacterExp, 1), "Item/Name_characterExp_S");
  EXPECT_EQ(GameCommon::GetItemDescriptionText(IT::ForgeMaterial, 2), "Item/Desc_ForgeMaterial_M");
  EXPECT_EQ(GameCommon::GetItemText(IT::ReinforceStone, 4), "");
  // Event items have no enumerator for their sub ids, so the term is built from the two numbers,
  // type 14 and sub id 3.
  EXPECT_EQ(GameCommon::GetItemText(IT::EventItem, 3), "Item/Name_14_3");
  EXPECT_EQ(GameCommon::GetItemDescriptionText(IT::EventItem, 3), "Item/Desc_14_3");
  EXPECT_EQ(GameCommon::GetItemText(IT::ItemContainer_Unique, 8), "Item/Name_itemContainer_8");
  EXPECT_EQ(GameCommon::GetItemText(IT::Stamina, 0), "");

  EXPECT_EQ(GameCommon::GetItemIconText(IT::Gem, 2), "<sprite name=\"gem\">");
  EXPECT_EQ(GameCommon::GetItemIconText(IT::Ticket, 1), "<sprite name=\"ticket_premium\">");
  // Ticket icons depend on the sub id, so an unknown one gives no tag, just as it gives no name.
  EXPECT_EQ(GameCommon::GetItemIconText(IT::Ticket, 3), "");
  EXPECT_EQ(GameCommon::GetItemIconText(IT::EquipmentAsh), "<sprite name=\"ash\">");
  EXPECT_EQ(GameCommon::GetItemIconText(IT::Trophy), "");
  EXPECT_EQ(GameCommon::GetElementText(Game::GameEnum::ElementType::Fire), "<sprite name=\"fire\">");
  EXPECT_EQ(GameCommon::GetElementText(Game::GameEnum::ElementType::NONE), "<sprite name=\"none\">");
  // The sprite name need not follow the enumerator: Core uses "eq_center". Katana has no icon and
  // gives an empty text.
  EXPECT_EQ(GameCommon::GetEquipmentTypeIconText(Game::GameEnum::EquipmentType::Core), "<sprite name=\"eq_center\">");
  EXPECT_EQ(GameCommon::GetEquipmentTypeIconText(Game::GameEnum::EquipmentType::Katana), "");

  // Three cases in turn: a loaded term gives its text, a missing one gives the term, and a number
  // without an enumerator puts the number into the term.
  EXPECT_EQ(GameEnumExtension::TaskTypeName(Game::GameEnum::TaskType::KillBoss), "Defeat bosses");
  EXPECT_EQ(GameEnumExtension::TaskTypeName(Game::GameEnum::TaskType::Login), "UI/TaskType_Login");
  EXPECT_EQ(GameEnumExtension::TaskTypeName(static_cast<Game::GameEnum::TaskType>(12)), "UI/TaskType_12");

  EXPECT_EQ(Item(IT::Gold, 0, 1500)->GetTranslatedTextWithAmount(), "<sprite name=\"gold\">Gold x1500");
}

TEST(ItemDataRecord, StackableIds) {
  // The id is the type number, an underscore and the sub id. Gold gets one although
  // IsStackableItem excludes it, while stamina, equipment and unique containers get an empty text.
  EXPECT_EQ(ItemData::GetStackableItemID(IT::Gold, 0), "2_0");
  EXPECT_EQ(ItemData::GetStackableItemID(IT::Character, 1003), "11_1003");
  EXPECT_EQ(ItemData::GetStackableItemID(IT::Equipment, 5), "");
  EXPECT_EQ(ItemData::GetStackableItemID(IT::Stamina, 0), "");
  EXPECT_EQ(ItemData::GetStackableItemID(IT::ItemContainer_Unique, 1), "");

  struct Row {
    const char* id;
    IT type;
    int sub;
  };
  // An id is split at underscores with empty parts dropped, so "_5__3_" reads like "5_3". Anything
  // but two parts gives NONE and -1. For equipment and unique containers the type is read but the
  // sub id stays -1, even in "17_9" where the second part is a number.
  const Row rows[] = {{"5_3", IT::Ticket, 3},     {"10_abc123", IT::Equipment, -1}, {"2_0", IT::Gold, 0},
                      {"_5__3_", IT::Ticket, 3},  {"5", IT::NONE, -1},              {"5_3_1", IT::NONE, -1},
                      {"", IT::NONE, -1},         {"17_9", IT::ItemContainer_Unique, -1}};
  for (const Row& r : rows) {
    // Gem and 99 are not expected by any row, so an output left untouched by the decoder is
    // noticed.
    IT type = IT::Gem;
    int sub = 99;
    ItemData::DecodeItemID(r.id, type, sub);
    EXPECT_EQ(type, r.type) << r.id;
    EXPECT_EQ(sub, r.sub) << r.id;
  }
  // The constructor takes type, sub id, quantity and rarity, and makes the id from the first two.
  ItemData made(IT::Ticket, 2, 7, 3);
  EXPECT_EQ(made.id, "5_2");
  EXPECT_EQ(made.rarity, 3);
  EXPECT_EQ(ItemData().rarity, 1);
}

TEST(ItemDataRecord, JsonReadingAndWriting) {
  // The sub id arrives as the text "7" and is read as a number. The rarity comes from inside
  // "info", and that object is also kept whole as JSON text.
  auto item = ItemData::DecodeFromJson(std::string_view(
      R"({"id":"10_x","itemType":10,"subID":"7","quantity":2,"info":{"rarity":4,"level":3}})"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->ItemType(), IT::Equipment);
  EXPECT_EQ(item->subID, 7);
  EXPECT_EQ(item->quantity, 2);
  EXPECT_EQ(item->rarity, 4);
  EXPECT_EQ(item->info, R"({"rarity":4,"level":3})");

  // Fields absent from the JSON do not fail the reading: the id is left empty and the quantity is
  // 0.
  auto textInfo = ItemData::DecodeFromJson(std::string_view(R"({"itemType":5,"info":"{\"rarity\":4}"})"));
  ASSERT_TRUE(textInfo);
  EXPECT_EQ(textInfo->rarity, 1);  // "info" as a string: no rarity read
  EXPECT_EQ(textInfo->info, R"({"rarity":4})");
  EXPECT_EQ(textInfo->id, "");
  EXPECT_EQ(textInfo->quantity, 0);

  EXPECT_EQ(ItemData::DecodeFromJson(std::string_view("{}")), nullptr);  // shorter than 3 characters
  // Three characters are enough to be parsed, so an object without fields gives a record and not
  // null.
  EXPECT_NE(ItemData::DecodeFromJson(std::string_view("{ }")), nullptr);

  ItemData out(IT::Ticket, 1, 3, 5);
  out.info = R"({"a":1})";
  // The rarity of 5 is not written as a field of its own, and "info" goes out as an escaped
  // string. Reading this text back would leave the rarity at 1, since it is taken only from an
  // "info" object.
  EXPECT_EQ(ItemData::EncodeToJson(&out).ToString(),
            R"({"id":"5_1","itemType":5,"subID":1,"quantity":3,"info":"{\"a\":1}"})");
  EXPECT_EQ(ItemData::EncodeToJson(static_cast<const ItemData*>(nullptr)).ToString(), "{}");

  const std::vector<ItemDataPtr> list = {Item(IT::Gold, 0, 10), Item(IT::Ticket, 2, 1)};
  Engine::JSONNode json = ItemData::EncodeToJson_List(list);
  EXPECT_EQ(json.Count(), 2);
  auto back = ItemData::DecodeFromJson_List(json);
  // Describe compares type, sub id and quantity after the round trip, but not id, rarity or info.
  EXPECT_EQ(Describe(back), Describe(list));
  EXPECT_TRUE(ItemData::DecodeFromJson_List(Engine::JSONNode::Parse("[]")).empty());

  // Changing the clone must not reach the listed item, which a copy of the shared pointer alone
  // would not ensure.
  auto clone = ItemData::Clone(list[1]);
  clone->quantity = 50;
  EXPECT_EQ(list[1]->quantity, 1);
  EXPECT_EQ(clone->id, "5_2");
  EXPECT_EQ(ItemData::Clone(ItemDataPtr()), nullptr);
}

TEST(TutorialRecordJson, ReadingRules) {
  using S = Game::TutorialRecord::TutorialStep;
  struct Row {
    const char* json;
    S step;
    bool completed, skillTree;
  };
  // Without its own field, the skill tree flag follows from the step: true at 12, false at 11. A
  // field that is present wins, so step 12 with an explicit false stays false. Numbers and flags
  // may also come as text, such as "3", "TRUE" and "yes".
  const Row rows[] = {
      {"{}", S::NONE, false, false},
      {R"({"isCompleted":false,"step":12})", S::SkillTreeTutorial, false, true},
      {R"({"isCompleted":false,"step":11})", S::PurpleTutorial, false, false},
      {R"({"step":12,"isSkillTreeTutorialCompleted":false})", S::SkillTreeTutorial, false, false},
      {R"({"step":"3","isCompleted":"TRUE","isSkillTreeTutorialCompleted":"yes"})", S::GoStageCatalog, true, true},
  };
  for (const Row& r : rows) {
    auto record = Game::TutorialRecord::DecodeFromJson(std::string_view(r.json));
    EXPECT_EQ(record.step, r.step) << r.json;
    EXPECT_EQ(record.isCompleted, r.completed) << r.json;
    EXPECT_EQ(record.isSkillTreeTutorialCompleted, r.skillTree) << r.json;
  }
  // A record made in code starts at EnterBattle, whereas one read from an empty object has step
  // NONE, so the two are not interchangeable.
  Game::TutorialRecord fresh;
  EXPECT_EQ(fresh.step, S::EnterBattle);
  EXPECT_FALSE(fresh.isCompleted);
  fresh.step = S::GotoEquipment;
  // Writing puts out all three fields, with the step as its number, 8 for GotoEquipment, so
  // renumbering the steps would change the meaning of records already written.
  EXPECT_EQ(Game::TutorialRecord::EncodeToJson(fresh).ToString(),
            R"({"isCompleted":false,"step":8,"isSkillTreeTutorialCompleted":false})");
  EXPECT_EQ(Engine::EnumName(S::GotoEquipment), "GotoEquipment");
}

}  // namespace

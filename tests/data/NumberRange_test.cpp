// Large but well-formed numbers from tables and the server: results stay in the int range
// (clamped at its ends, with a warning) instead of wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/TheaterData.h"
#include "engine/core/Log.h"
#include "tests/data/AccountTestSupport.h"

namespace {

using namespace Data;
using Korvane::Testing::AccountTest;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Adds to the account fixture one design row whose base HP fits an int but no longer does once a
// level's growth is applied.
class NumberRange : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Each level above the first adds 5 percent, so level 11 gives 1 + 10 x 0.05 = 1.5 times the
    // base, or 3,000,000,000 HP.
    source->setting->characterGrowStatus_HP = 0.05f;
    auto row = std::make_shared<CharacterData>();
    row->id = 7;
    row->baseHP = 2000000000;
    row->baseAttack = 1000;
    source->characterRows[7] = row;
  }
  std::shared_ptr<CharacterServerData> Character() const {
    // The subID 7 ties this owned character to the design row from SetUp, which lets the cases
    // compare the two ways of working out stats.
    return CharacterServerData::DecodeFromJson(R"({"id":"11_7","itemType":11,"subID":7,"quantity":1,"info":{}})");
  }
  // Adds the same ticket twice and returns the merged quantity as text. The inventory lives
  // through all cases of the test, so each case needs a subID of its own or it would start from
  // another's stack.
  std::string Stack(int subID, int held, int gained) {
    using Game::GameEnum;
    inventory().AddItem(std::make_shared<ItemData>(GameEnum::ItemType::Ticket, subID, held, 1), false);
    inventory().AddItem(std::make_shared<ItemData>(GameEnum::ItemType::Ticket, subID, gained, 1), false);
    return std::to_string(inventory().GetInventoryItem(GameEnum::ItemType::Ticket, subID)->quantity);
  }
};

// GetDigit returns the decimals as an integer: 3.25 to two places gives 25, while 1.5 to ten
// places would be 5,000,000,000 and is clamped. Rounding 3e38 must return it unchanged and without
// a warning, although scaling it by 100 would pass the float limit. The lowest 64-bit time is
// tried because its negation does not fit the type.
TEST_F(NumberRange, ResultsStayInTheIntRange) {
  using Game::Common;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    // Results are compared as text, so ints, pairs of ints, bools and formatted times can share
    // one table.
    std::function<std::string()> run;
    std::string expected;
    const char* warning;  // a fragment of the expected warning; null for none
  } cases[] = {
      {"stack grows past the top", [&] { return Stack(1, 2147483000, 1000); }, std::to_string(kMax), "AddItem"},
      {"stack in range", [&] { return Stack(2, 5, 3); }, "8", nullptr},
      {"consumed below the bottom",
       [&] {
         // Starts from a negative stack: -2147483000 - 1000 lies below the lowest int, so
         // consuming must stop at that end.
         auto held = std::make_shared<ItemData>(Game::GameEnum::ItemType::Ticket, 3, -2147483000, 1);
         inventory().AddItem(held, false);
         inventory().ConsumeItem(std::make_shared<ItemData>(Game::GameEnum::ItemType::Ticket, 3, 1000, 1));
         return std::to_string(inventory().GetInventoryItem(Game::GameEnum::ItemType::Ticket, 3)->quantity);
       },
       std::to_string(kMin), "ConsumeItem"},
      // 1.5 x 2,000,000,000 at level 11; the owned character and the design row agree.
      {"character stats at a level", [&] { return std::to_string(Character()->GetLevelStatus(11, -1).HP); },
       std::to_string(kMax), "StatAtLevel"},
      {"design row stats at a level",
       [&] { return std::to_string(source->characterRows[7]->GetLevelStatus_Simple(11, 0.05f, 0, 0).HP); },
       std::to_string(kMax), "StatAtLevel"},
      {"level at the bottom of the range",
       [&] {
         // One level below this already falls outside an int, so the level difference itself must
         // be taken in a wider type before the growth is applied.
         const int owned = Character()->GetLevelStatus(kMin, -1).HP;
         const int row = source->characterRows[7]->GetLevelStatus_Simple(kMin, 0.05f, 0, 0).HP;
         return std::to_string(owned) + " " + std::to_string(row);
       },
       std::to_string(kMin) + " " + std::to_string(kMin), "StatAtLevel"},
      {"coins of a wave",
       [&] {
         auto theater = TheaterData::DecodeFromJson(R"({"id":"T","mainStageID":"1","gold":2147483647})");
         return std::to_string(theater->GetCoinDropAmount(kMax, 1));
       },
       std::to_string(kMax), "GetCoinDropAmount"},
      {"skill tree description",
       [&] {
         TeamSkillTreeData node;
         node.baseHP = 2000000000;
         return node.GetTranslatedString(3, 0, "", "");
       },
       "<sprite name=\"hp\"> +" + std::to_string(kMax) + " ", "GetTranslatedString"},
      {"remaining time to the earliest end",
       [&] { return Common::RemainTime_Two(std::numeric_limits<std::int64_t>::min(), "d", "h", "m", "s"); },
       std::to_string(std::numeric_limits<std::int64_t>::min()) + "s", "RemainTime"},
      {"remaining minutes to the earliest end",
       [&] { return Common::RemainTime_DHM(std::numeric_limits<std::int64_t>::min(), "d", "h", "m"); }, "<1m",
       "RemainTime"},
      {"digits of NaN", [&] { return std::to_string(Common::GetDigit(nan, 2)); }, "0", "GetDigit"},
      {"more digits than an int holds", [&] { return std::to_string(Common::GetDigit(1.5f, 10)); },
       std::to_string(kMax), "GetDigit"},
      {"digits in range", [&] { return std::to_string(Common::GetDigit(3.25f, 2)); }, "25", nullptr},
      {"rounding NaN", [&] { return std::to_string(std::isnan(Common::Round(nan, 2))); }, "1", "Round"},
      {"rounding near the float limit", [&] { return std::to_string(Common::Round(3e38f, 2) == 3e38f); }, "1",
       nullptr},
  };
  for (const Case& c : cases) {
    // A new capture per case, made before run is called, so a warning from an earlier case cannot
    // satisfy this one.
    Engine::LogCapture log;
    EXPECT_EQ(c.run(), c.expected) << c.name;
    if (c.warning) {
      EXPECT_TRUE(log.Contains(c.warning)) << c.name;
      // The fragment alone could come from a message of another level, so the level is checked as
      // well.
      EXPECT_GE(log.Count(Engine::LogLevel::Warning), 1) << c.name;
    } else {
      // Values in range must stay silent; otherwise a warning would no longer tell that a result
      // was clamped.
      EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0) << c.name;
    }
  }
}

}  // namespace

/*
 * Checks how GameController turns total experience into rank events and how stored stamina is
 * brought forward by the world's clock. The base fixture puts fresh user, inventory and setting
 * records into the RuntimeData singleton and writes the raised events as text into one list, so a
 * test can compare both their order and their numbers. The second fixture changes only the clock's
 * start, so the same setup runs beyond the 32-bit range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::GameController;
using Game::RuntimeData;

constexpr double kNow = 1773446400.0;

class GameControllerRank : public Korvane::Testing::WorldTest {
 protected:
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions options;
    options.startUnixTime = kNow;
    return options;
  }
  void SetUp() override {
    WorldTest::SetUp();
    Game::InstallRuntimeAccountSource();
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = std::make_shared<Data::UserData>();
    data.inventory = std::make_shared<Data::InventoryData>();
    data.setting = std::make_shared<Data::GameSettingData>();
    // Entries are running totals, not steps: 360 has passed 100, 200 and 350, so the rank is 3
    // with 360 - 350 = 10 left over.
    data.setting->userRankExpTable = {100, 200, 350, 550, 800};
    // Caps are in points while the stored stamina counts seconds of recovery, so 60 points at 300
    // s each make a cap of 18000.
    data.setting->userRankStaminaTable = {60, 62, 64, 66, 68};
    data.setting->staminaRecoverSecond = 300;
    GameController::OnPlayerRankUpdate() += [this](int r, int e) { events.push_back("update " + std::to_string(r) + " " + std::to_string(e)); };
    GameController::OnPlayerRankUp() += [this](int a, int b) { events.push_back("up " + std::to_string(a) + " " + std::to_string(b)); };
    GameController::OnStaminaUpdate() += [this](int s) { events.push_back("stamina " + std::to_string(s)); };
  }
  Data::UserData& user() { return *RuntimeData::GetInstance()._userData; }
  std::vector<std::string> events;
};

TEST_F(GameControllerRank, RankEventsByExperience) {
  struct Case {
    int exp;
    std::vector<std::string> events;
    int rank;
  } cases[] = {
      {50, {"update 1 50"}, 1},
      {50, {"update 1 50"}, 1},                    // the same experience: no rank-up
      {360, {"update 3 10", "up 1 3"}, 3},        // two ranks at once: one rank-up
      {210, {"update 2 10"}, 2},                  // a fall raises only the update
      {900, {"update 5 0", "up 2 5"}, 5},
  };
  // The rows share one user, so their order matters: "up 2 5" in the last row needs the fall to
  // rank 2 in the row before it.
  for (const Case& c : cases) {
    events.clear();
    GameController::UpdateUserRank(c.exp, true);
    EXPECT_EQ(events, c.events) << c.exp;
    EXPECT_EQ(user().rank, c.rank) << c.exp;
    EXPECT_EQ(user().rankEXP, c.exp) << c.exp;
  }
}

TEST_F(GameControllerRank, StaminaIsStoredAsSentAndRefreshedToTheCap) {
  // The counter is a running sum, so its starting value is taken here and only the difference is
  // checked at the end.
  const std::int64_t byClock = GameController::StaminaRecoveredByClock();
  GameController::UpdateUserStamina(100, static_cast<std::int64_t>(kNow) - 50);
  EXPECT_EQ(events, (std::vector<std::string>{"stamina 100"}));
  events.clear();
  EXPECT_EQ(GameController::CalculateUserStamina(), 150);
  EXPECT_EQ(user().lastStaminaTime, static_cast<std::int64_t>(kNow));
  EXPECT_TRUE(events.empty());  // the refresh raises nothing
  // 17990 + 1000 would be 18990; the cap cuts it to 18000, so the clock is credited with only 10.
  user().stamina = 17990;
  user().lastStaminaTime = static_cast<std::int64_t>(kNow) - 1000;
  EXPECT_EQ(GameController::CalculateUserStamina(), 60 * 300);
  user().stamina = 30000;  // bought beyond the cap
  user().lastStaminaTime = static_cast<std::int64_t>(kNow) - 1000;
  EXPECT_EQ(GameController::CalculateUserStamina(), 30000);
  EXPECT_EQ(user().lastStaminaTime, static_cast<std::int64_t>(kNow));
  user().stamina = 10;
  user().lastStaminaTime = static_cast<std::int64_t>(kNow) + 500;  // a clock behind the stored time
  EXPECT_EQ(GameController::CalculateUserStamina(), 10);
  // What the clock gave: 50, then 10 up to the cap; nothing beyond it or with the clock behind
  // (the stored value sent by the server counts for nothing).
  EXPECT_EQ(GameController::StaminaRecoveredByClock() - byClock, 60);
}

// Past January 2038 the Unix second no longer fits 32 bits: the stored time and the recovery
// stay right.
class GameControllerAfter2038 : public GameControllerRank {
 protected:
  static constexpr std::int64_t kLate = 2147483647LL + 86400;
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions options;
    options.startUnixTime = static_cast<double>(kLate);
    return options;
  }
};

TEST_F(GameControllerAfter2038, StaminaRefreshKeepsTheFullTime) {
  GameController::UpdateUserStamina(100, kLate - 50);
  // Read before the refresh, which replaces the stored time with the current one.
  EXPECT_EQ(user().lastStaminaTime, kLate - 50);
  EXPECT_EQ(GameController::CalculateUserStamina(), 150);
  EXPECT_EQ(user().lastStaminaTime, kLate);
}

}  // namespace

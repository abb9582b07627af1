#pragma once
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace Korvane::Testing {

using Game::GameController;
using Game::GameFlow;
using Ravik::GamePlay::BattleRecord;

// A signed-in client whose account is past the tutorial, with the controller's events logged.
class SignedInClient : public ClientTest {
 public:
  void SetUp() override {
    ClientTest::SetUp();
    Game::InstallRuntimeAccountSource();  // as the game does at start
    acc_ = NewAccount();
    ASSERT_EQ(Authed("/updateTutorialRecord", acc_.jwt, {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}}).code(), 0);
    StoreGuest(acc_);
    // The account's own rules, without the menus: their per-second stamina refresh would read the
    // client's clock against the test server's.
    for (int id : {2, 101, 102}) {
      savedViews_[id] = RavikCommon::ViewController::TemplateMapping[id];
      RavikCommon::ViewController::TemplateMapping[id] = "";
    }
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
    ASSERT_TRUE(Settle());
    GameController::OnPlayerRankUpdate() += [this](int r, int e) { events_.push_back("rank " + std::to_string(r) + " " + std::to_string(e)); };
    GameController::OnPlayerRankUp() += [this](int a, int b) { events_.push_back("rankUp " + std::to_string(a) + ">" + std::to_string(b)); };
    GameController::OnStaminaUpdate() += [this](int s) { events_.push_back("stamina " + std::to_string(s)); };
    GameController::OnGoldUpdate() += [this](int d, int) { events_.push_back("gold " + std::to_string(d)); };
    GameController::OnStoneUpdate() += [this](int d, int) { events_.push_back("stone " + std::to_string(d)); };
    GameController::OnGemUpdate_Paid() += [this](int d, int) { events_.push_back("gemP " + std::to_string(d)); };
  }

  void TearDown() override {
    for (auto& [id, path] : savedViews_) RavikCommon::ViewController::TemplateMapping[id] = path;
    ClientTest::TearDown();
  }
  std::map<int, std::string> savedViews_;

  template <class T, class... A>
  void Send(A&&... args) {
    events_.clear();
    std::make_shared<T>(std::forward<A>(args)...)->Request(true);
    ASSERT_TRUE(Settle());
  }
  // Joins the theater; the test's clock then moves on by the length of a played battle, so the
  // report that follows comes as late as a real one.
  std::string Join(const std::string& theater) {
    std::string id;
    Send<API::API_JoinBattle>(theater, [&](std::string b) { id = std::move(b); });
    now_ += kBattleSeconds;
    return id;
  }
  static constexpr int kBattleSeconds = 128;  // the shipped victory run's battle
  // A record of the theater's first stages (all of them by default) with the deaths given.
  static BattleRecord Record(const std::string& theater, const std::string& battle, int stages, std::vector<int> dead = {}) {
    const std::vector<int> ids = theater == "Daily_Ember" ? std::vector<int>{101, 103} : std::vector<int>{101, 102, 103};
    BattleRecord r;
    r.theaterID = theater;
    r.battleID = battle;
    r.totalStageAmount = static_cast<int>(ids.size());
    for (int i = 0; i < stages && i < static_cast<int>(ids.size()); ++i) r.completedStageIDList.push_back(ids[static_cast<size_t>(i)]);
    r.deadCharacterIDList = std::move(dead);
    return r;
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(accountFile().c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // The client's balances are the server's.
  void ExpectBalancesMatch(const std::string& why) {
    auto user = Game::RuntimeData::UserData();
    Rows rows(accountFile());
    auto a = rows.Query("SELECT gold, gem_paid, gem_free, stone, stamina, rank, rank_exp FROM accounts WHERE id = ?", acc_.id);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], (std::vector<std::string>{std::to_string(user->gold), std::to_string(user->gem_Paid),
                                              std::to_string(user->gem_Free), std::to_string(user->stone),
                                              std::to_string(user->stamina), std::to_string(user->rank),
                                              std::to_string(user->rankEXP)}))
        << why;
  }
  int Owned(const std::string& id) {
    auto item = Game::RuntimeData::Inventory()->GetInventoryItem(id);
    return item ? item->quantity : 0;
  }

  Account acc_;
  std::vector<std::string> events_;
};

}  // namespace Korvane::Testing

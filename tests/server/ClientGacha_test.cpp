#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/UI/Items/ItemSources.h"
#include "Programme/ViewController/Gacha/GachaResultViews.h"
#include "Programme/ViewController/Gacha/Gacha_View.h"
#include "Programme/Data/UserData.h"
#include "server/GameRules.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
namespace Rules = Korvane::Server::Rules;
using Json = nlohmann::json;

class ClientGacha : public SignedInClient {
 public:
  Korvane::Server::Options ServerOptions() override {
    auto o = SignedInClient::ServerOptions();
    o.drawSeed = 55;
    return o;
  }
  std::int64_t ServerInt(const std::string& sql) {
    Rows rows(accountFile());
    auto r = rows.Query(sql, acc_.id);
    return r.empty() || r[0].empty() ? -1 : std::stoll(r[0][0]);
  }
  // Gems on both sides.
  void SetGems(int paid) {
    Exec("UPDATE accounts SET gem_paid = " + std::to_string(paid) + " WHERE id = '" + acc_.id + "'");
    Game::RuntimeData::UserData()->gem_Paid = paid;
  }
  // Tickets of sub id 2 on both sides.
  void GiveTickets(int n) {
    Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
         "', '5_2', 5, 2, " + std::to_string(n) + ", '\"\"')");
    Game::GameController::AddItem(std::make_shared<Data::ItemData>(Game::GameEnum::ItemType::Ticket, 2, n, 1));
  }
  std::optional<std::vector<Data::ItemDataPtr>> Draw(const std::string& id, int count, const std::string& type) {
    std::optional<std::vector<Data::ItemDataPtr>> got;
    Send<API::API_Gacha>(id, count, type, [&](auto entries, auto items) {
      EXPECT_EQ(entries.size(), items.size());
      got = items;
    });
    for (auto* d : OpenDialogs()) Press(d, 0);
    return got;
  }
};

// A ten-pull paid with tickets, then gems, then the limit of three requests.
TEST_F(ClientGacha, EpicDrawsPayTicketsFirstCreditItemsAndStopAtTheLimit) {
  SetGems(700);
  GiveTickets(10);
  struct Row {
    const char* name;
    int count;
    bool answered;
    int gems, tickets;
  };
  const Row rows[] = {
      {"ten with ten tickets", 10, true, 700, 0},
      {"one with gems", 1, true, 400, 0},
      {"one more with gems", 1, true, 100, 0},
      {"past the limit of three", 1, false, 100, 0},
  };
  auto user = Game::RuntimeData::UserData();
  const int stoneBefore = user->stone;
  int stoneDrawn = 0;
  for (const Row& row : rows) {
    auto got = Draw("Emberlight", row.count, "Epic");
    ASSERT_EQ(got.has_value(), row.answered) << row.name;
    if (got) {
      ASSERT_EQ(got->size(), static_cast<size_t>(row.count)) << row.name;
      for (const auto& item : *got)
        if (item->itemType == 3) stoneDrawn += item->quantity;
    }
    EXPECT_EQ(user->gem_Paid, row.gems) << row.name;
    EXPECT_EQ(Owned("5_2"), row.tickets) << row.name;
    ExpectBalancesMatch(row.name);
  }
  EXPECT_EQ(user->stone, stoneBefore + stoneDrawn);
  EXPECT_EQ(user->gachaRecordDict["Epic"]["Emberlight"], 3);
  // The ledger: three draws kept with their costs; the gem costs and the stone credits in the
  // currency ledger add up to the balances' changes.
  EXPECT_EQ(ServerInt("SELECT COUNT(*) FROM gacha_draws WHERE account_id = ?"), 3);
  EXPECT_EQ(ServerInt("SELECT SUM(count) FROM gacha_draws WHERE account_id = ?"), 12);
  EXPECT_EQ(ServerInt("SELECT SUM(delta) FROM ledger WHERE account_id = ? AND path = '/gacha' AND currency = 'gem_paid'"),
            -600);
  EXPECT_EQ(ServerInt("SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE account_id = ? AND path = '/gacha' AND currency = 'stone'"),
            stoneDrawn);
  EXPECT_EQ(ServerInt("SELECT requests FROM gacha_state WHERE account_id = ? AND gacha_id = 'Emberlight'"), 3);
}

// A character drawn again comes as its limit-break items on both sides: the device converts
// it, and the server's inventory holds the same stack, not a dropped duplicate.
TEST_F(ClientGacha, ADrawnCharacterAlreadyHeldIsLimitBreakItemsOnBothSides) {
  ASSERT_GT(Owned("11_1002"), 0);  // the account holds the banner's character
  ASSERT_EQ(ServerInt("SELECT COUNT(*) FROM inventory WHERE account_id = ? AND item_id = '11_1002'"), 1);
  SetGems(15000);
  int drawn = 0;
  for (int pull = 0; pull < 10 && drawn == 0; ++pull) {
    auto got = Draw("Ashfall", 10, "Normal");
    ASSERT_TRUE(got.has_value());
    for (const auto& item : *got) drawn += item->id == "11_1002";
  }
  ASSERT_GT(drawn, 0) << "no character in a hundred pulls";
  // 10 limit-break items per duplicate (the server's setting), the character still once.
  EXPECT_EQ(Owned("12_1002"), ServerInt("SELECT quantity FROM inventory WHERE account_id = ? AND item_id = '12_1002'"));
  EXPECT_GE(Owned("12_1002"), 10 * drawn);
  EXPECT_EQ(ServerInt("SELECT COUNT(*) FROM inventory WHERE account_id = ? AND item_id = '11_1002'"), 1);
  ExpectBalancesMatch("after the duplicates");
}

// The item sources' gacha link opens the summon screen with the server's banners; its ten-pull
// button spends the gems once confirmed, and the result flow shows the drawn items.
TEST_F(ClientGacha, TheSummonScreenDrawsThroughTheServer) {
  SetGems(1500);
  Game::ItemSourceUnit::OnClickHandle(Game::ItemSource(Game::ItemSource::Type::Gacha), {});
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Pump([] {
    auto* v = RavikCommon::ViewController::GetCurrentView<Game::Gacha_View>();
    return v && v->canvasGroup && v->canvasGroup->alpha == 1;  // shown behind the cover
  }));
  auto* view = RavikCommon::ViewController::GetCurrentView<Game::Gacha_View>();
  ASSERT_EQ(view->param.gachaDataList.size(), 2u);
  view->GoNextGacha();  // Emberlight (weight 20) first, then Ashfall
  ASSERT_EQ(view->param.gachaDataList[static_cast<size_t>(view->currentIndex)]->id, "Ashfall");
  ASSERT_EQ(view->gachaButtonList.size(), 2u);
  view->OnGachaButtonTap(view->gachaButtonList[1].get());
  Frames(2);
  auto dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);  // the gem spending is confirmed first
  Press(dialogs[0], static_cast<int>(dialogs[0]->buttonList.size()) - 1);  // confirm
  ASSERT_TRUE(Settle());
  const bool shown = Pump([] { return RavikCommon::ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::GachaControl_View); });
  ASSERT_TRUE(shown);
  auto* flow = RavikCommon::ViewController::GetPopupView<Game::GachaControl_View>(RavikCommon::ViewIdentifier::GachaControl_View);
  ASSERT_TRUE(flow);
  EXPECT_EQ(flow->GachaItemList().size(), 10u);
  EXPECT_EQ(Game::RuntimeData::UserData()->gem_Paid, 0);
  EXPECT_EQ(Game::RuntimeData::UserData()->gachaRecordDict["Normal"]["Ashfall"], 1);
  EXPECT_EQ(ServerInt("SELECT SUM(count) FROM gacha_draws WHERE account_id = ? AND gacha_id = 'Ashfall'"), 10);
  ExpectBalancesMatch("after the screen's draw");
}

// 1,000 seeded pulls of the normal banner land on its published rates (3, 27, 70 percent)
// within four standard deviations.
TEST_F(ClientGacha, ThousandPullsMatchThePublishedRates) {
  SetGems(150 * 1000);
  std::map<std::string, int> seen;
  for (int i = 0; i < 100; ++i) {
    auto got = Draw("Ashfall", 10, "Normal");
    ASSERT_TRUE(got) << i;
    for (const auto& item : *got) ++seen[std::to_string(item->itemType) + "_" + std::to_string(item->subID)];
  }
  const std::pair<const char*, double> rates[] = {{"11_1002", 0.03}, {"3_0", 0.27}, {"2_0", 0.70}};
  int total = 0;
  for (const auto& [id, p] : rates) {
    const double spread = 4 * std::sqrt(1000 * p * (1 - p));
    EXPECT_NEAR(seen[id], 1000 * p, spread) << id;
    total += seen[id];
  }
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(Game::RuntimeData::UserData()->gem_Paid, 0);
  ExpectBalancesMatch("after 1,000 pulls");
}

// The pity: with a guarantee of 10 no run of ten draws lacks a pick-up entry, across requests.
TEST(GachaRules, TheGuaranteeBringsAPickUpWithinItsCount) {
  const Json gacha = {{"minGuarantee", 10},
                      {"pool", {{{"item", {{"id", "p"}}}, {"isPickUp", true}, {"ratio", 1}},
                                {{"item", {{"id", "a"}}}, {"isPickUp", false}, {"ratio", 99}}}}};
  std::mt19937_64 rng(7);
  int since = 0, run = 0, longest = 0, pickUps = 0;
  for (int request = 0; request < 60; ++request) {
    for (const Json& e : Rules::DrawGacha(gacha, 10, rng, since)) {
      run = e["isPickUp"].get<bool>() ? 0 : run + 1;
      pickUps += e["isPickUp"].get<bool>();
      longest = std::max(longest, run);
    }
  }
  EXPECT_EQ(longest, 9);
  EXPECT_GE(pickUps, 60);
  // Without a guarantee the same pool runs long.
  const Json plain = {{"pool", gacha["pool"]}};
  run = longest = 0;
  for (const Json& e : Rules::DrawGacha(plain, 600, rng)) {
    run = e["isPickUp"].get<bool>() ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  EXPECT_GT(longest, 20);
}

}  // namespace

namespace {

// The shipped content with a free banner added: its draws cost nothing and wait out a cooldown
// that the server keeps and reports.
class ClientFreeGacha : public ClientGacha {
 public:
  Korvane::Server::Options ServerOptions() override {
    auto o = ClientGacha::ServerOptions();
    namespace fs = std::filesystem;
    const fs::path shipped = o.contentRoot;
    root_ = fs::temp_directory_path() / ("korvane-free-gacha-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "server");
    for (const auto& e : fs::directory_iterator(shipped))
      if (e.path().filename() != "server") fs::create_directory_symlink(e.path(), root_ / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "server"))
      if (e.path().filename() != "shop.json") fs::create_symlink(e.path(), root_ / "server" / e.path().filename());
    std::ifstream in(shipped / "server" / "shop.json");
    Json shop = Json::parse(in);
    Json free = shop["gachas"][0];
    free["id"] = "Ashfall_Free";
    free["gachaBundle"] = {1};
    free["cost"]["quantity"] = 0;
    free["freeCooldown"] = kCooldown;
    shop["gachas"].push_back(free);
    std::ofstream(root_ / "server" / "shop.json") << shop.dump();
    o.contentRoot = root_.string();
    return o;
  }
  void TearDown() override {
    ClientGacha::TearDown();
    std::filesystem::remove_all(root_);
  }
  static constexpr std::int64_t kCooldown = 4 * 3600;
  std::filesystem::path root_;
};

TEST_F(ClientFreeGacha, AFreeDrawWaitsOutTheServersCooldown) {
  auto user = Game::RuntimeData::UserData();
  struct Row {
    const char* name;
    std::int64_t advance;
    bool answered;
  };
  const Row rows[] = {{"the first free draw", 0, true},
                      {"at once again", 0, false},
                      {"a second before the time", kCooldown - 1, false},
                      {"at the time", 1, true}};
  std::int64_t drawnAt = 0;
  for (const Row& row : rows) {
    now_ += row.advance;
    auto got = Draw("Ashfall_Free", 1, "Normal");
    EXPECT_EQ(got.has_value(), row.answered) << row.name;
    if (got) {
      drawnAt = now_;
      EXPECT_EQ(user->refreshTimeDict["gacha"]["Ashfall_Free"], drawnAt + kCooldown) << row.name;
    }
    EXPECT_EQ(ServerInt("SELECT free_at FROM gacha_state WHERE account_id = ? AND gacha_id = 'Ashfall_Free'"), drawnAt + kCooldown)
        << row.name;
    ExpectBalancesMatch(row.name);
  }
  EXPECT_EQ(user->gachaRecordDict["Normal"]["Ashfall_Free"], 2);
}

}  // namespace

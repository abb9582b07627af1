// The game controller in front of the player, against the local server: the spending gate, the
// revive and stamina ways, and rewards, with the client's balances checked against the account
// row after every answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Data/GameSettingData.h"
#include "engine/services/RewardedAds.h"
#include "tests/server/SignedInClient.h"

namespace Korvane::Testing {
namespace {

using RavikCommon::ViewController;
using IT = Game::GameEnum::ItemType;

class ClientEconomy : public SignedInClient {
 protected:
  void SetUp() override {
    SignedInClient::SetUp();
    Engine::RewardedAds::Reset();
    Game::AdvertisementManager::Init(nullptr);
  }
  void TearDown() override {
    Engine::RewardedAds::Reset();
    SignedInClient::TearDown();
  }
  // Sets both sides' balances.
  void Balances(int gemPaid, int gemFree, int gold, int stone) {
    Exec("UPDATE accounts SET gem_paid = " + std::to_string(gemPaid) + ", gem_free = " + std::to_string(gemFree) +
         ", gold = " + std::to_string(gold) + ", stone = " + std::to_string(stone) + " WHERE id = '" + acc_.id + "'");
    auto user = Game::RuntimeData::UserData();
    user->gem_Paid = gemPaid;
    user->gem_Free = gemFree;
    user->gold = gold;
    user->stone = stone;
  }
  static std::string QuickMessageShown() {
    auto* view = ViewController::GetPopupView(RavikCommon::ViewIdentifier::QuickMessage_View);
    return view ? "shown" : "";
  }
  void CloseEverything() {
    for (auto* d : OpenDialogs()) Press(d, 0);
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
};

// The gate decides on the balances it spends: paid gems for gems, and nothing is sent or run
// when the player cannot pay.
TEST_F(ClientEconomy, SpendingGateByTypeAndBalance) {
  struct Case {
    const char* name;
    IT type;
    int quantity;
    bool skipWhenNone;
    std::string extra;
    int gemPaid, gemFree, gold, stone;
    bool runsAtOnce;                 // onPurchase without a dialog
    std::string dialogText;          // the dialog's body; "" for none
    std::vector<std::string> buttons;
    bool quickMessage;
  };
  const std::string arrow = T("UI/LeftToRightArrow");
  const std::string gem = "<sprite name=\"gem\">";
  const std::vector<Case> cases = {
      {"nothing to pay, skipping", IT::Gem, 0, true, "", 0, 0, 0, 0, true, "", {}, false},
      {"nothing to pay, confirmed", IT::Gem, 0, false, "", 7, 0, 0, 0, false, gem + T("Keyword/Gem") + ": 7 " + arrow + " 7",
       {T("UI/Cancel"), T("UI/Confirm")}, false},
      {"free gems do not count", IT::Gem, 100, false, "", 60, 500, 0, 0, false,
       "Not enough " + gem, {T("Item/ItemSource_Shop")}, false},
      {"paid gems cover it, with a note", IT::Gem, 100, false, "Revive now?", 100, 0, 0, 0, false,
       "Revive now?\n" + gem + T("Keyword/Gem") + ": 100 " + arrow + " 0", {T("UI/Cancel"), T("UI/Confirm")}, false},
      {"gold exactly enough", IT::Gold, 50, false, "", 0, 0, 50, 0, true, "", {}, false},
      {"gold one short", IT::Gold, 50, false, "", 0, 0, 49, 0, false, "", {}, true},
      {"stone short", IT::Stone, 10, false, "", 0, 0, 0, 9, false, "", {}, true},
      {"event items are not sold here", IT::EventItem, 5, false, "", 99, 99, 99, 99, false, "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseEverything();
    Balances(c.gemPaid, c.gemFree, c.gold, c.stone);
    int bought = 0;
    GameController::PurchaseItem(c.type, c.quantity, [&] { ++bought; }, 0, c.extra, c.skipWhenNone);
    Frames(2);
    EXPECT_EQ(bought, c.runsAtOnce ? 1 : 0);
    auto dialogs = OpenDialogs();
    if (c.dialogText.empty()) {
      EXPECT_TRUE(dialogs.empty());
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(Text(dialogs[0]), c.dialogText);
      EXPECT_EQ(Buttons(dialogs[0]), c.buttons);
    }
    EXPECT_EQ(ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::QuickMessage_View), c.quickMessage);
    // Nothing was spent: the gate only decides.
    ExpectBalancesMatch(c.name);
  }
  // Confirming runs the purchase, cancelling runs the cancel action.
  CloseEverything();
  Balances(100, 0, 0, 0);
  int bought = 0, cancelled = 0;
  GameController::PurchaseItem(IT::Gem, 30, [&] { ++bought; }, 1, "", false, [&] { ++cancelled; });
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  Press(OpenDialogs()[0], 1);
  GameController::PurchaseItem(IT::Gem, 30, [&] { ++bought; }, 1, "", false, [&] { ++cancelled; });
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  Press(OpenDialogs()[0], 0);
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(cancelled, 1);
}

// Each way of reviving, as the defeat screen calls it, leaves the client where the server is.
TEST_F(ClientEconomy, RevivesByStoneGemAndAdKeepBalancesWithTheServer) {
  auto user = Game::RuntimeData::UserData();
  Join("Sample_1");
  user->SetReviveCount_Ad(1);
  user->SetReviveCount_Gem(1);
  Balances(60, 500, 0, 30);
  int revived = 0;
  // Stone (the ad-skipper's way): 10 stone, from the answer's total.
  GameController::Revive_Stone([&] { ++revived; });
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(user->stone, 20);
  EXPECT_EQ(user->ReviveCount_Ad(), 0);
  ExpectBalancesMatch("after the stone revive");
  // The shared allowance is used up: a quick message, nothing sent.
  const size_t sent = SentPaths().size();
  GameController::Revive_Stone([&] { ++revived; });
  Frames(2);
  EXPECT_TRUE(ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::QuickMessage_View));
  EXPECT_EQ(SentPaths().size(), sent);
  // Gem: confirmed for 50 paid gems; the free ones stay.
  GameController::Revive_Gem([&] { ++revived; });
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_NE(Text(OpenDialogs()[0]).find(": 60 " + T("UI/LeftToRightArrow") + " 10"), std::string::npos);
  Press(OpenDialogs()[0], 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 2);
  EXPECT_EQ(user->gem_Paid, 10);
  EXPECT_EQ(user->gem_Free, 500);
  ExpectBalancesMatch("after the gem revive");
  // Used up: the one-button limit dialog.
  GameController::Revive_Gem([&] { ++revived; });
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(Text(OpenDialogs()[0]), T("Dialog/ReachReviveLimit"));
  EXPECT_EQ(revived, 2);
}

// The ad revive claims its allowance only for a video watched to its reward.
TEST_F(ClientEconomy, AdReviveClaimsOnlyAWatchedVideo) {
  auto user = Game::RuntimeData::UserData();
  Join("Sample_1");
  user->SetReviveCount_Ad(1);
  struct Case {
    const char* name;
    Engine::RewardedAds::Outcome outcome;
    bool noAdsDialog;
  };
  int revived = 0;
  for (const Case& c : {Case{"skipped", Engine::RewardedAds::Outcome::Skipped, false},
                      Case{"failed", Engine::RewardedAds::Outcome::Failed, true}}) {
    SCOPED_TRACE(c.name);
    Engine::RewardedAds::Script(c.outcome);
    GameController::Revive_Ad([&] { ++revived; });
    ASSERT_TRUE(Settle());
    Frames(2);
    // A failed show answers as no video does; a skipped one leaves the offer as it was.
    const auto dialogs = OpenDialogs();
    EXPECT_EQ(dialogs.size(), c.noAdsDialog ? 1u : 0u);
    if (!dialogs.empty()) EXPECT_EQ(Text(dialogs[0]), T("ServerErrorMessage/NoAvailableAds"));
    CloseEverything();
    EXPECT_EQ(revived, 0);
    EXPECT_EQ(user->ReviveCount_Ad(), 1);
    const auto paths = SentPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/reviveAd"), 0);
  }
  // No video at all: the no-ads dialog, nothing sent.
  GameController::Revive_Ad([&] { ++revived; });
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(Text(OpenDialogs()[0]), T("ServerErrorMessage/NoAvailableAds"));
  Press(OpenDialogs()[0], 0);
  Engine::RewardedAds::Script(Engine::RewardedAds::Outcome::Watched);
  GameController::Revive_Ad([&] { ++revived; });
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(user->ReviveCount_Ad(), 0);
  Rows rows(accountFile());
  EXPECT_EQ(rows.Int("SELECT revive_ad_used FROM battles WHERE account_id = ?", acc_.id), 1);
}

// The revive menu offers the gem way on paid gems, which is what the gate takes.
TEST_F(ClientEconomy, InGameReviveMenuOffersGemsOnPaidGems) {
  auto user = Game::RuntimeData::UserData();
  user->SetReviveCount_Ad(1);
  user->SetReviveCount_Gem(1);
  struct Case {
    int gemPaid, gemFree;
    int addOns;  // ad button, and the gem button when offered
  };
  for (const Case& c : {Case{49, 500, 1}, Case{50, 0, 2}}) {
    SCOPED_TRACE(c.gemPaid);
    CloseEverything();
    Balances(c.gemPaid, c.gemFree, 0, 0);
    GameController::AskReviveInGame([] {}, [] {});
    Frames(2);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    auto* d = OpenDialogs()[0];
    EXPECT_EQ(d->addOnContentRoot->childCount(), c.addOns);
  }
}

// A gem and a stone recovery, then a potion, each as the server books it.
TEST_F(ClientEconomy, StaminaRecoveriesKeepBalancesWithTheServer) {
  auto user = Game::RuntimeData::UserData();
  Balances(100, 0, 0, 30);
  Exec("UPDATE accounts SET stamina = 0 WHERE id = '" + acc_.id + "'");
  GameController::RecoverStamina_Gem();
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  Press(OpenDialogs()[0], 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user->gem_Paid, 50);
  ExpectBalancesMatch("after the gem recovery");
  GameController::RecoverStamina_Stone();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user->stone, 10);
  ExpectBalancesMatch("after the stone recovery");

  // The menu without potions: the ad-or-stone way and the gem way.
  GameController::AskRecoverStamina();
  Frames(2);
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(OpenDialogs()[0]->addOnContentRoot->childCount(), 2);
  CloseEverything();
  // One more rank's worth would pass the overflow limit (999 points): a message, nothing sent.
  user->rank = 1;  // 60 points a rank
  user->stamina = (999 - 60) * 300 + 1;
  user->lastStaminaTime = now_.load();
  const size_t sent = SentPaths().size();
  for (auto way : {&GameController::AskRecoverStamina, &GameController::RecoverStamina_Gem, &GameController::RecoverStamina_Stone,
                   &GameController::RecoverStamina_Ad}) {
    way();
    Frames(2);
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_TRUE(ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::QuickMessage_View));
    CloseEverything();
  }
  EXPECT_EQ(SentPaths().size(), sent);
}

// A reward of free gems lands on the free balance, on both sides.
TEST_F(ClientEconomy, FreeGemRewardGoesToFreeGems) {
  auto user = Game::RuntimeData::UserData();
  const int paid = user->gem_Paid, free = user->gem_Free;
  Send<API::API_ClaimGift>("gift_welcome", [](std::string, API::Items) {});
  EXPECT_EQ(user->gem_Paid, paid);
  EXPECT_EQ(user->gem_Free, free + 100);
  ExpectBalancesMatch("after the reward");
}

}  // namespace
}  // namespace Korvane::Testing

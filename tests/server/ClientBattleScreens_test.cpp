#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Data/ABTestFlags.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/services/Analytics.h"
#include "engine/services/RewardedAds.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using Game::GameDefeatRevive_View;
using Game::PickAbility_View;
using Outcome = Engine::RewardedAds::Outcome;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// The battle pop-ups against the local server: rerolls and revives spend what the server says.
class ClientBattleScreens : public SignedInClient {
 public:
  void SetUp() override {
    SignedInClient::SetUp();
    Engine::Analytics::Initialize({.writeFile = false});
    bool started = false;
    Game::AdvertisementManager::Init([&] { started = true; });
    ASSERT_TRUE(started);
    ASSERT_FALSE(Join("Sample_1").empty());
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");  // the ability table
    SkipAds(false);  // the player watches ads unless a test says otherwise
  }
  void TearDown() override {
    Data::ABTestFlags::SetForceSkipAds(false);
    SignedInClient::TearDown();
  }
  // A party of Rowan (1002), so that his ability joins the general one: two on offer.
  PickAbility_View* OpenPick() {
    if (!member_) {
      Engine::GameObject* go = world().CreateGameObject("Member");
      go->SetActive(false);
      member_ = go->AddComponent<Ravik::GamePlay::CharacterBase>();
      auto data = std::make_shared<Data::CharacterDataBase>();
      data->id = 1002;
      member_->characterData = data;
    }
    pool_ = Ravik::GamePlay::RuntimeAbilitySystem::CreateInstance({member_});
    PickAbility_View::Parameter p;
    p.abilitySystem = pool_.get();
    p.OnAbilityPicked = [this](const Data::RuntimeAbilityData* a) { picks_.push_back(a ? a->key : "<none>"); };
    ViewController::ShowPopupView(ViewIdentifier(PickAbility_View::kViewId), std::any(p), false);
    return ViewController::GetPopupView<PickAbility_View>(ViewIdentifier(PickAbility_View::kViewId));
  }
  static void SkipAds(bool skip) {
    Data::ABTestFlags::ForceSkipAds();  // its first read sets the flags up
    Data::ABTestFlags::SetForceSkipAds(skip);
  }
  int Sent(const std::string& path) const {
    int n = 0;
    for (const auto& p : SentPaths()) n += p == path;
    return n;
  }
  Ravik::GamePlay::CharacterBase* member_ = nullptr;
  std::unique_ptr<Ravik::GamePlay::RuntimeAbilitySystem> pool_;
  std::vector<std::string> picks_;
};

// Stone rerolls go to the server and the stone balance follows its answer; a refused one keeps
// the count and selects the middle arc; ad rerolls send nothing and need a watched video.
TEST_F(ClientBattleScreens, RerollsByStoneAndByAd) {
  auto user = Game::RuntimeData::UserData();
  Exec("UPDATE accounts SET stone = 25 WHERE id = '" + acc_.id + "'");
  user->stone = 25;
  SkipAds(true);
  PickAbility_View* v = OpenPick();
  ASSERT_TRUE(v);
  for (int left : {2, 1}) {
    v->rerollButton->InvokeClick();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(v->param.rerollCount, left);
    ExpectBalancesMatch("after a stone reroll");
  }
  EXPECT_EQ(user->stone, 5);
  EXPECT_EQ(Sent("/rerollStone"), 2);
  // Too little stone: refused by the server.
  v->rerollButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(v->param.rerollCount, 1);
  ASSERT_EQ(v->runtimeAbilityDataList.size(), 2u);
  ASSERT_TRUE(v->pickedAbility);
  EXPECT_EQ(v->pickedAbility->key, v->runtimeAbilityDataList[1]->key) << "the middle arc again";
  for (auto* d : OpenDialogs()) Press(d, 0);
  ExpectBalancesMatch("after a refused reroll");
  v->confirmButton->InvokeClick();
  EXPECT_EQ(picks_.size(), 1u);
  Frames(40);

  // With ads: a watched video rerolls, a skipped one does not, none available shows a message.
  SkipAds(false);
  v = OpenPick();
  ASSERT_TRUE(v);
  struct Row {
    std::optional<Outcome> video;
    int left;
  } rows[] = {{Outcome::Watched, 2}, {Outcome::Skipped, 2}, {std::nullopt, 2}, {Outcome::Watched, 1}};
  for (const Row& row : rows) {
    if (row.video) Engine::RewardedAds::Script(*row.video);
    v->rerollButton->InvokeClick();
    Frames(10);
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(v->param.rerollCount, row.left);
  }
  EXPECT_EQ(Sent("/rerollStone"), 3) << "ads send no reroll request";
  ExpectBalancesMatch("after the ad rerolls");
}

// Each revive of the offer revives once and spends once, through the server; a skipped ad
// spends nothing and the countdown goes on after it.
TEST_F(ClientBattleScreens, RevivesByAdStoneAndGemSpendOnce) {
  auto user = Game::RuntimeData::UserData();
  Exec("UPDATE accounts SET gem_paid = 60 WHERE id = '" + acc_.id + "'");
  user->gem_Paid = 60;
  int revived = 0, confirmed = 0;
  auto open = [&] {
    GameDefeatRevive_View::Param p;
    p.onRevive = [&] { ++revived; };
    p.onConfirmDefeat = [&] { ++confirmed; };
    ViewController::ShowPopupView(ViewIdentifier(GameDefeatRevive_View::kViewId), std::any(p), false);
    auto* v = ViewController::GetPopupView<GameDefeatRevive_View>(ViewIdentifier(GameDefeatRevive_View::kViewId));
    Frames(70);  // the cut-in and the buttons' fade
    return v;
  };
  // A skipped ad: nothing spent, no revive, the offer still counts down.
  user->SetReviveCount_Ad(1);
  user->SetReviveCount_Gem(1);
  GameDefeatRevive_View* v = open();
  ASSERT_TRUE(v && v->reviveAdsButton->gameObject()->activeSelf() && v->reviveGemsButton->gameObject()->activeSelf());
  Engine::RewardedAds::Script(Outcome::Skipped);
  v->reviveAdsButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 0);
  EXPECT_EQ(user->ReviveCount_Ad(), 1);
  EXPECT_EQ(Sent("/reviveAd"), 0);
  // A watched ad: one request, one revive.
  Engine::RewardedAds::Script(Outcome::Watched);
  v->reviveAdsButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(user->ReviveCount_Ad(), 0);
  EXPECT_EQ(Sent("/reviveAd"), 1);
  Frames(60);

  // Gems: the purchase confirmation, then one request; gems to the server's total.
  v = open();
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->reviveAdsButton->gameObject()->activeSelf()) << "no ad revive left";
  v->reviveGemsButton->InvokeClick();
  auto dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  Press(dialogs[0], 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 2);
  EXPECT_EQ(user->ReviveCount_Gem(), 0);
  EXPECT_EQ(user->gem_Paid, 10);
  ExpectBalancesMatch("after the gem revive");
  Frames(60);

  // Stone, for a player who skips ads: shares the ad allowance.
  SkipAds(true);
  ASSERT_FALSE(Join("Sample_1").empty());  // a new battle, a new allowance
  Exec("UPDATE accounts SET stone = 30 WHERE id = '" + acc_.id + "'");
  user->stone = 30;
  user->SetReviveCount_Ad(1);
  v = open();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->reviveAdsLabel->text().rfind("<sprite name=\"NoAdsIcon\">", 0), 0u);
  v->reviveAdsButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(revived, 3);
  EXPECT_EQ(Sent("/reviveStone"), 1);
  EXPECT_EQ(confirmed, 0);
  ExpectBalancesMatch("after the stone revive");
}

}  // namespace

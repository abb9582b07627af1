/*
 * Checks that a rewarded video pays the callback it was shown with, at most once, and that nothing
 * is paid without one. Each test scripts the outcome of the next video, shows it through
 * AdvertisementManager and looks at which callbacks ran. The showing events, the recorded
 * analytics and the open dialogs are then compared with the videos played.
 */
#include "Programme/Advertisement/AdvertisementManager.h"
#include "engine/services/Analytics.h"
#include "engine/services/RewardedAds.h"
#include "tests/server/ClientFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::AdvertisementManager;
using Outcome = Engine::RewardedAds::Outcome;

class ClientAds : public ClientTest {
 public:
  // Analytics keeps its events in memory without writing a file, and the first test counts them.
  // Init has to call back before it returns, as no frames are run before the check.
  void SetUp() override {
    ClientTest::SetUp();
    Engine::Analytics::Initialize({.writeFile = false});
    bool started = false;
    AdvertisementManager::Init([&] { started = true; });
    ASSERT_TRUE(started);
  }
};

TEST_F(ClientAds, EachVideoPaysItsOwnRewardOnce) {
  struct Row {
    const char* name;
    std::vector<Outcome> videos;
    std::vector<int> paid;  // the indices of the videos whose reward ran, in order
  } rows[] = {
      {"watched to the end", {Outcome::Watched}, {0}},
      {"skipped, then watched", {Outcome::Skipped, Outcome::Watched}, {1}},
      {"failed to show", {Outcome::Failed}, {}},
      {"a reward after the close pays that video, and not the next skipped one",
       {Outcome::LateReward, Outcome::Skipped}, {0}},
  };
  std::vector<bool> showing;
  AdvertisementManager::OnVideoShowing() += [&](bool on) { showing.push_back(on); };
  for (const Row& row : rows) {
    std::vector<int> paid;
    // Each video is scripted just before it is shown, so a reward left over from one would turn up
    // during the next. The callback copies i, so even a late reward names the video it belongs to.
    for (size_t i = 0; i < row.videos.size(); ++i) {
      Engine::RewardedAds::Script(row.videos[i]);
      ASSERT_TRUE(AdvertisementManager::IsRewardedVideoAvailable()) << row.name;
      AdvertisementManager::ShowRewardVideo([&paid, i] { paid.push_back(static_cast<int>(i)); }, "Revive");
    }
    // A stray close afterwards pays nothing.
    AdvertisementManager::RewardedVideoOnAdClosedEvent();
    EXPECT_EQ(paid, row.paid) << row.name;
    // A flag still set here could carry a reward over into the next row.
    EXPECT_FALSE(AdvertisementManager::isReward()) << row.name;
  }
  // The rows hold 1 + 2 + 1 + 2 videos, and the one that failed to show counts as well. It is
  // missing only from the showing events, which have five pairs.
  EXPECT_EQ(Engine::RewardedAds::ShownPlacements().size(), 6u);
  // Each video that opened reported its opening and its closing, the failed one neither.
  EXPECT_EQ(showing, std::vector<bool>({true, false, true, false, true, false, true, false, true, false}));
  int adEvents = 0;
  for (const auto& e : Engine::Analytics::RecordedEvents())
    adEvents += e.category == Engine::AnalyticsCategory::Ad && e.adAction == Engine::AdAction::Show && e.adSdkName == "admob";
  EXPECT_EQ(adEvents, 6);
  // Only the video that failed to show answers, as no video does.
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("ServerErrorMessage/NoAvailableAds"));
}

TEST_F(ClientAds, NoVideoShowsTheDialogAndDropsTheReward) {
  bool paid = false;
  EXPECT_FALSE(AdvertisementManager::IsRewardedVideoAvailable());
  // Shown although none is available, to reach the path that opens the dialog and lets go of the
  // callback.
  AdvertisementManager::ShowRewardVideo([&] { paid = true; }, "RecoverStamina");
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("ServerErrorMessage/NoAvailableAds"));
  EXPECT_FALSE(paid);
  // A video scripted later does not pay the dropped reward.
  Engine::RewardedAds::Script(Outcome::Watched);
  // This video gets an empty callback of its own, so paid could only turn true through the one
  // dropped earlier.
  AdvertisementManager::ShowRewardVideo([] {}, "RecoverStamina");
  EXPECT_FALSE(paid);
}

}  // namespace

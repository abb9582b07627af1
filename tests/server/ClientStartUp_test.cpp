/*
 * Runs the client's whole first start against a local server and checks each stage it passes
 * through. The fixture points the game's static settings (server address, content source, trusted
 * key, download budget) at that server before a scene is loaded. The test then loads the first
 * scene, pumps frames until the landing stands with its download popup come and gone, clicks
 * through to the tutorial battle, and finally toggles focus. The stages depend on each other, so
 * ASSERT stops the run where a later line would lack its object, while EXPECT lets it go on.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpContentSource.h"
#include "engine/services/Social.h"
#include "tests/server/ClientFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Korvane::Testing;
using Game::GameFlow;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// The game from its first scene: start-up, the address, the landing, the first download, a tap,
// registration, sign-in and the tutorial battle's entry, against the local server.
class ClientStartUp : public ClientTest {
 public:
  bool CreatesRoot() const override { return false; }
  // The key file sits in the fixture's own directory; SetUp reads its public half,
  // "content.key.pub", from the same place, so the two paths must change together.
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ClientTest::ServerOptions();
    o.contentKeyFile = (dir_->path() / "keys" / "content.key").string();
    return o;
  }
  // The base SetUp goes first because server_->url() is read straight after it.
  void SetUp() override {
    ClientTest::SetUp();
    Game::BootLoader::DefaultServerAddress = server_->url();
    Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(server_->url()));
    std::ifstream in(dir_->path() / "keys" / "content.key.pub");
    std::stringstream pem;
    pem << in.rdbuf();
    Engine::Assets::SetTrustedContentKey(pem.str());
    // 256 << 10 is 262,144 bytes, a sixteenth of the 4 << 20 that TearDown sets. The test has to
    // catch the download popup open in at least one poll.
    Engine::Assets::SetDownloadBudgetPerFrame(256 << 10);
  }
  void TearDown() override {
    Engine::Assets::SetContentSource(nullptr);
    Engine::Assets::SetDownloadBudgetPerFrame(4 << 20);
    ClientTest::TearDown();
  }
};

TEST_F(ClientStartUp, AFreshDeviceGoesFromTheFirstSceneToTheTutorialBattle) {
  Engine::AssetHandle scene = Engine::SceneLoader::LoadSceneAsync("GameStart", true);
  ASSERT_TRUE(Pump([&] { return scene.IsDone(); }));
  ASSERT_EQ(scene.Status(), Engine::AsyncOperationStatus::Succeeded);
  Engine::Ref<Game::BootLoader> boot;
  // Only components on the root objects themselves are looked at; if none matches, boot stays
  // empty and the assertion below ends the test.
  for (Engine::GameObject* root : Engine::SceneLoader::SceneOf(scene)->GetRootGameObjects())
    if (auto* b = root->GetComponent<Game::BootLoader>()) boot = Engine::Ref<Game::BootLoader>(b);
  ASSERT_TRUE(boot);

  // The landing comes once the address is known; the first download runs under it.
  bool downloadShown = false;
  std::int64_t shownTotal = 0;
  // The predicate runs repeatedly, so downloadShown latches once the popup is seen. Without it, a
  // landing polled before the popup opened would already pass, since the popup is absent then too.
  ASSERT_TRUE(Pump([&] {
    if (auto* dlc = ViewController::GetPopupView<Game::DLC_View>(ViewIdentifier::DLC_View)) {
      downloadShown = true;
      shownTotal = dlc->totalByte();
    }
    return ViewController::CurrentViewId() == ViewIdentifier::Landing_View && downloadShown &&
           !ViewController::IsPopupViewExist(ViewIdentifier::DLC_View);
  }, 20)) << "at view " << ViewController::CurrentViewId().ToString() << ", steps "
           << ::testing::PrintToString(boot->steps());
  EXPECT_GT(shownTotal, 1 << 20);  // the start-up labels are a few MB
  EXPECT_TRUE(OpenDialogs().empty());
  const std::vector<std::string> expected = {"social", "settings", "tables", "ads", "analytics", "music",
                                             "address", "fonts", "culture", "preload", "landing"};
  EXPECT_EQ(boot->steps(), expected);
  // The start-up preload finds its label in the shipped catalogue.
  EXPECT_TRUE(std::none_of(log_.begin(), log_.end(), [](const std::string& l) { return l.find("Preload failed") != std::string::npos; }));
  EXPECT_EQ(RavikCommon::API::ApiURL::ApiServerAddress, server_->url());
  EXPECT_EQ(DialogSystem::DialogSetting::DefaultButtonThemeIndex, Game::BootLoader::kDefaultDialogButtonTheme);

  auto* landing = ViewController::GetCurrentView<Game::Landing_View>();
  ASSERT_TRUE(landing);
  ASSERT_TRUE(Pump([&] { return landing->screenButton->interactable; }));
  landing->screenButton->InvokeClick();
  // Waits only for the landing to be left, so arriving at a wrong place fails the comparison below
  // instead of timing out.
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }, 30));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::TutorialBattle);
  const std::vector<std::string> sent = SentPaths();
  // Guards begin() + 3 below, which would run past the end of a shorter list; requests after the
  // third are left unchecked.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
            (std::vector<std::string>{"/getApiUrl", "/register", "/loginGuess"}));
  EXPECT_FALSE(Game::RuntimeData::UserData()->jsonWebToken.empty());

  // Back from the background the social step runs again; going there does nothing.
  const size_t before = boot->steps().size();
  Engine::Platform::ReportFocus(false);
  Engine::Platform::ReportFocus(true);
  // Both focus reports together may add just one step, so 11 steps become 12. No frame is pumped
  // in between, so the step must be recorded within the call.
  EXPECT_EQ(boot->steps().size(), before + 1);
  EXPECT_EQ(boot->steps().back(), "social");
}

}  // namespace

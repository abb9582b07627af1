#include <algorithm>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/services/Analytics.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Game::TutorialManager;
using Step = Game::TutorialRecord::TutorialStep;

class ClientTutorial : public ClientTest {
 protected:
  // The tutorial record the server holds for the account.
  Json ServerRecord(const std::string& id) {
    Rows rows(accountFile());
    auto r = rows.Query("SELECT tutorial_record FROM accounts WHERE id = ?", id);
    return r.size() == 1 && !r[0][0].empty() ? Json::parse(r[0][0]) : Json();
  }
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& e : Engine::Analytics::RecordedEvents())
      if (e.eventId.rfind("Tutorial:", 0) == 0) out.push_back(e.eventId);
    return out;
  }
  // The same account on a device that has lost everything but its identity (a reinstall that
  // signs in again), up to the place sign-in routes to.
  void SignInOnANewDevice(const Account& acc) {
    GameFlow::Restart();
    Engine::PlayerPrefs::DeleteAll();
    StoreGuest(acc);
    Game::RuntimeData::Dump();  // a new start reads the device again
    TutorialManager::Clear();
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
    ASSERT_TRUE(Settle());
  }
};

TEST_F(ClientTutorial, StepsAndTheCompletionReachTheServerAndTheCompletionWinsOnANewDevice) {
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::TutorialBattle);
  // The battle's set-up reads the step as it ends (a later step outside the tutorial's theater
  // completes the tutorial): the steps move on once the battle is shown.
  ASSERT_TRUE(Pump([] { return RavikCommon::ViewController::CurrentViewId() == RavikCommon::ViewIdentifier::GamePlay_View; }));
  const auto user = Game::RuntimeData::UserData();
  const Account acc{user->id, user->guessToken, user->jsonWebToken, {}};
  Engine::Analytics::Initialize({.logFile = {}, .writeFile = false});  // the lessons' events from here

  TutorialManager::SetCurrentStep(Step::GotoEquipment);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(ServerRecord(acc.id), Json::parse(R"({"step":8,"isCompleted":false,"isSkillTreeTutorialCompleted":false})"));
  EXPECT_EQ(Engine::PlayerPrefs::GetString("tutorial"),
            R"({"isCompleted":false,"step":8,"isSkillTreeTutorialCompleted":false})");

  // The end of the last lesson: step NONE, then completed; both reach the server.
  Engine::LogCapture log;
  auto updates = [&] {
    const auto paths = SentPaths();
    return std::count(paths.begin(), paths.end(), "/updateTutorialRecord");
  };
  const auto updatesBefore = updates();
  TutorialManager::SetCurrentStep(Step::NONE);
  TutorialManager::SetTutorialCompleted(true);
  // One update on its way at a time (answers on parallel transfers come back in any order); the
  // next goes when it is answered, with the record as it then stands.
  EXPECT_EQ(updates(), updatesBefore + 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(updates(), updatesBefore + 2);
  EXPECT_TRUE(log.Contains("Tutorial Set Step: NONE"));
  EXPECT_TRUE(log.Contains("Tutorial Completed"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"Tutorial:GotoEquipment:GotoEquipment", "Tutorial:NONE:NONE",
                                                "Tutorial:NONE:CompletedTutorial"}));
  EXPECT_EQ(ServerRecord(acc.id), Json::parse(R"({"step":0,"isCompleted":true,"isSkillTreeTutorialCompleted":false})"));
  ASSERT_TRUE(user->tutorialRecord.has_value());
  EXPECT_TRUE(user->tutorialRecord->isCompleted);

  // A new device: the server's completed record is taken as it stands, the menus open and
  // nothing is sent back.
  const size_t before = SentPaths().size();
  SignInOnANewDevice(acc);
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Home);
  EXPECT_TRUE(TutorialManager::HasTutorialRecord());
  EXPECT_TRUE(TutorialManager::IsTutorialCompleted());
  EXPECT_EQ(Engine::PlayerPrefs::GetString("tutorial"),
            R"({"isCompleted":true,"step":0,"isSkillTreeTutorialCompleted":false})");
  // The sign-in, then only what the menus ask for: no tutorial update.
  auto paths = SentPaths();
  const std::vector<std::string> sent(paths.begin() + static_cast<long>(before), paths.end());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "/loginGuess");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "/updateTutorialRecord"), 0);

  // A late update from before the completion (a retried request) does not undo it.
  const std::string jwt = Game::RuntimeData::UserData()->jsonWebToken;
  ASSERT_EQ(Authed("/updateTutorialRecord", jwt, {{"tutorialRecord", {{"step", 11}, {"isCompleted", false}}}}).code(),
            0);
  EXPECT_EQ(ServerRecord(acc.id), Json::parse(R"({"step":11,"isCompleted":true})"));
  SignInOnANewDevice(acc);
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Home);
  EXPECT_TRUE(TutorialManager::IsTutorialCompleted());
}

}  // namespace

/*
 * Plays the client's start-up sign-in against a test server and checks that runtime data,
 * PlayerPrefs and the server's account rows agree afterwards. The sign-in tests prepare the device
 * store, call LoginManager and pump until GameFlow leaves Landing, then look at the paths that
 * were sent. A GameFlow::Restart stands for a new start of the app: the login token in memory
 * goes, while PlayerPrefs and the server's database carry the account over. The last two tests
 * check the shape of temporary tokens and which API addresses the client accepts.
 */
#include <optional>

#include "Programme/API/AccountRequests.h"
#include "Programme/API/Login/LoginRequests.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Game::TutorialManager;
using Game::TutorialRecord;
using Step = TutorialRecord::TutorialStep;

using ClientSignIn = ClientTest;

TEST_F(ClientSignIn, FreshDeviceRegistersSignsInLoadsThePayloadAndStartsTheTutorial) {
  Game::LoginManager::StartLogin();
  // Leaving Landing is the sign that the sign-in has gone through. The place it leads to is
  // compared separately, so a wrong destination shows as a failed comparison and not as a failed
  // wait.
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  // The whole list is compared, so order and count matter: one registration, then the guest login
  // with what it gave, and no tutorial record sent.
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/register", "/loginGuess"}));
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::TutorialBattle);
  ASSERT_TRUE(TutorialManager::HasTutorialRecord());
  EXPECT_EQ(TutorialManager::CurrentStep(), Step::EnterBattle);
  EXPECT_TRUE(TutorialManager::IsInTutorial());
  EXPECT_EQ(API::ProjectApiBase::LoadingCount, 0);
  EXPECT_FALSE(overlay_->activeSelf());
  EXPECT_TRUE(OpenDialogs().empty());

  auto user = Game::RuntimeData::UserData();
  ASSERT_FALSE(user->id.empty());
  ASSERT_FALSE(user->jsonWebToken.empty());
  EXPECT_EQ(Engine::PlayerPrefs::GetString("id"), user->id);
  EXPECT_EQ(Engine::PlayerPrefs::GetString("guessToken"), user->guessToken);
  Rows rows(accountFile());
  auto a = rows.Query("SELECT gold, gem_paid, gem_free, stone, stamina, total_login_day, rank FROM accounts WHERE id = ?",
                      user->id);
  ASSERT_EQ(a.size(), 1u);
  // Rows come back as text, so the client's numbers are turned into strings; the index into a[0]
  // follows the column order of the SELECT.
  EXPECT_EQ(std::to_string(user->gold), a[0][0]);
  EXPECT_EQ(std::to_string(user->gem_Paid), a[0][1]);
  EXPECT_EQ(std::to_string(user->gem_Free), a[0][2]);
  EXPECT_EQ(std::to_string(user->stone), a[0][3]);
  EXPECT_EQ(std::to_string(user->stamina), a[0][4]);
  EXPECT_EQ(std::to_string(user->totalLoginDay), a[0][5]);
  EXPECT_EQ(std::to_string(user->rank), a[0][6]);
  auto items = rows.Query("SELECT item_id, quantity FROM inventory WHERE account_id = ?", user->id);
  auto inventory = Game::RuntimeData::Inventory();
  ASSERT_TRUE(inventory);
  // With no rows the loop below would pass without a single comparison.
  ASSERT_FALSE(items.empty());
  for (const auto& row : items) {
    auto item = inventory->GetInventoryItem(row[0]);
    ASSERT_NE(item, nullptr) << row[0];
    EXPECT_EQ(std::to_string(item->quantity), row[1]) << row[0];
  }
  // The client's login token is the live one.
  EXPECT_EQ(Authed("/checkJWT", user->jsonWebToken).code(), 0);

  // The next start, after a restart, signs in as the stored guest; the server, which had no
  // tutorial record, gets the device's.
  GameFlow::Restart();
  // The second sign-in can't lean on a token left in memory and has to use what PlayerPrefs kept.
  EXPECT_TRUE(Game::RuntimeData::UserData()->jsonWebToken.empty());
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  // The list runs on across the restart, so its first two entries belong to the first start. No
  // second "/register" follows, because the stored guest is used.
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/register", "/loginGuess", "/loginGuess", "/updateTutorialRecord"}));
  EXPECT_EQ(Game::RuntimeData::UserData()->id, user->id);
}

// The tutorial record of the sign-in answer against the device's.
TEST_F(ClientSignIn, TutorialRecordReconciliation) {
  // A missing server record leaves the new account as it was created, and a missing local one
  // leaves the "tutorial" key unset.
  struct Case {
    const char* name;
    std::optional<TutorialRecord> server, local;
    GameFlow::Place place;
    Step stepAfter;
    bool completedAfter;
    bool sent;
  };
  // The helper takes the step first so that the completed flag can be left out; the record itself
  // is filled with the flag first.
  auto rec = [](Step s, bool done = false) { return TutorialRecord{done, s, false}; };
  // The rows add up to one rule. A completed server record is taken as it is, and a completed
  // local one beats an uncompleted server one. A local record is sent up when the server has none
  // or only step NONE. The cases that end at EnterBattle go to the tutorial battle, the others go
  // home.
  const Case cases[] = {
      {"server NONE keeps the local record and sends it", rec(Step::NONE), rec(Step::LevelUpCharacter),
       GameFlow::Place::Home, Step::LevelUpCharacter, false, true},
      {"server EnterBattle replaces a missing local one", rec(Step::EnterBattle), std::nullopt,
       GameFlow::Place::TutorialBattle, Step::EnterBattle, false, false},
      {"no record anywhere starts the tutorial", std::nullopt, std::nullopt, GameFlow::Place::TutorialBattle,
       Step::EnterBattle, false, false},
      {"no server record: the local one is sent", std::nullopt, rec(Step::GotoEquipment), GameFlow::Place::Home,
       Step::GotoEquipment, false, true},
      {"an uncompleted server record never undoes a completed local one", rec(Step::EnterBattle),
       rec(Step::NONE, true), GameFlow::Place::Home, Step::NONE, true, true},
      {"a completed server record wins", rec(Step::NONE, true), rec(Step::EnterBattle), GameFlow::Place::Home,
       Step::NONE, true, false},
      {"a completed server record on a device without one", rec(Step::NONE, true), std::nullopt,
       GameFlow::Place::Home, Step::NONE, true, false},
      {"a completed server record with a step wins", rec(Step::PurpleTutorial, true), rec(Step::EnterBattle),
       GameFlow::Place::Home, Step::PurpleTutorial, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFlow::Restart();
    // Wiping the device and making a new account keeps the previous row's records out of this one.
    Engine::PlayerPrefs::DeleteAll();
    Account acc = NewAccount();
    if (c.server)
      ASSERT_EQ(Authed("/updateTutorialRecord", acc.jwt,
                       {{"tutorialRecord", Json::parse(TutorialRecord::EncodeToJson(*c.server).ToString())}})
                    .code(),
                0);
    StoreGuest(acc);
    if (c.local) Engine::PlayerPrefs::SetString("tutorial", TutorialRecord::EncodeToJson(*c.local).ToString());
    // The landing shown by the restart read the device before it was changed: a new start reads it again.
    Game::RuntimeData::Dump();
    TutorialManager::Clear();
    // The path list grows over all the cases, so only the part from this index on belongs to the
    // sign-in being tested.
    const size_t before = SentPaths().size();
    Game::LoginManager::StartLogin();
    ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(GameFlow::CurrentPlace(), c.place);
    ASSERT_TRUE(TutorialManager::HasTutorialRecord());
    EXPECT_EQ(TutorialManager::CurrentStep(), c.stepAfter);
    EXPECT_EQ(TutorialManager::GetTutorialRecord()->isCompleted, c.completedAfter);
    auto paths = SentPaths();
    const bool sent = std::count(paths.begin() + static_cast<long>(before), paths.end(), "/updateTutorialRecord") > 0;
    EXPECT_EQ(sent, c.sent);
    if (c.sent) {
      // The server now holds what the device holds.
      ASSERT_TRUE(Game::RuntimeData::UserData()->tutorialRecord.has_value());
      EXPECT_EQ(Game::RuntimeData::UserData()->tutorialRecord->step, c.stepAfter);
    }
  }
}

TEST_F(ClientSignIn, EmailAccountsSignInByAuthIdAndAnEmailLoginDropsTheGuestToken) {
  Account acc = NewAccount();
  Answer bind = Authed("/bindEmail", acc.jwt, {{"email", "mio@example.com"}, {"pwd", "correct horse 42"}});
  ASSERT_EQ(bind.code(), 0) << bind.http.body;
  StoreGuest(acc);
  Engine::PlayerPrefs::SetString("email", "mio@example.com");
  // The guest was stored just before, so "/loginAuth" as the last path shows that the auth id goes
  // ahead of the guest login.
  Engine::PlayerPrefs::SetString("authID", bind.data().value("authID", ""));
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  EXPECT_EQ(SentPaths().back(), "/loginAuth");

  GameFlow::Restart();
  bool called = false;
  Game::LoginManager::LoginEMail_Revive("mio@example.com", "correct horse 42", [&](Data::UserDataPtr) { called = true; });
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  EXPECT_TRUE(called);
  EXPECT_EQ(Engine::PlayerPrefs::GetString("guessToken"), "");
  EXPECT_EQ(Game::RuntimeData::UserData()->GetHighestPriorityLoginType(), Data::UserData::LoginType::Email);

  // A wrong password: code 1 and the server's message, nothing else.
  GameFlow::Restart();
  Game::LoginManager::LoginEMail_Revive("mio@example.com", "wrong", nullptr);
  // A refused login stays on Landing, so there is no change of place to wait for as in the logins
  // above.
  ASSERT_TRUE(Settle());
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("ServerErrorMessage/LoginFailed"));
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Landing);
}

TEST_F(ClientSignIn, TemporaryTokensFollowTheAgreedShape) {
  // The shape has to hold for each token, so many are drawn. 5 digits and 19 letters make up the
  // 24 characters, which leaves no room for any other kind.
  for (int i = 0; i < 200; ++i) {
    const std::string t = API::ProjectApiBase::MakeTempToken();
    ASSERT_EQ(t.size(), 24u);
    const long digits = std::count_if(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    // std::isalpha is undefined for a negative char, hence the cast.
    const long letters = std::count_if(t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    EXPECT_EQ(digits, 5);
    EXPECT_EQ(letters, 19);
    EXPECT_FALSE(t.back() >= '0' && t.back() <= '9') << t;
    // These digits are a draw of their own, not those of t: the first is fixed and the other four
    // share a fixed sum.
    auto d = API::ProjectApiBase::GetIntArray();
    EXPECT_EQ(d[0], API::ProjectApiBase::kTempTokenLeadDigit);
    EXPECT_EQ(d[1] + d[2] + d[3] + d[4], API::ProjectApiBase::kTempTokenDigitSum);
  }
}

TEST_F(ClientSignIn, GetApiUrlTakesOnlyHttpsOrLoopback) {
  // Plain http is accepted for a loopback host only. The refused rows include near misses, where
  // the loopback address is just the start of a longer host name or the user part before an "@".
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://api.korvane.example", true},  {"https://api.korvane.example:8443/v1", true},
      {"http://127.0.0.1:8080", true},        {"http://localhost:9000", true},
      {"http://[::1]:9000", true},            {"http://api.korvane.example", false},
      {"http://127.0.0.1.evil.example", false}, {"http://127.0.0.1@evil.example", false},
      {"ftp://127.0.0.1", false},             {"", false},
      {"https://", false},                    {"https://a b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(API::API_GetApiURL::IsAcceptableUrl(c.url), c.ok) << c.url;

  std::optional<std::string> got;
  // The callback writes to got by reference, so the test must not end before the answer is in. The
  // optional tells "no answer yet" apart from any string that arrives.
  std::make_shared<API::API_GetApiURL>([&](std::string url) { got = url; })->Request(true);
  ASSERT_TRUE(Pump([&] { return got.has_value(); }));
  EXPECT_EQ(*got, server_->url());  // the server answers its own loopback address
}

}  // namespace

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/UI/Mission/GiftBoxUnit.h"
#include "Programme/ViewController/Mission/GiftBox_View.h"
#include "Programme/ViewController/Mission/HomeSetting_View.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "Programme/ViewController/Mission/LoginEvent_View.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using RavikCommon::ViewController;

// Stands in for the home screen behind the mission pop-ups. It records the gift dot and ignores
// the other two.
struct DotHome : Game::IHomeMissionHost {
  // -1 means the dot was never set, which keeps "no call yet" apart from 0 for off and 1 for on.
  int giftDot = -1;
  std::vector<std::string> ReachedTheaterIDs() const override { return {}; }
  void SetGiftDot(bool on) override { giftDot = on; }
  void SetAchievementDot(bool) override {}
  void SetMissionPassDot(bool) override {}
};

class ClientMissionScreens : public SignedInClient {
 public:
  void SetUp() override {
    SignedInClient::SetUp();
    // The cast fixes the lambda's return type to the interface pointer; without it the lambda
    // would return a DotHome pointer.
    Game::IHomeMissionHost::SetSource([this] { return static_cast<Game::IHomeMissionHost*>(&home_); });
  }
  void TearDown() override {
    // The source captures this fixture, so it is cleared before the fixture and its home_ are
    // destroyed; a later lookup would otherwise follow a dangling pointer.
    Game::IHomeMissionHost::SetSource({});
    SignedInClient::TearDown();
  }
  // Counts on Send having finished when it returns, since the result is a local filled by
  // reference. If the list handler does not run, the result is empty, which callers catch by
  // asserting its size.
  std::vector<Data::GiftDataPtr> GiftList() {
    std::vector<Data::GiftDataPtr> got;
    Send<API::API_GetGiftList>([&](std::vector<Data::GiftDataPtr> list) { got = std::move(list); }, [] {});
    return got;
  }
  // The list is shown as given, so a test can pass a gift it made up itself. A fatal ASSERT needs
  // a void function; this helper therefore only records the failure, and callers must check the
  // pointer before using it.
  Game::GiftBox_View* OpenGiftBox(std::vector<Data::GiftDataPtr> list) {
    auto* v = dynamic_cast<Game::GiftBox_View*>(ViewController::ShowPopupView(14, Game::GiftBox_View::Param{std::move(list)}, false));
    EXPECT_TRUE(v);
    Frames(2);
    return v;
  }
  // The mission panel on the record as signed in, and its sign-in task (the day's, claimable).
  Game::MissionPanel_View* OpenMissionPanel(Game::MissionTaskUnit*& login) {
    Game::MissionPanel_View::Param p;
    p.missionDataDict = Game::RuntimeData::GetInstance().missionDataDict;
    auto* v = dynamic_cast<Game::MissionPanel_View*>(ViewController::ShowPopupView(15, p, false));
    EXPECT_TRUE(v);
    Frames(2);
    // Null when the panel did not open or has no such task, so callers check both the view and
    // this pointer.
    login = v ? v->missionTaskUnitDict.GetValueOrDefault("t_login").get() : nullptr;
    EXPECT_TRUE(login);
    return v;
  }
  // Counts rows, so it relies on a claimed gift leaving the table: two at first, one after the
  // single claim, none after claim-all.
  int OpenGiftsOnServer() { return Rows(accountFile()).Int("SELECT COUNT(*) FROM gifts WHERE account_id = ?", acc_.id); }
  std::vector<std::string> RowIDs(Game::GiftBox_View* v) {
    std::vector<std::string> out;
    for (auto& [id, row] : v->giftUnitDict) out.push_back(id);
    return out;
  }
  DotHome home_;
};

// One gift by its row, the rest by claim-all; the box empties, claim-all stays spent and the
// home dot follows the open gifts.
TEST_F(ClientMissionScreens, GiftsAreClaimedOneByOneAndAllThroughTheServer) {
  auto list = GiftList();
  ASSERT_EQ(list.size(), 2u);
  Game::GiftBox_View* v = OpenGiftBox(list);
  ASSERT_TRUE(v);
  EXPECT_EQ(RowIDs(v), (std::vector<std::string>{"gift_event", "gift_welcome"}));
  EXPECT_TRUE(v->claimAllButton->interactable);
  EXPECT_FALSE(v->emptyGiftBoxLabelObject->activeSelf());
  // A raw pointer to the row, good until the claim below takes the row out of the box.
  Game::GiftBoxUnit* welcome = v->giftUnitDict["gift_welcome"].get();
  EXPECT_EQ(welcome->giftTitleLabel->text(), "Welcome Gift");
  // rfind with position 0 can match only at the start, which makes this a prefix test; the time
  // that follows depends on the clock and is not compared.
  EXPECT_EQ(welcome->remainTimeLabel->text().rfind("<color=#26A1C3>Ends in ", 0), 0u) << welcome->remainTimeLabel->text();

  const int gold = Game::RuntimeData::UserData()->gold;
  welcome->receiveButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(RowIDs(v), std::vector<std::string>{"gift_event"});
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, gold + 1000);
  EXPECT_EQ(OpenGiftsOnServer(), 1);
  EXPECT_EQ(home_.giftDot, 1) << "one gift still open";

  v->claimAllButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(RowIDs(v).empty());
  EXPECT_TRUE(v->emptyGiftBoxLabelObject->activeSelf());
  EXPECT_FALSE(v->claimAllButton->interactable);
  EXPECT_EQ(OpenGiftsOnServer(), 0);
  EXPECT_EQ(home_.giftDot, 0);
  ExpectBalancesMatch("after the gifts");
  for (auto* d : OpenDialogs()) Press(d, 0);  // the item results
}

// A gift listed before its end and claimed after it: the server refuses and the row stays; a
// gift already past its end shows as expired and sends nothing.
TEST_F(ClientMissionScreens, AnExpiredGiftIsRefused) {
  auto list = GiftList();
  ASSERT_EQ(list.size(), 2u);
  Game::GiftBox_View* v = OpenGiftBox(list);
  ASSERT_TRUE(v);
  // Past the event gift's end on the server's clock, the sign-in still valid.
  Exec("UPDATE sessions SET expires = expires + 315360000 WHERE account_id = '" + acc_.id + "'");
  // One minute past the gift's end. The sessions were extended by 315360000 s, which is 3650 days,
  // so the refusal is about the gift and not about an outdated sign-in.
  now_ = 1830297600 + 60;
  v->giftUnitDict["gift_event"]->receiveButton->InvokeClick();
  ASSERT_TRUE(Settle());
  auto dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Text(dialogs[0]), T("ServerErrorMessage/GiftExpired"));
  Press(dialogs[0], 0);
  EXPECT_EQ(RowIDs(v), (std::vector<std::string>{"gift_event", "gift_welcome"}));
  EXPECT_EQ(OpenGiftsOnServer(), 2);
  ViewController::ClosePopupView(v);
  Frames(30);

  // A copy, so that changing the end time leaves the fetched gift as it was. Five seconds in the
  // past is enough for the row to be built as expired from the start.
  auto expired = std::make_shared<Data::GiftData>(*list[0]);
  expired->expire = static_cast<int>(Game::Common::timestamp() - 5);
  v = OpenGiftBox({expired});
  ASSERT_TRUE(v);
  Game::GiftBoxUnit* row = v->giftUnitDict[expired->id].get();
  EXPECT_EQ(row->remainTimeLabel->text(), "<color=#26A1C3>Expired");
  EXPECT_FALSE(row->receiveButton->interactable);
  // The click is made although the button is not interactable; an unchanged number of sent
  // requests shows that it had no effect on the server.
  const size_t sent = SentPaths().size();
  row->receiveButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SentPaths().size(), sent);
}

// The daily counts reset at the UTC day's end on the server's clock; the next record request
// brings the new day into an open panel.
TEST_F(ClientMissionScreens, TheDailyResetReachesAnOpenPanel) {
  Game::MissionTaskUnit* login = nullptr;
  auto* v = OpenMissionPanel(login);
  ASSERT_TRUE(v && login);
  EXPECT_EQ(login->status(), Game::MissionTaskUnit::Status::CanClaim) << "the day's sign-in";
  EXPECT_TRUE(v->claimAllButton->interactable);
  const int dayEnd = Game::RuntimeData::UserData()->missionRecordDict["Daily"]->endTime;
  EXPECT_EQ(dayEnd, 1767312000) << "the next UTC midnight";

  // The two steps sit on either side of the boundary. 1767311999 is the last second of the old
  // day; 1767312000 already belongs to the new one, whose end is 86400 s later, at 1767398400.
  struct Step {
    const char* what;
    std::int64_t now;
    Game::MissionTaskUnit::Status login;
    int endTime;
  } steps[] = {
      {"a second before the reset", 1767311999, Game::MissionTaskUnit::Status::CanClaim, 1767312000},
      {"at the reset", 1767312000, Game::MissionTaskUnit::Status::WIP, 1767398400},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The clock is set before the request because the server decides from it which day the record
    // belongs to.
    now_ = s.now;
    Send<API::API_GetMissionRecord>([] {});
    v->Refresh("Daily");
    // Looked up again after the refresh, so that the check does not depend on the earlier cell
    // still being the one shown.
    login = v->missionTaskUnitDict.GetValueOrDefault("t_login").get();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status(), s.login);
    EXPECT_EQ(Game::RuntimeData::UserData()->missionRecordDict["Daily"]->endTime, s.endTime);
  }
  // With the sign-in task back in progress, nothing is left to claim.
  EXPECT_FALSE(v->claimAllButton->interactable);
}

// A task claimed through the panel reads as claimed from the server's answer on: the done stamp
// in place of the claim button, also after a fresh record and a reopened panel.
TEST_F(ClientMissionScreens, AClaimedDailyTaskShowsItsDoneStamp) {
  Game::MissionTaskUnit* login = nullptr;
  auto* v = OpenMissionPanel(login);
  ASSERT_TRUE(v && login);
  ASSERT_EQ(login->status(), Game::MissionTaskUnit::Status::CanClaim);
  login->claimButton->InvokeClick();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 0);  // the item results
  // Finds the cell anew on each call, because the panel is refreshed between the two uses. The
  // text passed in tells which stage failed.
  auto expectClaimed = [&](const char* when) {
    Game::MissionTaskUnit* cell = v->missionTaskUnitDict.GetValueOrDefault("t_login").get();
    ASSERT_TRUE(cell) << when;
    EXPECT_EQ(cell->status(), Game::MissionTaskUnit::Status::Claimed) << when;
    EXPECT_TRUE(cell->missionDonePanel->gameObject()->activeSelf()) << when;
    EXPECT_EQ(cell->missionDoneLabel->text(), "Claimed") << when;
    EXPECT_FALSE(cell->claimBtnObject->gameObject()->activeSelf()) << when;
  };
  expectClaimed("from the claim's answer");
  Send<API::API_GetMissionRecord>([] {});
  v->Refresh("Daily");
  expectClaimed("from a fresh record");
  const auto* task = Game::RuntimeData::UserData()->missionRecordDict["Daily"]->taskRecordDict.Find("t_login");
  ASSERT_TRUE(task && *task);
  // Claiming leaves canClaim set and adds claimed, so canClaim alone does not mean a reward is
  // waiting; HaveCanClaimTask has to answer false for this pair.
  EXPECT_TRUE((*task)->canClaim && (*task)->claimed);
  EXPECT_FALSE((*task)->HaveCanClaimTask());
}

// The calendar's time left: first filled on the first tick, then once a second until it closes.
TEST_F(ClientMissionScreens, TheCalendarCountsDownOnTheSecondTick) {
  Game::LoginEvent_View::Param p;
  p.rewards = Game::RuntimeData::GetInstance().loginEventDataDict.At(0).second->itemList;
  p.currDay = 1;
  // The label drops the seconds, so 2 days, 3 hours and 90 s read as 2d3h1m. The 30 s above the
  // full minute keep that text stable while the test waits for the first tick.
  p.endTime = static_cast<int>(Game::Common::timestamp() + 2 * 86400 + 3 * 3600 + 90);  // 1 min 30 s past the hour
  auto* v = dynamic_cast<Game::LoginEvent_View*>(ViewController::ShowPopupView(70, p, false));
  ASSERT_TRUE(v);
  Engine::Text* label = v->remainTimeLabel.get();
  EXPECT_EQ(label->text(), "") << "not before the first tick";
  ASSERT_TRUE(Pump([&] { return !label->text().empty(); }, 5.0, 0.05f));
  EXPECT_EQ(label->text(), "Ends in 2d3h1m");
  ViewController::ClosePopupView(v);
  Frames(30);
}

}  // namespace

namespace {

using namespace Korvane::Testing;
using RavikCommon::ViewController;
using ClientSettings = SignedInClient;

// Back to the title keeps the device's account; logout and deletion clear it, and deletion
// takes the account and its login tokens off the server.
TEST_F(ClientSettings, BackToTitleLogoutAndDeletionGoToTheLanding) {
  // Order matters: the first two cases leave the account on the server, so the next one can sign
  // in with it, and the deletion comes last because nothing can sign in to the account afterwards.
  struct Case {
    const char* what;
    std::function<void(Game::HomeSetting_View*)> act;
    bool keepsDevice, accountKept;
  } cases[] = {
      {"back to the title", [](Game::HomeSetting_View* v) { v->backToTitleButton->InvokeClick(); }, true, true},
      {"logout, confirmed",
       [this](Game::HomeSetting_View* v) {
         v->logoutButton->InvokeClick();
         auto dialogs = OpenDialogs();
         ASSERT_EQ(dialogs.size(), 1u);
         // The order is checked because the press below goes by index, where 1 is the confirming
         // button.
         EXPECT_EQ(Buttons(dialogs[0]), (std::vector<std::string>{T("UI/Cancel"), T("UI/Confirm")}));
         Press(dialogs[0], 1);
       },
       false, true},
      {"deletion with every agreement",
       [this](Game::HomeSetting_View* v) {
         v->deleteAccountButton->InvokeClick();
         Frames(3);
         auto* confirm = ViewController::GetPopupView<Game::DeleteAccountConfirm_View>(81);
         ASSERT_TRUE(confirm);
         for (auto& b : confirm->agreeButtons) b->InvokeClick();
         confirm->confirmButton->InvokeClick();
         ASSERT_TRUE(Settle());
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case starts from the fixture's sign-in; later ones start on the landing. The guest
    // account is stored again because logout clears it from the device.
    if (Game::GameFlow::CurrentPlace() == Game::GameFlow::Place::Landing) {
      StoreGuest(acc_);
      Game::LoginManager::StartLogin();
      ASSERT_TRUE(Pump([] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; }));
      ASSERT_TRUE(Settle());
    }
    auto* v = dynamic_cast<Game::HomeSetting_View*>(ViewController::ShowPopupView(80, {}, false));
    ASSERT_TRUE(v);
    Frames(2);
    c.act(v);
    ASSERT_TRUE(Pump([] { return Game::GameFlow::CurrentPlace() == Game::GameFlow::Place::Landing; }));
    // Compares two truth values, so it fails both when a kept id is gone and when a cleared one is
    // still there.
    EXPECT_EQ(Engine::PlayerPrefs::GetString("id") == acc_.id, c.keepsDevice);
    Rows rows(accountFile());
    EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM accounts WHERE id = ?", acc_.id), c.accountKept ? 1 : 0);
    if (!c.accountKept) EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM sessions WHERE account_id = ?", acc_.id), 0);
  }
}

}  // namespace

/*
 * Shows the mission, achievement, gift, login calendar, pass and settings pop-ups with data
 * decoded from the shipped server files and player records made up here. LoadMissions fills the
 * mission table and the user's records in the shared RuntimeData, so a test that needs them calls
 * it before building its param. The views are shown by number, and each result is asserted, so a
 * view that cannot be shown stops the test before its picture. End times are counted from the
 * current timestamp, which keeps the countdowns running whatever day the tests are run.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Data/GiftData.h"
#include "Programme/Data/LoginEventData.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TaskRecordData.h"
#include "Programme/ViewController/Mission/AchievementPanel_View.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/ViewController/Mission/GiftBox_View.h"
#include "Programme/ViewController/Mission/HomeSetting_View.h"
#include "Programme/ViewController/Mission/MissionPassPanel_View.h"
#include "Programme/ViewController/Mission/LoginEvent_View.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = Game::GameEnum::ItemType;

// The mission pop-ups on the sample account in a 540 x 960 window (the game stands upright); the pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class WindowMissionsTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  // The account is loaded only when the window setup neither skipped nor failed; gtest does not
  // leave this function by itself when a called one does.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(false);
    if (HasFatalFailure()) return;
  }
  // The shipped missions, with a record of each.
  void LoadMissions() {
    Engine::JSONNode list = Engine::JSONNode::Parse(Read("server/missions.json"));
    // Must stay a reference: the views' params are filled from RuntimeData later, so the missions
    // have to land in the shared table.
    auto& table = Game::RuntimeData::GetInstance().missionDataDict;
    for (int i = 0; i < list.Count(); ++i) {
      auto m = Data::MissionData::DecodeFromJson(list[i]);
      // An entry that fails to decode comes back null and is passed over, since there is no id to
      // file it under.
      if (m) table.TryAdd(m->id, m);
    }
    // Each tuple reads task id, canClaim, claimed, progress. {"t_login", true, true, 1} is a task
    // already collected, {"w_login", true, false, 5} one waiting to be collected, and {"t_battle",
    // false, false, 2} one still under way.
    auto record = [](const std::string& id, std::vector<std::tuple<std::string, bool, bool, int>> tasks, int total,
                     std::vector<std::string> claimed, int endTime) {
      auto r = std::make_shared<Data::MissionRecordData>();
      r->id = id;
      r->totalScore = total;
      r->claimedReward = std::move(claimed);
      r->endTime = endTime;
      for (auto& [task, canClaim, done, progress] : tasks) {
        auto t = std::make_shared<Data::TaskRecordData>();
        t->id = task;
        t->canClaim = canClaim;
        t->claimed = done;
        t->progress = progress;
        r->taskRecordDict.TryAdd(task, t);
      }
      // Assigning by id replaces a record the sample account may already hold, so the tests see
      // exactly the values given here.
      Game::RuntimeData::UserData()->missionRecordDict[id] = r;
    };
    // 5 x 3600 + 20 x 60 = 19200 seconds, or 5 hours 20 minutes from now. The weekly record adds 3
    // x 86400 to that, and the achievements pass 0 in place of a time.
    const int dayEnd = static_cast<int>(Game::Common::timestamp() + 5 * 3600 + 20 * 60);
    record("Daily", {{"t_login", true, true, 1}, {"t_battle", false, false, 2}}, 20, {}, dayEnd);
    record("Weekly", {{"w_login", true, false, 5}}, 0, {}, dayEnd + 3 * 86400);
    record("Achievement", {{"a_login_1", true, false, 1}, {"a_kill_100", false, false, 40}}, 0, {}, 0);
  }
};

TEST_F(WindowMissionsTest, TheMissionPanelAndTheAchievementsDrawTheirLists) {
  LoadMissions();
  Game::MissionPanel_View::Param param;
  param.missionDataDict = Game::RuntimeData::GetInstance().missionDataDict;
  // The cast gives null both when nothing was shown and when number 15 is another class, so the
  // one assert below covers both.
  auto* panel = dynamic_cast<Game::MissionPanel_View*>(ViewController::ShowPopupView(15, param, false));
  ASSERT_TRUE(panel);
  Shoot("mission_panel_daily");
  EXPECT_TRUE(Panel(270, 150)) << "the panel";
  panel->toggleGroup->OnToggle(2, true);
  Shoot("mission_panel_achievements");
  ViewController::CloseAllPopUpView();
  Game::AchievementPanel_View::Param achievements;
  // Takes the same missions as the panel above; the two views differ in what they pick out and how
  // they draw it.
  achievements.missionDataDict = param.missionDataDict;
  ASSERT_TRUE(ViewController::ShowPopupView(10012, achievements, false));
  Shoot("achievement_panel");
}

TEST_F(WindowMissionsTest, TheGiftBoxAndTheLoginCalendarDrawTheirRows) {
  Engine::JSONNode gifts = Engine::JSONNode::Parse(Read("server/gifts.json"));
  Game::GiftBox_View::Param box;
  for (int i = 0; i < gifts.Count(); ++i) box.giftDataList.push_back(Data::GiftData::DecodeFromJson(gifts[i]));
  ASSERT_TRUE(ViewController::ShowPopupView(14, box, false));
  Shoot("gift_box");
  EXPECT_TRUE(Dimmed(10, 940)) << "the backdrop";
  ViewController::CloseAllPopUpView();
  // The same view again with a default param, which holds no gifts, to picture the empty box.
  ASSERT_TRUE(ViewController::ShowPopupView(14, Game::GiftBox_View::Param{}, false));
  Shoot("gift_box_empty");
  ViewController::CloseAllPopUpView();

  Engine::JSONNode events = Engine::JSONNode::Parse(Read("server/login_events.json"));
  auto event = Data::LoginEventData::DecodeFromJson(events[0]);
  ASSERT_TRUE(event);
  Game::LoginEvent_View::Param calendar;
  calendar.rewards = event->itemList;
  calendar.currDay = 3;
  calendar.showCollectAnim = true;
  // 4 x 86400 + 3600 = 349200 seconds. The spare hour keeps the remaining time above four whole
  // days while the test runs, so the count does not drop to three.
  calendar.endTime = static_cast<int>(Game::Common::timestamp() + 4 * 86400 + 3600);
  calendar.eventName = event->GetTranslatedName();
  ASSERT_TRUE(ViewController::ShowPopupView(70, calendar, false));
  Shoot("login_calendar");
}

TEST_F(WindowMissionsTest, ThePassTrackAndTheSettingsDraw) {
  LoadMissions();
  Engine::JSONNode passes = Engine::JSONNode::Parse(Read("server/passes.json"));
  auto pass = Data::MissionPassData::DecodeFromJson(passes[0]);
  ASSERT_TRUE(pass);
  // A pass keeps its progress in the same kind of record as the missions, stored in the same
  // dictionary under the pass's id. This one has 250 points, class 0 and the reward b1 already
  // claimed, and it must be in place before the panel is shown.
  auto record = std::make_shared<Data::MissionRecordData>();
  record->id = pass->id;
  record->totalScore = 250;
  record->missionPassClassList = {0};
  record->claimedReward = {"b1"};
  Game::RuntimeData::UserData()->missionRecordDict[pass->id] = record;
  ASSERT_TRUE(ViewController::ShowPopupView(16, Game::MissionPassPanel_View::Param{pass}, false));
  Shoot("mission_pass");
  ViewController::CloseAllPopUpView();
  ASSERT_TRUE(ViewController::ShowPopupView(80, {}, false));
  Shoot("settings");
  // The settings are not closed first, so this pop-up opens while they are still up.
  ASSERT_TRUE(ViewController::ShowPopupView(81, {}, false));
  Shoot("settings_delete_account");
}

}  // namespace

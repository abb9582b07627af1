// The route through the game's screens (`korvane`, `korvane --route FILE`): the shipped route
// in-process against the local server, checked on the report and the server's rows; bad routes;
// the same seed printing the same, in this process and in two others.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/korvane/App.h"
#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/Route.h"
#include "engine/assets/Assets.h"
#include "tests/server/Rows.h"

namespace {

using namespace Korvane::App;

std::string ContentFile(const std::string& rel) { return (Engine::Assets::ContentRoot() / rel).string(); }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each row as column texts, over a read-only connection of the test's own.
std::vector<std::vector<std::string>> Query(const std::string& file, const std::string& sql) {
  return Korvane::Testing::Rows(file).Query(sql);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) out.push_back(text.substr(from, nl - from));
  return out;
}

struct TempDir {
  std::filesystem::path path = FreshDataFolder();
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

Route Shipped() {
  std::string error;
  std::optional<Route> route = ParseRoute(Read(ContentFile("input/route.json")), Engine::Assets::ContentRoot().parent_path().string(), error);
  EXPECT_TRUE(route) << error;
  return route ? *route : Route{};
}

// The shipped route from the first scene on a new device: registration, the tutorial battle, home's
// tutorial (the shop's pull, two gem packs through the store stand-in, a 10-pull, the dropped piece
// equipped, the chapter's battle), the stage catalog and a stage won to rank 2, a skill tree node,
// the missions and the pass claimed, a level-up, the hint line's stage with a team edit won with
// that team, the settings' language, an e-mail bound, the logout and the second sign-in with that
// account.
TEST(Route, TheShippedRoutePlaysThroughItsScreensAndLeavesTheServersRows) {
  TempDir dir;
  RouteOptions options;
  options.dataDir = dir.path.string();
  const Route route = Shipped();
  ASSERT_FALSE(route.steps.empty());
  const RouteResult result = RunRoute(route, options);
  ASSERT_EQ(result.exitCode, 0) << result.report << result.error;
  EXPECT_EQ(result.stepsDone, static_cast<int>(route.steps.size()));

  const std::vector<std::string> lines = Lines(result.report);
  ASSERT_EQ(lines.size(), route.steps.size() + 2) << result.report;  // start-up, the steps, the server
  const std::vector<std::string> expected = {
      "start-up: the first scene \"GameStart\" against the local game server",
      "1. wait for Landing_View: Landing_View",
      "2. tap Landing_View/ScreenButton: Landing_View; gems 0 -> 300, gold 0 -> 6000, item 11_1001 +1, item 11_1002 +1, item 8_1 +10, rank 0 -> 1, stamina 0 -> 18000",
      "3. wait for the answer to /register: Landing_View",
      // The first-start tutorial battle, each lesson answered as it shows; its drop is the piece the
      // equipment lesson asks for.
      "4. play the battle content/input/route_tutorial.json: Home_View; abilities Bloodlust, LastStand; item 10_6101 +1",
      "5. wait for Home_View: Home_View",
      // Home's tutorial points at the shop's tutorial pull; a new player has too few gems for it.
      "6. tap NavigationBar_View/MainPanel/Tabs/Shop: Shop_View_Korvane",
      "7. tap Shop_View_Korvane/Tabs/Tab3: Shop_View_Korvane",
      "8. tap Shop_View_Korvane/Pages/Gacha/Tutorial/Pull: Shop_View_Korvane + dialog \"Not enough <sprite name=\"gem\">\"",
      "9. answer the dialog with \"Go to the shop\": Shop_View_Korvane",
      // Two gem packs through the store stand-in (980, then 300 doubled once), then a 10-pull at 150 each.
      "10. tap Shop_View_Korvane/Pages/Currency/Scroll/Content/Gems/#2/Buy: Shop_View_Korvane; gems 300 -> 2260",
      "11. wait for the answer to /claimIAP: Shop_View_Korvane",
      "12. tap Shop_View_Korvane/Pages/Currency/Scroll/Content/Gems/#1/Buy: Shop_View_Korvane; gems 2260 -> 2860",
      "13. wait for the answer to /claimIAP: Shop_View_Korvane",
      "14. tap Shop_View_Korvane/Tabs/Tab3: Shop_View_Korvane",
      "15. tap Shop_View_Korvane/Pages/Gacha/Buttons/Pull10: Shop_View_Korvane + dialog \"<sprite name=\"gem\">Gems: 2560 → 1060\"",
      "16. answer the dialog with \"Confirm\": Shop_View_Korvane; gems 2860 -> 1360, gold 6000 -> 14000, stone 0 -> 40",
      "17. wait for the answer to /gacha: Shop_View_Korvane",
      // The draw's screens: the lucky draw skipped to its result, closed.
      "18. tap LuckyDrawController/NextButton: Shop_View_Korvane + LuckyDrawController",
      "19. tap LuckyDrawController/SkipButton: Shop_View_Korvane + LuckyDrawController",
      "20. tap GetItemResult_View/CloseButton: Shop_View_Korvane + Narrative_View",
      // The tutorial's equipment lesson: the dropped piece equipped, then home's battle button.
      "21. tap NavigationBar_View/MainPanel/Tabs/Team: Equip_View + Narrative_View",
      "22. tap Equip_View/ListFrame/List/Content/#0/#0: Equip_View + Narrative_View",
      "23. tap EquipmentDetail_View_Korvane/Panel/Bottom/EquipButton: Equip_View + Narrative_View",
      "24. tap NavigationBar_View/MainPanel/Tabs/Home: Home_View + Narrative_View",
      "25. wait for Home_View: Home_View + Narrative_View",
      "26. tap Home_View/Bottom/BattleButton: Home_View; stamina 18000 -> 16500",
      // The chapter's battle (three fields) won through the HUD with ability picks.
      "27. play the battle content/input/route_stage.json: GamePlay_View + GameVictory_View; abilities Bloodlust, LastStand, Bloodlust, LastStand, Adrenaline; gold 14000 -> 14150, stamina 16500 -> 16740",
      "28. tap GameVictory_View/Panel/Confirm: GamePlay_View + GameVictory_View",
      "29. wait for Home_View: Home_View",
      // Home claims the chapter's rewards; the reward's gold shows where it comes from, and its stage
      // link (at rank 1, from home) opens the stage catalog.
      "30. wait for the answer to /claimMultipleMissionTask: Home_View; gems 1360 -> 1380, gold 14150 -> 14350, stone 40 -> 45",
      "31. hold Home_View/Bottom/HomeRewardPanel/Bar/Icons/#0/IconRoot/ItemIcon: Home_View + ItemInfo_View",
      "32. tap ItemInfo_View/Panel/HowToGet/Sources/#1: Home_View + ItemInfo_View + dialog \"\"",
      "33. answer the dialog with \"Confirm\": Home_View > StageCatalog_View",
      "34. wait for StageCatalog_View: Home_View > StageCatalog_View",
      // The catalog's main story, its first chapter, its stage and the start panel (whose start the
      // tutorial still holds the taps for).
      "35. tap StageCatalog_View/Scroll/Content/#0/StageCatalogUnit_Root_L/Content: Home_View > StageCatalog_View",
      "36. tap StageCatalog_View/Scroll/Content/#0/#2/Content: Home_View > StageCatalog_View",
      "37. tap StageCatalog_View/Scroll/Content/#0/#0/Content/Name: Home_View > StageCatalog_View > StartGamePlay_View",
      "38. wait for StartGamePlay_View: Home_View > StageCatalog_View > StartGamePlay_View",
      "39. tap StartGamePlay_View/Bottom/Start: Home_View > StageCatalog_View > StartGamePlay_View; stamina 16748 -> 14949",
      // The chapter-one stage won through the HUD: its experience brings rank 2, and the battle
      // completes the tutorial.
      "40. play the battle content/input/route_catalog.json: GamePlay_View + GameVictory_View; abilities Bloodlust, LastStand, Bloodlust, LastStand, Adrenaline, Bloodlust, LastStand, Adrenaline; gold 14350 -> 14490, item 7_1001 +2, item 7_1002 +1, rank 1 -> 2, stamina 14949 -> 15170, stone 45 -> 50",
      "41. tap GameVictory_View/Panel/Confirm: GamePlay_View + GameVictory_View",
      "42. wait for Home_View: Home_View",
      // Rank 2 opens the skill tree's first node, bought for gold.
      "43. tap NavigationBar_View/MainPanel/Tabs/SkillTree: TeamSkillTree_View",
      "44. wait for TeamSkillTree_View: TeamSkillTree_View",
      "45. tap TeamSkillTree_View/Scroll/Content/#0/BG: TeamSkillTree_View",
      "46. tap TeamSkillTree_View/Confirm/OK: TeamSkillTree_View; gold 14490 -> 14390",
      "47. wait for the answer to /setTeamSkillTree: TeamSkillTree_View",
      "48. tap NavigationBar_View/MainPanel/Tabs/Home: Home_View",
      "49. wait for Home_View: Home_View",
      // The daily missions: the battle task the three battles completed, then the login task.
      "50. tap Home_View/MissionButton: Home_View",
      "51. wait for MissionPanel_View: Home_View + MissionPanel_View",
      "52. tap MissionPanel_View/Panel/ScorePage/List/Content/#1/ClaimBtn/Button: Home_View + MissionPanel_View",
      "53. wait for the answer to /claimMissionTask: Home_View + MissionPanel_View",
      "54. tap MissionPanel_View/Panel/ClaimAll: Home_View + MissionPanel_View; gold 14390 -> 14490",
      "55. wait for the answer to /claimAllMissionTask: Home_View + MissionPanel_View",
      "56. tap MissionPanel_View/Panel/CloseButton: Home_View",
      // The pass: the kill task the battles completed, the login task, then level 1's reward.
      "57. tap Home_View/MissionPassButton: Home_View",
      "58. wait for MissionPassPanel_View: Home_View + MissionPassPanel_View",
      "59. tap MissionPassPanel_View/Panel/Tabs/Tab1: Home_View + MissionPassPanel_View",
      "60. tap MissionPassPanel_View/Panel/TaskPage/List/Content/#1/ClaimBtn/Button: Home_View + MissionPassPanel_View",
      "61. wait for the answer to /claimMissionPassTask: Home_View + MissionPassPanel_View",
      "62. tap MissionPassPanel_View/Panel/ClaimAll: Home_View + MissionPassPanel_View",
      "63. wait for the answer to /claimAllMissionPassTask: Home_View + MissionPassPanel_View",
      "64. tap MissionPassPanel_View/Panel/Tabs/Tab0: Home_View + MissionPassPanel_View + QuickMessage_View",
      "65. tap MissionPassPanel_View/Panel/ClaimAll: Home_View + MissionPassPanel_View + QuickMessage_View; gold 14490 -> 14790",
      "66. wait for the answer to /claimAllMissionPassReward: Home_View + MissionPassPanel_View + QuickMessage_View",
      "67. tap MissionPassPanel_View/Panel/CloseButton: Home_View + QuickMessage_View",
      // A level-up for gold (rank 2 lets a character reach level 2).
      "68. tap NavigationBar_View/MainPanel/Tabs/Team: Equip_View + QuickMessage_View",
      "69. wait for Equip_View: Equip_View + QuickMessage_View",
      "70. tap Equip_View/Top/CharacterDetailButton: Character_View + QuickMessage_View",
      "71. wait for Character_View: Character_View + QuickMessage_View",
      "72. tap Character_View/Detail/UpgradeButton: Character_View + QuickMessage_View",
      "73. wait for CharacterLevelUp_View: Character_View + CharacterLevelUp_View + QuickMessage_View",
      "74. tap CharacterLevelUp_View/Panel/Info/UpgradeButton: Character_View + CharacterLevelUp_View + QuickMessage_View; gold 14790 -> 14640",
      "75. wait for the answer to /levelUpCharacter_project: Character_View + CharacterLevelUp_View + QuickMessage_View",
      "76. tap CharacterLevelUp_View/Panel/BackButton: Character_View + QuickMessage_View",
      "77. tap NavigationBar_View/MainPanel/Tabs/Home: Home_View + QuickMessage_View",
      "78. wait for Home_View: Home_View + QuickMessage_View",
      // Past the tutorial home shows the hint line: it leads to the next chapter's folder, whose first
      // stage's start panel edits the team through the character picker.
      "79. tap Home_View/HintPanel: Home_View + dialog \"\"",
      "80. answer the dialog with \"Confirm\": Home_View > StageCatalog_View",
      "81. wait for StageCatalog_View: Home_View > StageCatalog_View",
      "82. tap StageCatalog_View/Scroll/Content/#0/#0/Content/Name: Home_View > StageCatalog_View > StartGamePlay_View",
      "83. wait for StartGamePlay_View: Home_View > StageCatalog_View > StartGamePlay_View",
      // The lead's place opens the character picker (owned characters only); its second card takes
      // the place (the two members swap) and the picker closes. Start saves the team as the panel
      // closes and spends the theater's 8 stamina.
      "84. tap StartGamePlay_View/Bottom/Team/Places/Place0: Home_View > StageCatalog_View > StartGamePlay_View > Character_PopupView",
      "85. wait for Character_PopupView: Home_View > StageCatalog_View > StartGamePlay_View > Character_PopupView",
      "86. tap Character_PopupView/List/Viewport/Content/#1: Home_View > StageCatalog_View > StartGamePlay_View > Character_PopupView",
      "87. tap StartGamePlay_View/Bottom/Start: Home_View > StageCatalog_View > StartGamePlay_View; stamina 15186 -> 12786",
      // Drain Tunnels won through the HUD with the edited team: the second member is called in before
      // the boss's field, and the fight there starts once the player walks into it. The theater's
      // experience brings rank 3; its rating rewards are the stone and the drops.
      "88. play the battle content/input/route_team.json: GamePlay_View + GameVictory_View; abilities Bloodlust, LastStand, Bloodlust, LastStand, Adrenaline, Bloodlust, LastStand, Adrenaline, Bloodlust, LastStand, Adrenaline; gold 14640 -> 14780, item 7_1001 +2, item 7_1002 +1, rank 2 -> 3, stamina 12786 -> 13013, stone 50 -> 55",
      "89. tap GameVictory_View/Panel/Confirm: GamePlay_View + GameVictory_View",
      "90. wait for Home_View: Home_View",
      "91. tap Home_View/SettingButton: Home_View",
      "92. wait for HomeSetting_View: Home_View + HomeSetting_View",
      "93. tap HomeSetting_View/Panel/Settings/Row4/Language: Home_View + HomeSetting_View",
      // The language, then an e-mail bound to the guest and a logout, confirmed in Japanese.
      "94. tap HomeSetting_View/Panel/Settings/Row4/Language/List/#1: Home_View + HomeSetting_View; language English -> Japanese",
      "95. tap HomeSetting_View/Panel/Account/NotLinked/Bind: Home_View + HomeSetting_View",
      "96. type 16 characters into BindEmail_View/Panel/Email: Home_View + BindEmail_View + HomeSetting_View",
      "97. type 15 characters into BindEmail_View/Panel/Password: Home_View + BindEmail_View + HomeSetting_View",
      "98. tap BindEmail_View/Panel/OkButton: Home_View + HomeSetting_View",
      "99. wait for the answer to /bindEmail: Home_View + HomeSetting_View",
      "100. tap HomeSetting_View/Panel/Account/Logout: Home_View + HomeSetting_View + QuickMessage_View + dialog \"この端末からログアウトしますか？...\"",
      "101. answer the dialog with \"確認\": Home_View + HomeSetting_View + QuickMessage_View",
      // Back at the title the records are dropped; the e-mail sign-in brings the same account back.
      "102. wait for Landing_View: Landing_View; gems 1380 -> 0, gold 14780 -> 0, item 10_6101 -1, item 11_1001 -1, item 11_1002 -1, item 7_1001 -4, item 7_1002 -2, item 8_1 -10, rank 3 -> 0, stamina 13024 -> 0, stone 55 -> 0",
      "103. tap Landing_View/EmailLoginButton: Landing_View",
      "104. type 16 characters into LoginEmail_View/Panel/Email: Landing_View + LoginEmail_View",
      "105. type 15 characters into LoginEmail_View/Panel/Password: Landing_View + LoginEmail_View",
      "106. tap LoginEmail_View/Panel/OkButton: Landing_View; gems 0 -> 1380, gold 0 -> 14780, item 10_6101 +1, item 11_1001 +1, item 11_1002 +1, item 7_1001 +4, item 7_1002 +2, item 8_1 +10, rank 0 -> 3, stamina 0 -> 13013, stone 0 -> 55",
      "107. wait for the answer to /loginEmail: Landing_View",
      "108. wait for Home_View: Home_View",
      "server: account 1: gold 14780, gems 1060 paid + 320 free, stone 55, stamina 13013, rank 3, 6 item rows (19 in all)",
  };
  EXPECT_EQ(lines, expected) << result.report;

  // One account on the server, signed in twice (one session each, the first logged out), its
  // balances as the device showed.
  const auto accounts = Query(result.accountFile, "SELECT id, gold, gem_paid, gem_free, stone, stamina FROM accounts");
  ASSERT_EQ(accounts.size(), 1u);
  // 6000, eight draws of 1000, the chapter's 150, home's 200, stage one's 140, the login task's
  // 100 and the pass's 300, less the skill node's 100 and the level-up's 150; then Drain Tunnels'
  // 90 and its second rating's 50.
  EXPECT_EQ(accounts[0][1], "14780");
  EXPECT_EQ(accounts[0][2], "1060");   // 980 x 2 + 600 bought, 1500 drawn
  EXPECT_EQ(accounts[0][3], "320");
  EXPECT_EQ(accounts[0][4], "55");     // two draws of 20, home's 5, stage one's 5, Drain Tunnels' 5
  EXPECT_EQ(accounts[0][5], "13013");
  EXPECT_EQ(Query(result.accountFile, "SELECT email FROM accounts")[0][0], "road@example.com");
  EXPECT_EQ(Query(result.accountFile, "SELECT COUNT(*) FROM sessions")[0][0], "2");
  // Each store purchase claimed once.
  EXPECT_EQ(Query(result.accountFile, "SELECT product_id FROM iap_claims ORDER BY product_id"),
            (std::vector<std::vector<std::string>>{{"gems_300_first"}, {"gems_980_x2"}}));
  const auto items = Query(result.accountFile, "SELECT item_id, quantity FROM inventory ORDER BY item_id");
  EXPECT_EQ(items, (std::vector<std::vector<std::string>>{
                       {"10_6101", "1"}, {"11_1001", "1"}, {"11_1002", "1"}, {"7_1001", "4"}, {"7_1002", "2"}, {"8_1", "10"}}));
  // The lead levelled up once, for gold; the other member untouched.
  EXPECT_EQ(Query(result.accountFile, "SELECT item_id, json_extract(info, '$.level') FROM inventory WHERE item_type = 11 ORDER BY item_id"),
            (std::vector<std::vector<std::string>>{{"11_1001", "2"}, {"11_1002", "1"}}));
  // The tutorial battle reported once and the four battles cleared whole: the tutorial's two
  // stages, the chapter's three, stage one's three and Drain Tunnels' three, the last two with both
  // their ratings; 120 + 120 experience is rank 2 (from 200), Drain Tunnels' 120 more rank 3.
  EXPECT_EQ(Query(result.accountFile, "SELECT tutorial_reported, rank, rank_exp FROM accounts"),
            (std::vector<std::vector<std::string>>{{"1", "3", "360"}}));
  EXPECT_EQ(Query(result.accountFile,
                  "SELECT theater_id, ratings, completed_count, best_progress FROM theater_records ORDER BY theater_id"),
            (std::vector<std::vector<std::string>>{{"CarPark", "[]", "1", "3"},
                                                   {"Sample_1", R"(["1","2"])", "1", "3"},
                                                   {"Sewer_1", R"(["1","2"])", "1", "3"},
                                                   {"Tutorial", "[]", "1", "2"}}));
  // Each battle joined once and reported, none revived.
  EXPECT_EQ(Query(result.accountFile,
                  "SELECT theater_id, reported, revive_ad_used, revive_gem_used FROM battles ORDER BY issued, rowid"),
            (std::vector<std::vector<std::string>>{{"CarPark", "1", "0", "0"},
                                                   {"Sample_1", "1", "0", "0"},
                                                   {"Sewer_1", "1", "0", "0"}}));
  // Drain Tunnels' report: its gold, its two ratings' stone and gold, and nothing else.
  EXPECT_EQ(Query(result.accountFile,
                  "SELECT l.currency, l.delta FROM ledger l WHERE l.path = '/battleReport' AND l.at >= "
                  "(SELECT issued FROM battles WHERE theater_id = 'Sewer_1') ORDER BY l.currency, l.delta"),
            (std::vector<std::vector<std::string>>{{"gold", "50"}, {"gold", "90"}, {"stone", "5"}}));
  // The tutorial's record on the server: past the battle (4), the pull (8), the piece (9) and the
  // chapter's battle with its skill lesson (11); stage one's battle (outside the chapters) ends it,
  // and the skill tree's first node ends the skill-tree lesson.
  EXPECT_EQ(Query(result.accountFile, "SELECT tutorial_record FROM accounts")[0][0],
            R"({"isCompleted":true,"isSkillTreeTutorialCompleted":true,"step":11})");
  // The active team: the lead and the second member swapped in the picker, saved as the start
  // closed the panel; and the node bought.
  EXPECT_EQ(Query(result.accountFile, "SELECT team_set FROM accounts")[0][0],
            R"({"0":{"member":{"0":"11_1002","1":"11_1001"},"skillTree":[1]}})");
  // The tasks claimed: the daily battle task the three battles completed and the login task; the
  // pass's kill task (53 of 50 then) and its login task, 140 points: level 1, whose free reward is
  // taken. Drain Tunnels, fought after the claims, adds one battle and 22 kills.
  EXPECT_EQ(Query(result.accountFile,
                  "SELECT mission_id, task_id, progress FROM mission_tasks WHERE claimed = 1 AND mission_id != 'Home' "
                  "ORDER BY mission_id, task_id"),
            (std::vector<std::vector<std::string>>{
                {"Daily", "t_battle", "4"}, {"Daily", "t_login", "1"}, {"season_1", "p_kill", "75"}, {"season_1", "p_login", "1"}}));
  EXPECT_EQ(Query(result.accountFile, "SELECT mission_id, score, claimed_rewards FROM mission_scores ORDER BY mission_id"),
            (std::vector<std::vector<std::string>>{{"Daily", "60", "[]"}, {"season_1", "140", R"(["b1"])"}}));
  // The device keeps the account signed in last.
  const std::string prefs = Read((dir.path / "prefs.json").string());
  EXPECT_NE(prefs.find(accounts[0][0]), std::string::npos) << prefs;
}

// Home's battle button starts the current chapter's battle: the theater finds its stages and the
// start spends the chapter's stamina on the server.
TEST(Route, HomesBattleButtonStartsTheChaptersBattle) {
  std::string error;
  const std::optional<Route> route = ParseRoute(R"({"pastTutorial": true, "steps": [
      {"do": "wait", "view": "Landing_View", "limit": 120},
      {"do": "tap", "path": "Landing_View/ScreenButton", "limit": 120},
      {"do": "wait", "view": "Home_View", "limit": 60},
      {"do": "tap", "path": "Home_View/Bottom/BattleButton"},
      {"do": "wait", "view": "GamePlay_View", "limit": 60}]})",
                                                "", error);
  ASSERT_TRUE(route) << error;
  TempDir dir;
  RouteOptions options;
  options.dataDir = dir.path.string();
  const RouteResult result = RunRoute(*route, options);
  ASSERT_EQ(result.exitCode, 0) << result.report << result.error;
  const std::vector<std::string> lines = Lines(result.report);
  ASSERT_EQ(lines.size(), 7u) << result.report;
  EXPECT_EQ(lines[4], "4. tap Home_View/Bottom/BattleButton: Home_View; stamina 18000 -> 16500");
  EXPECT_EQ(lines[5], "5. wait for GamePlay_View: GamePlay_View");
  EXPECT_EQ(Query(result.accountFile, "SELECT stamina FROM accounts")[0][0], "16500");
}

// A bad route ends with one line naming the step and exit 2: malformed when read, a widget that
// is not there, a wait past its limit.
TEST(Route, BadRoutesNameTheStepAndExitTwo) {
  const std::string start =
      R"({"pastTutorial": true, "steps": [{"do": "wait", "view": "Landing_View", "limit": 120}, )";
  struct Case {
    const char* what;
    std::string route;
    std::string line;
  } cases[] = {
      {"not JSON", "{\"steps\": [", "route R: the route is not valid JSON"},
      {"no steps", "{\"pastTutorial\": true}", "route R: the route must be an object with a list \"steps\""},
      {"unknown step", start + R"({"do": "jump"}]})", "route R: step 2 (jump): unknown step \"jump\""},
      {"unknown view", start + R"({"do": "tap", "path": "Nowhere_View/Button"}]})",
       "route R: step 2 (tap): unknown view \"Nowhere_View\" in \"Nowhere_View/Button\""},
      {"a wait for two things", start + R"({"do": "wait", "view": "Home_View", "answer": "/x"}]})",
       "route R: step 2 (wait): waits for one \"view\" (a name) or one \"answer\" (a request path)"},
      {"a limit out of range", start + R"({"do": "wait", "view": "Home_View", "limit": -1}]})",
       "route R: step 2 (wait): \"limit\" must be seconds from 0.1 to 900"},
      {"a pick past the offers", start + R"({"do": "pick", "index": 3}]})", "route R: step 2 (pick): \"index\" must be 0, 1 or 2"},
      {"a battle without its script", start + R"({"do": "battle", "input": "input/missing.json"}]})",
       "route R: step 2 (battle): cannot read the input script "},
      {"a lesson for no tutorial page", start + R"({"do": "battle", "input": "content/input/victory.json", "lessons": {"Nope": {"gesture": "tap"}}}]})",
       "route R: step 2 (battle): unknown tutorial page \"Nope\" in \"lessons\""},
      {"a lesson's bad gesture", start + R"({"do": "battle", "input": "content/input/victory.json", "lessons": {"HoldTutorial": {"gesture": "jump"}}}]})",
       "route R: step 2 (battle): the lesson HoldTutorial's gesture: "},
      {"notes to dismiss not a list", start + R"({"do": "battle", "input": "content/input/victory.json", "dismiss": "Narrative_View/Bubble/Button"}]})",
       "route R: step 2 (battle): \"dismiss\" must list widget paths, as \"ViewName/Child/Button\""},
      {"a note on an unknown view", start + R"({"do": "battle", "input": "content/input/victory.json", "dismiss": ["Nowhere_View/Button"]}]})",
       "route R: step 2 (battle): unknown view \"Nowhere_View\" in \"Nowhere_View/Button\""},
      {"a walk that is not true or false", start + R"({"do": "battle", "input": "content/input/victory.json", "toPortal": 1}]})",
       "route R: step 2 (battle): \"toPortal\" must be true or false"},
      {"an unknown widget", start + R"({"do": "tap", "path": "Landing_View/Nope", "limit": 2}]})",
       "korvane: route step 2 (tap Landing_View/Nope): no widget \"Landing_View/Nope\" within 2 s\n"},
      {"a wait that never ends", start + R"({"do": "wait", "view": "Gacha_View", "limit": 3}]})",
       "korvane: route step 2 (wait for Gacha_View): Gacha_View was not shown within 3 s\n"},
      {"an answer that never comes", start + R"({"do": "wait", "answer": "/gachaDraw", "limit": 1}]})",
       "korvane: route step 2 (wait for the answer to /gachaDraw): no answer to /gachaDraw came within 1 s\n"},
  };
  TempDir dir;
  const std::string file = (dir.path / "route.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.route;
    std::string out, err;
    EXPECT_EQ(Main({"--route", file, "--quiet"}, out, err), 2);
    std::string line = c.line;
    if (auto r = line.find("route R: "); r == 0) line = "korvane: route " + file + ": " + line.substr(9);
    EXPECT_EQ(err.substr(0, line.size()), line) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST(Route, OptionsThatDoNotGoWithARouteAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--route", "r.json", "--battle"}, "korvane: --route takes no --battle, --start-up, --demo, --input or --audio\n"},
      {{"--route", "r.json", "--start-up"}, "korvane: --route takes no --battle, --start-up, --demo, --input or --audio\n"},
      {{"--window", "--screenshot", "shot.png"}, "korvane: the route takes no --screenshot\n"},
      {{"--route", "/nonexistent/route.json"}, "korvane: cannot read the route /nonexistent/route.json\n"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(Main(c.args, out, err), 2) << c.line;
    EXPECT_EQ(err, c.line);
  }
}
// Seed 9, not the shipped 0, so that a second seed's printout is held to itself too. The two
// other processes play while this one plays its two.
TEST(Route, TheSameSeedPrintsTheSameInThisProcessAndInTwoOthers) {
  const std::string command = std::string(KORVANE_BINARY) + " --seed 9 --quiet 2>/dev/null";
  FILE* others[2] = {::popen(command.c_str(), "r"), ::popen(command.c_str(), "r")};
  auto output = [](FILE* pipe) {
    std::string out;
    if (!pipe) return out;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
  };
  std::string first, second, err;
  const std::vector<std::string> args = {"--seed", "9", "--quiet"};
  EXPECT_EQ(Main(args, first, err), 0) << err;
  EXPECT_EQ(Main(args, second, err), 0) << err;
  EXPECT_EQ(first, second);
  for (FILE* pipe : others) EXPECT_EQ(output(pipe), first);
}

}  // namespace

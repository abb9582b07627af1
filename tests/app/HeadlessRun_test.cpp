#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "apps/korvane/App.h"
#include "apps/korvane/HeadlessRun.h"
#include "server/GameServer.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace {

using Korvane::App::Main;

std::string ContentFile(const std::string& rel) { return (Engine::Assets::ContentRoot() / rel).string(); }

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  for (const auto& c : calls)
    if (c == call) return true;
  return false;
}

// Each bad script stops before the battle with exit status 2 and one line naming the fault.
TEST(HeadlessRun, ABadInputScriptIsOneLineAndExitTwo) {
  Korvane::Testing::TempDir dir;
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {R"({"gestures": [{"at": 1, "gesture": "tap"})", "not valid JSON"},
      {R"({"gestures": [{"at": 1, "gesture": "pinch"}]})", "unknown gesture \"pinch\""},
      {R"({"gestures": [{"at": -0.5, "gesture": "tap"}]})", "\"at\" must be a non-negative finite number"},
      {R"({"gestures": [{"at": "NaN", "gesture": "tap"}]})", "\"at\" must be a non-negative finite number"},
      {R"({"gestures": [{"at": 1, "gesture": "hold", "time": -1}]})", "\"time\" must be a non-negative"},
      {R"({"gestures": [{"at": 1, "gesture": "drag", "angle": 1e999}]})", "not valid JSON"},
      {R"({"gestures": [{"gesture": "tap"}]})", "needs \"gesture\" (a name) and \"at\""},
      {R"({"gestures": [], "picks": [5]})", "offer indices"},
      {R"({"gestures": [], "revives": ["yes"]})", "\"revives\""},
      {R"([1, 2])", "must be a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = (dir.path() / "script.json").string();
    std::ofstream(file) << c.text;
    std::string out, err;
    EXPECT_EQ(Main({"--input", file, "--quiet"}, out, err), 2);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  std::string out, err;
  EXPECT_EQ(Main({"--input", (dir.path() / "missing.json").string()}, out, err), 2);
  EXPECT_EQ(Main({"--seed", "x"}, out, err), 2);
}

TEST(HeadlessRun, TheShippedScriptsParse) {
  for (const char* name : {"input/victory.json", "input/defeat.json"}) {
    std::ifstream in(ContentFile(name));
    std::string text{std::istreambuf_iterator<char>(in), {}}, why;
    EXPECT_TRUE(Korvane::App::ParseInputScript(text, why)) << name << ": " << why;
  }
}

Korvane::App::InputScript Script(const std::string& rel) {
  std::ifstream in(ContentFile(rel));
  std::string text{std::istreambuf_iterator<char>(in), {}}, why;
  auto script = Korvane::App::ParseInputScript(text, why);
  EXPECT_TRUE(script) << why;
  return script ? *script : Korvane::App::InputScript{};
}

// A script that walks into the first spot and circles there without striking (the shipped
// defeat script stands still, the same road at three times the battle time; KorvaneApp.ShippedContentRuns
// plays it): the party is beaten, the defeat goes through the confirm path (no revive on offer
// for a user without revives), the report body is recorded and the run ends back at the menus.
TEST(HeadlessRun, CirclingInTheFirstSpotTheRunIsLostThroughTheConfirmPath) {
  const std::string script = Korvane::Testing::FixturePath("input/circling_defeat.json").string();
  std::string out, err;
  ASSERT_EQ(Main({"--input", script, "--quiet"}, out, err), 0) << out << err;
  EXPECT_NE(out.find("outcome: defeat\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stages cleared: 0 of 3\n"), std::string::npos) << out;
  for (const char* line : {"kills: ", "damage dealt: ", "damage taken: ", "battle time: ", "abilities picked: "})
    EXPECT_NE(out.find(line), std::string::npos) << line;

  Korvane::App::RunOptions options;
  std::string why;
  const auto parsed = Korvane::App::ParseInputScript(Korvane::Testing::ReadFixture("input/circling_defeat.json"), why);
  ASSERT_TRUE(parsed) << why;
  options.script = *parsed;
  const Korvane::App::RunResult run = Korvane::App::RunHeadlessBattle(options);
  EXPECT_EQ(run.report, out) << "the same run through the entry function";
  EXPECT_FALSE(Contains(run.hostCalls, "ShowDefeatReviveView")) << "no revive to offer";
  EXPECT_TRUE(Contains(run.hostCalls, "ShowDefeatView"));
  EXPECT_TRUE(Contains(run.hostCalls, "SetLastBattleWin:false") || !Contains(run.hostCalls, "SetLastBattleWin:true"));
  EXPECT_EQ(run.hostCalls.back(), "BackGameMenu");
  ASSERT_EQ(run.reportBodies.size(), 1u);
  const Engine::JSONNode body = Engine::JSONNode::Parse(run.reportBodies.front());
  EXPECT_EQ(body["theaterID"].Value(), "Sample_1");
  EXPECT_EQ(body["totalStageAmount"].AsInt(), 3);
  EXPECT_GT(body["damageReceived"].AsInt(), 0);
  // A loss is reported too: the server's answer follows the report and the record is cleared.
  EXPECT_NE(out.find("abilities picked: none\nreport: accepted by the game server\n"), std::string::npos) << out;
  for (const char* line : {"  gold: +0\n", "  ratings: none (new: none)\n", "  drops: none\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(body["battleID"].Value().rfind("b-", 0), 0u) << "the battle id the server issued";
  EXPECT_TRUE(run.storedRecord.empty()) << run.storedRecord;
}

// Offline, the server unreachable or refusing, the battle is played all the same; the report
// part is one line saying why, and the cleared record stays stored under the run's own id.
TEST(HeadlessRun, OfflineTheRecordStaysStoredWithOneLine) {
  Korvane::Testing::TempDir dir;
  Korvane::Server::Options refusing;
  refusing.accountFile = (dir.path() / "accounts.sqlite").string();
  refusing.contentRoot = Engine::Assets::ContentRoot().string();
  refusing.logSink = [](std::string_view) {};
  Korvane::Server::GameServer maintained(refusing);
  ASSERT_TRUE(maintained.Start());
  maintained.SetMaintenance(true);
  struct Row {
    std::string serverUrl;
    const char* line;
  } rows[] = {
      {"http://127.0.0.1:1", "report: not sent, the game server did not answer ("},
      {maintained.url(), "report: not sent, the game server refused it (code 3, Maintain); the record stays stored\n"},
  };
  for (const Row& row : rows) {
    Korvane::App::RunOptions options;
    options.script = Script("input/victory.json");
    options.serverUrl = row.serverUrl;
    const Korvane::App::RunResult run = Korvane::App::RunHeadlessBattle(options);
    ASSERT_EQ(run.outcome, "victory") << run.report;
    const size_t at = run.report.find("report: ");
    ASSERT_NE(at, std::string::npos) << run.report;
    EXPECT_EQ(run.report.compare(at, std::strlen(row.line), row.line), 0) << run.report;
    EXPECT_EQ(run.report.find('\n', at), run.report.size() - 1) << "one line, the last";
    EXPECT_NE(run.report.find("; the record stays stored\n"), std::string::npos) << run.report;
    ASSERT_EQ(run.reportBodies.size(), 1u);
    const auto stored = Ravik::GamePlay::BattleRecord::DecodeFromJson(run.storedRecord);
    ASSERT_TRUE(stored) << run.storedRecord;
    EXPECT_TRUE(stored->IsCleared());
    EXPECT_EQ(stored->battleID, "Headless-0");
  }
}

// Without any input the party never reaches a spot: the run is still going at the limit.
TEST(HeadlessRun, ARunStillGoingAtFifteenMinutesIsATimeout) {
  std::string out, err;
  EXPECT_EQ(Main({"--battle", "--quiet"}, out, err), 3);
  EXPECT_NE(out.find("outcome: timeout\n"), std::string::npos) << out;
  EXPECT_NE(out.find("battle time: 899."), std::string::npos) << out;
}

// The victory script plays the sample theater through: three stages joined by portals, the
// picks between waves and after each stage, a dash, a deflect, an MP skill, a member switch and
// the finisher on the Warden, the boss killed. The report body is recorded and the stored record is the cleared one.
TEST(HeadlessRun, TheVictoryScriptWins) {
  Korvane::App::RunOptions options;
  options.script = Script("input/victory.json");
  const Korvane::App::RunResult run = Korvane::App::RunHeadlessBattle(options);
  ASSERT_EQ(run.outcome, "victory") << run.report;
  EXPECT_EQ(run.exitCode, 0);
  for (const char* line : {"outcome: victory\n", "stages cleared: 3 of 3\n", "(bosses: 1)\n"})
    EXPECT_NE(run.report.find(line), std::string::npos) << line << run.report;
  EXPECT_TRUE(Contains(run.hostCalls, "ShowVictoryCover"));
  EXPECT_EQ(run.hostCalls.back(), "BackGameMenu");

  ASSERT_EQ(run.reportBodies.size(), 1u) << run.report;
  const Engine::JSONNode body = Engine::JSONNode::Parse(run.reportBodies.front());
  ASSERT_TRUE(body.IsObject());
  EXPECT_EQ(body["theaterID"].Value(), "Sample_1");
  EXPECT_EQ(body["totalStageAmount"].AsInt(), 3);
  EXPECT_EQ(body["completedStageIDList"].Count(), 3);
  EXPECT_EQ(body["bossKillCount"].AsInt(), 1);
  EXPECT_GT(body["enemyKillCount"].AsInt(), 1);
  EXPECT_GT(body["totalDamageApplied"].AsInt(), 0);
  EXPECT_GE(body["totalDamageApplied"].AsInt(), body["maxDamageApplied"].AsInt());
  EXPECT_GT(body["damageReceived"].AsInt(), 0);
  // The server accepts the report of the battle it issued: its answer is printed after the
  // report and the stored record is cleared.
  for (const char* line : {"report: accepted by the game server\n", "  gold: +90\n", "  drops: 7_1001 x2"})
    EXPECT_NE(run.report.find(line), std::string::npos) << line << run.report;
  EXPECT_TRUE(run.storedRecord.empty()) << run.storedRecord;

  // Each road of the battle at least once.
  auto taken = [&](const char* road) {
    auto it = run.roads.find(road);
    return it == run.roads.end() ? 0 : it->second;
  };
  EXPECT_EQ(taken("portal"), 2) << "into stages 102 and 103";
  EXPECT_GE(taken("dash"), 1);
  EXPECT_GE(taken("deflect"), 1) << "a hit caught in Kaede's deflect window";
  EXPECT_GE(taken("mpSkill"), 1);
  EXPECT_GE(taken("finisherWarden"), 1) << "Kaede's finisher on the broken Warden";
  EXPECT_GE(taken("stageBuff2"), 1) << "the third stage's enemies carry \"StageBuff\" twice";
  // What the sample theater shows on its way: souls flown from the dead, the targeted enemy's
  // health part, a blocking enemy's posture marks and kill icon, a buff area's buff, dithered scenery.
  struct Shown {
    const char* road;
    const char* what;
  } shown[] = {
      {"mpSoul", "MP souls spawned at kills"},
      {"targetHPBar", "the targeted enemy's health part"},
      {"postureMarks", "the Gatehouse Warden's posture marks while targeted"},
      {"killIcon", "the kill icon over a finishable Warden"},
      {"buffArea", "the Courtyard's buff area buffing a player in it"},
      {"dither", "the Courtyard's colonnade or archway dithered out of the camera's way"},
  };
  for (const Shown& row : shown) EXPECT_GE(taken(row.road), 1) << row.road << ": " << row.what;
  EXPECT_EQ(taken("mpSoul") % 5, 0) << "five souls a kill";
  // The Courtyard's stage objects and the supporter called in from the HUD's icon: the arena
  // gate (an area block) stands with its wall through each of the Courtyard's two spot battles;
  // each spot's end drops the chest, which flies to the player (the boss stage's in the time the
  // run still plays after the battle); a Husk flung by the rising blade into the rebounding wall
  // is bounced back; the supporter's entry and exit effect plays twice, each at the supporter.
  EXPECT_EQ(taken("areaBlock"), 2);
  EXPECT_EQ(taken("dropChest"), 2);
  EXPECT_EQ(taken("dropChestCollected"), 2);
  EXPECT_GE(taken("rebound"), 1);
  EXPECT_EQ(taken("supporterFX"), 2);
  EXPECT_EQ(taken("supporterFXAtSupporter"), 2);
  // The supporter's frost lance, cast at the last Husk ahead of it, lands (and ends the battle).
  EXPECT_EQ(taken("supporterHit"), 1);
  // Each of the script's four switches plays the leaving member's off-stage effect and the
  // coming member's on-stage effect.
  EXPECT_EQ(taken("offStageFX"), 4);
  EXPECT_EQ(taken("onStageFX"), 4);
  EXPECT_GE(std::count(run.hostCalls.begin(), run.hostCalls.end(), "ShowRollRuntimeAbility"), 3)
      << "between waves and after each stage";
  EXPECT_EQ(run.report.find("abilities picked: none"), std::string::npos);

  // What the player sees and hears on the way. Every hit shows its number but the Warden's
  // killing blow; every heal its heal number; every step of Kaede's run its dust and its sound;
  // the battle music at the spots and the boss music at the Warden reach the audio backend.
  ASSERT_GT(taken("hit"), 1);
  EXPECT_EQ(taken("damageNumber"), taken("hit") - 1);
  EXPECT_GT(taken("heal"), 0);
  EXPECT_EQ(taken("healNumber"), taken("heal"));
  EXPECT_GT(taken("stepDust"), 0);
  EXPECT_EQ(taken("stepSound"), taken("stepDust"));
  EXPECT_GE(taken("battleMusic"), 1);
  EXPECT_EQ(taken("bossMusic"), 1);
}

// The same script and seed give the same report, byte for byte, also in two processes.
TEST(HeadlessRun, TheSameScriptAndSeedGiveTheSameReport) {
  std::string first, second, err;
  const std::vector<std::string> args = {"--input", ContentFile("input/victory.json"), "--seed", "0", "--quiet"};
  const int status = Main(args, first, err);
  EXPECT_EQ(Main(args, second, err), status);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("outcome: "), std::string::npos);

  auto runBinary = [&] {
    const std::string command = std::string(KORVANE_BINARY) + " --input " + ContentFile("input/victory.json") +
                                " --seed 0 --quiet 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[512];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  };
  const std::string inOne = runBinary(), inAnother = runBinary();
  EXPECT_EQ(inOne, first);
  EXPECT_EQ(inAnother, first);
}

}  // namespace

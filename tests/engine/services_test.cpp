/*
 * Exercises the analytics log and the remote configuration through their static interfaces, inside
 * a world whose clock starts at a fixed time. Analytics calls are validated, numbered and written
 * as one JSON object a line, and the tests compare that file with the events kept in memory.
 * Remote values may be loaded early, but readers get their own default until the service is ready,
 * so the tests move through its ready, not ready and failed states in turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/DataPaths.h"
#include "engine/json/JSONNode.h"
#include "engine/services/Analytics.h"
#include "engine/services/RemoteConfig.h"
#include "tests/support/TestWorld.h"

using Engine::AdAction;
using Engine::AdType;
using Engine::Analytics;
using Engine::AnalyticsCategory;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::RemoteConfig;

namespace {

// Fixed so that the "time" in a log line can be compared exactly.
constexpr double kStart = 1700000000.0;

class ServicesTest : public Korvane::Testing::WorldTest {
 protected:
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions o;
    o.startUnixTime = kStart;
    return o;
  }
  // A file that cannot be opened gives an empty list, which then fails the caller's size check.
  static std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(ServicesTest, AnalyticsWritesJsonLinesThatReadBack) {
  Analytics::Initialize();
  ASSERT_TRUE(Analytics::NewDesignEvent("Battle:Victory:1001"));
  // 120 frames of 1/60 s make 2 s, so the next event is stamped 1700000002.
  Frames(120, 1.0f / 60.0f);  // two seconds later
  ASSERT_TRUE(Analytics::NewDesignEvent("T1_PlayedCount", 3.0f));
  ASSERT_TRUE(Analytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "admob", ""));
  ASSERT_TRUE(Analytics::NewBusinessEvent("USD", 499, "Gem", "gem_pack_1", "Shop"));
  ASSERT_TRUE(Analytics::NewProgressionEvent(Engine::ProgressionStatus::Complete, "Chapter1", "1001", "", 3));

  const auto path = Engine::DataPaths::PersistentDataPath() / "analytics.jsonl";
  EXPECT_EQ(Analytics::LogFilePath(), path);
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    Engine::JSONNode o = Engine::JSONNode::Parse(lines[i]);
    ASSERT_TRUE(o.IsObject()) << lines[i];
    // Sequence numbers start at 1, so line index 0 holds "seq" 1.
    EXPECT_EQ(o["seq"].AsLong(), static_cast<long>(i + 1));
  }
  // Comparing the whole text pins the key order and shows that an event without a value writes no
  // "value" key.
  EXPECT_EQ(lines[0], R"({"seq":1,"time":1700000000,"category":"design","event_id":"Battle:Victory:1001"})");
  EXPECT_EQ(Engine::JSONNode::Parse(lines[1])["time"].AsLong(), 1700000002);
  EXPECT_EQ(Engine::JSONNode::Parse(lines[1])["value"].AsFloat(), 3.0f);

  const auto back = Analytics::ReadLog(path);
  const auto& kept = Analytics::RecordedEvents();
  ASSERT_EQ(back.size(), kept.size());
  // Round trip: the events read back, those in memory and the raw lines must all give the same
  // text.
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].ToJsonLine(), kept[i].ToJsonLine());
    EXPECT_EQ(back[i].ToJsonLine(), lines[i]);
  }
  EXPECT_EQ(back[2].adSdkName, "admob");
  EXPECT_EQ(back[2].adType, AdType::RewardedVideo);
  EXPECT_EQ(back[3].itemId, "gem_pack_1");
  EXPECT_EQ(back[3].amount, 499);
  // The status and the parts are joined with colons, and the empty third part leaves no trailing
  // colon.
  EXPECT_EQ(back[4].eventId, "Complete:Chapter1:1001");
  EXPECT_EQ(back[4].value, 3.0f);
}

TEST_F(ServicesTest, AnalyticsDropsWhatTheServiceWouldRefuse) {
  LogCapture log;
  EXPECT_FALSE(Analytics::NewDesignEvent("Early"));  // before Initialize
  Analytics::Initialize();
  const std::string longPart(65, 'x');
  // In order: empty, an empty middle part, an empty first part, six parts, and a single part of 65
  // characters.
  for (const std::string& id : {std::string(), std::string("a::b"), std::string(":a"), std::string("a:b:c:d:e:f"),
                                longPart}) {
    EXPECT_FALSE(Analytics::NewDesignEvent(id)) << id;
  }
  EXPECT_FALSE(Analytics::NewDesignEvent("Value", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(Analytics::NewBusinessEvent("usd", 100, "Gem", "p1", "Shop"));
  // A third level without a second one is refused.
  EXPECT_FALSE(Analytics::NewProgressionEvent(Engine::ProgressionStatus::Start, "W1", "", "L1"));
  // One warning per refusal: 1 before Initialize, 5 bad ids, then the NaN, the lower-case currency
  // and the level gap make 9.
  EXPECT_EQ(log.Count(LogLevel::Warning), 9);
  EXPECT_TRUE(Analytics::RecordedEvents().empty());

  // Events dropped while disabled are not errors, so the warning count is still 9 at the end.
  Analytics::SetEnabled(false);
  EXPECT_FALSE(Analytics::NewDesignEvent("Muted"));
  Analytics::SetEnabled(true);
  // Five parts are accepted where six were not.
  EXPECT_TRUE(Analytics::NewDesignEvent("a:b:c:d:e"));
  ASSERT_EQ(Analytics::RecordedEvents().size(), 1u);
  // Refused and muted events use up no sequence number.
  EXPECT_EQ(Analytics::RecordedEvents()[0].sequence, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 9);
}

TEST_F(ServicesTest, RemoteConfigReadyValuesAndDefaults) {
  int readies = 0;
  RemoteConfig::OnReady().Subscribe([&] { ++readies; });
  // Loading stores the values but does not make the service ready.
  ASSERT_TRUE(RemoteConfig::LoadJson(R"({"AdsSkipGroup": " b ", "Speed": 1.5, "On": true, "Obj": {"a": 1}})"));
  EXPECT_FALSE(RemoteConfig::IsReady());
  EXPECT_EQ(RemoteConfig::GetValue("AdsSkipGroup", "A"), "A");  // not ready: the default

  RemoteConfig::MakeReady();
  // The repeated call must not notify subscribers again, so the count stays at 1.
  RemoteConfig::MakeReady();
  EXPECT_TRUE(RemoteConfig::IsReady());
  EXPECT_EQ(readies, 1);
  // Text comes back untrimmed, with both spaces.
  EXPECT_EQ(RemoteConfig::GetValue("AdsSkipGroup", "B"), " b ");
  EXPECT_EQ(RemoteConfig::GetValue("StageSet", "B"), "B");
  // Values that are not strings are returned as their JSON text: 1.5, true, and the object without
  // spaces.
  EXPECT_EQ(RemoteConfig::GetValue("Speed", "1"), "1.5");
  EXPECT_EQ(RemoteConfig::GetValue("On", "false"), "true");
  EXPECT_EQ(RemoteConfig::GetValue("Obj", ""), R"({"a":1})");

  LogCapture log;
  // The top level must be an object; a refused document leaves the earlier values in place.
  EXPECT_FALSE(RemoteConfig::LoadJson("[1]"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(RemoteConfig::GetValue("Speed", "1"), "1.5");  // kept
}

TEST_F(ServicesTest, RemoteConfigCanStayNotReadyOrFail) {
  int readies = 0;
  RemoteConfig::OnReady().Subscribe([&] { ++readies; });
  // Set before initializing, since it decides whether the service becomes ready.
  RemoteConfig::SetTestMode(RemoteConfig::TestMode::StayNotReady);
  // True although the service stays unready: the result does not mean that values can be read.
  EXPECT_TRUE(RemoteConfig::InitializeWithJson(R"({"StageSet": "C"})"));
  Frames(600, 1.0f / 60.0f);
  EXPECT_FALSE(RemoteConfig::IsReady());
  EXPECT_EQ(readies, 0);
  EXPECT_EQ(RemoteConfig::GetValue("StageSet", "B"), "B");

  RemoteConfig::SetTestMode(RemoteConfig::TestMode::Normal);  // it answers late
  RemoteConfig::MakeReady();
  EXPECT_EQ(readies, 1);
  // The values given while it was unready were kept, so no second load is needed.
  EXPECT_EQ(RemoteConfig::GetValue("StageSet", "B"), "C");

  RemoteConfig::SetTestMode(RemoteConfig::TestMode::Fail);
  // Failure still counts as ready, so code waiting for readiness goes on and gets its defaults.
  EXPECT_TRUE(RemoteConfig::IsReady());
  EXPECT_EQ(RemoteConfig::TryGetValue("StageSet", "B"), std::nullopt);
  // Created after TryGetValue, so the one warning counted comes from GetValue.
  LogCapture log;
  EXPECT_EQ(RemoteConfig::GetValue("StageSet", "B"), "B");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(ServicesTest, RemoteConfigStartsFromTheBundledFile) {
  RemoteConfig::Initialize();  // a missing file is no error: no values
  EXPECT_TRUE(RemoteConfig::IsReady());
  // The key is in no bundled file, so this holds whether or not such a file is present.
  EXPECT_EQ(RemoteConfig::GetValue("NoSuchKeyAnywhere", "dflt"), "dflt");
}

}  // namespace

/*
 * Checks how a player is put into group A or B, which decides whether ads are skipped. The group
 * comes from a remote setting when one can be read in time, and otherwise from a hash of the
 * player id, or of the device id if there is no player id. Ids are supplied through functions and
 * the remote configuration is started from JSON text. This state is static, so tests that loop
 * over cases reset the singletons first, then set the id source, and only then start the remote
 * side.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Programme/Data/ABTestFlags.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/services/RemoteConfig.h"
#include "tests/data/AccountII_Fixtures.h"

namespace {

using Data::ABTestFlags;
using Engine::RemoteConfig;
using Korvane::Testing::AccountII::AccountTest;

class AccountIIABTest : public AccountTest {};

TEST_F(AccountIIABTest, HashFallbackWorkedExamples) {
  struct Case {
    const char* text;
    std::int32_t hash;
    const char* group;
  };
  // The group follows from the hash; in these rows an odd hash goes with A and an even one with B,
  // as with 372029373 for "a" and 1099313834 for "abc".
  const std::vector<Case> cases = {{"", 371857150, "B"}, {"a", 372029373, "A"}, {"abc", 1099313834, "B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ABTestFlags::StableHash(c.text), c.hash);
    Engine::Singletons::ResetAll();
    ABTestFlags::SetPlayerIDSource([&] { return std::string(c.text); });
    // The device id is left empty, so the group can come only from the player text.
    ABTestFlags::SetDeviceIDSource([] { return std::string(); });
    EXPECT_EQ(ABTestFlags::ForceSkipAds(), std::string(c.group) == "B");
    EXPECT_EQ(ABTestFlags::GroupLabel(), c.group);
    EXPECT_FALSE(ABTestFlags::IsRemoteApplied());
  }
  // Code units, not bytes: a text beyond ASCII hashes as its UTF-16 form, and stops at a zero unit.
  EXPECT_NE(ABTestFlags::StableHash("\xC3\xA9"), ABTestFlags::StableHash("\xC3"));
  // The explicit length of 5 keeps the zero inside the string. A plain literal would be cut to
  // "ab" before reaching the hash, and the check would prove nothing.
  EXPECT_EQ(ABTestFlags::StableHash(std::string("ab\0cd", 5)), ABTestFlags::StableHash("ab"));
}

TEST_F(AccountIIABTest, FallbackSeed) {
  ABTestFlags::SetPlayerIDSource([] { return std::string(); });
  ABTestFlags::SetDeviceIDSource([] { return std::string("a"); });
  EXPECT_EQ(ABTestFlags::GroupLabel(), "A");  // not initialized yet
  ABTestFlags::Initialize();
  EXPECT_EQ(ABTestFlags::GroupLabel(), "A");  // the device id "a"
  // "abc" hashes to group B, so a second initialization that took the new id would change the
  // label.
  ABTestFlags::SetPlayerIDSource([] { return std::string("abc"); });
  ABTestFlags::Initialize();  // runs once
  EXPECT_EQ(ABTestFlags::GroupLabel(), "A");
}

TEST_F(AccountIIABTest, RemoteGroupAtStartUp) {
  struct Case {
    const char* name;
    const char* config;  // null: ready without the key
    bool fail;
    const char* group;
    bool applied;
  };
  // The player id "a" falls back to A, so each B here comes from the remote side. A missing value
  // gives B and still counts as applied, while a failed read counts as not applied.
  const std::vector<Case> cases = {
      {"no value: the default B", nullptr, false, "B", true},
      {"A", R"({"AdsSkipGroup":"A"})", false, "A", true},
      {"lower-case b with blanks", R"({"AdsSkipGroup":"  b "})", false, "B", true},
      {"anything else is A", R"({"AdsSkipGroup":"BB"})", false, "A", true},
      {"reading fails: the fallback", R"({"AdsSkipGroup":"B"})", true, "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Singletons::ResetAll();
    ABTestFlags::SetPlayerIDSource([] { return std::string("a"); });  // fallback group A
    ASSERT_TRUE(RemoteConfig::InitializeWithJson(c.config ? c.config : "{}"));
    // Switched on after the start, so the configuration is ready but reading from it fails.
    if (c.fail) RemoteConfig::SetTestMode(RemoteConfig::TestMode::Fail);
    ABTestFlags::RuntimeEarlyInit();
    EXPECT_EQ(ABTestFlags::GroupLabel(), c.group);
    EXPECT_EQ(ABTestFlags::ForceSkipAds(), std::string(c.group) == "B");
    EXPECT_EQ(ABTestFlags::IsRemoteApplied(), c.applied);
  }
}

// A late configuration without a value keeps the fallback group, whereas at start-up a missing
// value gives B. Either way the remote side counts as applied afterwards.
TEST_F(AccountIIABTest, LateRemoteUsesFallbackAsDefault) {
  struct Case {
    const char* name;
    const char* player;
    const char* config;
    const char* group;
  };
  const std::vector<Case> cases = {
      {"missing value keeps fallback A", "a", "{}", "A"},
      {"missing value keeps fallback B", "abc", "{}", "B"},
      {"remote b over fallback A", "a", R"({"AdsSkipGroup":" b "})", "B"},
      {"remote A over fallback B", "abc", R"({"AdsSkipGroup":"a"})", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Singletons::ResetAll();
    const std::string player = c.player;
    // The id is captured by value, so the source stays usable after this round of the loop.
    ABTestFlags::SetPlayerIDSource([player] { return player; });
    ABTestFlags::TryRefreshFromRemoteConfig();  // not ready: the fallback only
    EXPECT_FALSE(ABTestFlags::IsRemoteApplied());
    ASSERT_TRUE(RemoteConfig::InitializeWithJson(c.config));
    ABTestFlags::TryRefreshFromRemoteConfig();
    EXPECT_TRUE(ABTestFlags::IsRemoteApplied());
    EXPECT_EQ(ABTestFlags::GroupLabel(), c.group);
    // Once applied the group stays.
    RemoteConfig::SetValue("AdsSkipGroup", std::string(c.group) == "B" ? "A" : "B");
    // The remote value now names the other group, so a refresh that took it would show in the
    // label.
    ABTestFlags::TryRefreshFromRemoteConfig();
    EXPECT_EQ(ABTestFlags::GroupLabel(), c.group);
  }
}

TEST_F(AccountIIABTest, RunnerWaitsEightSecondsOfRealTime) {
  ABTestFlags::SetPlayerIDSource([] { return std::string("a"); });
  ABTestFlags::RuntimeEarlyInit();
  ABTestFlags::RuntimeLateRemoteRefresh();
  ASSERT_NE(Engine::GameObject::Find("~ABTestFlagsRunner"), nullptr);
  Engine::Time::SetTimeScale(0.0f);  // the wait is on real time
  // The two advances bracket the limit: the runner is still there after 7.9 seconds and gone after
  // 8.2.
  world().Advance(7.9f, 0.1f);
  EXPECT_NE(Engine::GameObject::Find("~ABTestFlagsRunner"), nullptr);
  world().Advance(0.3f, 0.1f);
  EXPECT_EQ(Engine::GameObject::Find("~ABTestFlagsRunner"), nullptr);
  // Too late: the fallback stays for the run.
  RemoteConfig::InitializeWithJson(R"({"AdsSkipGroup":"B"})");
  Frames(2);
  // The remote value is B, so A shows that nothing reads it any more.
  EXPECT_EQ(ABTestFlags::GroupLabel(), "A");
  EXPECT_FALSE(ABTestFlags::IsRemoteApplied());
}

TEST_F(AccountIIABTest, RunnerTakesALateRemoteGroup) {
  ABTestFlags::SetPlayerIDSource([] { return std::string("a"); });
  ABTestFlags::RuntimeEarlyInit();
  ABTestFlags::RuntimeLateRemoteRefresh();
  world().Advance(2.0f, 0.1f);
  // Two seconds in, the runner is still waiting. Within two frames it has to notice the
  // configuration, apply the group and remove its object.
  RemoteConfig::InitializeWithJson(R"({"AdsSkipGroup":"B"})");
  Frames(2);
  EXPECT_EQ(Engine::GameObject::Find("~ABTestFlagsRunner"), nullptr);
  EXPECT_TRUE(ABTestFlags::IsRemoteApplied());
  EXPECT_TRUE(ABTestFlags::ForceSkipAds());
  // Nothing to wait for once applied.
  ABTestFlags::RuntimeLateRemoteRefresh();
  EXPECT_EQ(Engine::GameObject::Find("~ABTestFlagsRunner"), nullptr);
}

}  // namespace

/*
 * Plays shipped stages 101 and 103 with the enemies' own behaviour trees and checks what the
 * enemies do over many seconds. SetUp puts a player class that counts attack-phase reports into
 * the character template, which must happen before a stage starts. A test then starts the stage,
 * waits for the navigation bake, enters a spot and calls Watch, which samples the enemies after
 * each frame and returns a record per NPC. The checks read those records and the player's
 * counters.
 */
#include <gtest/gtest.h>

#include <map>

#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "tests/combat/BattlefieldFixture.h"

using namespace BattlefieldTesting;

namespace {

// The player hears the attack-phase reports of the NPCs.
class ReportedPlayer : public CharacterControl {
 public:
  using Extends = Engine::Extends<ReportedPlayer, CharacterControl>;
  // Counted over all NPCs together, so entered minus exited is the number of reported phases still
  // open.
  int entered = 0, exited = 0;
  void OnEnterAttackPhaseReport(CharacterBase*) override { ++entered; }
  void OnExitAttackPhaseReport(CharacterBase*) override { ++exited; }
};

class AIStageTest : public BattlefieldTest {
 protected:
  void SetUp() override {
    BattlefieldTest::SetUp();
    Engine::ClassRegistry::Register<ReportedPlayer>("Tests.ReportedPlayer");
    nlohmann::json kaede = Read("templates/characters/Kaede.json");
    for (auto& c : kaede["components"])
      if (c["type"] == "Ravik.GamePlay.CharacterSetup") c["fields"]["playerClassName"] = "Tests.ReportedPlayer";
    Write("templates/characters/Kaede.json", kaede.dump());
    // A fixed seed keeps the random choices in the fight the same from run to run.
    Engine::Random::InitState(101);
  }

  // Per NPC, what the test saw of it.
  struct Seen {
    // The three flags stay set once seen. Moving while forced to look at the target counts as
    // circling, and other movement counts as moved.
    bool moved = false, attacked = false, circled = false;
    // Starts huge so that the first distance replaces it. An NPC that never attacks keeps 1e9 and
    // fails an upper limit.
    float nearestWhileAttacking = 1e9f;
    // Negative means no attack is being timed.
    float attackStart = -1;
    std::vector<float> attackLengths;
  };

  // Watches every enemy for `seconds`; attacks end with their clip's "end" event.
  std::map<NPCControl*, Seen> Watch(float seconds, int skillID) {
    std::map<NPCControl*, Seen> seen;
    const int frames = static_cast<int>(seconds * 60);
    for (int f = 0; f < frames; ++f) {
      Frames(1);
      const float now = Engine::Time::time();
      for (const auto& [id, e] : system_->enemyDict) {
        auto* npc = dynamic_cast<NPCControl*>(e.get());
        if (!npc) continue;
        // Indexing creates the record, so an NPC that does nothing still appears in the result.
        Seen& s = seen[npc];
        SkillControlBase* skill = npc->GetSkillControl(skillID);
        const bool on = skill && skill->skillOn;
        s.moved |= npc->runtimeState->isMoving && !npc->currentControlCondition.forceMoveLookAtTarget;
        s.circled |= npc->runtimeState->isMoving && npc->currentControlCondition.forceMoveLookAtTarget;
        if (on) {
          s.attacked = true;
          const float d = (npc->transform()->position() - system_->character->transform()->position()).magnitude();
          s.nearestWhileAttacking = std::min(s.nearestWhileAttacking, d);
          // Timing starts on the first frame that sees the skill on and stops on the first that
          // sees it off, so a length is exact to about a frame. An attack still running when the
          // watch ends adds no length.
          if (s.attackStart < 0) s.attackStart = now;
        } else if (s.attackStart >= 0) {
          s.attackLengths.push_back(now - s.attackStart);
          s.attackStart = -1;
          EXPECT_FALSE(npc->IsInAttackPhase()) << "the attack's end leaves the phase";
          EXPECT_FALSE(npc->runtimeState->isAttacking);
        }
      }
    }
    return seen;
  }
};

TEST_F(AIStageTest, Stage101HusksTraceThePlayerStopInRangeAttackForTheClipAndLeaveTheirPhase) {
  // BakeDone reads this capture, so it has to be open before the stage starts.
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(101)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  EnterSpot(1);
  auto* player = dynamic_cast<ReportedPlayer*>(system_->character.get());
  // Also proves that the changed template was used, since the shipped player class would fail this
  // cast.
  ASSERT_TRUE(player);
  ASSERT_GE(system_->enemyDict.size(), 3u);
  for (const auto& [id, e] : system_->enemyDict) {
    auto* husk = dynamic_cast<NPCControl*>(e.get());
    ASSERT_TRUE(husk && husk->behaviorTree && husk->behaviorTree->tree());
    EXPECT_EQ(husk->behaviorTree->tree()->definition().name(), "GamePlay/AI/Husk");
  }

  const auto seen = Watch(12, 21001);
  int attackers = 0;
  for (const auto& [husk, s] : seen) {
    if (!s.attacked) continue;
    ++attackers;
    EXPECT_TRUE(s.moved) << "traced over the navigation mesh";
    // This is the nearest distance over all attack frames, so a single frame within 2.1 is enough
    // to pass.
    EXPECT_LE(s.nearestWhileAttacking, 1.8f + 0.3f) << "attacked from within the claw's range";
    // 0.9 times 0.95 is 0.855 s, and the tolerance of 0.03 is a little under two frames at 60 a
    // second.
    for (float length : s.attackLengths) EXPECT_NEAR(length, 0.9f * 0.95f, 0.03f) << "up to the clip's end event";
  }
  EXPECT_GE(attackers, 2) << "the crowd leaves room for two at a time";
  EXPECT_GT(player->entered, 0);
  EXPECT_LE(player->entered - player->exited, static_cast<int>(system_->enemyDict.size()));

  // Without the report flag the phases still come and go, unreported.
  for (const auto& [id, e] : system_->enemyDict)
    if (auto* husk = dynamic_cast<NPCControl*>(e.get())) husk->GetSkillControl(21001)->fireAttackReport = false;
  // Two seconds are more than twice the 0.855 s attack, which gives attacks begun with the flag on
  // time to end before the counters are noted.
  Frames(120);
  const int entered = player->entered, exited = player->exited;
  const auto later = Watch(6, 21001);
  int attacks = 0;
  for (const auto& [husk, s] : later) attacks += static_cast<int>(s.attackLengths.size());
  // Needed for the next check to mean anything: an unchanged entered count proves silence only if
  // attacks did take place.
  EXPECT_GT(attacks, 0);
  EXPECT_EQ(player->entered, entered);
  EXPECT_LE(player->exited - exited, 2) << "only phases entered before the switch report their exit";
}

TEST_F(AIStageTest, Stage103WardenSlamsAndCircles) {
  Engine::LogCapture log;
  ASSERT_TRUE(Start({Stage(103)}));
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  EnterSpot(1);
  NPCControl* warden = nullptr;
  for (const auto& [id, e] : system_->enemyDict)
    if (e && e->characterData->id == 1021) warden = dynamic_cast<NPCControl*>(e.get());
  // The loop leaves this null when no enemy has id 1021, so the test stops here before using it.
  ASSERT_TRUE(warden);
  EXPECT_EQ(warden->behaviorTree->tree()->definition().name(), "GamePlay/AI/Warden");
  // The Husks step aside: only the Warden acts.
  for (const auto& [id, e] : system_->enemyDict)
    if (e.get() != warden)
      if (auto* husk = dynamic_cast<NPCControl*>(e.get()))
        husk->behaviorTree->SetExternalTree(std::shared_ptr<const Engine::Bt::TreeDefinition>());

  const auto seen = Watch(25, 22001);
  // Throws if the Warden was never sampled, where indexing would quietly make an empty record.
  const Seen& s = seen.at(warden);
  EXPECT_TRUE(s.attacked) << "slams";
  EXPECT_TRUE(s.circled) << "circles";
  EXPECT_LE(s.nearestWhileAttacking, 3.0f + 0.3f);
}

}  // namespace

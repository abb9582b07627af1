/*
 * Checks how hits are found, resolved and answered, from a hit box's volume down to death, aiming
 * and look-at points. Most tests build a battle with Field(), place enemies, and then either open
 * an attack on a weapon and let frames run, or call the battle system directly to leave physics
 * out. Field() subscribes to the damage event, so the fixture counts reports by victim. Expected
 * numbers come from the game's tables, and times are counted in frames of 1/60 s unless a test
 * passes its own step, which is why the order and number of Frames() calls matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Action/RealDamage.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/KeyParamInfo.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// An enemy control that counts how often it becomes and stops being an aiming target.
class TargetCountingNPC : public NPCControl {
 public:
  using Extends = Engine::Extends<TargetCountingNPC, NPCControl>;
  // The overrides do not call the base, so being targeted has no other effect on this enemy.
  // Comparing both counters tells a real change of target from a repeated aim at the same one.
  int on = 0, off = 0;
  void OnTargeted_On(EntityParty) override { ++on; }
  void OnTargeted_Off() override { ++off; }
};

// Hit resolution that records where its damage rule runs.
class TracingBattleSystem : public BattleSystem {
 public:
  // Not owned, and null means no tracing. The list has to outlive the battle system that writes to
  // it.
  std::vector<std::string>* trace = nullptr;
  DamageInfo* Calculation(DamageInfo* info, CharacterBase* attacker, CharacterBase* victim,
                          const Data::AttackData* attackData, HitBox* s, HurtBox* m) override {
    // Written before the base computes anything, so the entry marks where the calculation starts
    // among the trigger codes.
    if (trace) trace->push_back("calc");
    return BattleSystem::Calculation(info, attacker, victim, attackData, s, m);
  }
};

class TutorialInBattle : public TutorialStateSource {
 public:
  bool IsInTutorial() const override { return true; }
  int CurrentStep() const override { return EnterBattleStep; }
};

class HitsTest : public CharacterTest {
 protected:
  // Swaps the control class named in the Husk's template, so that CreateEnemy(1011) builds the
  // counting control by the normal path. The base set-up comes first because the template is read
  // and written through the fixture, and this has to happen before a battle creates a Husk.
  void SetUp() override {
    CharacterTest::SetUp();
    Engine::ClassRegistry::Register<TargetCountingNPC>("Tests.TargetCountingNPC");
    nlohmann::json husk = Read("templates/characters/Husk.json");
    for (auto& c : husk["components"])
      if (c["type"] == "Ravik.GamePlay.CharacterSetup") c["fields"]["npcClassName"] = "Tests.TargetCountingNPC";
    Write("templates/characters/Husk.json", husk.dump());
  }

  // A battle on the sample field (stage 101), ready to fight.
  GamePlaySystem* Field(std::vector<int> party) {
    // Gives null when the system cannot be created or does not become ready in time, so each test
    // asserts the result first. The damage handler is added last, once the battle is ready.
    GamePlaySystem* s = CreateSystem();
    if (!s) return nullptr;
    s->Setup(Party(std::move(party)), {Stage(101)}, nullptr);
    if (!FramesUntil([s] { return s->IsGamePlaySystemReady(); })) return nullptr;
    // Counts reports, not lost HP: a hit refused by immunity is reported too, while one from a
    // silent hit box is not. A target that was never hit reads as 0, because the map creates its
    // entry on first access.
    s->eventHandler()->OnResolveDamageInfoEvent += [this](DamageInfo* d) {
      ++reports[d->victim()];
      lastDamage = d->damage;
    };
    return s;
  }
  // Null also when the enemy is not of the counting class, which would mean that the template
  // change in SetUp did not take effect.
  TargetCountingNPC* Husk(GamePlaySystem* s, Engine::Vector3 at) {
    auto* c = dynamic_cast<TargetCountingNPC*>(s->CreateEnemy(1011, false));
    if (c) c->transform()->SetPosition(at);
    return c;
  }
  CharacterBase* Warden(GamePlaySystem* s, Engine::Vector3 at) {
    CharacterBase* c = s->CreateEnemy(1021, false);
    if (c) c->transform()->SetPosition(at);
    return c;
  }
  // The first box of the rig stands for the whole weapon or body, so the rig must have at least
  // one of each.
  static HitBox* Weapon(CharacterBase* c) { return c->rig->hitBoxList.front().get(); }
  static HurtBox* Body(CharacterBase* c) { return c->rig->hurtBoxList.front().get(); }
  // Puts the weapon's box on the target's hurt box centre.
  static void Touch(HitBox* weapon, CharacterBase* target) {
    // Moves the box alone and leaves the attacker where it stands. This is done once, so a test
    // that changes target has to call it again.
    weapon->transform()->SetPosition(target->transform()->position() + Engine::Vector3(0, 0.9f, -0.5f));
  }
  // Hands out the database's own row, hence const; null when no row has this key.
  static std::shared_ptr<const Data::AttackData> AttackRow(const std::string& key) {
    for (const auto& [id, row] : Game::RuntimeData::GetDatabase()->AttackDataDict())
      if (row && row->key == key) return row;
    return nullptr;
  }
  // Returns a copy, so a test may change a field such as willFriendlyFire without altering the
  // table for later lookups.
  static std::shared_ptr<Data::HitBoxData> HitBoxRow(const std::string& key) {
    auto table = GoogleSheetConnectTool::LoadTableAsset<Data::HitBoxDataDB>("HitBoxDataDB");
    for (const auto& row : table->data)
      if (row && row->key == key) return std::make_shared<Data::HitBoxData>(*row);
    return nullptr;
  }
  static int HP(CharacterBase* c) { return c->characterData->currentHP; }

  std::map<CharacterBase*, int> reports;
  int lastDamage = -1;
};

TEST_F(HitsTest, AttemptsPerPassByRowAndStep) {
  auto row = [](float interval, int perTarget) {
    Data::HitBoxData r;
    r.key = "Probe";
    r.damageInterval = interval;
    r.maxHitPerTarget = perTarget;
    return r;
  };
  // The time step matters for rows with an interval: Grind's 0.2 s fits twice into 0.5 s, giving
  // two attempts, while a step shorter than the interval still gives one. The per-target cap then
  // limits the result, so 0.1 s in a step of 1 s would allow ten but a cap of 2 leaves two. A cap
  // of 0 gives none with an interval, but one without.
  struct Case {
    const char* name;
    Data::HitBoxData row;
    float dt;
    int attempts;
  } cases[] = {
      {"one hit per target", *HitBoxRow("Single"), 1.0f, 1},
      {"Triple: three at once", *HitBoxRow("Triple"), 1.0f / 60, 3},
      {"Grind in a short step: one", *HitBoxRow("Grind"), 1.0f / 60, 1},
      {"Grind in a 0.5 s step: two", *HitBoxRow("Grind"), 0.5f, 2},
      {"interval with a per-target cap", row(0.1f, 2), 1.0f, 2},
      {"interval with cap 0: none", row(0.2f, 0), 1.0f, 0},
      {"no interval, cap 0: one", row(0, 0), 1.0f, 1},
      {"a tiny interval is capped", row(1e-9f, -1), 1.0f, HitBox::kMaxAttemptsPerPass},
      {"a huge cap without interval is capped", row(0, 1000000000), 1.0f, HitBox::kMaxAttemptsPerPass},
  };
  Engine::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HitBox::AttemptCount(c.row, c.dt), c.attempts);
  }
  // Two cases run into the limit, but both rows carry the key "Probe", so together they log a
  // single warning.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1) << "one warning per row";
}

TEST_F(HitsTest, AttacksThroughTriggerVolumes) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  HitBox* weapon = Weapon(kaede);
  const auto combo = AttackRow("Kaede_Combo_1");
  ASSERT_TRUE(combo);

  // Single (one hit, at most one target, 0.3 s): a second target in the volume is refused.
  CharacterBase* a = Warden(s, {-6, 0, 4});
  CharacterBase* b = Warden(s, {-6, 0, 4});
  Touch(weapon, a);
  // The number 11001 names this attack on the box; SkillAttackEnd and GetHittedIDList use it to
  // find the attack again. Both Wardens stand on the same spot, so either may be the one that is
  // hit, and the test adds up their reports.
  weapon->Attack(11001, combo, HitBoxRow("Single"));
  Frames(1);
  EXPECT_EQ(reports[a] + reports[b], 1) << "target cap 1";
  // Open 0.3 s, 18 frames: still attacking at 18; past it at 19, removed after the next physics
  // step, so ended at 20.
  Frames(17);
  EXPECT_TRUE(weapon->IsAttacking()) << "open at 18 frames";
  Frames(2);
  EXPECT_EQ(reports[a] + reports[b], 1);
  EXPECT_FALSE(weapon->IsAttacking()) << "ended at 20 frames";
  Frames(11);  // on to 31 frames: the physics steps below fall where they did
  EXPECT_FALSE(weapon->isColliderEnabled);

  // Triple: three hits on the first pass, none later; the interval stamps after the attempts.
  CharacterBase* c = Warden(s, {6, 0, 4});
  Touch(weapon, c);
  weapon->Attack(11001, combo, HitBoxRow("Triple"));
  Frames(1);
  EXPECT_EQ(reports[c], 3);
  // The target stays in the volume for 20 more frames, so an unchanged count shows that its three
  // hits are used up.
  Frames(20);
  EXPECT_EQ(reports[c], 3);
  weapon->AttackEnd();

  // Grind in 0.25 s frames: the entry hits, then every frame's pass once (the interval of 0.2
  // set after a pass has run out by the next frame).
  CharacterBase* d = Warden(s, {0, 0, 8});
  Touch(weapon, d);
  weapon->Attack(11001, combo, HitBoxRow("Grind"));
  // A step of 0.25 s holds one interval of 0.2 s, so each pass makes one attempt. The first frame
  // gives the entry hit and its own pass, 2 in all; three more frames add one each, which makes 5.
  Frames(1, 0.25f);
  EXPECT_EQ(reports[d], 2);
  Frames(3, 0.25f);
  EXPECT_EQ(reports[d], 5);

  // Ending: the attack still hits until the next physics step and the frame's end.
  CharacterBase* late = Warden(s, {0, 0, 8});
  // The new Warden was created after the last frame and has met no pass yet, so its one report can
  // come from the ending frame alone. Closing the attack at once would leave it at 0.
  weapon->SkillAttackEnd(11001);
  EXPECT_TRUE(weapon->IsAttacking());
  Frames(1);
  EXPECT_EQ(reports[late], 1) << "entered during the ending frame";
  EXPECT_FALSE(weapon->IsAttacking());

  // Inactive: removed at once.
  weapon->Attack(11001, combo, HitBoxRow("Grind"));
  // A disabled box gets no further physics step to wait for, so the end has to take effect inside
  // the call.
  weapon->SetEnabled(false);
  weapon->SkillAttackEnd(11001);
  EXPECT_FALSE(weapon->IsAttacking());
  weapon->SetEnabled(true);
}

TEST_F(HitsTest, DuplicateEntriesOmittedAndFriendlyTargets) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  HitBox* weapon = Weapon(s->character.get());
  const auto combo = AttackRow("Kaede_Combo_1");
  // A row without limits: the attack stays open until AttackEnd, there is no interval to wait for,
  // and neither the hits per target nor the number of targets is capped. What remains to be
  // counted is how often the box resolves an entry per pass.
  auto everyPass = std::make_shared<Data::HitBoxData>();
  everyPass->key = "EveryPass";
  everyPass->lasting = 0;
  everyPass->damageInterval = 0;
  everyPass->maxHitPerTarget = -1;
  everyPass->maxHitTargetCount = 0;

  // A hurt box with two volumes enters twice and is resolved twice per pass.
  CharacterBase* w = Warden(s, {0, 0, 5});
  auto* extra = Body(w)->gameObject()->AddComponent<Engine::SphereCollider>();
  extra->SetIsTrigger(true);
  extra->SetCenter({0, 0.9f, 0});
  Touch(weapon, w);
  weapon->Attack(11001, combo, everyPass);
  Frames(1);
  ASSERT_EQ(weapon->stayHurtBoxList.size(), 2u);
  // Taken after the entry frame, so that the entry hits stay out of the difference and one plain
  // pass is measured: two entries, one attempt each.
  const int before = reports[w];
  Frames(1);
  EXPECT_EQ(reports[w] - before, 2);
  weapon->AttackEnd();

  // An omitted target takes nothing from the open attacks.
  CharacterBase* o = Warden(s, {5, 0, 5});
  Touch(weapon, o);
  weapon->Attack(11001, combo, HitBoxRow("Single"));
  // Called after Attack, since it works on attacks that are already open, and before the first
  // frame, since the entry would hit otherwise. The target is put on the attack's list of hit IDs,
  // as the check below shows, and so counts as already hit.
  weapon->OmitTarget(Body(o));
  Frames(2);
  EXPECT_EQ(reports[o], 0);
  EXPECT_EQ(weapon->GetHittedIDList(11001), std::vector<int>{o->instanceID});
  weapon->AttackEnd();

  // A Husk's claw skips another Husk unless the row fires on friends.
  CharacterBase* h1 = Husk(s, {-5, 0, -5});
  CharacterBase* h2 = Husk(s, {-5, 0, -8});
  HitBox* claw = Weapon(h1);
  Touch(claw, h2);
  claw->Attack(21001, AttackRow("Husk_Claw"), HitBoxRow("Single"));
  Frames(2);
  EXPECT_EQ(reports[h2], 0);
  claw->AttackEnd();
  Frames(2);  // the physics step sees the volume off before it opens again
  auto friendly = HitBoxRow("Single");
  friendly->willFriendlyFire = true;
  claw->Attack(21001, AttackRow("Husk_Claw"), friendly);
  Frames(2);
  EXPECT_EQ(reports[h2], 1);
}

TEST_F(HitsTest, ResolutionOrderImmunityAndSilence) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  std::vector<std::string> trace;
  auto tracing = std::make_unique<TracingBattleSystem>();
  tracing->trace = &trace;
  // The replacement has to be set up with the system before it takes over, and before the first
  // hit is resolved.
  tracing->Setup(s);
  s->battleSystem = std::move(tracing);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = Husk(s, {0, 0, 3});
  kaede->BuffControl()->OnTriggerEvent += [&](int code) { trace.push_back("K" + std::to_string(code)); };
  husk->BuffControl()->OnTriggerEvent += [&](int code) { trace.push_back("H" + std::to_string(code)); };
  s->eventHandler()->OnResolveDamageInfoEvent += [&](DamageInfo*) { trace.push_back("report"); };
  // Also notes whether the hit box had already counted the hit when HP changed, which shows that
  // the count is raised before the damage is applied. The attack pointer is set anew for each hit.
  struct HpProbe : ICharacterEventListener {
    std::vector<std::string>* trace;
    AttackInfoPtr attack;
    void OnCharacterHpUpdate(CharacterBase*, float, float) override {
      trace->push_back(attack && attack->currentHittedCount > 0 ? "hurt after hit box" : "hurt");
    }
  } probe;
  probe.trace = &trace;
  husk->RegisterEventListener(&probe);

  auto hit = [&](CharacterBase* attacker, CharacterBase* victim, const char* attack) {
    auto info = std::make_shared<HitBoxAttackInfo>();
    info->attackData = AttackRow(attack);
    info->hitBoxData = HitBoxRow("Single");
    probe.attack = info;
    // Cleared right before resolving, so each expected list holds the events of one hit and
    // nothing from placing enemies or adding buffs.
    trace.clear();
    return s->battleSystem->ResolveBattle(attacker, victim, info, Weapon(attacker), Body(victim));
  };

  auto record = hit(kaede, husk, "Kaede_Combo_1");
  ASSERT_TRUE(record);
  // The attacker's code 7 comes before the calculation, codes 2 and 11 before HP falls, and code 3
  // after it, with the report last. Buffs that react to these codes rely on this order.
  EXPECT_EQ(trace, (std::vector<std::string>{"K7", "calc", "K2", "H11", "hurt after hit box", "K3", "report"}));
  EXPECT_EQ(record->damage, 120);
  EXPECT_EQ(HP(husk), 280);
  Engine::GameObject* hips = husk->transform()->Find("Model/Armature/Hips")->gameObject();
  // Read before any frame has run since the hit; the body must come back to exactly this rotation
  // once the shake is over.
  const Engine::Quaternion rest = hips->transform()->localRotation();
  HurtShake* shake = hips->GetComponent<HurtShake>();
  ASSERT_TRUE(shake);
  EXPECT_TRUE(shake->IsShaking()) << "a damaging hit shakes the body";
  Frames(30);
  EXPECT_FALSE(shake->IsShaking()) << "the shake ends by itself";
  EXPECT_EQ(hips->transform()->localRotation(), rest);

  // IronWill (level 2): immune to a level-0 break, reported, no shake, no HP change.
  husk->BuffControl()->AddBuff("IronWill", nullptr, 1);
  record = hit(kaede, husk, "Kaede_Combo_1");
  // Compared with the normal hit, K7, K2, H11 and the HP change are missing and H32 takes their
  // place. The attacker still gets code 3, and the record keeps what the hit would have dealt in
  // predictDamage.
  EXPECT_EQ(trace, (std::vector<std::string>{"H32", "calc", "K3", "report"}));
  EXPECT_EQ(record->damage, 0);
  EXPECT_EQ(record->predictDamage, 120);
  EXPECT_TRUE(record->IsImmunitated());
  EXPECT_EQ(HP(husk), 280);
  EXPECT_FALSE(shake->IsShaking());

  // Warden_Slam breaks level 2: Kaede with IronWill still takes it.
  CharacterBase* warden = Warden(s, {3, 0, 0});
  // Both levels are 2 here, so this is the boundary: a break level equal to the immunity level is
  // enough to get through.
  kaede->BuffControl()->AddBuff("IronWill", nullptr, 1);
  const int kaedeHP = HP(kaede);
  record = hit(warden, kaede, "Warden_Slam");
  EXPECT_FALSE(record->IsImmunitated());
  EXPECT_EQ(record->damage, 80);
  EXPECT_EQ(HP(kaede), kaedeHP - 80);

  // A silent hit box: applied, not reported.
  Weapon(kaede)->isSilentAttack = true;
  // With IronWill still on, the hit would be refused and HP would stay at 280 instead of falling
  // by 120 to 160.
  husk->BuffControl()->RemoveBuff("IronWill");
  record = hit(kaede, husk, "Kaede_Combo_1");
  EXPECT_EQ(HP(husk), 160);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "report"), 0);
  Weapon(kaede)->isSilentAttack = false;

  // A killing hit raises the trigger codes on both controls in order; "Bloodlust" adds "Frenzy".
  kaede->BuffControl()->AddBuff("Bloodlust", nullptr, 1);
  // Deals 480 against the 160 HP left. The kill puts K5 and H12 between the usual hurt code H11
  // and the closing K3.
  record = hit(kaede, husk, "Kaede_Overdrive");
  std::vector<std::string> codes;
  std::copy_if(trace.begin(), trace.end(), std::back_inserter(codes),
               [](const std::string& t) { return t[0] == 'K' || t[0] == 'H'; });
  EXPECT_EQ(codes, (std::vector<std::string>{"K7", "K2", "H11", "K5", "H12", "K3"}));
  EXPECT_TRUE(husk->IsDead());
  EXPECT_TRUE(kaede->BuffControl()->GetBuffEntry("Frenzy")) << "Bloodlust adds Frenzy on the kill";
}

TEST_F(HitsTest, DamageValuesAtTheEdges) {
  struct Case {
    double value;
    bool ok;
    int rounded;
  } cases[] = {{1.2, true, 2}, {-1.5, true, -1}, {3.0, true, 3}, {1e20, true, INT_MAX}, {-1e20, true, INT_MIN},
               {INFINITY, false, 0}, {NAN, false, 0}};
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so the failing cases prove that the function writes
    // 0 and does not leave the output untouched.
    int out = -7;
    EXPECT_EQ(BattleSystem::RoundUpDamage(c.value, out), c.ok) << c.value;
    EXPECT_EQ(out, c.rounded) << c.value;
  }
  // The fraction is cut off, not rounded: 0.9 gives level 0 and 7.5 gives 7. Non-finite input
  // counts as no immunity.
  EXPECT_EQ(BattleSystem::ImmunityLevelOf(0.9f), 0);
  EXPECT_EQ(BattleSystem::ImmunityLevelOf(7.5f), 7);
  EXPECT_EQ(BattleSystem::ImmunityLevelOf(NAN), 0);
  EXPECT_EQ(BattleSystem::ImmunityLevelOf(INFINITY), 0);

  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  // Negative damage does not heal; HP stays within 0..MaxHP.
  const int hp = HP(kaede);
  s->battleSystem->SimpleResolveBattle(nullptr, kaede, -500, true);
  EXPECT_EQ(HP(kaede), hp);
  // Added to the current HP as plain int this would overflow, so the sum has to be limited before
  // it is stored. The smallest int below tests the other end.
  kaede->Heal(INT_MAX);
  EXPECT_EQ(HP(kaede), kaede->characterData->MaxHP());
  kaede->Heal(INT_MIN);
  EXPECT_EQ(HP(kaede), 0) << "a negative heal lowers HP silently, not below 0";
}

TEST_F(HitsTest, ReactionsOnRealRows) {
  GamePlaySystem* s = Field({1001, 1002});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->playerDict.begin()->second.get();
  CharacterBase* rowan = std::next(s->playerDict.begin())->second.get();
  auto hit = [&](CharacterBase* attacker, CharacterBase* victim, const char* attack) {
    auto info = std::make_shared<HitBoxAttackInfo>();
    info->attackData = AttackRow(attack);
    info->hitBoxData = HitBoxRow("Single");
    s->battleSystem->ResolveBattle(attacker, victim, info, Weapon(attacker), Body(victim));
  };
  CharacterBase* husk = Husk(s, {0, 0, 3});
  hit(kaede, husk, "Kaede_RisingBlade");
  EXPECT_TRUE(husk->GetInterrupt("BlowOff")) << "40 blows off a Husk (threshold 15)";
  EXPECT_FALSE(husk->GetInterrupt("Stagger"));

  // A fresh Husk, because the first one is already blown off and its state could hide or prevent
  // the stagger.
  CharacterBase* husk2 = Husk(s, {2, 0, 3});
  CharacterBase* warden = Warden(s, {-2, 0, 3});
  hit(kaede, husk2, "Kaede_Combo_2");
  hit(kaede, warden, "Kaede_Combo_2");
  EXPECT_TRUE(husk2->GetInterrupt("Stagger")) << "25 staggers a Husk (threshold 10)";
  EXPECT_FALSE(warden->GetInterrupt("Stagger")) << "but not a Warden (60)";

  hit(rowan, warden, "Rowan_Thrust");
  EXPECT_NEAR(warden->extraForceEndPoint.magnitude(), 0.2f, 1e-4f) << "push 1 less resist 0.8";
  hit(husk, kaede, "Husk_Claw");
  EXPECT_NEAR(kaede->extraForceEndPoint.magnitude(), 0.5f, 1e-4f);
  // Points from attacker to victim, so a positive dot product means that the push increases the
  // distance.
  const Engine::Vector3 away = (kaede->transform()->position() - husk->transform()->position());
  EXPECT_GT(Engine::Vector3::Dot(kaede->extraForceEndPoint, away), 0) << "pushed away from the attacker";
}

TEST_F(HitsTest, DeathCorpseAnalyticsSwitchAndRevival) {
  Engine::Analytics::Initialize({.logFile = {}, .writeFile = false});
  // Set before the battle is created, so that the whole fight runs with the tutorial at its battle
  // step.
  TutorialStateSource::Set(std::make_shared<TutorialInBattle>());
  GamePlaySystem* s = Field({1001, 1002});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* rowan = std::next(s->playerDict.begin())->second.get();
  int kills = 0;
  // Code 5 is the one raised on the attacker for a kill, so the count also shows whether a corpse
  // can be killed twice.
  kaede->BuffControl()->OnTriggerEvent += [&](int code) { kills += code == 5; };

  CharacterBase* husk = Husk(s, {0, 0, 3});
  const Engine::Ref<CharacterBase> huskRef(husk);
  Engine::LogCapture log;
  auto info = std::make_shared<HitBoxAttackInfo>();
  info->attackData = AttackRow("Kaede_Overdrive");  // 480 against 400 HP
  info->hitBoxData = HitBoxRow("Single");
  s->battleSystem->ResolveBattle(kaede, husk, info, Weapon(kaede), Body(husk));
  EXPECT_TRUE(husk->IsDead());
  EXPECT_TRUE(log.Contains(husk->name() + " is killed by Kaede")) << husk->name();
  EXPECT_EQ(husk->name(), "Husk " + std::to_string(husk->instanceID));
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(s->corpseList.size(), 1u);
  EXPECT_FALSE(Body(husk)->IsDamageColliderEnabled());

  // A Bleed tick on the corpse deals its fixed damage but no second kill: the buff ticks on the
  // control's first update.
  int weakReports = 0;
  // Weak event and damage 25 together single out the Bleed tick, so no other report is counted.
  s->eventHandler()->OnResolveDamageInfoEvent += [&](DamageInfo* d) { weakReports += d->isWeakEvent && d->damage == 25; };
  husk->BuffControl()->AddBuff("Bleed", nullptr, 1);
  Frames(1);
  EXPECT_EQ(weakReports, 1);
  EXPECT_EQ(kills, 1) << "one death per life";
  EXPECT_EQ(log.Count(Engine::LogLevel::Info) > 0, true);

  // The corpse is collected after the record's 3 s.
  Frames(178);
  // 179 frames have passed since the death, one short of 3 s. Three more go beyond it, and the
  // later check accepts both a disabled and a destroyed corpse, since the reference turns false
  // when the object is gone.
  EXPECT_TRUE(huskRef && huskRef->enabled());
  Frames(3);
  EXPECT_FALSE(huskRef && huskRef->enabled());

  // The first hurt and first kill go once per device.
  CharacterBase* second = Husk(s, {0, 0, 3});
  // A second enemy hurt and killed in one call; if the events were not limited to the first time,
  // both counts below would be 2.
  s->battleSystem->SimpleResolveBattle(kaede, second, 9999, false);
  int hurt = 0, killed = 0;
  for (const auto& e : Engine::Analytics::RecordedEvents()) {
    hurt += e.eventId == "FirstEnemy_Hurt";
    killed += e.eventId == "FirstEnemy_Killed";
  }
  EXPECT_EQ(hurt, 1);
  EXPECT_EQ(killed, 1);
  // The default of -1 tells a flag that was never stored from a stored value.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_FirstKillEnemy", -1), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("GA_FirstHurtEnemy", -1), 1);

  // Kaede's death hands control to Rowan 1.5 s later.
  s->battleSystem->SimpleResolveBattle(nullptr, kaede, 99999, false);
  EXPECT_TRUE(kaede->IsDead());
  EXPECT_TRUE(s->isAutoChangeCharacterPending);
  // 1.5 s is 90 frames, so 85 lies just before the change and the 95 reached next just after it.
  Frames(85);
  EXPECT_EQ(s->character.get(), kaede);
  Frames(10);
  EXPECT_EQ(s->character.get(), rowan);

  // Revival: full HP, hurt boxes back after 3 s of game time, none while paused.
  kaede->Revive();
  EXPECT_FALSE(kaede->IsDead());
  EXPECT_EQ(HP(kaede), kaede->characterData->MaxHP());
  EXPECT_FALSE(kaede->GetInterrupt("Die"));
  // 300 frames are 5 s of real time, longer than the 3 s wait, so a timer that ignored the time
  // scale would have finished here. With the scale back at 1, the wait needs 180 frames: 170 is
  // too early and 185 is enough.
  Engine::Time::SetTimeScale(0);
  Frames(300);
  EXPECT_FALSE(Body(kaede)->IsDamageColliderEnabled());
  Engine::Time::SetTimeScale(1);
  Frames(170);
  EXPECT_FALSE(Body(kaede)->IsDamageColliderEnabled());
  Frames(15);
  EXPECT_TRUE(Body(kaede)->IsDamageColliderEnabled());
}

TEST_F(HitsTest, AimTargeting) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  kaede->transform()->SetPosition({0, 0, 0});
  kaede->transform()->SetRotation(Engine::Quaternion::identity());
  const std::vector<EntityParty> enemies{EntityParty::Enemy};

  // Nearest, ties by list order.
  TargetCountingNPC* a = Husk(s, {3, 0, 0});
  TargetCountingNPC* b = Husk(s, {-3, 0, 0});
  // Both stand 3 m away, so the one created first wins. Moving the other to 2.5 m then decides by
  // distance.
  EXPECT_EQ(kaede->FindAimTarget(enemies), a);
  b->transform()->SetPosition({0, 0, 2.5f});
  EXPECT_EQ(kaede->FindAimTarget(enemies), b);

  // In sight at 30 degrees, not at 31.
  auto at = [](float degrees) {
    const float r = degrees * 3.14159265f / 180;
    return Engine::Vector3(4 * std::sin(r), 0, 4 * std::cos(r));
  };
  a->transform()->SetPosition(at(30));
  b->transform()->SetPosition(at(-31));
  std::vector<Engine::Ref<EntityBase>> seen;
  EXPECT_EQ(kaede->FindTargetInSight(Engine::Vector3::forward(), enemies, &seen), a);
  // The list holds both enemies although the second stands outside the angle, so it must not be
  // read as the list of visible targets.
  EXPECT_EQ(seen.size(), 2u);
  a->transform()->SetPosition(at(31));
  EXPECT_EQ(kaede->FindTargetInSight(Engine::Vector3::forward(), enemies, nullptr), nullptr);

  // Next target wraps in creation order; re-aiming sends nothing.
  TargetCountingNPC* c = Husk(s, {0, 0, -3});
  kaede->AimNextTarget();
  EXPECT_EQ(kaede->aimingTarget.get(), a);
  kaede->AimNextTarget();
  kaede->AimNextTarget();
  EXPECT_EQ(kaede->aimingTarget.get(), c);
  kaede->AimNextTarget();
  EXPECT_EQ(kaede->aimingTarget.get(), a);
  // Aimed at, left for the second enemy, and aimed at again after the wrap: two calls on and one
  // off.
  EXPECT_EQ(std::make_pair(a->on, a->off), std::make_pair(2, 1));
  kaede->AimSpecifyTarget(a);
  EXPECT_EQ(std::make_pair(a->on, a->off), std::make_pair(2, 1)) << "re-aim";
  EXPECT_EQ(kaede->lastAimingTargetObjectID, a->GetInstanceID());

  // Dropped on death.
  s->battleSystem->SimpleResolveBattle(nullptr, a, 9999, true);
  EXPECT_FALSE(kaede->aimingTarget);
  EXPECT_EQ(kaede->lastAimingTargetObjectID, -1);

  // A target destroyed without a report (a cleared battlefield) is lost at the next tick, and
  // a locked-on player searches again (once past her entrance pause: only idle or moving).
  Frames(90);
  kaede->isAimingLockOn = true;
  // The lock-on is set before aiming, and the target is then destroyed without a death report.
  // With the first enemy dead, the third is the one living enemy left for the search to find.
  kaede->AimSpecifyTarget(b);
  Engine::Destroy(b->gameObject());
  Frames(20);
  EXPECT_EQ(kaede->aimingTarget.get(), c);
  EXPECT_TRUE(kaede->runtimeState->isInBattle);
}

TEST_F(HitsTest, LookAtPoints) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  kaede->transform()->SetPosition({0, 0, 0});

  // Kaede's point slides by distance: at 1 the second range, at 3 the last range at 0.
  auto* point = dynamic_cast<AimLookAtPoint_AdjustYByDistance*>(kaede->AimLookAtPoint());
  ASSERT_TRUE(point);
  // A value outside 0..1, so the check after the failed InRange shows that the output is left
  // alone when the distance does not fit.
  float t = -1;
  EXPECT_FALSE(point->rangeList[0].InRange(1, t));
  EXPECT_EQ(t, -1);
  ASSERT_TRUE(point->rangeList[1].InRange(1, t));
  EXPECT_NEAR(t, (1 - 0.64f) / (4 - 0.64f), 1e-6f);
  CharacterBase* husk = Husk(s, {0, 0, 3});
  kaede->AimSpecifyTarget(husk);
  EXPECT_NEAR(point->transform()->localPosition().y, 1.4f, 1e-6f);
  // The height moves at a constant speed and does not jump: from 1.4 toward 1.2, six frames are
  // 0.1 s and cover 0.1. The remaining 0.1 is done well within the next 60 frames.
  Frames(6);
  EXPECT_NEAR(point->transform()->localPosition().y, 1.3f, 1e-3f) << "lerpSpeed 1: 0.1 in 0.1 s";
  Frames(60);
  EXPECT_NEAR(point->transform()->localPosition().y, 1.2f, 1e-4f) << "the last range's curve at 0";
  husk->transform()->SetPosition({0, 0, 1});
  // Distance 1 lies about 0.107 of the way through the second range, and the curve falls by 0.2
  // from 1.2, so the goal is about 1.179.
  const float goal = 1.2f - 0.2f * (1 - 0.64f) / (4 - 0.64f);
  Frames(60);
  EXPECT_NEAR(point->transform()->localPosition().y, goal, 1e-4f);
  point->isActivated = false;
  husk->transform()->SetPosition({0, 0, 3});
  Frames(30);
  EXPECT_NEAR(point->transform()->localPosition().y, goal, 1e-4f) << "inactive: unchanged";

  // Warden's funnel follows a target standing still; it goes with the point.
  CharacterBase* warden = Warden(s, {5, 0, 0});
  auto* funnel = dynamic_cast<AimLookAtPointFunnel*>(warden->AimLookAtPoint());
  ASSERT_TRUE(funnel);
  kaede->transform()->SetPosition({5, 0, 2});
  warden->AimSpecifyTarget(kaede);
  Frames(1);
  ASSERT_TRUE(funnel->funnelPoint);
  const Engine::Vector3 start(0, 0, 0);
  const float gap = (kaede->transform()->position() - start).magnitude();
  // With the frame before, this makes 60. Each frame closes 5/60 of the remaining gap, so about
  // 0.5 percent of it is left at the end; the gap is measured from the origin, where the follower
  // starts.
  Frames(59);
  const float left = (kaede->transform()->position() - funnel->funnelPoint->transform()->position()).magnitude();
  EXPECT_NEAR(left / gap, std::pow(1 - 5.0f / 60, 60.0f), 1e-3f);
  // The follower is an object of its own, so it would stay in the scene if the point did not take
  // it along when the Warden is destroyed.
  const Engine::Ref<Engine::GameObject> follower = funnel->funnelPoint;
  Engine::Destroy(warden->gameObject());
  Frames(1);
  EXPECT_FALSE(follower);
}

}  // namespace

/*
 * Drives the project's player controls inside a started run and checks the results: HP and injury,
 * MP, finishers, target pies, weapon models and the stage-end run. The fixture first rewrites two
 * templates and a table; a test then starts the run with ReadyRun, acts on the controls directly
 * and lets simulated time pass. Delays are checked from both sides, with one look shortly before
 * the moment and one shortly after. Calls that reach the host are counted by name, and tests that
 * change static settings such as the time scale set them again before they end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "Programme/GamePlay/Scripts/CameraController/NewKillCamController.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_FinishAttack.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Forestall.h"
#include "Programme/GamePlay/Scripts/Character/Control/WeaponAppearence.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/Input/InputController.h"
#include "engine/anim/HeadLookAt.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Time.h"
#include "engine/render/VirtualCamera.h"
#include "engine/services/RemoteConfig.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

constexpr float kStep = 1.0f / 64.0f;  // exact in binary: lasting times add up without drift

// The run over the shipped content, with a Warden whose map carries the finisher point and the
// numbers [1, 2], a buff that raises the MP gain, and a "Forestall" skill on Kaede.
class ProjectPlayerControlTest : public GamePlayTest {
 protected:
  // Each file is read as JSON, changed and written back whole. This happens before the test body
  // calls ReadyRun, so the run starts on the changed content.
  void SetUp() override {
    GamePlayTest::SetUp();
    nlohmann::json warden = Read("templates/characters/Warden.json");
    // The setup refers to its mapping by object name and type name together. This reference and
    // the component's type below have to change as a pair, or the setup would name a type that
    // Model no longer carries.
    for (auto& c : warden["components"])
      if (c["type"] == "Ravik.GamePlay.CharacterSetup") c["fields"]["mapping"] = "Model:Ravik.GamePlay.CharacterMappingProject";
    for (auto& child : warden["children"])
      if (child["name"] == "Model") {
        for (auto& c : child["components"])
          if (c["type"] == "Ravik.GamePlay.GeneralCharacterMapping") {
            // The type is swapped in place, so the fields already set on the shipped mapping stay
            // and the two finisher fields are added to them.
            c["type"] = "Ravik.GamePlay.CharacterMappingProject";
            c["fields"]["finishAttackPos"] = "FinishAttackPos";
            c["fields"]["finishAttackNo"] = {1, 2};
          }
      }
    // The point hangs 1.5 along z from the Warden's root and is turned half round, so it faces
    // back towards the Warden. Its name has to match the "finishAttackPos" field set above.
    warden["children"].push_back({{"name", "FinishAttackPos"}, {"transform", {{"position", {0, 0, 1.5}}, {"rotation", {0, 180, 0}}}}});
    Write("templates/characters/Warden.json", warden.dump());

    nlohmann::json buffs = Read("tables/BuffDataDB.json");
    // The boost starts as a copy of the first row, so any column not set below keeps that row's
    // value. With the formula 0.5 the gain factor becomes 1.5.
    nlohmann::json boost = buffs[0];
    boost["id"] = 9901;
    boost["key"] = "MPBoost";
    boost["formulaEntry"] = "MPGainMultiplier";
    boost["formula"] = "0.5";
    boost["lifeTimeFormula"] = "-1";
    buffs.push_back(boost);
    Write("tables/BuffDataDB.json", buffs.dump());

    // The new skill hangs under Kaede's "Skills" child with no trigger type and with the animator
    // key "Forestall", the key by which the Forestall test expects it to be found. The extra pair
    // of braces in "components" matters: nlohmann reads a list of pairs that start with a string
    // as an object, and the outer list then makes an array holding that one object.
    nlohmann::json kaede = Read("templates/characters/Kaede.json");
    for (auto& child : kaede["children"])
      if (child["name"] == "Skills")
        child["children"].push_back(
            {{"name", "Kaede_Forestall"},
             {"components",
              {{{"type", "Ravik.GamePlay.SkillControl"},
                {"fields",
                 {{"skillID", 12102},
                  {"triggerType", "NONE"},
                  {"autoLoadSkill", false},
                  {"skillAnimation", {{"animatorKey", "Forestall"}, {"keyType", "Trigger"}}}}}}}}});
    Write("templates/characters/Kaede.json", kaede.dump());
  }

  // Picks the first player whose control is the finisher type or derives from it. The result is
  // null when the run has no such player, so call it after ReadyRun.
  CharacterControl_FinishAttack* Kaede() {
    for (const auto& [id, player] : project_->playerDict)
      if (auto* k = dynamic_cast<CharacterControl_FinishAttack*>(player.get())) return k;
    return nullptr;
  }
  // Rowan is found by his data id, because Kaede's finisher control derives from the project
  // control and a cast alone could not tell the two apart.
  CharacterControl_Project* Rowan() {
    for (const auto& [id, player] : project_->playerDict)
      if (player && player->characterData && player->characterData->id == 1002)
        return dynamic_cast<CharacterControl_Project*>(player.get());
    return nullptr;
  }
  // An enemy of the stage, standing still at `offset` from the player on stage.
  CharacterBase* Enemy(int id, Engine::Vector3 offset) {
    // The enemy is created at a spot of the stage and then moved, both through its own warp and on
    // the transform, so that the two agree. The offset is added to the position of the run's
    // character along the world axes. A test that plays a character made by Spawn has to move the
    // enemy again, relative to that one.
    CharacterBase* e = project_->battleField()->CreateEnemyInstance(id, Spot(1)->transform(), false);
    if (!e) return nullptr;
    HoldStill(e);
    e->WarpTo(project_->character->transform()->position() + offset);
    e->transform()->SetPosition(project_->character->transform()->position() + offset);
    return e;
  }
  // A character of `T` on Kaede's template, set up with `data`, outside the battle's lists.
  template <class T>
  T* Spawn(std::shared_ptr<Data::CharacterData> data) {
    // The template is Kaede's, but the control of type T is added here. The party is set before
    // Setup, so Setup already sees a player character. A caller that keeps its own pointer to the
    // data sees what Setup writes there, as the corpse time check in the first test does.
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(
        "GamePlay/Character/Kaede", GamePlaySystem::AddressableProfileName);
    if (!asset) return nullptr;
    Engine::GameObject* go = RavikCommon::ResourcesController::Create(asset->objectTemplate, nullptr);
    auto* c = go->AddComponent<T>();
    c->entityParty = EntityParty::Player;
    c->Setup(900, std::move(data), go->GetComponent<CharacterSetup>(), project_);
    return c;
  }
  // Hands out a clone, so a test can change buff lists or HP without touching the row in the
  // database. An unknown id gives null.
  std::shared_ptr<Data::CharacterData> Row(int id) {
    std::shared_ptr<Data::CharacterData> row;
    Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()->TryGetCharacterData(id, row);
    return row ? std::dynamic_pointer_cast<Data::CharacterData>(row->Clone()) : nullptr;
  }
  // Returns the first listed name that matches the current state of animator layer 0, or "other"
  // when none does. A state that a new test wants to see by name has to be added to the list.
  static std::string StateOf(CharacterBase* c) {
    Engine::Animator* a = c->AnimControl()->animator.get();
    for (const char* s : {"FinishAttack1", "FinishAttack2", "Finished1", "Finished2", "WinAnimation", "ChangeSceneRun",
                          "Spawn", "Idle"})
      if (a->GetCurrentAnimatorStateInfo(0).IsName(s)) return s;
    return "other";
  }
  static bool Has(CharacterBase* c, const char* buff) { return c->BuffControl()->GetBuffEntry(buff) != nullptr; }
  // A Warden broken and aimed at by Kaede, who stands idle.
  CharacterBase* BrokenWarden(Engine::Vector3 offset = {0, 0, 2}) {
    // The posture break is what makes the enemy finishable: the "Finishable" buff is not added
    // here, yet the first finisher test finds it right after this call. The aim is set last, once
    // the enemy is broken.
    CharacterBase* w = Enemy(1021, offset);
    if (!w) return nullptr;
    w->AddInterrupt("PostureBreak", {5.0f});
    Kaede()->AimSpecifyTarget(w);
    return w;
  }
  // The first test places the end of the birth delay between 1.45 and 1.55 s, so 1.6 s is past it.
  // A failed ASSERT in a helper leaves the helper alone and not the calling test, which would go
  // on with Kaede in another state.
  void IdleKaede() {
    Seconds(1.6f);  // the birth delay
    ASSERT_TRUE(dynamic_cast<IdleState*>(Kaede()->CurrentState()));
  }
};

TEST_F(ProjectPlayerControlTest, KaedeSetUpBuffsGaugesStatesAndUnhittableParry) {
  ASSERT_TRUE(ReadyRun({101}));
  auto data = Row(1001);
  ASSERT_TRUE(data);
  // The cloned row is filled before Spawn, since Setup is what turns these lists into buffs.
  data->baseBuffList = {"AtkUp", "Quickcast"};
  data->subAttributeBuffList = {std::make_shared<Data::SubAttributeInfoData>("Focus", 0),
                                std::make_shared<Data::SubAttributeInfoData>("StoneSkin", 1),
                                std::make_shared<Data::SubAttributeInfoData>("Weakened", -1),
                                std::make_shared<Data::SubAttributeInfoData>("Frenzy", 3)};
  auto* kaede = Spawn<CharacterControl_FinishAttack>(data);
  ASSERT_TRUE(kaede);
  EXPECT_EQ(data->corpseCollectTime, -1) << "a player's corpse is never collected";
  std::vector<std::pair<std::string, int>> held;
  // Keys and stacks are compared as a sequence, so the order in which the buffs were added counts
  // as well as the numbers.
  for (const auto& e : kaede->BuffControl()->buffEntryDict) held.emplace_back(e->key, e->stackCount);
  const std::vector<std::pair<std::string, int>> expected = {{"AtkUp", 1}, {"Quickcast", 1}, {"Focus", 1},
                                                             {"StoneSkin", 1}, {"Weakened", 1}, {"Frenzy", 3}};
  EXPECT_EQ(held, expected) << "base buffs, then sub-attributes; 0, 1 and -1 give one stack, 3 three";
  for (const char* key : {"MP", "Posture", "Burn", "Erode", "Wet"}) EXPECT_TRUE(kaede->accumulateStatusDict.contains(key)) << key;
  // Together with the five keys found above, the size shows that there is no sixth gauge.
  EXPECT_EQ(kaede->accumulateStatusDict.size(), 5u);
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), kaede->MaxMPValue()) << "the finisher control starts full";
  EXPECT_TRUE(kaede->stateMachine->IsStateExist("move"));
  EXPECT_TRUE(dynamic_cast<MoveStateEx*>(kaede->stateMachine->stateDict.at("move").get()));
  EXPECT_EQ(kaede->stateMachine->currentState->StateName(), "drama");
  // The birth delay is bracketed: still "drama" after 1.45 s, already "idle" after 1.55 s.
  Seconds(1.45f);
  EXPECT_EQ(kaede->stateMachine->currentState->StateName(), "drama");
  Seconds(0.1f);
  EXPECT_EQ(kaede->stateMachine->currentState->StateName(), "idle");

  // Trigger 6 (a parried projectile): unhittable for 0.5 s; another code changes nothing.
  Engine::Collider* hurt = kaede->rig->hurtBoxList.front()->damageCollider.get();
  ASSERT_TRUE(hurt);
  // Code 11 is the counter-example. The collider has to stay on here, or the check after code 6
  // would prove nothing about that code.
  kaede->BuffControl()->InvokeBuffTrigger(11);
  EXPECT_TRUE(hurt->enabled());
  kaede->BuffControl()->InvokeBuffTrigger(6);
  EXPECT_FALSE(hurt->enabled());
  // 0.45 s after the trigger the collider is still off and at 0.55 s it is on again, which puts
  // the end of the 0.5 s window between the two looks.
  Seconds(0.45f);
  EXPECT_FALSE(hurt->enabled());
  Seconds(0.1f);
  EXPECT_TRUE(hurt->enabled());

  // MP from damage dealt: the attack's gain times "MPGainMultiplier" (1 + the boost's 0.5).
  kaede->mpBar->ModifyValue(-kaede->MaxMPValue(), {});
  auto attack = std::make_shared<Data::AttackData>();
  attack->mpGain = 4;
  DamageInfo hit;
  hit.SetAttackData(attack);
  kaede->OnAttackDamageDealed(nullptr, nullptr, &hit);
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), 4);
  kaede->BuffControl()->AddBuff("MPBoost", nullptr, 1);
  kaede->OnAttackDamageDealed(nullptr, nullptr, &hit);
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), 10);
}

// The row is Rowan's live data, so the test writes HP and injury straight into it to set up each
// case. The injured maximum used below is the maximum HP less the injury.
TEST_F(ProjectPlayerControlTest, InjuryCapsHealsAndExtraHP) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* rowan = Rowan();
  ASSERT_TRUE(rowan);
  auto* row = rowan->CharacterData();
  const int max = row->MaxHP();
  ASSERT_EQ(row->currentHP, max);
  // Seven damage leaves max - 7 HP and 3 injury, so the ceiling for heals drops to max - 3.
  project_->battleSystem->SimpleResolveBattle(nullptr, rowan, 7, true);
  EXPECT_EQ(row->currentHP, max - 7);
  EXPECT_EQ(row->injuredHP, 3) << "floor(0.5 x 7)";

  // Heals stop at the injured maximum, and a heal never lowers HP.
  rowan->Heal(100);
  EXPECT_EQ(row->currentHP, max - 3);
  // HP is forced above the ceiling of max - 3. A heal that merely clamped its result would pull HP
  // down to that ceiling, and this case rules that out.
  row->currentHP = max;
  rowan->Heal(10);
  EXPECT_EQ(row->currentHP, max) << "above the injured maximum a heal changes nothing";
  rowan->Heal(-50);
  EXPECT_EQ(row->currentHP, max);

  // The injury never reaches the maximum.
  row->injuredHP = max - 2;
  project_->battleSystem->SimpleResolveBattle(nullptr, rowan, 10, true);
  EXPECT_EQ(row->injuredHP, max - 1);

  // The buff action mends 300 (and never below 0); a revive mends everything.
  row->injuredHP = 500;
  // 500 - 300 = 200. The direct call after it asks for 1000 and stops at 0.
  rowan->BuffControl()->AddBuff("Mend", nullptr, 1);
  EXPECT_EQ(row->injuredHP, 200);
  rowan->HealInjure(1000);
  EXPECT_EQ(row->injuredHP, 0);
  rowan->HealInjure(-5);
  EXPECT_EQ(row->injuredHP, 0) << "a negative amount injures nobody";
  row->injuredHP = 400;
  // Death is set by hand here, through HP and the flag, so that Revive can be tried without going
  // through a kill.
  row->currentHP = 0;
  rowan->runtimeState->isDied = true;
  rowan->Revive();
  EXPECT_EQ(row->injuredHP, 0);
  EXPECT_EQ(row->currentHP, max);

  // Extra HP down: HP and injury follow the lower maximum; up: a heal of the difference.
  row->injuredHP = 100;
  rowan->OnExtraHPUpdated(-200);
  EXPECT_EQ(row->MaxHP(), max - 200);
  EXPECT_EQ(row->currentHP, max - 300) << "lowered to the injured maximum";
  // The argument is the total of extra HP and not a change, so 0 brings the old maximum back. The
  // heal is the difference of 200: max - 300 + 200 = max - 100, which is also the ceiling with 100
  // injury.
  rowan->OnExtraHPUpdated(0);
  EXPECT_EQ(row->currentHP, max - 100);
  // With -20 the maximum falls to max - 20, below what an injury of max - 10 allows. The injury is
  // cut to max - 21, which leaves 1 HP.
  row->injuredHP = max - 10;
  rowan->OnExtraHPUpdated(-20);
  EXPECT_EQ(row->injuredHP, row->MaxHP() - 1) << "the injury stays below the lower maximum";
  EXPECT_EQ(row->currentHP, 1);
}

TEST_F(ProjectPlayerControlTest, TutorialHooksAndTheRunsAimLock) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* kaede = Kaede();
  tutorial_->inTutorial = true;
  tutorial_->step = CharacterControl_Project::TutorialStep_SkillTutorial;
  // The project control's tap (the finisher variant's tap is its own).
  CharacterControl_Project* rowan = Rowan();
  // Sub-step 2 is tried first to show that the tap does not simply count up; from 3 it moves on to
  // 4.
  host_->tutorialBattleSubStep = 2;
  rowan->Tap();
  EXPECT_EQ(host_->tutorialBattleSubStep, 2) << "only the start-tap sub-step advances";
  host_->tutorialBattleSubStep = 3;
  rowan->Tap();
  EXPECT_EQ(host_->tutorialBattleSubStep, 4);
  // The same action is sent twice with a different trigger type, so the type alone decides whether
  // the host hears the end of the skill tutorial.
  Ravik::InputSystem::InputActionConfiguration skill1{8, Ravik::InputSystem::TriggerType::Down};
  kaede->TriggerInputEvent(skill1, {});
  EXPECT_EQ(host_->Count("EndSkillTutorial"), 0) << "a Down is not the skill tutorial's tap";
  skill1.triggerType = Ravik::InputSystem::TriggerType::Tap;
  kaede->TriggerInputEvent(skill1, {});
  EXPECT_EQ(host_->Count("EndSkillTutorial"), 1);
  // The tutorial is switched off before the lock checks, so its hooks play no part in them.
  tutorial_->inTutorial = false;

  // The run's lock operations toggle the lock once and refresh the battle view's icon.
  CharacterBase* husk = Enemy(1011, {0, 0, 3});
  kaede->isAimingLockOn = false;
  kaede->AimSpecifyTarget(husk);
  // The count is taken after aiming, so an icon refresh caused by the aim itself is not put down
  // to the lock calls.
  const int icons = host_->Count("RefreshLockIcon");
  GamePlaySystem_Project::ForceApplyTargetLock(kaede);
  EXPECT_TRUE(kaede->isAimingLockOn);
  GamePlaySystem_Project::ForceApplyTargetLock(kaede);
  EXPECT_EQ(host_->Count("RefreshLockIcon"), icons + 1) << "already locked: nothing";
  GamePlaySystem_Project::ForceReleaseTargetLock(kaede);
  EXPECT_FALSE(kaede->isAimingLockOn);
  EXPECT_EQ(host_->Count("RefreshLockIcon"), icons + 2);
}

TEST_F(ProjectPlayerControlTest, OppositeMoveFlipsOnlyAfterTwoSecondsOutsideBattle) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* rowan = Rowan();
  ASSERT_TRUE(rowan);
  // ControlMove is called directly below and adds the time of the last frame. One frame of kStep
  // fixes that amount, so each case knows what a single call adds.
  Frames(1, kStep);
  auto drag = [](float angle) { return Ravik::InputSystem::DragEventData::CreateDummyDragData(angle); };
  rowan->runtimeState->isInBattle = false;
  // Each case starts from a given lasting time and makes one ControlMove call. For the flip, 2.0 -
  // 1/64 = 1.984375 is stored, the call adds 1/64 and reaches 2.0 exactly; the flip then sets the
  // time back to 0. The sector around 180 degrees is open: 165 and 195 fall outside it and clear
  // the 1.5 s already gathered.
  struct Case {
    float angle, lastingBefore;
    bool flips;
    float lastingAfter;
    const char* why;
  } cases[] = {
      {165, 1.5f, false, 0, "the sector's edge resets"},
      {195, 1.5f, false, 0, "the other edge too"},
      {180, 1.99f - kStep, false, 1.99f, "1.99 s does not flip"},
      {180, 2.0f - kStep, true, 0, "2.0 s flips"},
      {170, 2.0f - kStep, true, 0, "inside the sector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A flip lasts until it is reset, so one left from the case before would spoil the next. The
    // reset comes before the lasting time is written, so it cannot wipe the value under test.
    rowan->ResetOppositeMoveFlipCamera();
    rowan->oppositeMoveLasting = c.lastingBefore;
    rowan->ControlMove(drag(c.angle));
    EXPECT_EQ(rowan->isOppositeMoveFlipped, c.flips);
    EXPECT_FLOAT_EQ(rowan->oppositeMoveLasting, c.lastingAfter);
  }
  // Flipped, it stays flipped until the touch ends.
  rowan->ControlMove(drag(10));
  EXPECT_TRUE(rowan->isOppositeMoveFlipped);
  rowan->MouseUp({});
  EXPECT_FALSE(rowan->isOppositeMoveFlipped);
  // In battle it never starts.
  rowan->runtimeState->isInBattle = true;
  rowan->oppositeMoveLasting = 0;
  // 200 calls of 1/64 s make 3.125 s, well over the two seconds, so it is the battle flag that
  // keeps the camera from flipping.
  for (int i = 0; i < 200; ++i) rowan->ControlMove(drag(180));
  EXPECT_FALSE(rowan->isOppositeMoveFlipped);
  EXPECT_EQ(rowan->oppositeMoveLasting, 0);
}

TEST_F(ProjectPlayerControlTest, PiesFollowEnemiesFromBirthToDeath) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* kaede = Kaede();
  ASSERT_TRUE(kaede);
  CharacterBase* husk = Enemy(1011, {0, 0, 3});
  ASSERT_TRUE(husk);
  // Nothing in the test asks for this pie; creating the enemy was enough.
  TargetPieBase* pie = kaede->GetTargetPie(husk);
  ASSERT_TRUE(pie) << "an enemy's birth report gives it a pie";
  EXPECT_EQ(pie->transform()->parent(), kaede->GroundRoot());
  EXPECT_TRUE(kaede->positioningSystem->IsTracking(husk->transform()));
  // Counts the entries for one enemy, because a lookup that returns one pie would not reveal a
  // second.
  auto piesOf = [&](CharacterBase* e) {
    return std::count_if(kaede->targetPieDict.begin(), kaede->targetPieDict.end(),
                         [&](const auto& entry) { return entry.entity.get() == e; });
  };
  kaede->CreateTargetPie(husk);
  EXPECT_EQ(piesOf(husk), 1) << "one pie per enemy";
  kaede->AimSpecifyTarget(husk);
  ASSERT_EQ(kaede->aimingTarget.get(), husk);
  // The pointers to the husk and its pie are still used after the kill. The pie is switched off
  // and kept for reuse, so it can still be asked whether it is active.
  KillCharacter(husk);
  EXPECT_FALSE(kaede->GetTargetPie(husk));
  EXPECT_FALSE(kaede->positioningSystem->IsTracking(husk->transform())) << "the corpse's track goes with its pie";
  EXPECT_FALSE(kaede->aimingTarget) << "the player does not aim at a corpse";
  EXPECT_FALSE(pie->gameObject()->activeSelf()) << "back in the pool";
}

TEST_F(ProjectPlayerControlTest, AimLookAtFollowsTheTargetsCentre) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* kaede = Kaede();
  auto* ex = dynamic_cast<CharacterSetupEx_Project*>(kaede->rig->setupEX.get());
  ASSERT_TRUE(ex && ex->headLookAt);
  CharacterBase* husk = Enemy(1011, {0, 0, 3});
  kaede->AimSpecifyTarget(husk);
  // The expected point comes from the enemy's own mapping and not from Kaede's, with the fallback
  // for a model that has no centre set.
  GeneralCharacterMapping* mapping = nullptr;
  ASSERT_TRUE(husk->rig->TryGetMapping(mapping));
  EXPECT_EQ(ex->headLookAt->target.get(), mapping->CenterOrFallback());
  // Clearing the aim does not clear the look target, so code that drops a target must not count on
  // the head turning away by itself.
  kaede->AimSpecifyTarget(nullptr);
  EXPECT_EQ(ex->headLookAt->target.get(), mapping->CenterOrFallback()) << "no new target leaves the look alone";
}

TEST_F(ProjectPlayerControlTest, FinisherOnABrokenWarden) {
  ASSERT_TRUE(ReadyRun({101}));
  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  CharacterBase* warden = BrokenWarden();
  // The buff is a result of the posture break in BrokenWarden, and it is the state that the tap
  // looks for.
  ASSERT_TRUE(warden && Has(warden, "Finishable"));
  auto* mapping = dynamic_cast<CharacterMappingProject*>(warden->rig->mapping.get());
  ASSERT_TRUE(mapping && mapping->finishAttackPos);
  const Engine::Vector3 point = mapping->finishAttackPos->position();
  const float mpBefore = kaede->CurrentMPValue();
  // 50 MP are taken away first, so the 10 that the finisher gives have room and can be seen in the
  // total.
  kaede->mpBar->ModifyValue(-50, {});
  const float startDistance = (kaede->transform()->position() - point).magnitude();
  // If Kaede already stood at the point, the later check for under 0.1 would pass without any
  // movement, so the test demands a real distance first.
  ASSERT_GT(startDistance, 0.5f);
  kaede->Tap();
  EXPECT_FALSE(kaede->isReceivingInput) << "control is off while the finisher runs";
  ASSERT_TRUE(kaede->_activeFinisherKey);
  EXPECT_TRUE(Has(warden, "Finishing"));
  EXPECT_FALSE(Has(warden, "Finishable"));
  EXPECT_TRUE(warden->GetInterrupt("PostureBreakExtend"));
  EXPECT_EQ(kaede->lastSkillID, 22) << "the finisher's skill";
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), mpBefore - 50 + 10);
  Seconds(0.25f);
  Engine::Vector3 off = kaede->transform()->position() - point;
  // Height is left out, so just the distance on the ground counts.
  off.y = 0;
  EXPECT_LT(off.magnitude(), 0.1f) << "at the finisher point after 0.2 s (the agents' spacing aside)";
  const std::string attacker = StateOf(kaede);
  const std::string victim = StateOf(warden);
  ASSERT_TRUE(attacker == "FinishAttack1" || attacker == "FinishAttack2") << attacker;
  // "FinishAttack" has 12 letters, so substr(12) leaves the number: "FinishAttack2" gives "2", and
  // the victim has to be in "Finished2". Which of the two numbers comes up is left open, but both
  // sides have to share it.
  EXPECT_EQ(victim, "Finished" + attacker.substr(12)) << "the pair of one number";
  EXPECT_EQ(*kaede->_activeFinisherKey, attacker);

  // Real time, whatever the time scale: control is back 3.5 s later and the hold is undone.
  Engine::Time::SetTimeScale(0.05f);
  Seconds(3.2f);
  EXPECT_FALSE(kaede->isReceivingInput);
  Seconds(0.2f);
  EXPECT_TRUE(kaede->isReceivingInput);
  EXPECT_FALSE(kaede->_activeFinisherKey);
  EXPECT_FALSE(Has(warden, "Finishing"));
  EXPECT_FALSE(warden->GetInterrupt("PostureBreakExtend"));
  // The time scale is static and would otherwise slow down whatever runs next.
  Engine::Time::SetTimeScale(1);
}

// The same finisher at normal speed. Here the skill itself ends within 3 s, ahead of the 3.5 s
// timer that the test above relies on.
TEST_F(ProjectPlayerControlTest, AFinisherSkillThatEndsGivesControlBackBeforeTheSafety) {
  ASSERT_TRUE(ReadyRun({101}));
  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  CharacterBase* warden = BrokenWarden();
  ASSERT_TRUE(warden);
  // The capture has to be in place before the tap, so that it covers the whole life of the timer.
  Engine::LogCapture log;
  kaede->Tap();
  ASSERT_FALSE(kaede->isReceivingInput);
  Seconds(3.0f);
  EXPECT_TRUE(kaede->isReceivingInput) << "the skill's end gave control back";
  EXPECT_FALSE(kaede->_activeFinisherKey);
  EXPECT_FALSE(kaede->_finishSafetyTween.IsActive()) << "the safety timer stopped with it";
  // This carries the time to 4 s, past the moment at which a timer still running would have fired
  // and left its "SafetyCleanup" line.
  Seconds(1.0f);
  EXPECT_EQ(LinesWith(log, "SafetyCleanup"), 0);
}

TEST_F(ProjectPlayerControlTest, FinisherEntryGuards) {
  ASSERT_TRUE(ReadyRun({101}));
  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  CharacterBase* warden = BrokenWarden();
  ASSERT_TRUE(warden);

  // Input off, or the old touch mode off: nothing.
  kaede->DisableControl();
  kaede->Tap();
  EXPECT_TRUE(Has(warden, "Finishable"));
  kaede->EnableControl();
  Ravik::InputSystem::InputController::EnableOldTouchMode = false;
  kaede->Tap();
  EXPECT_TRUE(Has(warden, "Finishable"));
  // The switch is static, so it goes back on before the next case, which has to fail because of
  // the empty list and not because of the touch mode.
  Ravik::InputSystem::InputController::EnableOldTouchMode = true;

  // An empty number list never finishes: control stays on and the tap reaches the state.
  auto* mapping = dynamic_cast<CharacterMappingProject*>(warden->rig->mapping.get());
  mapping->finishAttackNo.clear();
  kaede->Tap();
  EXPECT_TRUE(kaede->isReceivingInput);
  EXPECT_TRUE(Has(warden, "Finishable"));
  // One number in the list makes the pair certain, so the last check can name "FinishAttack2"
  // outright.
  mapping->finishAttackNo = {2};

  // Aimed at an enemy that is not finishable: the finishable one becomes the aim and is finished.
  CharacterBase* other = Enemy(1021, {-2, 0, 0});
  kaede->AimSpecifyTarget(other);
  kaede->Tap();
  EXPECT_EQ(kaede->aimingTarget.get(), warden) << "re-targeted to the finishable enemy";
  EXPECT_TRUE(kaede->isAimingLockOn);
  EXPECT_TRUE(Has(warden, "Finishing"));
  EXPECT_EQ(*kaede->_activeFinisherKey, "FinishAttack2") << "a single number always plays its pair";
}

TEST_F(ProjectPlayerControlTest, SwipeFinisherCastsTheFinishSkillOrGivesControlBack) {
  ASSERT_TRUE(ReadyRun({101}));
  // This control sits on a character from Spawn and not on the run's Kaede, so the birth delay has
  // to be waited out for it separately.
  auto* player = Spawn<CharacterControl_FinishAttackSwipe>(Row(1001));
  ASSERT_TRUE(player);
  Seconds(1.6f);
  CharacterBase* warden = Enemy(1021, {0, 0, 2});
  // Enemy() places the Warden relative to the run's character. It is moved here to 30 units from
  // the spawned player, out of the finish skill's reach.
  warden->WarpTo(player->transform()->position() + Engine::Vector3(0, 0, 30));
  warden->transform()->SetPosition(player->transform()->position() + Engine::Vector3(0, 0, 30));
  warden->AddInterrupt("PostureBreak", {5.0f});
  player->AimSpecifyTarget(warden);
  // The angle is measured from the Y axis: 90 degrees gives X = sin 90 = 1 and Y = cos 90 = 0. In
  // floating point the cosine comes out as a tiny remainder and not an exact 0, hence the
  // tolerance on Y.
  player->Swipe(90);
  EXPECT_FLOAT_EQ(player->AnimControl()->animator->GetFloat("SwipeDirectionX"), 1);
  EXPECT_NEAR(player->AnimControl()->animator->GetFloat("SwipeDirectionY"), 0, 1e-6f);

  // Out of the finish skill's reach: the finishable mark goes, control comes back at once.
  player->Tap();
  EXPECT_FALSE(Has(warden, "Finishable"));
  EXPECT_TRUE(player->isReceivingInput);
  EXPECT_NE(player->lastSkillID, 22);

  // In reach: the skill bound to "FinishAttack" is cast with control off.
  warden->BuffControl()->AddBuff("Finishable", nullptr, 1);
  warden->WarpTo(player->transform()->position() + Engine::Vector3(0, 0, 2));
  warden->transform()->SetPosition(player->transform()->position() + Engine::Vector3(0, 0, 2));
  player->Tap();
  EXPECT_EQ(player->lastSkillID, 22);
  EXPECT_FALSE(player->isReceivingInput);
}

TEST_F(ProjectPlayerControlTest, EveryDeathGivesTheFinisherControlMP) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_FinishAttack* kaede = Kaede();
  // The finisher control starts with a full bar, so it is emptied to make the gain from one death
  // visible: a twenty-fifth of the maximum.
  kaede->mpBar->ModifyValue(-kaede->MaxMPValue(), {});
  CharacterBase* husk = Enemy(1011, {0, 0, 3});
  ASSERT_TRUE(kaede->GetTargetPie(husk));
  KillCharacter(husk);
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), kaede->MaxMPValue() / 25);
  // The pie goes too, so the MP gain comes on top of the usual clean-up after a death and does not
  // replace it.
  EXPECT_FALSE(kaede->GetTargetPie(husk));
}

TEST_F(ProjectPlayerControlTest, StageEndRunReachesThePortalAndGivesControlBack) {
  ASSERT_TRUE(ReadyRun({101, 102}));
  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  Engine::GameObject* goal = world().CreateGameObject("Goal");
  goal->transform()->SetPosition(kaede->transform()->position() + Engine::Vector3(0, 0, 6));
  int ended = 0;
  // Scene loads are compared with the count taken here, since starting the run may already have
  // caused some.
  const int loads = host_->Count("StartLoadScene");
  // The last argument is called when the run is over. The test counts the calls, so a second one
  // would show up as well.
  kaede->MoveToTargetPosition(goal->transform(), 99, [&] { ++ended; });
  EXPECT_FALSE(kaede->isReceivingInput);
  EXPECT_EQ(host_->Count("PopChestNoti"), 1);
  Frames(1);
  EXPECT_EQ(StateOf(kaede), "WinAnimation");
  // With the single frame before it, this look comes just ahead of 2.6 s and the next one 0.1 s
  // later, just after it.
  Seconds(2.55f);
  EXPECT_EQ(host_->Count("StartLoadScene"), loads);
  Seconds(0.1f);
  EXPECT_EQ(host_->Count("StartLoadScene"), loads + 1) << "the run flow hears the portal reached 2.6 s in";
  // This brings the time to about 3.25 s, where the run is still going. The last 0.1 s crosses 3.3
  // s, and the callback and the return of control are seen together.
  Seconds(0.6f);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(kaede->isReceivingInput);
  Seconds(0.1f);
  EXPECT_EQ(ended, 1) << "3.3 s in all";
  EXPECT_TRUE(kaede->isReceivingInput);
}

// The game's kill cam walk is that run, to the battlefield's first end point; the camera goes
// off when the run ends.
TEST_F(ProjectPlayerControlTest, TheKillCamWalkIsTheStageEndRun) {
  ASSERT_TRUE(ReadyRun({101, 102}));
  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  // The kill cam reaches the walk through a static function that is set from outside the
  // controller, so the test first makes sure that one is there.
  ASSERT_TRUE(NewKillCamController::walk) << "installed with the game's classes";
  ASSERT_FALSE(project_->battleField()->endPointList.empty());
  Engine::GameObject* go = world().CreateGameObject("KillCam");
  auto* killCam = go->AddComponent<NewKillCamController>();
  Engine::GameObject* camGo = world().CreateGameObject("KillVCam");
  // The camera object starts switched off, so its being active after OnKillCamStart can be put
  // down to that call.
  killCam->killCamVirtualCamera = camGo->AddComponent<Engine::VirtualCamera>();
  camGo->SetActive(false);
  const int loads = host_->Count("StartLoadScene");

  killCam->OnKillCamStart();
  EXPECT_TRUE(camGo->activeSelf());
  EXPECT_FALSE(kaede->isReceivingInput);
  // The looks use the same times as the portal test above: about 2.55 and 2.65 s around the
  // portal, then 3.25 and 3.35 s around the end of the run.
  Seconds(2.55f);
  EXPECT_EQ(host_->Count("StartLoadScene"), loads);
  Seconds(0.1f);
  EXPECT_EQ(host_->Count("StartLoadScene"), loads + 1) << "the run flow hears the portal reached";
  Seconds(0.6f);
  EXPECT_TRUE(camGo->activeSelf());
  Seconds(0.1f);
  EXPECT_FALSE(camGo->activeSelf()) << "3.3 s in all";
  EXPECT_TRUE(kaede->isReceivingInput);

  // Rowan's plain project control has no such run: no walk, the camera stays off.
  NewKillCamController::WalkFunction walk = NewKillCamController::walk;
  // The function is called directly with an empty callback, and false tells the caller that no
  // walk was started.
  EXPECT_FALSE(walk(Rowan(), project_->battleField()->endPointList.front().get(), {}));
}

// The finisher's set-up reads the interactive hit-stop's factor from the remote value (1 by
// default, 0 for text that is not a number); a drag ends a running hit-stop.
TEST_F(ProjectPlayerControlTest, FinisherTakesTheRemoteHitStopFactorAndADragEndsTheHitStop) {
  // The value is set and the config made ready before the run starts, because Kaede's control is
  // set up during ReadyRun and the value is read there.
  Engine::RemoteConfig::SetValue("RedEyeSpeedEffectTimeModifier", "0.5");
  Engine::RemoteConfig::MakeReady();
  ASSERT_TRUE(ReadyRun({101}));
  EXPECT_FLOAT_EQ(ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier, 0.5f);
  // Each Spawn runs the set-up again and so reads the remote value afresh. The factor is static:
  // the latest set-up decides it for all characters, and after the loop it stands at 1.5.
  for (const auto& [text, expected] : {std::pair{"abc", 0.0f}, std::pair{"", 0.0f}, std::pair{"1.5", 1.5f}}) {
    Engine::RemoteConfig::SetValue("RedEyeSpeedEffectTimeModifier", text);
    ASSERT_TRUE(Spawn<CharacterControl_FinishAttack>(Row(1001)));
    EXPECT_FLOAT_EQ(ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier, expected) << text;
  }

  IdleKaede();
  CharacterControl_FinishAttack* kaede = Kaede();
  Engine::Animator* animator = kaede->AnimControl()->animator.get();
  // The speed is taken before the hit-stop, so the test can tell a true restore from a reset to
  // some fixed number.
  const float original = animator->speed;
  auto* stop = world().CreateGameObject("HitStop")->AddComponent<ActionEvent_AnimatorSpeed>();
  stop->InitWithOwner(kaede, -1, nullptr);
  stop->targetPlaybackSpeed = 0.05f;
  // The hit-stop would last 1 s, but the drag follows without any time passing, so the speed
  // cannot have come back by the action running out.
  stop->lastingTime = 1;
  stop->RunAction();
  ASSERT_FLOAT_EQ(animator->speed, 0.05f);
  Ravik::InputSystem::DragEventData drag;
  drag.angle = 90;
  kaede->Drag(drag, false);
  EXPECT_FLOAT_EQ(animator->speed, original) << "the drag ends the hit-stop";
  // The factor is static, so it is set again here and the 1.5 from the loop does not reach later
  // tests.
  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 0;
}

TEST_F(ProjectPlayerControlTest, ForestallOnlyFromIdleAndTheSquaredDistance) {
  ASSERT_TRUE(ReadyRun({101}));
  auto* player = Spawn<CharacterControl_Forestall>(Row(1001));
  ASSERT_TRUE(player);
  EXPECT_EQ(player->accumulateStatusDict.size(), 1u) << "only the posture gauge";
  EXPECT_FALSE(player->mpBar);
  Seconds(1.6f);
  // The distance is refreshed as frames run, so a frame is needed before each look at it. Without
  // a target, both the field and the animator value are -1.
  Frames(1);
  EXPECT_FLOAT_EQ(player->targerDistanceSqr, -1);
  EXPECT_FLOAT_EQ(player->AnimControl()->animator->GetFloat("TargetDistance"), -1);
  CharacterBase* warden = Enemy(1021, {0, 0, 20});
  warden->WarpTo(player->transform()->position() + Engine::Vector3(0, 0, 3));
  warden->transform()->SetPosition(player->transform()->position() + Engine::Vector3(0, 0, 3));
  player->AimSpecifyTarget(warden);
  Frames(1);
  // At 3 units the value is 3 x 3 = 9. The animator gets the same squared number, so its
  // conditions have to be written against squares.
  EXPECT_NEAR(player->targerDistanceSqr, 9, 0.01f) << "the squared distance";
  EXPECT_NEAR(player->AnimControl()->animator->GetFloat("TargetDistance"), 9, 0.01f);

  warden->WarpTo(player->transform()->position() + Engine::Vector3(0, 0, 2));
  warden->transform()->SetPosition(player->transform()->position() + Engine::Vector3(0, 0, 2));
  warden->BuffControl()->AddBuff("Forestallable", nullptr, 1);
  // One condition is broken at a time: first the wrong state with input on, then the right state
  // with input off. The last tap meets both and casts, so the Warden's distance and its buff were
  // not what held back the first two.
  player->stateMachine->ChangeState("move");
  player->Tap();
  EXPECT_NE(player->lastSkillID, 12102) << "never from the move state";
  player->stateMachine->ChangeState("idle");
  player->DisableControl();
  player->Tap();
  EXPECT_NE(player->lastSkillID, 12102) << "nothing with input off";
  player->EnableControl();
  player->Tap();
  EXPECT_EQ(player->lastSkillID, 12102) << "the skill bound to \"Forestall\"";
  EXPECT_TRUE(dynamic_cast<AttackState*>(player->CurrentState()));
}

TEST_F(ProjectPlayerControlTest, WeaponAppearanceAttachesTwoCopiesOnce) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* rowan = Rowan();
  GeneralCharacterMapping* mapping = nullptr;
  ASSERT_TRUE(rowan->rig->TryGetMapping(mapping));
  // Counts the direct children with a given name, which is how a second copy of a weapon would
  // show up.
  auto named = [](Engine::Transform* parent, const std::string& name) {
    int n = 0;
    for (int i = 0; i < parent->childCount(); ++i) n += parent->GetChild(i)->gameObject()->name() == name;
    return n;
  };
  // Through the buff action: the buff's key names the appearance; "Back" falls back to the centre.
  rowan->BuffControl()->AddBuff("Weapon_EmberBlade", nullptr, 1);
  Engine::Transform* back = mapping->Back_OrFallback();
  Engine::Transform* hand = mapping->Hand_ROrFallback();
  ASSERT_EQ(named(back, "Weapon_EmberBlade"), 1);
  ASSERT_EQ(named(hand, "Weapon_EmberBlade"), 1);
  Engine::Transform* drawn = nullptr;
  // A second walk fetches the hand copy itself, since the count above does not return it.
  for (int i = 0; i < hand->childCount(); ++i)
    if (hand->GetChild(i)->gameObject()->name() == "Weapon_EmberBlade") drawn = hand->GetChild(i);
  EXPECT_FALSE(drawn->gameObject()->activeSelf()) << "the hand copy is hidden";
  rowan->ApplyAppearence("Weapon_EmberBlade");
  EXPECT_EQ(named(back, "Weapon_EmberBlade"), 1) << "a key already attached is skipped";
  // The second row's model is a built-in resource, not an address.
  rowan->ApplyAppearence("Weapon_TidePike");
  EXPECT_EQ(named(back, "Weapon_TidePike"), 1);
  Engine::LogCapture log;
  // An unknown key attaches nothing that the test looks for, but it has to leave exactly one line
  // with the key in the log.
  rowan->ApplyAppearence("Weapon_Nope");
  EXPECT_EQ(LinesWith(log, "Weapon appearance key 'Weapon_Nope' not found in WeaponResourceDataDB."), 1);
  EXPECT_EQ(CharacterControl_Project::LoadAndAttachWeaponModel("", back), nullptr);
  EXPECT_EQ(LinesWith(log, "modelPath is empty."), 1);

  // Part names are case-sensitive: "center" gives the mapping's centre, while "Center" gives the
  // body, just as the unknown "Tail" does. An empty name means the right hand. The lower-case
  // "center" and "back" read the fields directly, without a fallback, so for them the result is
  // null when the field is not set.
  struct Case {
    const char* part;
    Engine::Transform* expected;
  } cases[] = {{"Center", mapping->BodyOrFallback()}, {"center", mapping->center.get()}, {"", mapping->Hand_ROrFallback()},
               {"L_Hand", mapping->Hand_LOrFallback()}, {"Head", mapping->HeadOrFallback()},
               {"back", mapping->back.get()},     {"Tail", mapping->BodyOrFallback()}};
  for (const Case& c : cases)
    EXPECT_EQ(CharacterControl_Project::ResolveWeaponPartTransform(mapping, c.part), c.expected) << "'" << c.part << "'";
  EXPECT_EQ(CharacterControl_Project::ResolveWeaponPartTransform(nullptr, "Body"), nullptr);
}

// This one needs no run, since the function works on bare transforms in the test world.
TEST_F(ProjectPlayerControlTest, MatchWorldScaleDividesByTheParentsScale) {
  Engine::GameObject* source = world().CreateGameObject("Source");
  source->transform()->SetLocalScale({2, 3, 4});
  Engine::GameObject* parent = world().CreateGameObject("Parent");
  Engine::GameObject* target = world().CreateGameObject("Target", parent->transform());
  parent->transform()->SetLocalScale({1, 1, 1});
  CharacterControl_Project::MatchWorldScale(source->transform(), target->transform());
  EXPECT_EQ(target->transform()->localScale(), Engine::Vector3(2, 3, 4));
  // The local scale becomes the source's scale divided by the parent's on each axis: 2 / 2 = 1 and
  // 4 / 0.5 = 8. On the middle axis the parent is 0, and the result is set to 0 in place of a
  // division by zero.
  parent->transform()->SetLocalScale({2, 0, 0.5f});
  CharacterControl_Project::MatchWorldScale(source->transform(), target->transform());
  EXPECT_EQ(target->transform()->localScale(), Engine::Vector3(1, 0, 8)) << "a zero axis gives 0";
  // Without a parent there is nothing to divide by, so the source's scale is taken over as it is.
  target->transform()->SetParent(nullptr);
  CharacterControl_Project::MatchWorldScale(source->transform(), target->transform());
  EXPECT_EQ(target->transform()->localScale(), Engine::Vector3(2, 3, 4));
  // A missing source has no result to compare; the case passes if the call returns.
  CharacterControl_Project::MatchWorldScale(nullptr, target->transform());
}

TEST_F(ProjectPlayerControlTest, WeaponGlowFollowsTheDefaultSkillsMP) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterControl_Project* kaede = Kaede();
  // The glow depends on the cost of the default skill, so the skill is set before the weapon is
  // attached and before the glow connects to it.
  kaede->rig->defaultSkillID = 11002;  // Rising Blade: 30 MP
  kaede->ApplyAppearence("Weapon_EmberBlade");
  GeneralCharacterMapping* mapping = nullptr;
  kaede->rig->TryGetMapping(mapping);
  WeaponAppearence* glow = nullptr;
  Engine::Transform* back = mapping->Back_OrFallback();
  // Looks on the back copy for the child that carries the glow component.
  for (int i = 0; i < back->childCount(); ++i)
    if (auto* w = back->GetChild(i)->gameObject()->GetComponent<WeaponAppearence>()) glow = w;
  ASSERT_TRUE(glow && glow->skillFXObject);
  // The glow finds its character as frames run, so one frame has to pass before that link can be
  // checked.
  Frames(1);
  ASSERT_EQ(glow->character.get(), kaede);
  // This change does two jobs: it empties the bar and it is the first MP change that the glow
  // hears, which links it to the skill without lighting it.
  kaede->mpBar->ModifyValue(-kaede->MaxMPValue(), {});
  EXPECT_FALSE(glow->skillFXObject->activeSelf()) << "the first change only connects";
  ASSERT_TRUE(glow->connectedSkillControl);
  // 30 MP is exactly the cost, so the glow comes on at the cost and not just above it. Taking 15
  // away leaves 15, which is too little, and it goes off again.
  kaede->mpBar->ModifyValue(30, {});
  EXPECT_TRUE(glow->skillFXObject->activeSelf());
  kaede->mpBar->ModifyValue(-15, {});
  EXPECT_FALSE(glow->skillFXObject->activeSelf());
}

}  // namespace

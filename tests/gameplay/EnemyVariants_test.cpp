/*
 * Runs the shipped enemies and the supporter inside a real battle and checks how they react to
 * hits, aiming, targeting and clean-up. Each test first brings up a run with ReadyRun, spawns its
 * characters through the battlefield or the run's setting, and then drives them by hand. Hits skip
 * the damage formula: the helper hands a ready damage number straight to the victim, whose
 * reaction may cut it to 0. Block count, interrupts and buffs stay on the enemy between hits, so
 * the order of the lines within a test matters.
 */
#include <gtest/gtest.h>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_FinishAttack.h"
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HeadLookAt.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "engine/render/Camera.h"
#include "engine/assets/AssetTypes.h"
#include "engine/bt/BehaviorTree.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// A player control standing in for the full finisher control: it records the preparation.
class FinisherStandIn : public CharacterBase, public IFinishTargetPreparer {
 public:
  // Not owned. Tests set it back to null before a hit that must not prepare anything.
  EntityBase* prepared = nullptr;
  void FinishTargetPrepare(EntityBase* target) override { prepared = target; }
};

class EnemyVariantTest : public GamePlayTest {
 protected:
  // Makes a new enemy on each call and needs a ready run. The result is null if the spawn fails or
  // the enemy has another control class, so callers assert it before use.
  NPCControl_Duelkin* Warden() {
    CharacterBase* c = project_->battleField()->CreateEnemyInstance(1021, Spot(1)->transform(), false);
    return dynamic_cast<NPCControl_Duelkin*>(c);
  }

  // The formula stays unset, since Hit supplies the damage itself; the stagger strength and the
  // tags are what the reactions here depend on.
  std::shared_ptr<Data::AttackDataEx> Attack(float stagger, std::vector<std::string> tags = {}) {
    auto a = std::make_shared<Data::AttackDataEx>();
    a->staggerStrength = stagger;
    a->tagList = std::move(tags);
    return a;
  }

  // One hit's reaction on the enemy, as the battle resolves it; the damage after the reaction.
  int Hit(CharacterBase* victim, int damage, std::shared_ptr<Data::AttackDataEx> attack,
          CharacterBase* attacker = nullptr) {
    DamageInfo info;
    // Without a given attacker the run's current character strikes, so project_ must be set by
    // then.
    info.attacker = attacker ? attacker : project_->character.get();
    info.victimBase = victim;
    info.damage = damage;
    info.SetAttackData(std::move(attack));
    // The victim gets a pointer to the info and may rewrite its damage: 0 afterwards means the hit
    // was blocked or parried, an unchanged number that it landed in full.
    victim->ResolveDamageInfoEffect(&info);
    return info.damage;
  }

  void Give(CharacterBase* c, const char* buff) { c->BuffControl()->AddBuff(buff, nullptr, 1); }
  bool Has(CharacterBase* c, const char* buff) { return c->BuffControl()->GetBuffEntry(buff) != nullptr; }
};

TEST_F(EnemyVariantTest, ShippedEnemiesUseTheGameControlsAndPoints) {
  ASSERT_TRUE(ReadyRun());
  CharacterBase* husk = project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false);
  EXPECT_TRUE(dynamic_cast<NPCControl_Common*>(husk));
  NPCControl_Duelkin* warden = Warden();
  ASSERT_TRUE(warden);
  // rfind with position 0 tests for a prefix, so whatever follows "Warden" in the name is ignored.
  EXPECT_EQ(warden->gameObject()->name().rfind("Warden", 0), 0u) << "a name without ')' stays";
  CharacterMappingProject* mapping = nullptr;
  ASSERT_TRUE(warden->rig->TryGetMapping(mapping));
  EXPECT_TRUE(mapping->finishAttackPos);
  EXPECT_EQ(mapping->finishAttackNo, (std::vector<int>{1, 2}));
  ASSERT_TRUE(mapping->ParryPosition);
  EXPECT_EQ(mapping->ParryPosition->gameObject()->name(), "ParryPosition");
  // The parry test looks its counter skill up by this key, so the shipped data has to resolve it
  // to a real id.
  EXPECT_GT(warden->GetSkillIDByAnimatorKey("Counter"), 0);
  for (const char* key : {"Posture", "Burn", "Erode", "Wet"}) EXPECT_TRUE(warden->accumulateStatusDict.contains(key)) << key;
  ASSERT_TRUE(warden->hpBar);
  EXPECT_TRUE(warden->postureBar);
  EXPECT_FLOAT_EQ(warden->postureBar->maxValue, 50);
  EXPECT_FLOAT_EQ(warden->hpBar->transform()->localPosition().y, 1.7f);
}

TEST_F(EnemyVariantTest, DuelkinBlocksStrongHitsWhenFree) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  // The Warden's stagger threshold is 60.
  EXPECT_EQ(Hit(w, 10, Attack(100)), 10) << "10 damage is never blocked";
  EXPECT_EQ(w->blockCount, 0);
  // The base case for the refusals below: damage above 10, stagger above 60, not attacking, no
  // forbidding tag or buff. The lines after it break one of these conditions at a time.
  EXPECT_EQ(Hit(w, 11, Attack(100)), 0) << "11 can be";
  EXPECT_EQ(w->blockCount, 1);
  // 60 against a threshold of 60: the comparison is strict, so equal stagger lands in full.
  EXPECT_EQ(Hit(w, 50, Attack(60)), 50) << "stagger not above the threshold";
  w->runtimeState->isAttacking = true;
  EXPECT_EQ(Hit(w, 50, Attack(100)), 50) << "no block while attacking";
  // Cleared again so that the next hit is refused for its tag and not for the attack.
  w->runtimeState->isAttacking = false;
  EXPECT_EQ(Hit(w, 50, Attack(100, {"CannotParry"})), 50);
  // The buff is spelled "CanNotParry" and the attack tag "CannotParry"; they are separate strings
  // and both must stay as they are. The buff comes last because it remains on the enemy.
  Give(w, "CanNotParry");
  EXPECT_EQ(Hit(w, 50, Attack(100)), 50);
  // Still 1 from the single block above: hits that land don't count.
  EXPECT_EQ(w->blockCount, 1);
}

TEST_F(EnemyVariantTest, DuelkinParriesTwiceThenCounters) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  Give(w, "CanParry");
  // The tree has to be running before the counter, or finding it disabled later would prove
  // nothing.
  Frames(10);  // the tree is on after the born delay
  ASSERT_TRUE(w->behaviorTree->enabled());
  const int counter = w->GetSkillIDByAnimatorKey("Counter");

  // With "CanParry" the count runs 1, 2, 3 over these hits. From two parries on, the next one is
  // answered with the counter; the "CannotCounter" tag puts that off and parries once more, so the
  // counter falls on the fourth hit.
  EXPECT_EQ(Hit(w, 50, Attack(100)), 0);
  EXPECT_EQ(Hit(w, 50, Attack(100, {"CannotCounter"})), 0);
  EXPECT_EQ(Hit(w, 50, Attack(100, {"CannotCounter"})), 0) << "CannotCounter parries the third";
  EXPECT_EQ(w->blockCount, 3) << "and the count goes on";
  EXPECT_NE(w->lastSkillID, counter);
  EXPECT_EQ(Hit(w, 50, Attack(100)), 0);
  EXPECT_EQ(w->blockCount, 0) << "the counter resets the count";
  EXPECT_EQ(w->lastSkillID, counter);
  EXPECT_TRUE(w->GetSkillControl(counter)->skillOn);
  EXPECT_FALSE(w->behaviorTree->enabled()) << "the AI waits for the counter";
  // The counter ends through its own animation, so frames are run until the tree is back, with 120
  // as the limit that turns a hang into a failure.
  EXPECT_TRUE(FramesUntil([&] { return w->behaviorTree->enabled(); }, 120))
      << "and comes back when the counter's clip ends it";
  EXPECT_FALSE(w->GetSkillControl(counter)->skillOn);

  // Block, block, counter.
  EXPECT_EQ(Hit(w, 50, Attack(100)), 0);
  EXPECT_EQ(Hit(w, 50, Attack(100)), 0);
  EXPECT_EQ(w->blockCount, 2);
  // Hits land in full while this flag is set, as the block test shows, so it is cleared to let the
  // third hit reach the counter.
  w->runtimeState->isAttacking = false;
  EXPECT_EQ(Hit(w, 50, Attack(100)), 0);
  EXPECT_EQ(w->blockCount, 0);
}

TEST_F(EnemyVariantTest, DeflectOnABrokenPosturePreparesOnlyTheFinisher) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  // A bare component without Setup is enough: the Warden needs the attacker's preparer interface
  // and hands itself over as the target.
  auto* finisher = world().CreateGameObject("Finisher")->AddComponent<FinisherStandIn>();
  w->AddInterrupt("PostureBreak");
  ASSERT_TRUE(w->GetInterrupt("PostureBreak"));
  CharacterBase* rowan = nullptr;
  // The dictionary may hold empty entries or players without data, so both are checked before the
  // id is compared.
  for (const auto& [id, player] : project_->playerDict)
    if (player && player->characterData && player->characterData->id == 1002) rowan = player.get();
  ASSERT_TRUE(rowan && !dynamic_cast<IFinishTargetPreparer*>(rowan)) << "Rowan has the plain project control";
  // The attacker has no preparer interface, so the deflect must pass without a preparation and
  // still without a stagger.
  Hit(w, 50, Attack(100, {"Deflect"}), rowan);
  EXPECT_FALSE(w->GetInterrupt("Stagger")) << "no hit reaction while broken";
  Hit(w, 50, Attack(100, {"Deflect"}), finisher);
  EXPECT_EQ(finisher->prepared, w);
  EXPECT_FALSE(w->GetInterrupt("Stagger"));
  // The pointer still holds the Warden from the deflect; cleared, it shows whether the plain hit
  // prepares anything.
  finisher->prepared = nullptr;
  Hit(w, 50, Attack(100), finisher);
  EXPECT_EQ(finisher->prepared, nullptr) << "only a deflect";
}

// Kaede's own control is the finisher the Warden finds: a deflect on its broken posture turns
// her to the finisher point's facing, aims her at the Warden and plays "FinishPrepare".
TEST_F(EnemyVariantTest, DeflectOnABrokenWardenPreparesKaedesFinisher) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  auto* kaede = dynamic_cast<CharacterControl_FinishAttack*>(project_->character.get());
  ASSERT_TRUE(kaede);
  CharacterMappingProject* mapping = nullptr;
  ASSERT_TRUE(w->rig->TryGetMapping(mapping) && mapping->finishAttackPos);
  // A known start: yaw 90, no aim and the trigger reset, so that the checks below read what the
  // hits did and not what spawning left behind.
  kaede->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  kaede->AimSpecifyTarget(nullptr);
  Engine::Animator* animator = kaede->AnimControl()->animator.get();
  animator->ResetTrigger("FinishPrepare");

  Hit(w, 50, Attack(100, {"Deflect"}), kaede);
  EXPECT_FALSE(animator->GetBool("FinishPrepare")) << "not broken: no preparation";
  EXPECT_NE(kaede->aimingTarget.get(), w);

  // The first hit came before the break and may have staggered the Warden. Removing that makes the
  // last check speak for the second hit alone.
  w->RemoveInterrupt("Stagger");
  w->AddInterrupt("PostureBreak");
  Hit(w, 50, Attack(100, {"Deflect"}), kaede);
  // No frame runs between the hit and this read, so the animator has had no update in which to use
  // the trigger up.
  EXPECT_TRUE(animator->GetBool("FinishPrepare"));
  EXPECT_EQ(kaede->aimingTarget.get(), w);
  EXPECT_LT(Engine::Quaternion::Angle(kaede->transform()->rotation(), mapping->finishAttackPos->rotation()), 0.01f);
  EXPECT_FALSE(w->GetInterrupt("Stagger"));
}

// The head follows the aim: the Warden looks toward the battle camera, an ordinary enemy at its
// target's centre; losing the target leaves the look where it was.
TEST_F(EnemyVariantTest, HeadLookAtFollowsTheAim) {
  ASSERT_TRUE(ReadyRun());
  CharacterBase* kaede = project_->character.get();
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  auto* ex = dynamic_cast<CharacterSetupEx_Project*>(w->rig->setupEX.get());
  ASSERT_TRUE(ex && ex->headLookAt) << "the shipped Warden carries a head look-at";
  w->AimSpecifyTarget(kaede);
  Engine::Transform* camera = project_->cameraSystem()->gamePlayBaseCamera->transform();
  EXPECT_EQ(ex->headLookAt->target.get(), camera);
  w->AimSpecifyTarget(nullptr);
  EXPECT_EQ(ex->headLookAt->target.get(), camera);

  auto* husk = dynamic_cast<NPCControl_Common*>(
      project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false));
  ASSERT_TRUE(husk);
  // The test builds the look-at for the Husk by hand: a child object carrying both the extended
  // setup and the head component.
  Engine::GameObject* head = world().CreateGameObject("HuskEx");
  head->transform()->SetParent(husk->transform(), false);
  auto* huskEx = head->AddComponent<CharacterSetupEx_Project>();
  huskEx->headLookAt = head->AddComponent<Engine::HeadLookAt>();
  // The setup must be on the rig before the aim, because aiming is the step that passes the look
  // target on.
  husk->rig->setupEX = huskEx;
  husk->AimSpecifyTarget(kaede);
  GeneralCharacterMapping* mapping = nullptr;
  ASSERT_TRUE(kaede->rig->TryGetMapping(mapping));
  EXPECT_EQ(huskEx->headLookAt->target.get(), mapping->CenterOrFallback());
}

TEST_F(EnemyVariantTest, MarksShowOnlyForThePlayerParty) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  // Being targeted by another party must not even create the mark or the indicator, hence the null
  // checks instead of a check for hidden objects.
  w->OnTargeted_On(EntityParty::Enemy);
  w->OnTargeted_On(EntityParty::Ally);
  EXPECT_FALSE(w->targetMark);
  EXPECT_FALSE(w->targetIndicator);
  // Given before the targeting, so the kill icon is expected as soon as the indicator appears.
  Give(w, "Finishable");
  w->OnTargeted_On(EntityParty::Player);
  ASSERT_TRUE(w->targetMark);
  ASSERT_TRUE(w->targetIndicator);
  EXPECT_TRUE(w->targetMark->gameObject()->activeSelf());
  EXPECT_TRUE(w->targetIndicator->gameObject()->activeSelf());
  ASSERT_TRUE(w->targetIndicator->canKillIcon);
  EXPECT_TRUE(w->targetIndicator->canKillIcon->activeSelf()) << "Finishable shows the kill icon";
  EXPECT_EQ(w->postureBar->targetIndicator.get(), w->targetIndicator.get());
  EXPECT_TRUE(w->hpBar->ForegroundParent()->activeSelf());
  // Losing the target hides the mark, the indicator and the bar but keeps the objects, which is
  // why the pointers can still be followed below.
  w->OnTargeted_Off();
  EXPECT_FALSE(w->targetMark->gameObject()->activeSelf());
  EXPECT_FALSE(w->targetIndicator->gameObject()->activeSelf());
  EXPECT_FALSE(w->hpBar->ForegroundParent()->activeSelf());
}

TEST_F(EnemyVariantTest, CommonEnemyTakesPostureAndNoReactionWhileBroken) {
  ASSERT_TRUE(ReadyRun());
  auto* husk = dynamic_cast<NPCControl_Common*>(
      project_->battleField()->CreateEnemyInstance(1011, Spot(1)->transform(), false));
  ASSERT_TRUE(husk);
  auto attack = Attack(100);
  attack->postureDamage = 20;
  Hit(husk, 5, attack);
  // Hit runs no damage calculation, so this posture comes from the victim's own handling of the
  // attack record: 0 + 20.
  EXPECT_FLOAT_EQ(husk->accumulateStatusDict.at("Posture")->currentAccumulatedValue, 20);
  EXPECT_TRUE(husk->GetInterrupt("Stagger")) << "stagger 100 over the Husk's 10";
  // The stagger of the first hit has to go, or the check after the second hit would find the old
  // one.
  husk->RemoveInterrupt("Stagger");
  husk->AddInterrupt("PostureBreak");
  Hit(husk, 5, attack);
  EXPECT_FALSE(husk->GetInterrupt("Stagger"));
  EXPECT_FLOAT_EQ(husk->accumulateStatusDict.at("Posture")->currentAccumulatedValue, 20) << "no posture while broken";
}

TEST_F(EnemyVariantTest, DuelkinCorpseReturnsAndSetUpStartsTheCountOver) {
  ASSERT_TRUE(ReadyRun());
  NPCControl_Duelkin* w = Warden();
  ASSERT_TRUE(w);
  Give(w, "CanParry");
  Hit(w, 50, Attack(100));
  Hit(w, 50, Attack(100));
  EXPECT_EQ(w->blockCount, 2);
  // Sets the same enemy up again with its own id, data and rig, as reuse would. The count of 2
  // must not survive, or the next life would open with a counter.
  w->Setup(w->instanceID, w->characterData, w->rig.get(), project_);
  EXPECT_EQ(w->blockCount, 0) << "a pooled corpse set up again starts a new series";

  // Taken before the collect call, since w may be gone afterwards. The reference reads false once
  // the object is destroyed, where a plain pointer would dangle.
  const Engine::Ref<Engine::GameObject> go(w->gameObject());
  w->OnCorpseCollect();
  // Gives the destruction a few frames to take effect.
  Frames(3);
  EXPECT_FALSE(go) << "a corpse made outside the pool goes";
}

// ------------------------------------------------------------------ supporters

// The supporter's in-and-out effect keeps its particle systems in a container; the game's
// inspector is made by name and watches the character it is given.
TEST_F(EnemyVariantTest, TheSupporterEffectsContainerAndTheGamesInspector) {
  ASSERT_TRUE(ReadyRun({101}));
  auto asset = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>("GamePlay/VFX/FX_SupporterInOut");
  ASSERT_TRUE(asset && asset->objectTemplate);
  Engine::GameObject* fx = asset->Instantiate();
  auto* container = fx->GetComponent<EffectContainer>();
  ASSERT_TRUE(container);
  // An assertion and not an expectation, because front() on an empty list is undefined.
  ASSERT_EQ(container->psList.size(), 1u);
  EXPECT_EQ(container->psList.front().get(), fx->GetComponent<Engine::ParticleSystem>());
#ifndef KORVANE_SHIPPING
  // The inspector is compiled out of shipping builds, so this half of the test goes with it.
  Engine::GameObject* go = world().CreateGameObject("Inspector");
  auto* inspector = dynamic_cast<CharacterRuntimeInspector_Project*>(
      go->AddComponent("Ravik.GamePlay.CharacterRuntimeInspector_Project"));
  ASSERT_TRUE(inspector);
  EXPECT_TRUE(inspector->currentActiveSkillList.empty());
  inspector->Setup(project_->character.get());
  EXPECT_EQ(inspector->character.get(), project_->character.get());
#endif
}

TEST_F(EnemyVariantTest, SupporterStepsInCastsAndLeaves) {
  auto setting = RunSetting();
  // Character id and skill id. 1002 is also in the default party of RunSetting; the supporter is a
  // separate instance kept in supporterDict.
  setting->supporterDataList.push_back({1002, 12002});
  ASSERT_TRUE(ReadyRun({101, 102, 103}, setting));
  ASSERT_EQ(project_->supporterDict.size(), 1u);
  SupporterControl* s = project_->supporterDict.at(1002).get();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->gameObject()->activeSelf()) << "hidden until called";
  EXPECT_FALSE(project_->CreateSupporter(1002)) << "one per character";
  for (const auto& hurt : s->rig->hurtBoxList) EXPECT_FALSE(hurt->IsDamageColliderEnabled()) << "never hit";
  auto* skill = dynamic_cast<SkillControl*>(s->GetSkillControl(12002));
  ASSERT_TRUE(skill);
  EXPECT_TRUE(skill->ignoreCD && skill->ignoreMP);
  // A long cooldown that would stop a normal cast, so the cast below shows that ignoreCD works.
  skill->attackCD = 99;

  CharacterBase* master = project_->character.get();
  project_->PlaySupporterSkill(1002, 12002);
  EXPECT_TRUE(s->gameObject()->activeSelf());
  const Engine::Transform* m = master->transform();
  // The offset follows the master's facing, so it is worked out from its forward and right vectors
  // and not from world axes.
  const Engine::Vector3 expected = m->position() + m->forward() + m->right();
  EXPECT_NEAR((s->transform()->position() - expected).magnitude(), 0, 0.05f) << "one ahead and one right";
  EXPECT_FALSE(skill->skillOn) << "the cast waits a frame";
  Frames(1);
  EXPECT_TRUE(skill->skillOn) << "whatever the cooldown or MP";
  project_->PlaySupporterSkill(9999, 12002);  // no such supporter: nothing

  // Ends the attack by hand instead of waiting for the clip, so the 0.3 s delay starts at a known
  // frame.
  s->OnAttackEnd(12002);
  EXPECT_FALSE(skill->skillOn);
  EXPECT_FALSE(s->runtimeState->isAttacking);
  Frames(10);
  EXPECT_TRUE(s->gameObject()->activeSelf()) << "still there before 0.3 s";
  // 25 frames in all since the attack ended. The two checks hold as long as 0.3 s falls between
  // frame 10 and frame 25, that is for a frame step between 0.012 s and 0.03 s.
  Frames(15);
  EXPECT_FALSE(s->gameObject()->activeSelf()) << "gone 0.3 s after its attack";
  // Stepping in, casting and leaving must not have switched the damage colliders back on.
  for (const auto& hurt : s->rig->hurtBoxList) EXPECT_FALSE(hurt->IsDamageColliderEnabled());
}

}  // namespace

// The attack action events on the shipped rigs: Kaede's two-hit combo and its hit effect, Rising
// Blade's transferable blow-off, Rowan's chain lightning, projectile events and their count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Buff.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Projectile.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"
#include "combat/GamePlay/Scripts/EnvironmentEffect/Attraction.h"
#include "combat/GamePlay/Scripts/VFX/ChainLightningVFX.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/templates/Templates.h"
#include "engine/core/Transform.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace CharacterTesting;
using BattlefieldTesting::HoldStill;

class AttackEventsTest : public BattlefieldTesting::BattlefieldTest {
 protected:
  GamePlaySystem* Field(std::vector<int> party) { return BakedCourtyard(std::move(party)); }
  static CharacterBase* Husk(GamePlaySystem* s, Engine::Vector3 at) { return PlacedHusk(s, at); }
  template <class T>
  static T* On(CharacterBase* c, const char* path) {
    // The path is resolved from the character's own transform, and a path that isn't there gives
    // null, so callers assert the result before using it.
    Engine::Transform* t = c->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  static Engine::GameObject* Bolt() {
    // An instance may carry the plain name or the clone suffix, so both are tried; null means no
    // bolt is found.
    Engine::GameObject* go = Engine::GameObject::Find("FX_ChainLightning");
    return go ? go : Engine::GameObject::Find("FX_ChainLightning(Clone)");
  }
  std::vector<Engine::GameObject*> Effects(const std::string& name) {
    std::vector<Engine::GameObject*> out;
    for (auto* c : world().FindObjectsOfType<ObjectPool::ObjectPoolAutoCollect>(true))
      if (c->gameObject()->name().find(name) != std::string::npos) out.push_back(c->gameObject());
    return out;
  }
};

// The combo's two direct attacks: each arms the weapon with the skill's id, then fires its fire
// list, then registers itself for the weapon; the hits come back through the lists in order.
TEST_F(AttackEventsTest, KaedesComboArmsFiresRegistersAndHitsTwice) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  // Kaede stands 1 unit from the Husk along z and has no rotation, so the Husk is straight ahead
  // of her for both hits.
  kaede->WarpTo(At(0, -10));
  kaede->transform()->SetRotation(Engine::Quaternion::identity());
  CharacterBase* husk = Husk(s, At(0, -9));
  ASSERT_TRUE(husk);
  Frames(40);
  auto* combo = dynamic_cast<SkillControl*>(kaede->GetSkillControl(11001));
  auto* first = On<ActionEvent_DirectAttack>(kaede, "Skills/Kaede_Combo/Attack");
  auto* second = On<ActionEvent_DirectAttack>(kaede, "Skills/Kaede_Combo/Attack2");
  ASSERT_TRUE(combo && first && second);
  EXPECT_EQ(first->directAttackDataID, 110011);
  EXPECT_EQ(second->directAttackDataID, 110012);
  HitBox* weapon = kaede->rig->hitBoxList.front().get();
  BaseSkill* module = combo->skillModule.get();

  std::vector<std::string> seen;
  for (ActionEvent_DirectAttack* e : {first, second}) {
    const std::string tag = e == first ? "1:" : "2:";
    // The event and its tag are captured by value because they end with each pass of the loop,
    // while the lists call the lambda much later. What is captured by reference lives until the
    // end of the test.
    e->onFireEvent.callbackList.AddListener([&, e, tag] {
      seen.push_back(tag + "fire");
      EXPECT_TRUE(weapon->IsAttacking(11001)) << "armed before the fire list";
      EXPECT_NE(module->AttackEventOf(weapon), e) << "registered after the fire list";
    });
    e->onAttackHitEvent.OnAttackHit.AddListener([&, tag] { seen.push_back(tag + "hit"); });
    e->onAttackHitEvent.OnAttackHitCharacterEvent.AddListener([&, tag] { seen.push_back(tag + "character"); });
    e->onAttackHitEvent.OnAttackDamageDealedEvent.AddListener([&, tag] { seen.push_back(tag + "dealt"); });
  }
  const int hp = husk->characterData->currentHP;
  ASSERT_TRUE(combo->CanAttack());
  combo->Tap();
  // Registration is the last of the three steps of an attack, so once the weapon names the first
  // event its fire list has already run. The same wait on the second event then marks the progress
  // of the combo.
  ASSERT_TRUE(FramesUntil([&] { return module->AttackEventOf(weapon) == first; }, 60)) << "\"hit\" ran the first";
  EXPECT_EQ(first->usedHitBox.get(), weapon);
  ASSERT_TRUE(FramesUntil([&] { return module->AttackEventOf(weapon) == second; }, 60)) << "\"combo\" ran the second";
  Frames(10);
  // A hit on a character reports the general hit, then the character, then the damage dealt. The
  // first attack finishes that whole run before the second one fires.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:fire", "1:hit", "1:character", "1:dealt", "2:fire", "2:hit",
                                            "2:character", "2:dealt"}));
  const int afterTwo = husk->characterData->currentHP;
  EXPECT_LT(afterTwo, hp);

  // Each damaging hit showed a slash from the pool, under the battle's space root, for 2 s.
  std::vector<Engine::GameObject*> slashes = Effects("FX_SlashHit");
  ASSERT_EQ(slashes.size(), 2u);
  for (Engine::GameObject* fx : slashes) {
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->transform()->parent(), s->spaceRoot());
    EXPECT_EQ(fx->transform()->localScale(), Engine::Vector3::one());
  }
  // Two seconds are 120 frames. After 100 the effect is still shown, and after 130 both are past
  // their time, whichever frame each hit landed on.
  Frames(100);
  EXPECT_TRUE(slashes.front()->activeSelf());
  Frames(30);
  for (Engine::GameObject* fx : slashes) EXPECT_FALSE(fx->activeSelf()) << "back in the pool after 2 s";
  combo->OnSkillEnd();
}

// No effect and no dealt list for a hit of 0 damage on a direct attack; the plain base fires
// "dealt" at 0 damage unless the hit was stopped by immunity.
TEST_F(AttackEventsTest, DealtListAtZeroDamage) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = Husk(s, At(0, -9));
  ASSERT_TRUE(husk);
  Frames(2);
  auto* direct = On<ActionEvent_DirectAttack>(kaede, "Skills/Kaede_Combo/Attack");
  ASSERT_TRUE(direct);
  HitBox* weapon = kaede->rig->hitBoxList.front().get();
  HurtBox* hurt = husk->rig->hurtBoxList.front().get();
  int directDealt = 0;
  direct->onAttackHitEvent.OnAttackDamageDealedEvent.AddListener([&] { ++directDealt; });
  DamageInfo zero;
  zero.damage = 0;
  // The handler is called directly, so no swing and no armed weapon is needed and the damage in
  // the record is what decides.
  direct->OnAttackDamageDealed(weapon, hurt, &zero);
  EXPECT_EQ(directDealt, 0);
  EXPECT_TRUE(Effects("FX_SlashHit").empty());

  Engine::GameObject* go = world().CreateGameObject("PlainAttack");
  auto* plain = go->AddComponent<ActionEvent_AttackBase>();
  int plainDealt = 0;
  plain->onAttackHitEvent.OnAttackDamageDealedEvent.AddListener([&] { ++plainDealt; });
  plain->OnAttackDamageDealed(weapon, hurt, &zero);
  EXPECT_EQ(plainDealt, 1) << "0 damage, immunity 0";
  // The plain attack has already counted 1 from the zero-damage call, so a second delivery would
  // show up as 2.
  DamageInfo immune;
  immune.immunityLevel = 1;
  plain->OnAttackDamageDealed(weapon, hurt, &immune);
  EXPECT_EQ(plainDealt, 1) << "stopped by immunity";

  // Without a hit box, with none used before: a warning and nothing armed.
  auto* bare = world().CreateGameObject("Bare")->AddComponent<ActionEvent_DirectAttack>();
  // Owner and skill are given, which leaves the hit box as the missing one of the three things
  // named in the warning. The text ends with the object's name.
  bare->InitWithOwner(kaede, 11001, nullptr);
  Engine::LogCapture log;
  bare->RunAction();
  EXPECT_TRUE(log.Contains("Hit Box || skillControl || character Cannot be null! @Bare"));
}

// Binding an attack binds the events of its own lists, the fire list and then the four hit
// lists, with the attack's owner and skill, gathered into the binding's list in that order; on
// the shipped rig, the charge slash's crush on a character hit is bound to its skill.
TEST_F(AttackEventsTest, BindingAnAttackBindsItsFireAndHitLists) {
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  // The lookup goes by the base type, so the test doesn't depend on which kind of event the crush
  // is.
  auto* crush = On<OwnedActionEvent>(kaede, "Skills/Kaede_ChargeSlash/Crush");
  ASSERT_TRUE(crush);
  EXPECT_EQ(crush->character.get(), kaede);
  EXPECT_EQ(crush->skillControl.get(), kaede->GetSkillControl(11102));

  auto* attack = world().CreateGameObject("Attack")->AddComponent<ActionEvent_AttackBase>();
  std::vector<OwnedActionEvent*> nested;
  // One event goes into each list, and the lists are walked in the order in which binding is
  // expected to gather them. Index i of the nested events must therefore match index i of the
  // bound list.
  for (Engine::EventList* list : {&attack->onFireEvent.callbackList, &attack->onAttackHitEvent.OnAttackHit,
                                  &attack->onAttackHitEvent.OnAttackHitCharacterEvent,
                                  &attack->onAttackHitEvent.OnAttackHitNonCharacterEvent,
                                  &attack->onAttackHitEvent.OnAttackDamageDealedEvent}) {
    auto* e = world().CreateGameObject("Nested")->AddComponent<ActionEvent_IncreaseAccumulateStatus_Victim>();
    list->Add(e, "RunAction");
    nested.push_back(e);
  }
  auto bound = std::make_shared<ActionEventList>();
  attack->InitWithOwner(kaede, 11001, bound);
  EXPECT_EQ(attack->character.get(), kaede);
  EXPECT_EQ(attack->skillID, 11001);
  // Five nested events give five entries, so the attack doesn't add itself. The size is asserted
  // first because the loop below indexes the bound list by the nested count.
  ASSERT_EQ(bound->size(), nested.size());
  for (size_t i = 0; i < nested.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*bound)[i].get(), nested[i]);
    EXPECT_EQ(nested[i]->character.get(), kaede);
    EXPECT_EQ(nested[i]->skillControl.get(), kaede->GetSkillControl(11001));
  }
}

// Chain lightning from Rowan's rig: five hops over two reachable targets hit both once and end.
TEST_F(AttackEventsTest, ChainLightningHopsToEachReachableTargetOnce) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* rowan = s->character.get();
  rowan->WarpTo(At(0, -12));
  // From Rowan the near Husk is 4 away and the far one about 8.6, so the far one comes into the
  // range of 8 only from the near one, at about 5.8. The third is 7 from Rowan, but the nearer
  // target is taken first, and from there it is about 8.06 away, then 13.9 from the far one.
  // Moving any of them can change the route.
  CharacterBase* near = Husk(s, At(0, -8));
  CharacterBase* far = Husk(s, At(5, -5));
  CharacterBase* away = Husk(s, At(-7, -12));  // in aim, but more than 8 from every hop
  ASSERT_TRUE(near && far && away);
  Frames(40);
  auto* chain = On<ActionEvent_ChainLightningAttack>(rowan, "Skills/Rowan_ChainLightning/Chain");
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->chainLightningCount, 5);
  // The health values are taken before the run because the first hop happens inside the call.
  const int nearHP = near->characterData->currentHP, farHP = far->characterData->currentHP,
            awayHP = away->characterData->currentHP;
  int fired = 0;
  chain->onFireEvent.callbackList.AddListener([&] { ++fired; });
  chain->RunAction();
  EXPECT_EQ(fired, 1);
  // The list holds the targets not yet taken: three at the start, two after the first hop. Taking
  // a target out is what keeps a later hop from choosing it again.
  EXPECT_EQ(chain->entities.size(), 2u) << "the first hop has taken the nearest";
  Engine::GameObject* boltObject = Bolt();
  ASSERT_TRUE(boltObject);
  auto* bolt = boltObject->GetComponent<ChainLightningVFX>();
  ASSERT_TRUE(bolt);
  // The path is read before any frame passes, while the bolt of the first hop is still the one on
  // show.
  Engine::LightningBoltScript* path = bolt->lightningBoltPathScript.get();
  ASSERT_TRUE(path && path->LightningPath.size() == 2);
  EXPECT_EQ(path->LightningPath[0]->transform()->position(), rowan->CenterRoot()->position());
  EXPECT_EQ(path->LightningPath[1]->transform()->position(), near->CenterRoot()->position());
  // Thirty frames are half a second, enough for the second hop and for its bolt to go out.
  Frames(30);
  EXPECT_EQ(chain->entities.size(), 1u) << "only the one out of reach is left";
  EXPECT_EQ(chain->entities.front().get(), away);
  // The last hit position is where the chain got to. The one target left is out of range from
  // there, so the chain stops with hops to spare.
  EXPECT_EQ(chain->lastHitTargetPosition, far->CenterRoot()->position());
  EXPECT_LT(near->characterData->currentHP, nearHP);
  EXPECT_LT(far->characterData->currentHP, farHP);
  EXPECT_EQ(away->characterData->currentHP, awayHP);
  EXPECT_FALSE(Bolt()) << "bolts last 0.4 s";
}

// The closest search: a tie goes to the earlier entry, and exactly the range is reachable.
TEST_F(AttackEventsTest, ChainSearchTiesAndRange) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* a = Husk(s, At(3, 0));
  CharacterBase* b = Husk(s, At(-3, 0));
  CharacterBase* edge = Husk(s, At(0, 8));
  ASSERT_TRUE(a && b && edge);
  auto* chain = On<ActionEvent_ChainLightningAttack>(s->character.get(), "Skills/Rowan_ChainLightning/Chain");
  ASSERT_TRUE(chain);
  const Engine::Vector3 origin = At(0, 0);
  // The positions are set again relative to the origin, and no frame runs afterwards, so nothing
  // can shift the distances of 3, 3 and 8 before the searches.
  a->transform()->SetPosition(origin + Engine::Vector3(3, 0, 0));
  b->transform()->SetPosition(origin + Engine::Vector3(-3, 0, 0));
  edge->transform()->SetPosition(origin + Engine::Vector3(0, 0, 8));
  // Both orders are tried with the same two Husks, which shows that the place in the list settles
  // the tie and not the character or its side.
  chain->entities = {b, a};
  EXPECT_EQ(chain->FindClosest(origin), b);
  chain->entities = {a, b};
  EXPECT_EQ(chain->FindClosest(origin), a);
  chain->entities = {edge};
  EXPECT_EQ(chain->FindClosest(origin), edge) << "exactly 8 away";
  // A range just under the distance of 8 turns the same search into no result, reported as null.
  chain->chainLightningRange = 7.99f;
  EXPECT_EQ(chain->FindClosest(origin), nullptr);
}

// Projectile events: an empty id list fires nothing; a point shot without a target starts 2 in
// front of the centre; the count follows a buff's stacks at the next firing.
TEST_F(AttackEventsTest, ProjectileEventsAndTheirCount) {
  GamePlaySystem* s = Field({1002});
  ASSERT_TRUE(s);
  CharacterBase* rowan = s->character.get();
  rowan->WarpTo(At(0, -12));
  // A yaw of 90 turns local z into world x. The fallback offset (0, 0, 2) therefore becomes (2, 0,
  // 0) in the expected position below.
  rowan->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  rowan->AimSpecifyTarget(nullptr);
  Frames(2);
  auto* lance = On<ActionEvent_FireProjectile>(rowan, "Skills/Rowan_FrostLance/Fire");
  ASSERT_TRUE(lance);

  Engine::GameObject* go = world().CreateGameObject("PointShot");
  auto* point = go->AddComponent<ActionEvent_FireProjectileAtPoint>();
  point->InitWithOwner(rowan, 12002, nullptr);
  int fired = 0;
  point->onFireEvent.callbackList.AddListener([&] { ++fired; });
  point->RunAction();
  EXPECT_EQ(fired, 0) << "no ids: nothing";
  // With no emitter in the world at this point, the single one found later must come from the next
  // shot.
  EXPECT_TRUE(world().FindObjectsOfType<ProjectileEmitter>(true).empty());

  point->emitterDataID = 1;
  point->projectileIDList = {130001};
  // The emitter data is fetched before its fire point offset is cleared, since the next line uses
  // the event's own record. With that offset at zero only the fallback offset decides where the
  // shot starts.
  ASSERT_TRUE(point->EmitterData());
  point->protectileEmitterData->firePointOffset = Engine::Vector3::zero();
  EXPECT_EQ(point->fallbackLocalOffset, Engine::Vector3(0, 0, 2));
  point->RunAction();
  EXPECT_EQ(fired, 1);
  std::vector<ProjectileEmitter*> emitters = world().FindObjectsOfType<ProjectileEmitter>(true);
  ASSERT_EQ(emitters.size(), 1u);
  const Engine::Vector3 expected = rowan->CenterRoot()->position() + Engine::Vector3(2, 0, 0);
  EXPECT_LT((emitters.front()->transform()->position() - expected).magnitude(), 0.01f);
  EXPECT_EQ(emitters.front()->masterActionEvent.get(), point);

  // Count: 1 + 0.5 x stacks, halves to even.
  auto* count = lance->gameObject()->AddComponent<ActionEvent_ChangeProjectileCountByBuff>();
  count->scale = 0.5f;
  count->baseCount = 1;
  count->buffName = "Frenzy";
  // The scaled stacks are rounded before the base is added. Three stacks give 1.5, which goes to 2
  // and makes 3; five give 2.5, which also goes to 2 and makes 3. Rounding the sum instead would
  // give 2 and 4.
  EXPECT_EQ(count->CountFor(3), 3);
  EXPECT_EQ(count->CountFor(5), 3);
  count->Run();
  ASSERT_TRUE(lance->protectileEmitterData);
  EXPECT_EQ(lance->protectileEmitterData->projectileCount, 1) << "without the buff: the base";
  rowan->BuffControl()->AddBuff("Frenzy", nullptr, 3);
  // Adding the buff alone isn't what is tested: the count is worked out when this runs, so it has
  // to run again after the stacks change.
  count->Run();
  EXPECT_EQ(lance->protectileEmitterData->projectileCount, 3);
  EXPECT_EQ(ProjectileEmitter::GetEmitterData(1)->projectileCount, 1) << "the table row is left alone";

  // The shipped point-shot template counts Frenzy: five stacks fire three lances at the next shot.
  auto tmpl = Engine::Assets::LoadTemplate("GamePlay/Skill/Rowan_FrostLance");
  ASSERT_TRUE(tmpl);
  Engine::GameObject* skill = Engine::Templates::Instantiate(*tmpl, nullptr);
  ASSERT_TRUE(skill);
  Engine::Transform* fire = skill->transform()->Find("Fire");
  ASSERT_TRUE(fire);
  auto* shot = fire->gameObject()->GetComponent<ActionEvent_FireProjectileAtPoint>();
  auto* shotCount = fire->gameObject()->GetComponent<ActionEvent_ChangeProjectileCountByBuff>();
  ASSERT_TRUE(shot && shotCount);
  EXPECT_EQ(shotCount->actionEvent_FireProjectile.get(), shot);
  shot->InitWithOwner(rowan, 12002, nullptr);
  // These 2 stacks add to the 3 given above, which the next line confirms as 5.
  rowan->BuffControl()->AddBuff("Frenzy", nullptr, 2);
  ASSERT_EQ(rowan->BuffControl()->GetBuffEntry("Frenzy")->stackCount, 5);
  // Rowan may still own projectiles from the earlier shot, so the growth of the list is compared
  // and not its size.
  const size_t before = rowan->projectileList.size();
  // The count must be written before the shot reads it; in the other order the shot would go out
  // with the earlier count.
  shotCount->Run();
  shot->RunAction();
  EXPECT_EQ(rowan->projectileList.size() - before, 3u);
}

// The derived record of a transfer, and Rising Blade hanging it on the Husk it blew off.
TEST_F(AttackEventsTest, TransferableBlowOffFromRisingBlade) {
  Data::AttackData origin;
  origin.damageFormula = "ATK*1.2+5";
  origin.blowDistance = 3;
  origin.blowStrength = 40;
  origin.blowTime = 0.6f;
  auto half = ActionEvent_AddTransferableBlowOff::GetDerivedProjectileData(origin, 0.5f, "P");
  // Without the brackets only the 5 would be halved: with an ATK of 10 the scaled formula gives
  // 8.5, the unbracketed one 14.5.
  EXPECT_EQ(half->damageFormula, "(ATK*1.2+5) * 0.5") << "the whole formula is scaled";
  // The distance is scaled, 3 to 1.5, while the strength stays at 40 and the blow time becomes the
  // projectile's lifetime.
  EXPECT_FLOAT_EQ(half->blowDistance, 1.5f);
  EXPECT_FLOAT_EQ(half->blowStrength, 40);
  EXPECT_FLOAT_EQ(half->lifeTime, 0.6f);
  EXPECT_EQ(half->killHitCount, -1);
  EXPECT_EQ(half->resourcePath, "P");
  // A factor of 1 leaves the formula as it was, with no brackets or multiplier added.
  EXPECT_EQ(ActionEvent_AddTransferableBlowOff::GetDerivedProjectileData(origin, 1, "P")->damageFormula, "ATK*1.2+5");

  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  kaede->WarpTo(At(0, -10));
  kaede->transform()->SetRotation(Engine::Quaternion::identity());
  CharacterBase* husk = Husk(s, At(0, -9));
  ASSERT_TRUE(husk);
  Frames(40);
  auto* transfer = On<ActionEvent_AddTransferableBlowOff>(kaede, "Skills/Kaede_RisingBlade/Transfer");
  auto* rising = dynamic_cast<SkillControl*>(kaede->GetSkillControl(11002));
  ASSERT_TRUE(transfer && rising);
  // The dictionary is static and outlives a single test, so entries left by an earlier one could
  // already hold the group id used here.
  ActionEvent_AddTransferableBlowOff::hitBoxGroupHitDict.clear();
  // The bar is filled before the check that the skill can be used, so the cast doesn't depend on
  // what the character starts with.
  kaede->mpBar->currentAccumulatedValue = 100;
  ASSERT_TRUE(rising->CanAttack());
  rising->MouseDown();
  ASSERT_TRUE(FramesUntil([&] { return transfer->projectile != nullptr; }, 60)) << "the damaging hit ran the transfer";
  Projectile* carried = transfer->projectile.get();
  EXPECT_EQ(carried->transform()->parent(), husk->CenterRoot());
  EXPECT_EQ(carried->transform()->localPosition(), Engine::Vector3::zero());
  // Rotations are compared by the angle between them, which tolerates rounding in the components.
  EXPECT_LT(Engine::Quaternion::Angle(carried->transform()->localRotation(), Engine::Quaternion::Euler(0, 180, 0)), 0.01f);
  EXPECT_EQ(carried->projectileData->damageFormula, "(ATK*2.5) * 0.5");
  EXPECT_EQ(carried->masterActionEvent.get(), transfer);
  HitBox* weapon = kaede->rig->hitBoxList.front().get();
  const int group = weapon->AttackID();
  EXPECT_EQ(carried->hitBox->groupID, group) << "the weapon has no group: its attack id";
  ASSERT_TRUE(ActionEvent_AddTransferableBlowOff::hitBoxGroupHitDict.contains(group));
  // The Husk that carries the projectile is already listed under the group, so its own projectile
  // is refused against it, as the check below shows.
  EXPECT_EQ(ActionEvent_AddTransferableBlowOff::hitBoxGroupHitDict[group], std::vector<int>{husk->GetOwnerID()});
  HitBox::AttackInfo info;
  EXPECT_FALSE(carried->hitBox->ExtraShouldDamageDealChecking(info, husk->rig->hurtBoxList.front().get()))
      << "an id the group has hit is refused";
  rising->OnSkillEnd();

  // Back in its pool the projectile drops the group and its check: the next one made from the
  // same template starts as the template made it.
  const int templateGroup = -1;
  // The projectile has to go back before the next one is made, or there would be nothing to reuse.
  // The pointer stays usable because the object is pooled and not destroyed.
  carried->Kill();
  auto* again = dynamic_cast<Projectile*>(ProjectileEmitter::InstantCreateProjectile(carried->projectileData, rising, nullptr));
  ASSERT_EQ(again, carried) << "reused from the pool";
  EXPECT_EQ(again->hitBox->groupID, templateGroup);
  // A check left over from the last use would go on refusing the ids of the old group for an
  // unrelated attack, so it must be empty again.
  EXPECT_FALSE(again->hitBox->ExtraShouldDamageDealChecking);
  again->Kill();

  // Without a skill control anywhere: a warning only.
  auto* lone = world().CreateGameObject("Lone")->AddComponent<ActionEvent_AddTransferableBlowOff>();
  Engine::LogCapture log;
  lone->RunAction();
  EXPECT_TRUE(log.Contains("ActionEvent_AddTransferableBlowOff have to be used with SkillControl"));
}

// The attraction event's field: it pulls the enemies within its radius (exactly the radius
// included, height counted) horizontally toward itself, leaves those within the acceptance radius
// and those whose blow-affect rate is 0, and ends after its time.
TEST_F(AttackEventsTest, AttractionFieldPullsWithinItsRadius) {
  using Ravik::GamePlay::EnvironmentEffect::Attraction;
  GamePlaySystem* s = Field({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  kaede->WarpTo(At(-8, -8));
  CharacterBase* edge = Husk(s, At(0, 5));
  CharacterBase* close = Husk(s, At(0.3f, 0));
  CharacterBase* heavy = Husk(s, At(-3, 0));
  CharacterBase* high = Husk(s, At(4, 0));
  ASSERT_TRUE(edge && close && heavy && high);
  Frames(2);
  const Engine::Vector3 center = At(0, 0);
  // The Husks are set to exact offsets from the centre after spawning, since the edge cases depend
  // on a distance of exactly 5.
  edge->transform()->SetPosition(center + Engine::Vector3(0, 0, 5));
  close->transform()->SetPosition(center + Engine::Vector3(0.3f, 0, 0));
  heavy->transform()->SetPosition(center + Engine::Vector3(-3, 0, 0));
  high->transform()->SetPosition(center + Engine::Vector3(3, 4, 0));  // 5 away in 3D, 3 on the ground
  // Only this rate is 0, so a missing push here is due to the rate: at 3 units it lies well
  // between the acceptance radius and the edge.
  heavy->characterData->blowAffectRate = 0;
  edge->characterData->blowAffectRate = 1;
  high->characterData->blowAffectRate = 1;

  Engine::GameObject* go = world().CreateGameObject("Pull");
  // The event's object stands 1 behind the centre and its local offset adds 1 along z. With no
  // rotation the two cancel, and the field must appear exactly at the centre.
  go->transform()->SetPosition(center - Engine::Vector3(0, 0, 1));
  go->transform()->SetRotation(Engine::Quaternion::identity());
  auto* pull = go->AddComponent<ActionEvent_Attraction>();
  pull->localOffset = Engine::Vector3(0, 0, 1);
  pull->setting.affectMask = EntityPartyMask::Enemy;
  pull->autoEndTime = 1;
  pull->RunAction();
  Engine::GameObject* fieldObject = Engine::GameObject::Find("Attraction");
  ASSERT_TRUE(fieldObject);
  auto* field = fieldObject->GetComponent<Attraction>();
  ASSERT_TRUE(field);
  EXPECT_EQ(fieldObject->transform()->position(), center);
  EXPECT_FLOAT_EQ(field->affectRadius, 5);
  EXPECT_FLOAT_EQ(field->tickRate, 0.2f);

  int ticks = 0;  // frames since the run
  // The frames spent waiting are counted because the end time is measured from the run. The later
  // wait subtracts them, so it ends at frame 59 however long the first tick took.
  for (; ticks < 10 && field->inRangeList.empty(); ++ticks) Frames(1);
  ASSERT_FALSE(field->inRangeList.empty()) << "the first tick comes at once";
  std::vector<CharacterBase*> found;
  for (const auto& c : field->inRangeList) found.push_back(c.get());
  EXPECT_EQ(found.size(), 4u) << "enemies only, the edge and the 3D edge included";
  EXPECT_EQ(std::count(found.begin(), found.end(), kaede), 0);
  // Forces are told apart by the id of the object that applied them, so a push from another source
  // isn't mistaken for the field's. The pointer leads into the character's list and is used only
  // before more frames run.
  auto pushOf = [&](CharacterBase* c) -> const CharacterBase::ExternalForce* {
    for (const auto& f : c->externalForceList)
      if (f.handlerID == fieldObject->GetInstanceID()) return &f;
    return nullptr;
  };
  ASSERT_TRUE(pushOf(edge));
  // This Husk is 5 along positive z, so a pull toward the centre points along negative z, here
  // with a strength of 2.
  EXPECT_LT(Engine::Vector3::Distance(pushOf(edge)->extraForce, Engine::Vector3(0, 0, -2)), 1e-4f);
  ASSERT_TRUE(pushOf(high));
  EXPECT_FLOAT_EQ(pushOf(high)->extraForce.y, 0) << "the push is horizontal";
  EXPECT_LT(pushOf(high)->extraForce.x, 0);
  EXPECT_FALSE(pushOf(close)) << "within the acceptance radius";
  const CharacterBase::ExternalForce* none = pushOf(heavy);
  // A rate of 0 may show as no entry or as an entry with no force; both leave the character where
  // it is.
  EXPECT_TRUE(!none || none->extraForce.sqrMagnitude() == 0) << "blow-affect rate 0 moves nothing";

  // The auto end at 1 s, 60 frames from the run: there at 59, gone at 61.
  Frames(59 - ticks);
  EXPECT_TRUE(Engine::GameObject::Find("Attraction")) << "there at 59 frames";
  Frames(2);
  EXPECT_FALSE(Engine::GameObject::Find("Attraction")) << "ended at 61 frames";

  // With no end time the field stays until someone destroys it.
  Attraction::Setting setting;
  Attraction* lasting = Attraction::CreateInstance(center, setting, 0);
  // The reference turns false once the field is destroyed, so it can be tested after the wait
  // where a raw pointer could not. The 120 frames are twice the life of the timed field above.
  const Engine::Ref<Attraction> held(lasting);
  Frames(120);
  EXPECT_TRUE(held);
}

}  // namespace

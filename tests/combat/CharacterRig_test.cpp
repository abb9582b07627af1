/*
 * Checks characters outside a battle: how skill controls are registered and used, how bones and
 * rig parts are found, and how states and listeners behave. Each test builds a small object tree
 * or a bare character in the test world, calls the code directly and reads its fields, return
 * values or log. The skill test is one long sequence on a single character, so prepared skills,
 * the last used skill and the attacking flag carry over from step to step and its order matters.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;
using TriggerType = Ravik::InputSystem::TriggerType;

namespace {

// Children are appended in call order, which is why the tests can reach them by index with
// GetChild.
Engine::GameObject* Child(Engine::World& w, Engine::GameObject* parent, const std::string& name) {
  return w.CreateGameObject(name, parent->transform());
}

class CharacterRigTest : public CharacterTest {
 protected:
  // A bare character whose skill root holds controls of the given ids, types and auto flags.
  struct SkillSpec {
    int id;
    TriggerType type;
    bool autoLoad = true;
    bool active = true;
    // Chooses a bare SkillControlBase in place of a SkillControl, for the case where a control
    // lacks the derived type.
    bool plain = false;
    std::string animatorKey;
  };
  // Builds one child per spec, in spec order, under the rig's skill root. That order decides which
  // duplicate is registered and which automatic skill of a type wins.
  CountingCharacter* WithSkills(const std::vector<SkillSpec>& specs) {
    Engine::GameObject* go = world().CreateGameObject("Skilled");
    auto* rig = go->AddComponent<CharacterSetup>();
    Engine::GameObject* root = Child(world(), go, "Skills");
    rig->skillLoadingRoot = root->transform();
    for (const SkillSpec& s : specs) {
      Engine::GameObject* child = Child(world(), root, "S" + std::to_string(s.id));
      SkillControlBase* c = s.plain ? child->AddComponent<SkillControlBase>() : child->AddComponent<SkillControl>();
      c->skillID = s.id;
      c->triggerType = s.type;
      c->autoLoadSkill = s.autoLoad;
      c->skillAnimation.animatorKey = s.animatorKey;
      // Switched off before Setup runs below, so the control is already inactive when skills are
      // registered.
      child->SetActive(s.active);
    }
    auto* c = go->AddComponent<CountingCharacter>();
    c->Setup(1, std::make_shared<Data::CharacterDataBase>(), rig, nullptr);
    return c;
  }
};

TEST_F(CharacterRigTest, SkillRegistry) {
  Engine::LogCapture log;
  // 11001 twice (both set up, the first registered), an inactive one, a row-less one, two Tap autos.
  CountingCharacter* c = WithSkills({{11001, TriggerType::Tap, true, true, false, "Attack"},
                                     {11001, TriggerType::Tap, true, true, false, ""},
                                     {11002, TriggerType::Tap, true, false, false, ""},
                                     {99999, TriggerType::Tap, true, true, false, ""},
                                     {12001, TriggerType::Tap, true, true, false, ""},
                                     {11003, TriggerType::Hold, false, true, false, "Ultimate"},
                                     {21001, TriggerType::Down, true, true, true, ""}});
  // Seven specs leave four ids in child order: the second 11001 is a duplicate, 11002 is inactive
  // and 99999 has no data row.
  EXPECT_EQ(c->skillControlOrder, (std::vector<int>{11001, 12001, 11003, 21001}));
  EXPECT_TRUE(log.Contains("Skill 11001 is duplicated!"));
  // Indexes follow the spec list: child 1 is the second 11001, child 2 is 11002 and child 3 is
  // 99999. A duplicate is still given its character even though it isn't registered.
  Engine::Transform* root = c->SkillLoadingRoot();
  EXPECT_EQ(root->GetChild(1)->gameObject()->GetComponent<SkillControlBase>()->character.get(), c) << "set up anyway";
  EXPECT_FALSE(root->GetChild(2)->gameObject()->GetComponent<SkillControlBase>()->character) << "inactive";
  EXPECT_FALSE(root->GetChild(3)->gameObject()->GetComponent<SkillControlBase>()->character) << "no row";
  EXPECT_EQ(c->GetActiveTypeSkillID(TriggerType::Tap), 11001) << "the first automatic skill wins";
  EXPECT_EQ(c->GetActiveTypeSkillID(TriggerType::Hold), -1) << "not automatic";

  // Preparing and unpreparing.
  EXPECT_FALSE(c->PrepareSkill(55, false));
  EXPECT_TRUE(log.Contains("Skill ID: 55 is not Exist!"));
  EXPECT_TRUE(c->PrepareSkill(12001, true));
  EXPECT_EQ(c->GetActiveTypeSkillID(TriggerType::Tap), 11001) << "an instant skill changes nothing";
  // Unpreparing clears a type only when the given id is the one prepared for it. Tap still holds
  // 11001 here, so this call has no effect.
  c->UnPrepareSkill(12001);
  EXPECT_EQ(c->GetActiveTypeSkillID(TriggerType::Tap), 11001) << "not the prepared one";
  // Preparing without the instant flag puts 12001 in place of 11001. Unpreparing it then leaves
  // Tap at -1; the earlier 11001 doesn't come back.
  c->PrepareSkill(12001, false);
  c->UnPrepareSkill(12001);
  EXPECT_EQ(c->GetActiveTypeSkillID(TriggerType::Tap), -1);

  // Forcing: a Hold skill sets isAttacking and starts nothing; a Tap skill starts.
  c->ForceSkillAttack(11003);
  EXPECT_TRUE(c->runtimeState->isAttacking);
  EXPECT_FALSE(c->GetSkillControl(11003)->skillOn);
  // Still at its starting -1, since only a skill that really starts is recorded as the last one.
  EXPECT_EQ(c->lastSkillID, -1);
  c->ForceSkillAttack(12001, true);
  EXPECT_TRUE(c->GetSkillControl(12001)->skillOn);
  EXPECT_EQ(c->lastSkillID, 12001);
  EXPECT_EQ(c->GetLastSkillControl(), c->GetSkillControl(12001));
  c->ForceEndCurrentSkill();
  EXPECT_FALSE(c->GetSkillControl(12001)->skillOn);

  // A plain skill control is skipped by the forced attack and the cooldown step, warned once.
  log.Clear();
  // The forced Hold attack above raised this flag. It is cleared so that the check below can show
  // the plain control didn't raise it again.
  c->runtimeState->isAttacking = false;
  c->ForceSkillAttack(21001);
  Frames(3);
  EXPECT_FALSE(c->runtimeState->isAttacking);
  // One forced attack and three frames of cooldown steps touch the plain control, yet the log,
  // cleared just before, gains a single warning.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);

  // Lookups.
  EXPECT_EQ(c->GetSkillIDByAnimatorKey("ULTIMATE"), 11003) << "case-blind";
  EXPECT_EQ(c->GetSkillIDByAnimatorKey("Nothing"), -1);
  EXPECT_EQ(c->GetAllSkillControl().size(), 4u);
  // Forcing 12001 left its id here, so it is put back to -1 to reach the fallback, which takes the
  // first entry of the registration order.
  c->lastSkillID = -1;
  EXPECT_EQ(c->GetLastSkillControl(), c->GetSkillControl(11001)) << "none used yet: the first";
  Ravik::InputSystem::InputActionConfiguration input{3, TriggerType::Tap};
  c->GetSkillControl(12001)->MainInputEvent = input;
  EXPECT_EQ(c->GetSkillControl(input), c->GetSkillControl(12001));

  // Cooldowns advance every update; losing control force-stops the running skills.
  auto* combo = dynamic_cast<SkillControl*>(c->GetSkillControl(12001));
  combo->attackCD = 1;
  Frames(30);
  // Thirty frames take the cooldown from 1 to 0.5, which makes each frame a sixtieth of a second.
  EXPECT_NEAR(combo->attackCD, 0.5f, 1e-3);
  // Set by hand, so the check doesn't depend on the skill's own start. It is read only after both
  // interrupts are in place.
  combo->skillOn = true;
  c->AddInterrupt("Stun");
  c->AddInterrupt("Die");
  EXPECT_FALSE(combo->skillOn);
}

TEST_F(CharacterRigTest, BoneMapAndRig) {
  // The tree becomes Model with Spine and a second Chest as children; Spine holds the first Chest,
  // which holds head_end and RightHandWeapon. The two Chest objects let the checks tell search
  // order from path lookup.
  Engine::GameObject* model = world().CreateGameObject("Model");
  auto* map = model->AddComponent<GeneralCharacterMapping>();
  // No points: every point falls back to the map, the back to the centre.
  EXPECT_EQ(map->HeadOrFallback(), model->transform());
  EXPECT_EQ(map->Back_OrFallback(), model->transform());
  Engine::GameObject* spine = Child(world(), model, "Spine");
  Engine::GameObject* chest = Child(world(), spine, "Chest");
  Child(world(), chest, "head_end");
  Engine::GameObject* hand = Child(world(), chest, "RightHandWeapon");
  Child(world(), model, "Chest");  // searched first: the last child is searched first
  map->center = chest->transform();
  EXPECT_EQ(map->Back_OrFallback(), chest->transform());

  // Exact names ignore case; the parent is tested first; the substring pass finds head_end.
  EXPECT_EQ(GeneralCharacterMapping::FindDeepChild(model->transform(), "model", true), model->transform());
  // Child 1 is the Chest directly under Model. Going from the last child backwards, the search
  // meets it before the one nested in Spine.
  EXPECT_EQ(GeneralCharacterMapping::FindDeepChild(model->transform(), "CHEST", true),
            model->transform()->GetChild(1));
  // A null root and an empty name both give null; the empty name doesn't match everything in the
  // substring pass.
  EXPECT_FALSE(GeneralCharacterMapping::FindDeepChild(nullptr, "Chest", true));
  EXPECT_FALSE(GeneralCharacterMapping::FindDeepChild(model->transform(), "", false));
  EXPECT_EQ(map->FindByCommonNames({"Head", "head"})->gameObject()->name(), "head_end");
  EXPECT_FALSE(map->FindByCommonNames({}));

  // The reset: no upper chest in the avatar, so the chest; a "Center" child wins over both.
  auto* animator = model->AddComponent<Engine::Animator>();
  auto avatar = std::make_shared<Engine::Avatar>();
  // Bone paths are relative to the model, so this one names the Chest inside Spine, not the one a
  // name search would find first.
  avatar->SetBonePath(Engine::HumanBodyBones::Chest, "Spine/Chest");
  avatar->SetBonePath(Engine::HumanBodyBones::RightHand, "Spine/Chest/RightHandWeapon");
  animator->SetAvatar(avatar);
  // Emptied so that the value checked afterwards must come from the reset.
  map->center.reset();
  map->EditorReset();
  EXPECT_EQ(map->center.get(), chest->transform());
  EXPECT_EQ(map->hand_R.get(), hand->transform());
  EXPECT_EQ(map->head->gameObject()->name(), "head_end");
  EXPECT_FALSE(map->back);
  Engine::GameObject* center = Child(world(), spine, "Center");
  map->center.reset();
  map->EditorReset();
  EXPECT_EQ(map->center.get(), center->transform());

  // The rig: colliders without gaps, renderers searched again while none exist.
  auto* rig = model->AddComponent<CharacterSetup>();
  auto* hurt = Child(world(), model, "Hurt")->AddComponent<HurtBox>();
  rig->hurtBoxList.emplace_back(hurt);
  Engine::GameObject* weapon = Child(world(), model, "Weapon");
  auto* hit = weapon->AddComponent<HitBox>();
  hit->attackCollider = weapon->AddComponent<Engine::BoxCollider>();
  rig->hitBoxList.emplace_back(hit);
  // The hurt box has no collider assigned, so it is left out instead of adding a null entry, and
  // only the hit box's collider remains.
  EXPECT_EQ(rig->GetAllCollider(), std::vector<Engine::Collider*>{hit->attackCollider.get()});
  rig->animControl = model->AddComponent<CharacterAnimationControl>();
  rig->animControl->EditorReset();
  EXPECT_EQ(rig->animControl->animator.get(), animator);
  EXPECT_TRUE(rig->MeshRendererList().empty());
  // Added after the list was already asked for once. The next call finds it because an empty
  // result isn't kept.
  auto* renderer = Child(world(), spine, "Mesh")->AddComponent<Engine::MeshRenderer>();
  EXPECT_EQ(rig->MeshRendererList().size(), 1u);
  EXPECT_EQ(rig->MeshRendererList()[0].get(), renderer);
  GeneralCharacterMapping* found = nullptr;
  rig->mapping = map;
  EXPECT_TRUE(rig->TryGetMapping(found));
  EXPECT_EQ(found, map);
  rig->EditorReset();
  // The tree holds one hurt box, so a reset that appended to the filled list would give two.
  EXPECT_EQ(rig->hurtBoxList.size(), 1u) << "a filled list is kept";
}

TEST_F(CharacterRigTest, StateMachineAndListeners) {
  CountingCharacter* c = Bare();
  // Both states write to one shared log: "move<idle" means move was entered from idle, "idle>move"
  // that idle was left for move.
  struct Named : CharacterBase::StateMachine::State {
    std::vector<std::string>* log;
    Named(std::string n, std::vector<std::string>* l) : log(l) { _stateName = std::move(n); }
    void OnEnter(const std::string& last, const ObjectParams&) override { log->push_back(StateName() + "<" + last); }
    void OnExit(const std::string& next) override { log->push_back(StateName() + ">" + next); }
  };
  std::vector<std::string> log;
  // Declared after the log, so the machine and the states it owns are destroyed before the log
  // they point to.
  CharacterBase::StateMachine machine(c);
  machine.AddState(std::make_unique<Named>("idle", &log));
  machine.AddState(std::make_unique<Named>("move", &log));
  machine.AddState(std::make_unique<Named>("idle", &log));  // the first registration wins
  EXPECT_EQ(machine.stateDict.size(), 2u);
  machine.ChangeState("idle");
  machine.ChangeState("move");
  // Changing to the current state is not skipped: it exits and enters again, giving "move>move"
  // and "move<move".
  machine.ChangeState("move");
  {
    Engine::LogCapture capture;
    // An unknown name is logged and changes nothing. The current state isn't exited either, so the
    // list below has no entry for it.
    machine.ChangeState("attack");
    EXPECT_TRUE(capture.Contains("State attack is not found!"));
  }
  EXPECT_EQ(machine.currentState->StateName(), "move");
  // The first entry ends in an empty name because no state was active before idle.
  EXPECT_EQ(log, (std::vector<std::string>{"idle<", "idle>move", "move<idle", "move>move", "move<move"}));

  struct Hp : ICharacterEventListener {
    int heard = 0;
    void OnCharacterHpUpdate(CharacterBase*, float, float) override { ++heard; }
  } hp;
  c->RegisterEventListener(&hp);
  c->RegisterEventListener(&hp);
  c->EventDispatch_OnCharacterHpUpdate(10, -1);
  EXPECT_EQ(hp.heard, 1) << "registered once";
  // One call is enough although the listener was registered twice, and the count stays at 1 after
  // the second dispatch. The listener lives on the stack, so it is removed before the test
  // returns.
  c->UnRegisterEventListener(&hp);
  c->EventDispatch_OnCharacterHpUpdate(10, -1);
  EXPECT_EQ(hp.heard, 1);
}

}  // namespace

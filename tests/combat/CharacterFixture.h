/*
 * Supplies the test doubles and the fixture that character tests build on. SetUp runs the base
 * battle's setup first, registers the component classes, then rewrites the catalog and one
 * character template on disk before pointing the asset system at that folder. From there a test
 * takes one of two routes: a battle system through Battle, or a single hand-built character
 * through Bare. The doubles record what reaches them in public fields, which a test reads after
 * running the code.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"
#include "tests/combat/FloorBattle.h"
#include "tests/combat/GamePlaySystemFixture.h"

namespace CharacterTesting {

using namespace Ravik::GamePlay;
using namespace BattleTesting;

// An action event that counts its calls and remembers how it was bound.
class CountingActionEvent : public ActionEventBase, public ISkillControlActionEvent {
 public:
  using Extends = Engine::Extends<CountingActionEvent, ActionEventBase>;
  int fired = 0;
  Engine::Ref<CharacterBase> owner;
  // Starts at -2 because -1 is what the character's skill lookups return for no skill, so an event
  // that was never bound can't be mistaken for one bound with -1.
  int boundSkillID = -2;
  Engine::Ref<Engine::Object> lastArgument;
  CharacterBase* OwnerCharacter() const override { return owner.get(); }
  void InitWithOwner(CharacterBase* c, int skillID, const SharedActionEventList&) override {
    owner = c;
    boundSkillID = skillID;
  }
};

// A character whose hooks count.
class CountingCharacter : public CharacterBase {
 public:
  using Extends = Engine::Extends<CountingCharacter, CharacterBase>;
  // The aim, battle-state and control hooks only count and don't call the base version. The corpse
  // and speed hooks count first and then run the base behaviour.
  int aimTicks = 0, inBattleUpdates = 0, enableControl = 0, disableControl = 0, corpses = 0, speedChanges = 0;
  void OnAimTargetTick() override { ++aimTicks; }
  void UpdateIsInBattleState() override { ++inBattleUpdates; }
  void EnableControl() override { ++enableControl; }
  void DisableControl() override { ++disableControl; }
  void OnCorpseCollect() override {
    ++corpses;
    CharacterBase::OnCorpseCollect();
  }
  void OnMovementSpeedChanged(float newSpeed, float scaler) override {
    ++speedChanges;
    CharacterBase::OnMovementSpeedChanged(newSpeed, scaler);
  }
};

inline void RegisterCharacterTestClasses() {
  Engine::RegisterPhysicsClasses();
  Engine::RegisterNavClasses();
  Engine::RegisterAnimClasses();
  Engine::RegisterRenderClasses();
  Engine::RegisterTemplateClasses();
  Engine::ClassRegistry::Register<CountingActionEvent>("Tests.CountingActionEvent");
  Engine::ClassRegistry::Register<CountingCharacter>("Tests.CountingCharacter");
  // Callbacks in templates find this handler by the string "Fire". A call without arguments, or
  // whose first argument isn't an object reference, still raises the count but leaves lastArgument
  // at its earlier value.
  Engine::ClassRegistry::RegisterMethod<CountingActionEvent>(
      "Fire", [](CountingActionEvent& e, std::span<const Engine::MessageArg> args) {
        ++e.fired;
        if (!args.empty())
          if (auto* o = std::get_if<Engine::Ref<Engine::Object>>(&args[0])) e.lastArgument = *o;
      });
}

// The battle over the shipped character templates, plus a flat walkable floor.
class CharacterTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    RegisterCharacterTestClasses();
    nlohmann::json catalog = Read("catalog.json");
    for (const char* n : {"Kaede", "Rowan", "Husk", "Warden"})
      catalog["assets"][std::string("GamePlay/Character/") + n] = {
          {"file", std::string("templates/characters/") + n + ".json"}, {"type", "template"}};
    Write("catalog.json", catalog.dump());
    // Kaede's born callback calls a probe.
    nlohmann::json kaede = Read("templates/characters/Kaede.json");
    // The type string has to equal the name registered for the class above. The nested braces make
    // a components list holding one object.
    kaede["children"].push_back({{"name", "BornProbe"}, {"components", {{{"type", "Tests.CountingActionEvent"}}}}});
    // Only the CharacterSetup component is changed, and the assignment replaces its whole callback
    // list with the single probe call.
    for (auto& c : kaede["components"])
      if (c["type"] == "Ravik.GamePlay.CharacterSetup")
        c["fields"]["OnBornCallback"] = {{{"target", "BornProbe"}, {"method", "Fire"}}};
    Write("templates/characters/Kaede.json", kaede.dump());
    // Set after both files are written, so templates loaded from this folder afterwards carry the
    // probe.
    Engine::Assets::SetContentRoot(content_.path());
  }

  // A 40 x 40 navigation floor with its top at y 0.
  void BuildFloor() { ASSERT_TRUE(FloorBattle::BakeFloor(world(), 40)); }

  // Returns null when no system could be created, so a test should check the result before using
  // it.
  GamePlaySystem* Battle(std::vector<int> party) {
    GamePlaySystem* s = CreateSystem();
    if (s) s->Setup(Party(std::move(party)), {Stage(102)}, nullptr);
    return s;
  }

  // A bare character: a rig with a jump root and a hurt box, moved by its transform.
  CountingCharacter* Bare(float corpseCollectTime = 0) {
    Engine::GameObject* go = world().CreateGameObject("Bare");
    auto* rig = go->AddComponent<CharacterSetup>();
    Engine::GameObject* jump = world().CreateGameObject("Jump", go->transform());
    rig->jumpRoot = jump->transform();
    Engine::GameObject* hurt = world().CreateGameObject("Hurt", go->transform());
    auto* hurtBox = hurt->AddComponent<HurtBox>();
    hurtBox->damageCollider = hurt->AddComponent<Engine::SphereCollider>();
    rig->hurtBoxList.emplace_back(hurtBox);
    auto* c = go->AddComponent<CountingCharacter>();
    auto data = std::make_shared<Data::CharacterDataBase>();
    data->corpseCollectTime = corpseCollectTime;
    data->maxMP = 100;
    // Called last because Setup is handed the rig and data, which by now have their jump root,
    // hurt box with collider, and maxMP.
    c->Setup(1, data, rig, nullptr);
    return c;
  }
};

}  // namespace CharacterTesting

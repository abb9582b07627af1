#pragma once
#include <memory>
#include <string>

#include "combat/GamePlay/Scripts/AI/NPCTaskBase.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/Transform.h"
#include "engine/json/JSONNode.h"
#include "tests/combat/CharacterFixture.h"

namespace AITesting {

using namespace Ravik::GamePlay;

// Kaede at the origin on a flat floor, and Husks from the shipped template.
class AITest : public CharacterTesting::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    BuildFloor();
    system_ = Battle({1001});
    ASSERT_TRUE(system_);
    player_ = system_->character.get();
    player_->WarpTo({0, 0, 0});
  }

  // A Husk at `position` facing +z. Quiet ones lose their tree, so only the test drives them.
  NPCControl* Husk(Engine::Vector3 position, bool quiet = true) {
    auto* husk = dynamic_cast<NPCControl*>(system_->CreateEnemy(1011, false));
    if (!husk) return nullptr;
    husk->WarpTo(position);
    if (quiet && husk->behaviorTree) husk->behaviorTree->SetExternalTree(std::shared_ptr<const Engine::Bt::TreeDefinition>());
    return husk;
  }

  // A tree of one root task run for `npc`, with the "npc" variable filled.
  static std::unique_ptr<Engine::Bt::Tree> TreeOf(const std::string& root, NPCControl* npc) {
    auto def = Engine::Bt::TreeDefinition::FromJson(
        Engine::JSONNode::Parse(R"({"variables": {"npc": {"type": "Ravik.GamePlay.SharedNPCControl"}}, "root": )" +
                                root + "}"),
        "test");
    if (!def) return nullptr;
    auto tree = def->Instantiate(npc ? npc->gameObject() : nullptr);
    tree->SetVariableValue<Engine::Ref<NPCControl>>("npc", Engine::Ref<NPCControl>(npc));
    return tree;
  }
  // Starts the tree and ticks it once.
  static Engine::Bt::TaskStatus Once(Engine::Bt::Tree& tree) {
    tree.Start();
    return tree.Tick();
  }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* player_ = nullptr;
};

}  // namespace AITesting

#pragma once
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "tests/combat/BuffFixture.h"

namespace BuffTesting {

// Battles with every registered condition and action in the registries (the probe fixture
// fills them before any control could).
class GameBuffTest : public BuffTest {
 protected:
  void SetUp() override {
    BuffTest::SetUp();
    for (const Engine::ClassInfo* info : Engine::ClassRegistry::InNamespace(BuffControlBase::ConditionNamespace))
      BuffControlBase::AddConditionByTypeName(info->shortName);
    for (const Engine::ClassInfo* info : Engine::ClassRegistry::InNamespace(BuffControlBase::ActionNamespace))
      BuffControlBase::AddActionByTypeName(info->shortName);
  }

  GamePlaySystem* ReadyBattle(std::vector<int> party) {
    GamePlaySystem* s = Battle(std::move(party));
    if (!s || !FramesUntil([s] { return s->IsGamePlaySystemReady(); })) return nullptr;
    return s;
  }
  // A marker entry held by `c` under `key`.
  static BuffEntry* Held(CharacterBase* c, const std::string& key) {
    BuffEntryPtr e = Row(key);
    c->BuffControl()->AddBuff(e, nullptr, 1);
    return e.get();
  }
  // Runs action `name` with `params` for the entry `key` held by `c`.
  static void Act(CharacterBase* c, const std::string& name, std::vector<std::string> params,
                  const std::string& key = "Acting") {
    BuffEntry* e = c->BuffControl()->GetBuffEntry(key);
    if (!e) e = Held(c, key);
    BuffActionBase* action = nullptr;
    ASSERT_TRUE(BuffControlBase::TryGetAction(name, action)) << name;
    action->Invoke(c->BuffControl(), e, params);
  }
};

}  // namespace BuffTesting

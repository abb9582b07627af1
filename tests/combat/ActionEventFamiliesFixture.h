#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Flow.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/combat/BattlefieldFixture.h"

namespace ActionEventFamilies {

using namespace CharacterTesting;
using BattlefieldTesting::HoldStill;

// The shipped battlefield past its bake, Kaede on stage and Rowan waiting; the skill events
// of the shipped templates are reached by their object paths under the rig's skill root.
class ActionEventFamiliesTest : public BattlefieldTesting::BattlefieldTest {
 protected:
  void SetUp() override {
    BattlefieldTest::SetUp();
    Engine::LogCapture log;
    system_ = Start({Stage(101)}, {1001, 1002});
    ASSERT_TRUE(system_);
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    kaede_ = system_->character.get();
    ASSERT_TRUE(kaede_);
    for (const auto& [id, c] : system_->playerDict)
      if (c && c.get() != kaede_) rowan_ = c.get();
    ASSERT_TRUE(rowan_);
  }

  // A Husk standing still `distance` in front of `of`, born and idle.
  CharacterBase* HuskInFront(CharacterBase* of, float distance) {
    CharacterBase* husk = system_->CreateEnemy(1011, false);
    if (!husk) return nullptr;
    HoldStill(husk);
    husk->WarpTo(of->transform()->position() + of->transform()->forward() * distance);
    Frames(40);
    return husk;
  }

  template <class T>
  static T* EventAt(CharacterBase* c, const std::string& path) {
    Engine::Transform* t = c->SkillLoadingRoot() ? c->SkillLoadingRoot()->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  static SkillControl* Control(CharacterBase* c, int id) { return dynamic_cast<SkillControl*>(c->GetSkillControl(id)); }
  static BaseSkill* Module(CharacterBase* c, int id) {
    SkillControlBase* s = c->GetSkillControl(id);
    return s ? s->skillModule.get() : nullptr;
  }
  static int Stacks(CharacterBase* c, const char* key) {
    BuffSystem::BuffEntry* e = c->BuffControl() ? c->BuffControl()->GetBuffEntry(key) : nullptr;
    return e ? e->stackCount : 0;
  }
  static Engine::Vector3 Flat(Engine::Vector3 v) { return {v.x, 0, v.z}; }

  // An event of type T on a new object, bound to (owner, skillID).
  template <class T>
  T* Make(const std::string& name, CharacterBase* owner, int skillID) {
    T* e = world().CreateGameObject(name)->AddComponent<T>();
    e->InitWithOwner(owner, skillID, std::make_shared<ActionEventList>());
    return e;
  }

  // An event list that records `tag` into `heard` when it fires.
  static void Hear(Engine::EventList& list, std::vector<std::string>& heard, std::string tag) {
    list.AddListener([&heard, tag] { heard.push_back(tag); });
  }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* kaede_ = nullptr;
  CharacterBase* rowan_ = nullptr;
};

}  // namespace ActionEventFamilies

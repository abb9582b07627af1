/*
 * Puts Kaede on stage in a running battle and gives the tests what they need to make counting
 * events, load a sample skill and compare event lists by name. The base fixture is set up first,
 * then the common classes are registered, and only then does the battle start, before a test can
 * load a template that uses those classes.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventConditions.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventLibrary.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Flow.h"
#include "GeneralModule/CustomAnimation/CustomAnimation.h"
#include "GeneralModule/Scripts/CommonClasses.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/templates/Templates.h"
#include "tests/combat/BuffFixture.h"

namespace ActionEventTesting {

using namespace Ravik::GamePlay;
using namespace Ravik::GamePlay::ActionEvent::Condition;

// A battle with Kaede on stage and the shipped templates; events are made in code or taken from
// the sample skill template "GamePlay/Skill/Rowan_FrostWard".
class ActionEventTest : public BuffTesting::BuffTest {
 protected:
  void SetUp() override {
    BuffTest::SetUp();
    RavikCommon::RegisterCommonClasses();
    system_ = Battle({1001});
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // system_ and kaede_ without checking them again.
    ASSERT_TRUE(system_);
    kaede_ = system_->character.get();
    ASSERT_TRUE(kaede_);
  }

  // An event object (a counter: each run adds one to incrementID) under `parent`.
  ActionEvent_Debug_WithCharactetAccess* Counter(const std::string& name, Engine::Transform* parent = nullptr) {
    Engine::GameObject* go = world().CreateGameObject(name, parent);
    return go->AddComponent<ActionEvent_Debug_WithCharactetAccess>();
  }

  Engine::GameObject* FrostWard(Engine::Transform* parent) {
    auto tmpl = Engine::Assets::LoadTemplate("GamePlay/Skill/Rowan_FrostWard");
    // A template that cannot be loaded gives null, so callers assert the result before they search
    // its children.
    return tmpl ? Engine::Templates::Instantiate(*tmpl, parent) : nullptr;
  }

  static std::vector<std::string> Names(const std::vector<ActionEventBase*>& events) {
    std::vector<std::string> out;
    // A null entry keeps its place as "<null>", so a gap shows up in the comparison instead of
    // crashing it.
    for (ActionEventBase* e : events) out.push_back(e ? e->name() : "<null>");
    return out;
  }
  static std::vector<std::string> Names(const ActionEventList& events) {
    return Names(ActionEventUtil::ToPointers(events));
  }

  GamePlaySystem* system_ = nullptr;
  CharacterBase* kaede_ = nullptr;
};

}  // namespace ActionEventTesting

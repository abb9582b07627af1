/*
 * Checks what a rig consists of once it has woken: which battle system class is attached, which
 * option it uses and where its references point. Rigs are made by hand, by copying a live one and
 * by parsing an inline template, because fields get their values at a different moment in each.
 * Overrides are plain strings looked up in the class registry, so `SetUp` has to register the
 * classes before a rig wakes. A last, separate test covers the tap trigger check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/GamePlayExtension.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using Korvane::Testing::WorldTest;
using Engine::GameObject;

namespace {

// Adds no behaviour; it exists so that its type can be told from the base class.
class TestGamePlaySystem : public GamePlaySystem {
 public:
  using Extends = Engine::Extends<TestGamePlaySystem, GamePlaySystem>;
};

class RigTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    RegisterBattleCoreClasses();
    // Repeats the call above, so registering the same classes twice has to be harmless for the
    // tests here to pass.
    RegisterBattleCoreClasses();
    Engine::RegisterRenderClasses();
    // Overrides are matched against this registered name, not against the C++ class name.
    Engine::ClassRegistry::Register<TestGamePlaySystem>("Tests.GamePlaySystem_Test");
  }

  // A rig whose fields are set before it wakes, as a template does.
  GamePlaySystemSetup* Rig(const std::string& systemOverride) {
    GameObject* go = world().CreateGameObject("GamePlaySystem");
    // On an active object `AddComponent` would wake the rig at once, while its override is still
    // empty. Switching the object off delays that, and `SetActive(true)` then wakes the rig with
    // the field filled in.
    go->SetActive(false);
    auto* rig = go->AddComponent<GamePlaySystemSetup>();
    rig->gamePlaySystemOverride = systemOverride;
    go->SetActive(true);
    return rig;
  }
};

TEST_F(RigTest, AddsTheBattleSystemNamedByTheOverrideOrFallsBackToTheBase) {
  struct Case {
    std::string override_;
    bool derived;
  };
  // An unknown name and a registered class of the wrong kind both end in the base system. The last
  // row gets the base system too, but because it asks for it by name.
  const Case cases[] = {
      {"", false},
      {"Tests.GamePlaySystem_Test", true},
      {"Tests.NoSuchClass", false},
      {"Ravik.GamePlay.GamePlayOption", false},  // a class, but no battle system
      {"Ravik.GamePlay.GamePlaySystem", false},
  };
  for (const Case& c : cases) {
    GamePlaySystemSetup* rig = Rig(c.override_);
    GamePlaySystem* system = rig->gpSystem.get();
    ASSERT_TRUE(system) << c.override_;
    // `typeid` on the dereferenced pointer compares the exact dynamic type, so a base system is
    // not mistaken for the derived one.
    EXPECT_EQ(typeid(*system) == typeid(TestGamePlaySystem), c.derived) << c.override_;
    // A fallback must not leave a second system beside the one the rig uses.
    EXPECT_EQ(rig->gameObject()->GetComponents<GamePlaySystem>().size(), 1u) << c.override_;
    EXPECT_EQ(system->rig.get(), rig);
    // Rigs from earlier rounds are still in the world here, so each new system has to take the
    // instance over from the one before.
    EXPECT_EQ(GamePlaySystem::GetInstance(), system) << "the newest system is the instance";
  }
}

TEST_F(RigTest, OptionDefaultsAnExistingOptionAndAnExistingSystemAreKept) {
  // Without an option component: one with the defaults.
  GamePlaySystemSetup* plain = Rig("");
  ASSERT_TRUE(plain->option);
  EXPECT_EQ(plain->option->gameObject(), plain->gameObject());
  EXPECT_FLOAT_EQ(plain->option->aimingInSightAngle, 30.0f);
  EXPECT_FLOAT_EQ(plain->option->leaveGroundYThreshold, 0.5f);
  EXPECT_EQ(plain->option->dashEasing, Engine::Ease::EaseOutQuad);
  EXPECT_EQ(plain->option->blowOffEasing, Engine::Ease::EaseOutQuad);

  // An option already on the object is taken, not doubled.
  GameObject* go = world().CreateGameObject("WithOption");
  // This object is active, so the rig wakes inside `AddComponent` and the option has to be there
  // first. 50 differs from the default 30, which shows whose value is used.
  go->AddComponent<GamePlayOption>()->aimingInSightAngle = 50.0f;
  auto* rig = go->AddComponent<GamePlaySystemSetup>();
  EXPECT_EQ(go->GetComponents<GamePlayOption>().size(), 1u);
  EXPECT_FLOAT_EQ(rig->option->aimingInSightAngle, 50.0f);

  // A copy of a live rig keeps its own copied system instead of adding another.
  GameObject* copy = Engine::Instantiate(plain->gameObject());
  ASSERT_TRUE(copy);
  auto* copiedRig = copy->GetComponent<GamePlaySystemSetup>();
  ASSERT_TRUE(copiedRig && copiedRig->gpSystem);
  EXPECT_EQ(copy->GetComponents<GamePlaySystem>().size(), 1u);
  // The copied references must lead to the copy's own components; one still aimed at `plain` would
  // make two rigs share a system or an option.
  EXPECT_EQ(copiedRig->gpSystem->gameObject(), copy);
  EXPECT_EQ(copiedRig->option->gameObject(), copy);
}

TEST_F(RigTest, TemplateRigResolvesItsPartsBeforeAddingTheSystem) {
  auto t = Engine::ObjectTemplate::Parse(R"({
    "name": "GamePlaySystem",
    "components": [{"type": "Ravik.GamePlay.GamePlaySystemSetup", "fields": {
      "gamePlaySystemOverride": "Tests.GamePlaySystem_Test",
      "battleSystemOverride": "Tests.BattleSystem_Test",
      "option": "Options",
      "cameraVolume": "Volume",
      "spaceRoot": "Space"}}],
    "children": [
      {"name": "Space"},
      {"name": "Volume", "components": [{"type": "Engine.Volume"}]},
      {"name": "Options", "components": [{"type": "Ravik.GamePlay.GamePlayOption",
        "fields": {"aimingInSightAngle": 45, "dashEasing": 21, "blowOffEasing": 26}}]}]})",
                                         "Inline/Rig");
  ASSERT_TRUE(t);
  // Capturing starts before `Instantiate`, so a warning raised while the template is built is
  // counted.
  Engine::LogCapture log;
  GameObject* root = Engine::Templates::Instantiate(*t);
  ASSERT_TRUE(root);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
  auto* rig = root->GetComponent<GamePlaySystemSetup>();
  ASSERT_TRUE(rig);
  // The name is merely carried along at this stage: no such class is registered in this fixture,
  // yet no warning appears.
  EXPECT_EQ(rig->battleSystemOverride, "Tests.BattleSystem_Test");
  EXPECT_EQ(rig->spaceRoot.get(), root->transform()->Find("Space"));
  ASSERT_TRUE(rig->cameraVolume);
  EXPECT_EQ(rig->cameraVolume->gameObject()->name(), "Volume");
  ASSERT_TRUE(rig->option);
  EXPECT_FLOAT_EQ(rig->option->aimingInSightAngle, 45.0f);
  // The template's 21 and 26 arrive as `Linear` and `EaseInBack`, so these two lines hold the
  // numbering that authored templates depend on.
  EXPECT_EQ(rig->option->dashEasing, Engine::Ease::Linear);
  EXPECT_EQ(rig->option->blowOffEasing, Engine::Ease::EaseInBack);
  // The option sits on a child. A rig that woke before its references were resolved would find
  // none and add a default one to the root.
  EXPECT_TRUE(root->GetComponents<GamePlayOption>().empty()) << "the authored option is used";
  ASSERT_TRUE(rig->gpSystem);
  EXPECT_TRUE(dynamic_cast<TestGamePlaySystem*>(rig->gpSystem.get()));
  EXPECT_EQ(rig->gpSystem->gameObject(), root);
}

TEST_F(RigTest, OverrideChoicesListTheDerivedClasses) {
  const std::vector<std::string> names = GamePlaySystemSetup::GetAllGamePlaySystemInAssembly();
  // Looks for single names instead of comparing the whole list, since other derived classes may be
  // registered as well.
  EXPECT_NE(std::find(names.begin(), names.end(), "Tests.GamePlaySystem_Test"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Ravik.GamePlay.GamePlaySystem"), names.end());
}

TEST(GamePlayExtensionTest, OnlyTapIsATapTriggerType) {
  using Ravik::InputSystem::TriggerType;
  for (TriggerType t : {TriggerType::NONE, TriggerType::Tap, TriggerType::Swipe, TriggerType::Hold, TriggerType::Auto,
                        TriggerType::Down, TriggerType::Up})
    EXPECT_EQ(GamePlayExtension::IsTapTriggerType(t), t == TriggerType::Tap) << static_cast<int>(t);
}

}  // namespace

/*
 * Checks the debug inspectors in development builds and their absence in shipping builds;
 * KORVANE_SHIPPING decides which half is compiled. The development half loads the inspector
 * template into a running battle, evaluates formulas through Run and reads a character's state
 * through Describe and Refresh. The shipping half loads the same template and expects the objects
 * without their components.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Utils/Debug/BattleInspectors.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/templates/Templates.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// Shared by both halves: development builds must find each of these class names in the registry,
// shipping builds none of them.
constexpr const char* kNames[] = {"Ravik.GamePlay.FormulaDebug", "Ravik.GamePlay.BuffFormulaDebug",
                                  "Ravik.GamePlay.CharacterRuntimeInspector"};

#ifndef KORVANE_SHIPPING

TEST_F(CharacterTest, InspectorsEvaluateFormulasAndDescribeACharacter) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  CharacterBase* husk = s->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  auto inspectors = Engine::Resources::LoadTemplate("Debug/BattleInspectors");
  ASSERT_TRUE(inspectors);
  Engine::GameObject* go = Engine::Templates::Instantiate(inspectors);
  auto* formula = go->GetComponentInChildren<FormulaDebug>();
  auto* buffFormula = go->GetComponentInChildren<BuffFormulaDebug>();
  auto* inspector = go->GetComponentInChildren<CharacterRuntimeInspector>();
  ASSERT_TRUE(formula && buffFormula && inspector);

  Engine::LogCapture log;
  formula->Run();
  EXPECT_EQ(formula->result, "14");
  EXPECT_TRUE(log.Contains("Formula Result: 14"));
  buffFormula->Run();
  EXPECT_EQ(buffFormula->Character(), s->character.get()) << "the battle's player character";
  EXPECT_EQ(buffFormula->result, "240");
  EXPECT_TRUE(log.Contains("Formula Result: 240"));

  // A failure changes nothing and reports no result.
  log.Clear();
  // The earlier result of 14 is left in place on purpose: an unfinished expression, an empty one
  // and an unclosed bracket must all fail without overwriting it.
  for (const char* bad : {"2+", "", "(3"}) {
    formula->formula = bad;
    formula->Run();
    EXPECT_EQ(formula->result, "14") << bad;
  }
  // Well formed, but it uses a name the character does not provide, so the failure comes from
  // looking up the value and not from the syntax.
  buffFormula->formula = "NOPE*2";
  buffFormula->Run();
  EXPECT_EQ(buffFormula->result, "240");
  // Holds only because the log was cleared after the successful runs, which had written this text.
  EXPECT_FALSE(log.Contains("Formula Result"));
  EXPECT_TRUE(log.Contains("Formula Error! : 2+"));

  // A staggered Husk.
  husk->AddInterrupt("Stagger", {2.0f});
  inspector->Setup(husk);
  const nlohmann::json view = nlohmann::json::parse(inspector->Describe().ToString());
  // The one interrupt has to show up twice, by name in the list and through its effect on the
  // control condition.
  EXPECT_EQ(view["interrupts"], nlohmann::json::array({"Stagger"}));
  EXPECT_EQ(view["controlCondition"]["disableControl"], true);
  EXPECT_EQ(view["hp"], 400);
  EXPECT_EQ(view["maxMP"], 0);
  EXPECT_TRUE(view.contains("gauges") && view.contains("runtimeFlags") && view.contains("extraHP"));
  EXPECT_EQ(view["preparedSkills"][0]["skillID"], 21001);

  // Running skills: Kaede's tap skill once it runs.
  inspector->Setup(s->character.get());
  inspector->Refresh();
  EXPECT_TRUE(inspector->currentActiveSkillList.empty());
  auto* tap = s->character->GetSkillControl(11001);
  ASSERT_TRUE(tap);
  // The flag is set directly, so the skill counts as running without being played; the list
  // changes only at the next Refresh.
  tap->skillOn = true;
  inspector->Refresh();
  ASSERT_EQ(inspector->currentActiveSkillList.size(), 1u);
  EXPECT_EQ(inspector->currentActiveSkillList[0]->skillID, 11001);
  inspector->Setup(nullptr);
  // Without a character the description is still valid JSON, an empty object.
  EXPECT_EQ(inspector->Describe().ToString(), "{}");
}

// Needs no battle: registering the core classes is enough to fill the registry.
TEST(BattleInspectorBuild, DevelopmentBuildsRegisterTheInspectors) {
  RegisterBattleCoreClasses();
  for (const char* name : kNames) EXPECT_TRUE(Engine::ClassRegistry::Find(name)) << name;
}

#else

// A shipping build has no inspectors: their template loads without them.
TEST_F(CharacterTest, ShippingBuildsLoadTheInspectorTemplateWithoutThem) {
  for (const char* name : kNames) EXPECT_FALSE(Engine::ClassRegistry::Find(name)) << name;
  Engine::LogCapture log;
  auto inspectors = Engine::Resources::LoadTemplate("Debug/BattleInspectors");
  ASSERT_TRUE(inspectors);
  Engine::GameObject* go = Engine::Templates::Instantiate(inspectors);
  ASSERT_TRUE(go);
  // The three child objects remain, because an unknown component is skipped and does not make its
  // object or the template fail.
  EXPECT_EQ(go->transform()->childCount(), 3);
  for (const char* name : kNames) {
    int lines = 0;
    for (const auto& line : log.Lines())
      lines += line.text.find(std::string("unknown component \"") + name + "\"") != std::string::npos;
    // Exactly one line for each name: the skipped component is reported, and not repeated.
    EXPECT_EQ(lines, 1) << name;
  }
}

#endif

}  // namespace

#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace BattleTesting {

using namespace Ravik::GamePlay;

// What the stand-ins saw, in order.
inline std::vector<std::string>& Trace() {
  // A static local of an inline function is one object for the whole program, so entries outlive a
  // test; `SetUp` empties the list for that reason.
  static std::vector<std::string> trace;
  return trace;
}

class TracingBattleField : public BattleField {
 public:
  using Extends = Engine::Extends<TracingBattleField, BattleField>;
  // The base runs first, so the entry appears once the real set-up has returned. Stage 101 gives
  // "bf.Setup:101" and a null stage "bf.Setup:0".
  void Setup(GamePlaySystem* gpSystem, std::shared_ptr<const Data::StageData> stageData) override {
    BattleField::Setup(gpSystem, stageData);
    Trace().push_back("bf.Setup:" + std::to_string(stageData ? stageData->id : 0));
  }
  // This hook and `OnDieReport` replace the base behaviour instead of extending it: the call is
  // recorded and nothing else happens.
  void RunOnLoadBattleSpots() override { Trace().push_back("bf.RunOnLoadBattleSpots"); }
  void OnDieReport(EntityBase*) override { Trace().push_back("bf.OnDieReport"); }
  // Recorded before the base runs, the reverse of `Setup`, so the entry comes ahead of anything
  // the teardown causes.
  void Kill() override {
    Trace().push_back("bf.Kill");
    BattleField::Kill();
  }
};

// Counts the reports where a number is enough, and traces the stage hooks with the instance id
// where order matters. None of these overrides calls the base.
class TracingCharacter : public CharacterBase {
 public:
  using Extends = Engine::Extends<TracingCharacter, CharacterBase>;
  int born = 0, died = 0, offStage = 0;
  void OnBornReport(EntityBase*) override { ++born; }
  void OnDieReport(EntityBase*, DamageInfo*) override { ++died; }
  void OnEntityOffStageReport(EntityBase*) override { ++offStage; }
  void OnBattleFieldReady(BattleField*) override { Trace().push_back("player.Ready:" + std::to_string(instanceID)); }
  void OnPlayerOffStage() override { Trace().push_back("offStage:" + std::to_string(instanceID)); }
  void OnPlayerOnStage() override { Trace().push_back("onStage:" + std::to_string(instanceID)); }
  // Needs a character that already has its data, runtime state and battle system. Health and the
  // died flag are set before the report, so whoever handles the report finds the character dead.
  // The damage info passed on is null.
  void Kill() {
    characterData->currentHP = 0;
    runtimeState->isDied = true;
    gpSystem->DieReport(this, nullptr);
  }
};

// The battle core's own rig under the battle system template's id (the game's rig needs the gameplay layer).
class SystemTemplateHolder {
 public:
  RESOURCE_INFO(SystemTemplateHolder, {RavikCommon::ResourceIdentifier::GamePlaySystem, "GamePlay/GamePlaySystem_Core"})
};

// A world over a copy of the sample content whose battlefield and character templates are the
// stand-ins above, plus a battlefield row 3 whose scene does not exist.
class BattleTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Trace().clear();
    RegisterBattleCoreClasses();
    ObjectPool::RegisterObjectPoolClasses();
    Engine::ClassRegistry::Register<TracingBattleField>("Tests.TracingBattleField");
    Engine::ClassRegistry::Register<TracingCharacter>("Tests.TracingCharacter");
    // The order matters: `PrepareContent` reads the current content root as its source, so the
    // root may move to the copy only afterwards.
    PrepareContent();
    Engine::Assets::SetContentRoot(content_.path());
  }

  void PrepareContent() {
    namespace fs = std::filesystem;
    const fs::path source = Engine::Assets::ContentRoot();
    // Everything below edits the copy, so the sample content stays as it is for other tests.
    fs::copy(source, content_.path(), fs::copy_options::recursive);
    Write("templates/tests/Field.json",
          R"({"name": "Field", "components": [{"type": "Tests.TracingBattleField"}]})");
    Write("templates/tests/Character.json",
          R"({"name": "Character", "components": [{"type": "Ravik.GamePlay.CharacterSetup",
              "fields": {"playerClassName": "Tests.TracingCharacter", "npcClassName": "Tests.TracingCharacter"}}]})");
    nlohmann::json catalog = Read("catalog.json");
    for (const char* a : {"GamePlay/BattleField/Courtyard", "GamePlay/BattleField/Gatehouse"})
      catalog["assets"][a] = {{"file", "templates/tests/Field.json"}, {"type", "template"}};
    for (const char* a : {"GamePlay/Character/Kaede", "GamePlay/Character/Rowan", "GamePlay/Character/Husk",
                          "GamePlay/Character/Warden"})
      catalog["assets"][a] = {{"file", "templates/tests/Character.json"}, {"type", "template"}};
    Write("catalog.json", catalog.dump());
    nlohmann::json fields = Read("tables/BattlefieldDataDB.json");
    // The resource path is a good one on purpose of the row: the battlefield object can be built,
    // and it is the scene load that fails.
    fields.push_back({{"id", 3}, {"key", "Broken"}, {"resourcePath", "GamePlay/BattleField/Gatehouse"},
                      {"loadSceneName", "Samples/NoSuchField"}, {"loadVolumeProfilePath", ""}});
    Write("tables/BattlefieldDataDB.json", fields.dump());
  }

  // The parser throws on a file that is missing or malformed, which fails the test at once.
  nlohmann::json Read(const std::string& rel) {
    std::ifstream in(content_.path() / rel);
    return nlohmann::json::parse(in);
  }
  // Replaces the whole file. An output stream does not create directories, so the parents are made
  // first; the temporary stream closes at the end of its statement, so a following `Read` sees the
  // full text.
  void Write(const std::string& rel, const std::string& text) {
    auto path = content_.path() / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  // The battle system as the game flow makes it: from template id 2.
  GamePlaySystem* CreateSystem() {
    auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<GamePlaySystemSetup, SystemTemplateHolder>(
        RavikCommon::ResourceIdentifier::GamePlaySystem);
    // Null when the rig did not load or carries no system, so tests assert on the result before
    // using it.
    return rig ? rig->gpSystem.get() : nullptr;
  }

  static GamePlaySystem::StagePtr Stage(int id) {
    std::shared_ptr<Data::StageData> row;
    Game::RuntimeData::GetDatabase()->StageDataDict().TryGetValue(id, row);
    return row;
  }
  // Made by hand instead of read from the tables, and traced as "bf.Setup:900". The argument picks
  // the battlefield row: 2 has no scene, 3 names one that cannot be loaded.
  static GamePlaySystem::StagePtr StageWithoutSpots(int battleFieldID) {
    auto stage = std::make_shared<Data::StageData>();
    stage->id = 900;
    stage->battleFieldID = battleFieldID;
    return stage;
  }
  // `timeAttack` is in seconds and 0 means no time limit: with 2 the battle clock counts down from
  // 2, with 0 it counts up.
  static std::shared_ptr<GamePlaySystem::Setting> Party(std::vector<int> ids, float timeAttack = 0) {
    auto setting = GamePlaySystem::Setting::CreateDefault();
    setting->characterIDList = std::move(ids);
    setting->timeAttackCount = timeAttack;
    return setting;
  }
  static TracingCharacter* Player(GamePlaySystem* s, int instanceID) {
    auto it = s->playerDict.find(instanceID);
    return it == s->playerDict.end() ? nullptr : dynamic_cast<TracingCharacter*>(it->second.get());
  }
  // Ticks until `done` holds, at most `limit` frames of 1/60 s; false when it never did.
  template <class Pred>
  bool FramesUntil(Pred done, int limit = 120) {
    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // evaluated again for the result and must bear repeated calls. The default of 120 frames is
    // two seconds.
    for (int i = 0; i < limit && !done(); ++i) Frames(1);
    return done();
  }

  // A member, so each test gets a directory of its own and edits do not carry over to the next.
  Korvane::Testing::TempDir content_;
};

}  // namespace BattleTesting

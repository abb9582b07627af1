#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/CharacterData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/DatabaseClasses.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlayProjectClasses.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "tests/combat/BattlefieldFixture.h"

namespace GamePlayTesting {

using namespace Ravik::GamePlay;
using namespace BattlefieldTesting;

// The tutorial's state as a test sets it.
class TutorialState : public TutorialStateSource {
 public:
  bool inTutorial = false;
  int step = 0;
  bool IsInTutorial() const override { return inTutorial; }
  // Outside the tutorial the step reads 0, whatever the test left in step.
  int CurrentStep() const override { return inTutorial ? step : 0; }
};

// The default host, with the ability pick and the views held until the test answers them.
class ScriptedHost : public BattleFlowHost {
 public:
  // When set, offers queue up in pendingPicks until Pick answers them; otherwise the first ability
  // offered is taken at once.
  bool holdPicks = false;
  std::deque<AbilityPicked> pendingPicks;
  std::vector<std::vector<int>> offers;  // ids of each offer, in order
  // The defeat views keep their parameters here and do nothing more, so the battle waits until the
  // test acts on them.
  DefeatReviveParam lastRevive;
  DefeatParam lastDefeat;
  // Makes a report end with a null result, without reaching the default host.
  bool failReports = false;
  std::vector<std::string> reportBodies;

  // Rolls three abilities and notes their ids before deciding, so held and immediate picks both
  // show up in offers. An empty offer is answered with nullptr.
  void ShowRollRuntimeAbility(RuntimeAbilitySystem& system, AbilityPicked onPicked) override {
    Record("ShowRollRuntimeAbility");
    std::vector<int> ids;
    const auto offer = system.Roll(3);
    for (const auto& a : offer) ids.push_back(a->id);
    offers.push_back(ids);
    if (holdPicks) {
      pendingPicks.push_back(std::move(onPicked));
      // The callback has been moved into the queue, so it must not be called below.
      return;
    }
    if (onPicked) onPicked(offer.empty() ? nullptr : offer.front().get());
  }
  // Answers the oldest held pick with the ability of that id.
  void Pick(int id) {
    // A failed assertion leaves only this function; the test itself goes on.
    ASSERT_FALSE(pendingPicks.empty());
    AbilityPicked picked = std::move(pendingPicks.front());
    // Taken off the queue before the call, because the callback may open the next offer and queue
    // another pick.
    pendingPicks.pop_front();
    // Starts null, so an id missing from the table reaches the callback as nullptr.
    std::shared_ptr<Data::RuntimeAbilityData> row;
    Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()->RuntimeAbilityDataDict().TryGetValue(id, row);
    picked(row.get());
  }
  void SendBattleReport(const BattleRecord& record, std::function<void(ResultPtr)> onComplete) override {
    // Stored before the failure branch, so the bodies of failed attempts can be compared as well.
    reportBodies.push_back(BattleRecord::EncodeToJson(record).ToString());
    if (failReports) {
      Record("SendBattleReport:failed");
      if (onComplete) onComplete(nullptr);
      return;
    }
    BattleFlowHost::SendBattleReport(record, std::move(onComplete));
  }
  void ShowDefeatReviveView(DefeatReviveParam param) override {
    Record("ShowDefeatReviveView");
    lastRevive = std::move(param);
  }
  void ShowDefeatView(DefeatParam param) override {
    Record("ShowDefeatView");
    lastDefeat = std::move(param);
  }
  int Count(std::string_view prefix) const {
    int n = 0;
    // Matches by prefix: "SendBattleReport" also counts "SendBattleReport:failed", so pass the
    // longer text to count failures alone.
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

// The game's battle over the shipped content: the res-2 rig, the game's registry, the project
// spots in the shipped battlefields, and the sample theater of the shipped theater list.
class GamePlayTest : public BattlefieldTest {
 protected:
  void SetUp() override {
    BattlefieldTest::SetUp();
    // The classes are registered first, because the override database on the line after next is
    // chosen by its class name.
    Game::RegisterDatabaseClasses();
    RegisterGamePlayProjectClasses();
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
    // The shipped battlefields carry the game's spot; the battle tests below this layer swap in
    // the core's.
    UseSpot("Ravik.GamePlay.BattleSpot_Project");
    host_ = std::make_shared<ScriptedHost>();
    BattleFlowHost::Set(host_);
    tutorial_ = std::make_shared<TutorialState>();
    TutorialStateSource::Set(tutorial_);
    Engine::Analytics::Initialize({{}, false});
    auto settings = std::make_shared<Data::GameSettingData>();
    settings->characterGrowStatus_HP = 0.1f;
    settings->characterGrowStatus_ATK = 0.1f;
    settings->characterGrowStatus_DEF = 0.1f;
    settings->reviveGemCost = 50;
    Game::RuntimeData::GetInstance().setting = settings;
    LoadSampleTheater();
  }

  // A file that can't be opened gives an empty string and no failure of its own.
  std::string ReadText(const std::string& rel) {
    std::ifstream in(content_.path() / rel);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The shipped theater list, as the theater-list request fills the runtime data.
  void LoadSampleTheater() {
    const Engine::JSONNode list = Engine::JSONNode::Parse(ReadText("tables/TheaterList.json"))["theaterList"];
    for (const Engine::JSONNode& element : list.Children()) {
      Data::TheaterDataPtr theater = Data::TheaterData::DecodeFromJson(element.ToString());
      ASSERT_TRUE(theater);
      // TryAdd keeps an entry that is already there, so a repeated id doesn't replace the first
      // theater.
      Game::RuntimeData::GetInstance().theaterDict.TryAdd(theater->id, theater);
    }
  }
  Data::TheaterDataPtr Theater(const std::string& id = "Sample_1") {
    Data::TheaterDataPtr t;
    Game::RuntimeData::GetInstance().theaterDict.TryGetValue(id, t);
    return t;
  }

  // A fresh object on each call, so a test may change it, for example add supporters, before
  // passing it to a run. The theater is the one Theater returns by default.
  std::shared_ptr<GamePlaySystem_Project::Setting_Project> RunSetting(std::vector<int> party = {1001, 1002}) {
    auto s = std::make_shared<GamePlaySystem_Project::Setting_Project>();
    s->theaterID = "Sample_1";
    s->battleID = "B-1";
    s->characterIDList = std::move(party);
    return s;
  }

  // The battle system as the game flow makes it: the res-2 rig of the game's class.
  GamePlaySystem_Project* CreateProjectSystem() {
    auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<GamePlaySystemSetup,
                                                                             GamePlaySystem_Project>(
        RavikCommon::ResourceIdentifier::GamePlaySystem);
    // Null when the rig can't be made or carries a system of another class; StartRun passes that
    // on.
    return rig ? dynamic_cast<GamePlaySystem_Project*>(rig->gpSystem.get()) : nullptr;
  }

  GamePlaySystem_Project* StartRun(std::vector<int> stageIDs = {101, 102, 103},
                                   std::shared_ptr<GamePlaySystem_Project::Setting_Project> setting = nullptr) {
    project_ = CreateProjectSystem();
    // The base fixture's helpers work through system_, so both pointers must name the same system.
    system_ = project_;
    if (!project_) return nullptr;
    // Registered before Setup, so events raised during the setup are caught too.
    project_->RegisterEventListener(&reports_);
    std::vector<GamePlaySystem::StagePtr> stages;
    for (int id : stageIDs) stages.push_back(Stage(id));
    project_->Setup(setting ? setting : RunSetting(), std::move(stages), nullptr);
    return project_;
  }
  // A run whose first battlefield is baked and ready.
  GamePlaySystem_Project* ReadyRun(std::vector<int> stageIDs = {101, 102, 103},
                                   std::shared_ptr<GamePlaySystem_Project::Setting_Project> setting = nullptr) {
    // Capturing starts before the run, because BakeDone looks for the bake in this log and would
    // miss lines written earlier.
    Engine::LogCapture log;
    if (!StartRun(std::move(stageIDs), std::move(setting))) return nullptr;
    // Gives up after 240 frames and returns null, so a stuck bake fails the caller's assertion
    // instead of hanging.
    if (!FramesUntil([&] { return BakeDone(log); }, 240)) return nullptr;
    return project_;
  }

  static int EventCount(std::string_view id) {
    int n = 0;
    for (const auto& e : Engine::Analytics::RecordedEvents()) n += e.eventId == id;
    return n;
  }

  GamePlaySystem_Project* project_ = nullptr;
  std::shared_ptr<ScriptedHost> host_;
  std::shared_ptr<TutorialState> tutorial_;
};

}  // namespace GamePlayTesting

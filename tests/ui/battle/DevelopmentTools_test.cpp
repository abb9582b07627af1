#include <gtest/gtest.h>
// The development tools are left out of a shipping build.
#ifndef KORVANE_SHIPPING

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Debug/DevelopmentTools.h"
#include "Programme/ViewController/Battle/BattleDebugViews.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/services/Social.h"
#include "engine/ui/DebugGui.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::BootLoader_SkillSetupScene;
using Game::ToggleDebugGameObject;

class DevelopmentToolsTest : public TutorialScreenTest {
 protected:
  void TearDown() override {
    Engine::DebugGui::Reset();
    TutorialScreenTest::TearDown();
  }
};

// A development battle boots from its presets: the shipped battle system set up with the preset
// party, the battle view with the preset's skills and the buff pop-up over it; a stage id the
// table lacks becomes an empty stage on battlefield 1.
TEST_F(DevelopmentToolsTest, ADevelopmentBattleBootsFromAPreset) {
  auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<Ravik::GamePlay::GamePlaySystemSetup,
                                                                           Ravik::GamePlay::GamePlaySystem_Project>(
      RavikCommon::ResourceIdentifier::GamePlaySystem);
  ASSERT_TRUE(rig);
  Engine::GameObject* go = world().CreateGameObject("Boot");
  go->SetActive(false);
  auto* boot = go->AddComponent<BootLoader_SkillSetupScene>();
  boot->characterPresetList = {{1001, {2001001}}};
  boot->stageDataIDList = {101, 424242};
  boot->buffList = {"Bloodlust"};
  const auto stages = boot->BuildStages();
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(stages[0]->id, 101);
  EXPECT_EQ(stages[1]->battleFieldID, 1) << "a missing stage: an empty one on battlefield 1";
  const auto setting = boot->BuildSetting();
  EXPECT_TRUE(setting->isDevelopment);
  EXPECT_EQ(setting->characterIDList, std::vector<int>{1001});
  boot->stageDataIDList = {101};
  go->SetActive(true);
  for (int i = 0; i < 900 && !Game::GamePlay_View::Instance(); ++i) Frames(1);
  ASSERT_TRUE(Game::GamePlay_View::Instance()) << "the battle view after the battle's set-up";
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  ASSERT_TRUE(battle && battle->character);
  EXPECT_TRUE(battle->gameSetting->isDevelopment);
  EXPECT_EQ(battle->character->characterData->id, 1001);
  EXPECT_TRUE(RavikCommon::ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier(Game::BuffDebug_View::kViewId)));
  Frames(12);
  auto* debug = RavikCommon::ViewController::GetPopupView<Game::BuffDebug_View>(
      RavikCommon::ViewIdentifier(Game::BuffDebug_View::kViewId));
  EXPECT_NE(debug->label->text().find("Bloodlust"), std::string::npos) << debug->label->text();
}

// One button per skill id: a known skill is labelled with its key, a missing one "Not Found"
// and only logs when tapped.
TEST_F(DevelopmentToolsTest, SkillButtonsForKnownAndMissingSkills) {
  Battle("", {1001});
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(Game::SkillSetup_View::kViewId),
                                             std::any(std::vector<int>{11002, 42}), false);
  auto* v = RavikCommon::ViewController::GetPopupView<Game::SkillSetup_View>(
      RavikCommon::ViewIdentifier(Game::SkillSetup_View::kViewId));
  ASSERT_TRUE(v);
  ASSERT_EQ(v->buttonDict.size(), 2u);
  EXPECT_EQ(v->buttonDict[11002]->Label()->text(), "<size=16>Skill 11002</size>\nKaede_RisingBlade");
  EXPECT_EQ(v->buttonDict[42]->Label()->text(), "<size=16>Skill 42</size>\nNot Found");
  Engine::LogCapture log;
  v->buttonDict[42]->InvokeClick();
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

// Two presets of one character take one player each, in order; the rig's default skill wins.
TEST_F(DevelopmentToolsTest, PresetsMapToPlayersFromTheSearchStart) {
  MiniBattle& b = Battle("", {1001, 1001});
  b.ally->rig->defaultSkillID = 0;
  b.me->rig->defaultSkillID = 0;
  BootLoader_SkillSetupScene boot;
  boot.characterPresetList = {{1001, {1}}, {1001, {2}}, {1002, {3}}};
  auto map = boot.SkillMap({b.me, b.ally});
  EXPECT_EQ(map, (std::map<int, std::vector<int>>{{1, {1}}, {2, {2}}}));
  b.ally->rig->defaultSkillID = 77;
  map = boot.SkillMap({b.me, b.ally});
  EXPECT_EQ(map[2], std::vector<int>{77});
}

// The debug toggle's button hides the tagged objects and brings back what it hid, also once
// untagged; objects inactive when it turned off stay inactive.
TEST_F(DevelopmentToolsTest, TheDebugToggleHidesAndRestoresTaggedObjects) {
  Engine::GameObject* shown = world().CreateGameObject("Shown");
  shown->SetTag(ToggleDebugGameObject::Tag);
  Engine::GameObject* off = world().CreateGameObject("Off");
  off->SetTag(ToggleDebugGameObject::Tag);
  off->SetActive(false);
  auto* toggle = world().CreateGameObject("Toggle")->AddComponent<ToggleDebugGameObject>();
  Frames(1);
  Engine::DebugGui::RunPasses();
  ASSERT_EQ(Engine::DebugGui::LastButtons().size(), 1u);
  EXPECT_EQ(Engine::DebugGui::LastButtons()[0].first, "On");
  const auto r = ToggleDebugGameObject::GetRect(1, 1080, 1920);
  EXPECT_FLOAT_EQ(r.height, 96);
  EXPECT_FLOAT_EQ(r.width, 216);
  Engine::DebugGui::Press("On");
  Engine::DebugGui::RunPasses();
  EXPECT_FALSE(toggle->isOn);
  EXPECT_FALSE(shown->activeSelf());
  shown->SetTag("");
  Engine::DebugGui::Press("Off");
  Engine::DebugGui::RunPasses();
  EXPECT_TRUE(shown->activeSelf()) << "back, though no longer tagged";
  EXPECT_FALSE(off->activeSelf());
  Engine::Destroy(toggle->gameObject());
  Frames(1);
  EXPECT_EQ(Engine::DebugGui::PassCount(), 0u);
}

// The testing shortcuts: releasing keypad plus opens the item result with 100 gems and 100
// gold; keypad minus does nothing; the first match of a frame wins.
TEST_F(DevelopmentToolsTest, KeypadPlusOpensTheItemResultAndMinusDoesNothing) {
  auto& script = Engine::InputSystem::Install(world()).SetSource(Engine::ScriptedInputSource::Parse(
      R"([{"keyDown": ["keypad -"]}, {"keyUp": ["keypad -"]}, {}, {"keyDown": ["keypad +"]}, {}, {"keyUp": ["keypad +"]}])"));
  Engine::GameObject* go = world().CreateGameObject("TestingCenter");
  go->AddComponent<Game::TestingCenter_UI>();
  const RavikCommon::ViewIdentifier result(Game::kGetItemResultViewId);
  Frames(4);
  EXPECT_FALSE(RavikCommon::ViewController::IsPopupViewExist(result)) << "minus and a held plus open nothing";
  Frames(4);
  EXPECT_TRUE(script.finished());
  auto* v = RavikCommon::ViewController::GetPopupView<Game::GetItemResult_View>(result);
  ASSERT_TRUE(v) << "plus released";
  ASSERT_EQ(v->param.items.size(), 2u);
  using IT = Game::GameEnum::ItemType;
  EXPECT_EQ(v->param.items[0]->ItemType(), IT::Gem);
  EXPECT_EQ(v->param.items[0]->subID, 2);
  EXPECT_EQ(v->param.items[0]->quantity, 100);
  EXPECT_EQ(v->param.items[1]->ItemType(), IT::Gold);
  EXPECT_EQ(v->param.items[1]->subID, 0);
  EXPECT_EQ(v->param.items[1]->quantity, 100);
}

// The social test: creation reports an app activation (initialising the log when needed); the
// button sends "PressedStart" with a timestamp and a debug id from 0 to 99999.
TEST_F(DevelopmentToolsTest, TheSocialTestActivatesAndSendsItsEvent) {
  Engine::Social::Reset();
  Engine::GameObject* go = world().CreateGameObject("FbTest");
  go->SetActive(false);
  auto* button = go->AddComponent<RavikCommon::ButtonEx>();
  auto* fb = go->AddComponent<Game::FbTestScene>();
  fb->TestButton = Engine::Ref<RavikCommon::ButtonEx>(button);
  go->SetActive(true);
  Frames(2);
  EXPECT_TRUE(Engine::Social::IsInitialized());
  ASSERT_EQ(Engine::Social::RecordedEvents().size(), 1u);
  EXPECT_EQ(Engine::Social::RecordedEvents()[0]["event"], "ActivateApp");
  EXPECT_FALSE(fb->pressFlag);
  button->InvokeClick();
  EXPECT_TRUE(fb->pressFlag);
  ASSERT_EQ(Engine::Social::RecordedEvents().size(), 2u);
  const auto& sent = Engine::Social::RecordedEvents()[1];
  EXPECT_EQ(sent["event"], "PressedStart");
  ASSERT_TRUE(sent["parameters"]["timeStamp"].is_number_integer());
  EXPECT_GT(sent["parameters"]["timeStamp"].get<std::int64_t>(), 0);
  const float id = sent["parameters"]["debug_id"].get<float>();
  EXPECT_GE(id, 0.0f);
  EXPECT_LE(id, 99999.0f);
  Engine::Social::Reset();
}

// The end screen of a won development battle: neither button answers a tap before the cut-in
// and the 1 s fade are over, and then both answer above the cut-in cover; Exit quits with its log
// line; Restart covers the screen (the cover takes the taps), then ends the battle and reloads
// the development scene.
TEST_F(DevelopmentToolsTest, TheTestBuildEndWaitsForItsFadeThenExitsOrRestartsUnderItsCover) {
  Battle("", {1001});
  int restarts = 0;
  Game::TestBuildGameEnd_View::RestartScene() = [&restarts] { ++restarts; };
  const RavikCommon::ViewIdentifier id(Game::TestBuildGameEnd_View::kViewId);
  RavikCommon::ViewController::ShowPopupView(id, {}, false);
  auto* v = RavikCommon::ViewController::GetPopupView<Game::TestBuildGameEnd_View>(id);
  ASSERT_TRUE(v);
  Frames(1);
  Engine::LogCapture log;
  const size_t callsBefore = Engine::Platform::Calls().size();
  auto quits = [callsBefore] {
    int n = 0;
    for (size_t i = callsBefore; i < Engine::Platform::Calls().size(); ++i) n += Engine::Platform::Calls()[i].what == "Quit";
    return n;
  };
  Wait(1.2f);  // the cut-in (0.3 s) and most of its 1 s wait
  EXPECT_FLOAT_EQ(v->exitButtonCanvasGroup->alpha, 0.0f);
  Tap(v->exitButton->transform());
  Tap(v->restartButton->transform());
  EXPECT_EQ(quits(), 0) << "too early";
  EXPECT_FALSE(v->RestartCover->blocksRaycasts) << "too early";
  Wait(1.3f);
  EXPECT_FLOAT_EQ(v->restartButtonCanvasGroup->alpha, 1.0f);
  EXPECT_TRUE(v->exitButtonCanvasGroup->blocksRaycasts);

  Tap(v->exitButton->transform());
  EXPECT_EQ(quits(), 1);
  EXPECT_TRUE(log.Contains("Test build application quit"));

  Tap(v->restartButton->transform());
  EXPECT_TRUE(v->RestartCover->blocksRaycasts);
  Wait(0.75f);
  EXPECT_FLOAT_EQ(v->RestartCover->alpha, 1.0f);
  EXPECT_EQ(restarts, 0) << "half a second under the cover first";
  EXPECT_TRUE(Ravik::GamePlay::GamePlaySystem::GetInstance());
  Tap(v->exitButton->transform());
  EXPECT_EQ(quits(), 1) << "the cover takes the taps";
  Wait(0.5f);
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(Ravik::GamePlay::GamePlaySystem::GetInstance()) << "the battle ended";
  Game::TestBuildGameEnd_View::RestartScene() = nullptr;
  Engine::Platform::Reset();  // the quit request stays with the process otherwise
}

}  // namespace
#endif

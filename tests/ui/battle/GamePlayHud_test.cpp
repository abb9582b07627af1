// The battle HUD on the sample theater: the shipped view template bound to a running battle.
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Every gesture and input action that reaches a registered receiver, in order.
class Recorder : public Ravik::InputSystem::IControllable {
 public:
  std::vector<std::string> heard;
  void MouseUp(Engine::Vector2) override {}
  void MouseDown() override {}
  void MouseStationary(float, bool) override {}
  void TriggerInputEvent(const Ravik::InputSystem::InputActionConfiguration& c,
                         const Ravik::GamePlay::ObjectParams& params) override {
    std::string line = std::string(Engine::EnumName(c.triggerType));
    if (!params.empty())
      if (const float* f = std::get_if<float>(&params[0])) line += ":" + std::to_string(static_cast<int>(*f * 100 + 0.5f));
    heard.push_back(line);
  }
  void Tap() override {}
  void Drag(const Ravik::InputSystem::DragEventData&, bool) override {}
  void JoyDrag(Engine::Vector2, bool) override {}
  void HoldTrigger() override {}
  void Hold(float, bool) override {}
  void HoldRelease(float) override {}
  void Swipe(float) override {}
};

class HudTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    Game::RegisterAllClasses();
    canvas_ = Engine::GameObject::Create("Canvas");
    canvas_->AddComponent<Engine::Canvas>();
  }

  // The shipped view, set up as the game flow does: one button per player, its default skill.
  Game::GamePlay_View* ShowView(GamePlaySystem_Project* run) {
    auto* view = RavikCommon::ResourcesController::Create<Game::GamePlay_View>("GamePlay_View", canvas_->transform());
    if (!view) return nullptr;
    Game::GamePlay_View::Parameter param;
    for (const auto& [id, player] : run->playerDict)
      if (player && player->rig) param.characterSkillMap[id] = {player->rig->defaultSkillID};
    view->Setup(std::any(param));
    return view;
  }

  Engine::GameObject* canvas_ = nullptr;
};

TEST_F(HudTest, TheShippedViewBindsToTheSampleTheater) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Engine::LogCapture log;
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  for (const auto& line : log.Lines())
    EXPECT_LT(line.level, Engine::LogLevel::Warning) << line.text;

  // One skill button, bound to the character on stage's default skill.
  ASSERT_EQ(view->skillButtonDict.size(), 1u);
  Game::SkillControlButton* button = view->skillButtonDict.begin()->second.get();
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->gameObject()->activeSelf());
  EXPECT_EQ(button->character.get(), run->character.get());
  EXPECT_EQ(button->skillID, run->character->rig->defaultSkillID);
  EXPECT_TRUE(button->skillControl);

  // Three stages: icon 1 (odd) carries a normal chest, the last is a red boss room at 0.8.
  ASSERT_TRUE(view->stageProgress);
  ASSERT_EQ(view->stageProgress->progressIcons.size(), 3u);
  Game::GamePlayProgressIcon* middle = view->stageProgress->progressIcons[1].get();
  Game::GamePlayProgressIcon* last = view->stageProgress->progressIcons[2].get();
  EXPECT_TRUE(middle->stageIcon[1]->activeSelf());
  EXPECT_TRUE(middle->normalChestObjs[0]->activeSelf());
  EXPECT_TRUE(last->isBossRoom);
  EXPECT_TRUE(last->epicChestObjs[0]->activeSelf());
  EXPECT_FALSE(last->rightLine->gameObject()->activeSelf());
  EXPECT_NEAR(last->iconBG->color().r, 0x9B / 255.0f, 1e-3);
  EXPECT_NEAR(last->iconBG->color().a, 0.8f, 1e-4);

  // Show(2, 3): icons 0 and 1 shown, icon 0's chest opened, the light on icon 1.
  view->ShowStageProgress(2, 3);
  auto* first = view->stageProgress->progressIcons[0].get();
  EXPECT_TRUE(first->chestIcon[1]->activeSelf());
  EXPECT_FALSE(middle->chestIcon[1]->activeSelf());
  EXPECT_TRUE(middle->chestLight->activeSelf());
  EXPECT_TRUE(middle->leftLine->gameObject()->activeSelf());
  EXPECT_NE(view->stageProgress->label->text().find("2/3"), std::string::npos);

  // The player panel follows the character on stage.
  EXPECT_EQ(view->playerStatusPanel->character(), run->character.get());
  EXPECT_FALSE(view->enemyStatusPanel->gameObject()->activeSelf());
}

TEST_F(HudTest, CoinsCountIntoTheLabels) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  view->UpdateWaveStackedCoinText(12);
  view->UpdateTotalStackedCoin();
  view->UpdateWaveStackedCoinText(5);
  EXPECT_EQ(view->currentTotalStackedCoin, 12);
  EXPECT_EQ(view->currentWaveStackedCoin, 5);
  view->UpdateCollectedCoinText();
  Seconds(1);
  EXPECT_EQ(view->currentCollectedCoin, 17);
  EXPECT_EQ(view->collectedCoinText->text(), "17");
  EXPECT_EQ(view->stackedCoinText->text(), "(+0)");
}

TEST_F(HudTest, WaveCounterShowsKillsAsAPercentage) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view && view->waveProgress);
  struct Case {
    int count, max;
    const char* shown;
  };
  for (const Case& c : {Case{0, 5, "0%"}, Case{1, 3, "(33%)"}, Case{5, 5, "(100%)"}, Case{2, 0, "0%"}}) {
    view->waveProgress->UpdateProgress(c.count, c.max);
    EXPECT_EQ(view->waveProgress->waveCompletenessText->text(), c.shown) << c.count << "/" << c.max;
  }
  view->waveProgress->UpdateWaveText(2, 4);
  EXPECT_EQ(view->waveProgress->waveText2->text(), "2/4");
}

// After a switch only the new character's MP reaches the button: the old binding is dropped.
TEST_F(HudTest, ASwitchRebindsTheButtonToTheNewCharacterOnly) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  CharacterBase* before = run->character.get();
  CharacterBase* other = nullptr;
  for (const auto& [id, p] : run->playerDict)
    if (p.get() != before) other = p.get();
  ASSERT_TRUE(other);
  run->ChangePlayerCharacter(other->instanceID);
  Seconds(1.5f);
  ASSERT_EQ(run->character.get(), other);
  ASSERT_EQ(view->skillButtonDict.size(), 1u);
  Game::SkillControlButton* button = view->skillButtonDict.begin()->second.get();
  EXPECT_EQ(button->character.get(), other);
  EXPECT_EQ(view->playerStatusPanel->character(), other);
  const std::string shown = button->mpLabel->text();
  before->IncreaseAccumulateStatus("MP", 50);
  Frames(2);
  EXPECT_EQ(button->mpLabel->text(), shown) << "the character that left no longer writes the casts";
}

// A function button's press as Down, Hold (once, past the threshold), Up and Tap.
TEST_F(HudTest, FunctionButtonSendsDownHoldUpTap) {
  auto* input = RavikCommon::ResourcesController::Create<Ravik::InputSystem::InputController>("Input/InputController");
  ASSERT_TRUE(input);
  Recorder recorder;
  input->RegisterInterface(&recorder);
  auto* go = Engine::GameObject::Create("Button", canvas_->transform());
  auto* button = go->AddComponent<Game::InputFunctionButton>();
  struct Case {
    float held, threshold;
    std::vector<std::string> heard;
  };
  // Hold carries the time at the first frame past the threshold; Up the whole press (x100).
  const Case cases[] = {
      {0.1f, -1, {"Down", "Up:10", "Tap"}},
      {0.5f, -1, {"Down", "Hold:20", "Up:50"}},
      {0.3f, 0.5f, {"Down", "Up:30", "Tap"}},
  };
  for (const Case& c : cases) {
    recorder.heard.clear();
    button->customHoldThreshold = c.threshold;
    Engine::PointerEventData e;
    button->OnPointerDown(e);
    Seconds(c.held);
    button->OnPointerUp(e);
    EXPECT_EQ(recorder.heard, c.heard) << c.held;
  }
  input->UnregisterInterface(&recorder);
}

}  // namespace

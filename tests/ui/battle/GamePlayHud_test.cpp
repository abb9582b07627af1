// The battle HUD on the sample theater: the shipped view template bound to a running battle.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIParticleSystem.h"
#include "engine/render/ParticleSystem.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// Every gesture and input action that reaches a registered receiver, in order.
class Recorder : public Ravik::InputSystem::IControllable {
 public:
  // Each entry is the trigger's enum name, followed by a colon and a number when the action
  // carried a float, as in "Hold:20". The gesture callbacks below leave no entry, so a test
  // compares this list with input actions alone.
  std::vector<std::string> heard;
  void MouseUp(Engine::Vector2) override {}
  void MouseDown() override {}
  void MouseStationary(float, bool) override {}
  void TriggerInputEvent(const Ravik::InputSystem::InputActionConfiguration& c,
                         const Ravik::GamePlay::ObjectParams& params) override {
    std::string line = std::string(Engine::EnumName(c.triggerType));
    // An action without parameters is recorded by name alone, and so is one whose first parameter
    // is not a float. A float is stored in rounded hundredths: 0.1 gives 0.1 * 100 + 0.5 = 10.5,
    // cut to 10, which keeps small frame-time errors out of the compared text.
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

// Adds a canvas and the game's registered classes to the battle fixture. A test first gets a run
// from ReadyRun and then passes it to ShowView, which reads the run's players, so the order cannot
// be swapped.
class HudTest : public GamePlayTest {
 protected:
  // The base set-up comes first, then the class registration and the canvas, so both are in place
  // before a test body creates a view or a widget under canvas_.
  void SetUp() override {
    GamePlayTest::SetUp();
    Game::RegisterAllClasses();
    canvas_ = Engine::GameObject::Create("Canvas");
    canvas_->AddComponent<Engine::Canvas>();
  }

  // The shipped view, set up as the game flow does: one button per player, its default skill.
  Game::GamePlay_View* ShowView(GamePlaySystem_Project* run) {
    // A view that cannot be created comes back as null, and the tests assert on that before they
    // touch any widget.
    auto* view = RavikCommon::ResourcesController::Create<Game::GamePlay_View>("GamePlay_View", canvas_->transform());
    if (!view) return nullptr;
    Game::GamePlay_View::Parameter param;
    // The map is keyed by the player's id in playerDict. Empty entries and players without a rig
    // are left out, because the default skill is read from the rig.
    for (const auto& [id, player] : run->playerDict)
      if (player && player->rig) param.characterSkillMap[id] = {player->rig->defaultSkillID};
    view->Setup(std::any(param));
    return view;
  }

  // Created anew in SetUp for each test. It is the parent of the view and of the hand-made
  // function button, and the particle test reads its draw list.
  Engine::GameObject* canvas_ = nullptr;
};

TEST_F(HudTest, TheShippedViewBindsToTheSampleTheater) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  // Capture starts after the run is ready, so the check covers just the messages logged while the
  // view is created and set up. A warning or anything more severe fails the test and prints its
  // text.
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
  // The expected id is read from the rig of the character on stage. ShowView passed a skill for
  // every player with a rig, yet a single button exists, so this also shows which entry was
  // picked.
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
  // 0x9B is 155, so the red channel should be 155 / 255, about 0.608. The tolerance absorbs the
  // rounding between a byte and a float.
  EXPECT_NEAR(last->iconBG->color().r, 0x9B / 255.0f, 1e-3);
  EXPECT_NEAR(last->iconBG->color().a, 0.8f, 1e-4);

  // Show(2, 3): icons 0 and 1 shown, icon 0's chest opened, the light on icon 1.
  view->ShowStageProgress(2, 3);
  // The stage number counts from 1 and the icons from 0, so stage 2 of 3 is icon 1. Icon 0 is
  // already passed and shows its opened chest, while icon 1 is the current one: lit, but with its
  // chest still closed.
  auto* first = view->stageProgress->progressIcons[0].get();
  EXPECT_TRUE(first->chestIcon[1]->activeSelf());
  EXPECT_FALSE(middle->chestIcon[1]->activeSelf());
  EXPECT_TRUE(middle->chestLight->activeSelf());
  EXPECT_TRUE(middle->leftLine->gameObject()->activeSelf());
  EXPECT_NE(view->stageProgress->label->text().find("2/3"), std::string::npos);

  // The player panel follows the character on stage.
  EXPECT_EQ(view->playerStatusPanel->character(), run->character.get());
  // No boss wave has started in this run, so the enemy panel has nobody to follow and stays
  // hidden.
  EXPECT_FALSE(view->enemyStatusPanel->gameObject()->activeSelf());
}

// Each member's button is her MP skill, not her basic combo, captioned with the skill's name
// term in English and with its key in a language without the term; its icon is the skill's
// sprite.
TEST_F(HudTest, TheSkillButtonIsTheMembersSkill) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->skillButtonDict.size(), 1u);
  Game::SkillControlButton* button = view->skillButtonDict.begin()->second.get();
  ASSERT_TRUE(button && button->label && button->characterIcon && button->characterIcon->characterImage);
  // The last two rows differ in language alone: the caption falls back from "Frost Lance" to the
  // key "Rowan_FrostLance", while the icon name stays the same because it does not depend on the
  // language.
  const struct {
    const char* language;
    const char* member;
    int skill;
    const char* caption;
    const char* icon;
  } cases[] = {
      {"en", "Kaede", 11002, "Rising Blade", "Icons/Skill:Kaede_RisingBlade"},
      {"en", "Rowan", 12002, "Frost Lance", "Icons/Skill:Rowan_FrostLance"},
      {"none", "Rowan", 12002, "Rowan_FrostLance", "Icons/Skill:Rowan_FrostLance"},
  };
  for (const auto& c : cases) {
    // Localization is shared state, so every row starts from a reset. Without it the "none" row
    // would still find the English terms loaded by the row before it and would never reach the
    // fallback to the key.
    Engine::Localization::Reset();
    if (std::string(c.language) == "en") {
      std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "en.json");
      std::stringstream text;
      text << in.rdbuf();
      ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", text.str()));
      ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    }
    // The member is found by the key in her character data, not by her id. The pointer stays null
    // when no player has that key or when the player is not a CharacterControl, and the assertion
    // after the loop catches both.
    Ravik::GamePlay::CharacterControl* member = nullptr;
    for (const auto& [id, player] : run->playerDict)
      if (player && player->characterData && player->characterData->key == c.member)
        member = dynamic_cast<Ravik::GamePlay::CharacterControl*>(player.get());
    ASSERT_TRUE(member && member->rig) << c.member;
    // The rig's skill is compared with the table first. The button is then set up with that same
    // value, so checking the button alone would not notice a wrong default skill on the rig.
    EXPECT_EQ(member->rig->defaultSkillID, c.skill) << c.member;
    // One button is set up again for every row, so a caption or icon left over from the previous
    // member would fail the checks below.
    button->Setup(member, member->rig->defaultSkillID);
    EXPECT_EQ(button->skillID, c.skill) << c.member;
    EXPECT_EQ(button->label->text(), c.caption) << c.member << " in " << c.language;
    EXPECT_EQ(button->characterIcon->characterImage->spriteName(), c.icon) << c.member;
    // The name compared above is only text; this checks that a sprite was really found for it.
    EXPECT_TRUE(button->characterIcon->characterImage->spriteAsset()) << c.icon;
  }
  Engine::Localization::Reset();
}

// The button casts by its skill's trigger type: a tap skill on a tap, a press skill on the press,
// a hold skill once the hold triggers; drags reach a hold skill's attack only. Without a press
// that began on the button, nothing casts.
TEST_F(HudTest, TheSkillButtonCastsByItsSkillsTriggerType) {
  using Ravik::InputSystem::TriggerType;
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Game::SkillControlButton* button = view->skillButtonDict.begin()->second.get();
  ASSERT_TRUE(button && button->skillControl && button->character);
  auto* character = dynamic_cast<Ravik::GamePlay::CharacterControl*>(button->character.get());
  ASSERT_TRUE(character && character->stateMachine);
  enum class Gesture { Tap, Press, HoldTrigger, Hold, Drag };
  // Every row pairs a trigger type with one gesture and says whether that casts. NONE behaves like
  // Tap. A Hold skill ignores the press, the tap, the running hold and the drag, and answers
  // HoldTrigger alone. The last three rows repeat the casting gestures without a press on the
  // button.
  const struct {
    TriggerType type;
    Gesture gesture;
    bool pressedOnButton;
    bool casts;
  } cases[] = {
      {TriggerType::Tap, Gesture::Tap, true, true},          {TriggerType::NONE, Gesture::Tap, true, true},
      {TriggerType::Tap, Gesture::Press, true, false},       {TriggerType::Tap, Gesture::HoldTrigger, true, false},
      {TriggerType::Down, Gesture::Press, true, true},       {TriggerType::Down, Gesture::Tap, true, false},
      {TriggerType::Hold, Gesture::HoldTrigger, true, true}, {TriggerType::Hold, Gesture::Tap, true, false},
      {TriggerType::Hold, Gesture::Press, true, false},      {TriggerType::Hold, Gesture::Hold, true, false},
      {TriggerType::Hold, Gesture::Drag, true, false},       {TriggerType::Tap, Gesture::Tap, false, false},
      {TriggerType::Down, Gesture::Press, false, false},     {TriggerType::Hold, Gesture::HoldTrigger, false, false},
  };
  Ravik::GamePlay::SkillControl* skill = button->skillControl.get();
  // MP cost and cooldown are switched off, so the rows can cast one after another and a row
  // without a cast can be put down to the gesture, not to an empty bar or a running cooldown.
  skill->ignoreMP = true;
  skill->ignoreCD = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Engine::EnumName(c.type)) + " " + std::to_string(static_cast<int>(c.gesture)) +
                 (c.pressedOnButton ? " pressed" : " not pressed"));
    // An earlier row may have left the skill on and the character in its cast. Both are put back
    // before the gesture, and the assertion confirms it, otherwise skillOn could be true from the
    // previous row.
    skill->ResetSkillState();
    character->stateMachine->ChangeState(Ravik::GamePlay::CharacterState::StateName_Idle);
    ASSERT_FALSE(skill->skillOn);
    // The type is overwritten on the live skill control, so one skill serves for every trigger
    // type.
    skill->triggerType = c.type;
    if (c.pressedOnButton) button->OnPointerDown();
    switch (c.gesture) {
      case Gesture::Tap: button->Tap(); break;
      case Gesture::Press: button->MouseDown(); break;
      case Gesture::HoldTrigger: button->HoldTrigger(); break;
      case Gesture::Hold: button->Hold(0.5f, false); break;
      case Gesture::Drag: button->Drag({}, true); break;
    }
    // Read before the release below, so the result belongs to the gesture itself and not to the
    // end of the press.
    EXPECT_EQ(skill->skillOn, c.casts);
    // The release ends the press in every row. If the button stayed active, the "not pressed" rows
    // would inherit a press from the row before.
    button->MouseUp({});
    EXPECT_FALSE(button->isActive);
  }
}

TEST_F(HudTest, CoinsCountIntoTheLabels) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  // The 12 coins of the first wave are moved into the total, then the next wave brings 5. The two
  // amounts stay apart until collection, which adds 12 + 5 = 17 and sets the stacked label back to
  // "(+0)".
  view->UpdateWaveStackedCoinText(12);
  view->UpdateTotalStackedCoin();
  view->UpdateWaveStackedCoinText(5);
  EXPECT_EQ(view->currentTotalStackedCoin, 12);
  EXPECT_EQ(view->currentWaveStackedCoin, 5);
  view->UpdateCollectedCoinText();
  // The labels are read a second after the collection, once the count has reached its final value.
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
  // 1 of 3 is 33.3 percent and is shown without the fraction, as "(33%)". Zero kills give a plain
  // "0%" without brackets, and so does a maximum of 0, where no percentage can be computed.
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
  // The test needs a second player to switch to; with a party of one it stops here.
  ASSERT_TRUE(other);
  run->ChangePlayerCharacter(other->instanceID);
  // The switch takes time, so the new character is asserted only after this wait. The button and
  // the status panel are checked after that.
  Seconds(1.5f);
  ASSERT_EQ(run->character.get(), other);
  ASSERT_EQ(view->skillButtonDict.size(), 1u);
  Game::SkillControlButton* button = view->skillButtonDict.begin()->second.get();
  EXPECT_EQ(button->character.get(), other);
  EXPECT_EQ(view->playerStatusPanel->character(), other);
  // The text is taken after the switch, when it already shows the new character's MP. The 50 MP
  // then go to the character who left, so if her events still reached the button, the label would
  // be rewritten from the wrong bar.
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
  // The recorder lives on the stack while the controller keeps a registration for it, so it has to
  // be unregistered at the end of the test, before it goes out of scope.
  input->RegisterInterface(&recorder);
  auto* go = Engine::GameObject::Create("Button", canvas_->transform());
  auto* button = go->AddComponent<Game::InputFunctionButton>();
  // A threshold of -1 leaves the button's default in force, under which a press of 0.5 s reports
  // its hold at 0.20 s. The custom 0.5 s outlasts a press of 0.3 s, so that one still ends as a
  // tap. A press that became a hold sends no Tap.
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

namespace {

// The player panel's five segments for 100 MP, as the MP changes are drawn.
TEST_F(HudTest, MPSegmentsFillAndDrainByTheSegment) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Game::MPBarCounter* bar = view->playerStatusPanel->mpBar.get();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->mpImage.size(), 5u);
  CharacterBase* c = run->character.get();
  ASSERT_TRUE(c->mpBar);
  ASSERT_EQ(c->characterData->maxMP, 100);
  // Sets the character's own value and also notifies the bar directly. Both must agree, because
  // Refresh takes no value and is called later in this test.
  auto setMP = [&](float v) {
    c->mpBar->currentAccumulatedValue = v;
    bar->OnValueUpdate(v, 100);
  };
  auto shown = [&](int i) { return bar->mpImage[i]->gameObject()->activeSelf(); };
  auto fill = [&](int i) { return bar->mpImage[i]->fillAmount(); };
  // Starts from a full bar: 100 MP over five segments is 20 MP per segment.
  setMP(100);
  Seconds(0.4f);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(fill(i), 1) << i;

  // 60 / 20 = 3 full segments. The other two go in two steps: they drain to 0 while still visible,
  // and are hidden only later, which is why the state is checked after each of the two waits.
  setMP(60);
  EXPECT_EQ(bar->mpText->text(), "<b>3</b><size=20>/5</size>");
  Seconds(0.35f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(i) && fill(i) == 1) << i;
  for (int i = 3; i < 5; ++i) EXPECT_TRUE(shown(i) && fill(i) == 0) << i << " drained, still shown";
  Seconds(0.35f);
  EXPECT_FALSE(shown(3));
  EXPECT_FALSE(shown(4));

  // 70 / 20 = 3.5, so segment 3 is shown again at once and fills to one half, while segment 4
  // stays hidden.
  setMP(70);
  EXPECT_TRUE(shown(3));
  EXPECT_FALSE(shown(4));
  Seconds(0.35f);
  EXPECT_NEAR(fill(3), 0.5f, 1e-4);
  // No change, no redraw.
  bar->mpImage[3]->SetFillAmount(0.25f);
  // The fill of 0.25 set by hand is a marker: a redraw at the unchanged 70 MP would put it back to
  // 0.5.
  bar->Refresh();
  EXPECT_FLOAT_EQ(fill(3), 0.25f);
}

// A segment that fills plays its effect: the segment's particles are drawn in the canvas as
// quads that rise from the segment and are gone once they have lived.
TEST_F(HudTest, AFillingSegmentDrawsItsParticlesInTheCanvas) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Game::MPBarCounter* bar = view->playerStatusPanel->mpBar.get();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->mpFX.size(), 5u);
  CharacterBase* c = run->character.get();
  ASSERT_TRUE(c->mpBar);
  auto setMP = [&](float v) {
    c->mpBar->currentAccumulatedValue = v;
    bar->OnValueUpdate(v, 100);
  };
  auto* canvas = canvas_->GetComponent<Engine::Canvas>();
  // Counts the particles actually drawn: the vertices of the canvas commands named "FX", at four
  // per quad.
  auto quads = [&] {
    int vertices = 0;
    for (const auto& command : canvas->drawList().commands)
      if (command.name == "FX") vertices += static_cast<int>(command.vertices.size());
    return vertices / 4;
  };
  // Setting 60 MP may start effects on the lower segments. They are left to run out first, so that
  // the quads counted later come from the next change alone.
  setMP(60);
  Seconds(1.5f);
  ASSERT_EQ(quads(), 0) << "every effect has run out";

  setMP(70);  // segment 3 fills from 0 to 0.5
  Seconds(0.1f);
  auto* fx = bar->mpFX[3]->GetComponent<Engine::UIParticleSystem>();
  ASSERT_TRUE(fx);
  ASSERT_GT(fx->liveCount(), 0);
  // The canvas component and the particle system it draws must agree on the number of live
  // particles. With one quad for each, the total on the canvas then equals segment 3's count,
  // which leaves no room for another segment's effect.
  EXPECT_EQ(fx->liveCount(), bar->mpFX[3]->particleCount());
  EXPECT_EQ(quads(), fx->liveCount()) << "only segment 3's effect plays";
  EXPECT_GT(fx->particlePosition(0).y, 0) << "they rise";
  Seconds(1.0f);
  EXPECT_EQ(fx->liveCount(), 0);
  EXPECT_EQ(quads(), 0);
}

// A new boss: the panel leaves the previous one, whose death no longer hides it.
TEST_F(HudTest, TheBossPanelFollowsOnlyTheLatestBoss) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  CharacterBase* first = PlacedHusk(run, {2, 0, 2});
  CharacterBase* second = PlacedHusk(run, {-2, 0, 2});
  ASSERT_TRUE(first && second);
  // Both bosses are alive and listed, so the panel has to choose, and it takes the first id. The
  // second call names just the other boss and makes the panel change over while the first is still
  // alive.
  view->OnBossWaveStart(nullptr, {first->instanceID, second->instanceID});
  EXPECT_TRUE(view->enemyStatusPanel->gameObject()->activeSelf());
  EXPECT_EQ(view->enemyStatusPanel->character(), first) << "the first boss of the list";
  view->OnBossWaveStart(nullptr, {second->instanceID});
  EXPECT_EQ(view->enemyStatusPanel->character(), second);
  // Looks straight into the old boss's listener list: the panel must be gone from it, not merely
  // ignore its events. The two deaths that follow show the effect, as the first leaves the panel
  // up and the second hides it.
  auto& heard = first->eventListenerList;
  EXPECT_EQ(std::count(heard.begin(), heard.end(), view->enemyStatusPanel.get()), 0);
  first->EventDispatch_OnCharacterDie();
  EXPECT_TRUE(view->enemyStatusPanel->gameObject()->activeSelf());
  second->EventDispatch_OnCharacterDie();
  EXPECT_FALSE(view->enemyStatusPanel->gameObject()->activeSelf());
  // An empty boss list moves only the strip.
  view->OnBossWaveStart(nullptr, {});
  EXPECT_FALSE(view->enemyStatusPanel->gameObject()->activeSelf());
}

// The boss's posture break: the banner's halves off screen, then the confirmed finisher fades it
// out on unscaled time; a reset clears the marks; no interrupt changes nothing.
TEST_F(HudTest, PostureBreakMarksOnTheBossPanel) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Game::PostureBar* bar = view->enemyStatusPanel->postureBar.get();
  ASSERT_TRUE(bar && bar->breakRoot && bar->breakUpRoot && bar->breakDownRoot && bar->comfirmKillImage);
  // Two kinds of interrupt drive the bar through the same callback: PostureBreak opens the banner,
  // and PostureBreakExtend marks the confirmed kill and starts the fade.
  Ravik::GamePlay::Character::Interrupt::PostureBreak broken;
  Ravik::GamePlay::Character::Interrupt::PostureBreakExtend confirmed;
  bar->OnCharacterInterruptControlTrigger(nullptr, nullptr);
  EXPECT_FALSE(bar->breakRoot->gameObject()->activeSelf());
  bar->OnCharacterInterruptControlTrigger(nullptr, &broken);
  EXPECT_TRUE(bar->breakRoot->gameObject()->activeSelf());
  // Checked without a frame in between, so these are the starting positions: the halves mirror
  // each other, the upper one to the right and the lower one to the left.
  EXPECT_EQ(bar->breakUpRoot->anchoredPosition(), (Engine::Vector2{1080, -150}));
  EXPECT_EQ(bar->breakDownRoot->anchoredPosition(), (Engine::Vector2{-1080, 150}));
  EXPECT_FALSE(bar->comfirmKillImage->activeSelf());
  // At a scale of 0.1 the 12 frames below amount to only 0.02 s of game time, so a fade on scaled
  // time would still be running when the banner is checked.
  Engine::Time::SetTimeScale(0.1f);
  bar->OnCharacterInterruptControlTrigger(nullptr, &confirmed);
  EXPECT_TRUE(bar->comfirmKillImage->activeSelf());
  Frames(12);  // 0.2 s of real time: done even in slow motion
  EXPECT_FALSE(bar->breakRoot->gameObject()->activeSelf());
  Engine::Time::SetTimeScale(1);
  // The banner is opened a second time, because the fade has already closed it and the reset would
  // otherwise have nothing to clear.
  bar->OnCharacterInterruptControlTrigger(nullptr, &broken);
  bar->OnCharacterInterruptControlReset(nullptr, &broken);
  EXPECT_FALSE(bar->breakRoot->gameObject()->activeSelf());
  EXPECT_FALSE(bar->comfirmKillImage->activeSelf());
}

TEST_F(HudTest, LowHealthStopWithoutStartFadesOutAndHides) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Engine::CanvasGroup* overlay = view->lowHealthEffect->lowHealthEffect.get();
  ASSERT_TRUE(overlay);
  // The overlay is turned on by hand and ShowLowHealthEffect is not called, so the stop has no
  // started effect to build on. It must still fade the overlay to 0 and deactivate it, and a later
  // start must bring it back.
  overlay->gameObject()->SetActive(true);
  overlay->alpha = 1;
  view->HideLowHealthEffect();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(overlay->alpha, 0);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
  view->ShowLowHealthEffect();
  Seconds(0.6f);
  EXPECT_TRUE(overlay->gameObject()->activeSelf());
  EXPECT_GE(overlay->alpha, 0.8f);
}

// A one-off tap callback runs after the first forwarded tap only; an area not pressed forwards
// nothing but its end.
TEST_F(HudTest, TouchAreaRunsOneOffCallbacksOnce) {
  GamePlaySystem_Project* run = ReadyRun();
  ASSERT_TRUE(run);
  Game::GamePlay_View* view = ShowView(run);
  ASSERT_TRUE(view);
  Game::InputControlArea* area = view->moveInputArea.get();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->character.get(), run->character.get());
  int taps = 0;
  // The callback replaces itself while it runs. If the replacement survived, the second tap below
  // would add 100 and taps would be 101 instead of 1.
  area->ExtraOneOffOnTapCallback = [&] {
    ++taps;
    area->ExtraOneOffOnTapCallback = [&] { taps += 100; };  // added while running: cleared too
  };
  // A tap without a press is dropped and does not use up the callback, which still runs at the
  // first tap after OnPointerDown.
  area->OnTap();
  EXPECT_EQ(taps, 0) << "no press began on the area";
  Engine::PointerEventData e;
  area->OnPointerDown(e);
  area->OnTap();
  area->OnTap();
  EXPECT_EQ(taps, 1);
  // The end of the gesture clears the active state, so the check after DisableControlArea starts
  // from an area that is not pressed.
  area->OnEnd({0, 0});
  EXPECT_FALSE(area->isActive());
  // Disabled, a press does not begin.
  view->DisableControlArea();
  area->OnPointerDown(e);
  EXPECT_FALSE(area->isActive());
  view->EnableControlArea();
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "Programme/ViewController/Battle/GamePlayPause_View.h"
#include "Programme/ViewController/Battle/GamePlayScoreResult.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "Programme/ViewController/Battle/PickAbility_View_Old.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/ui/Sprite.h"
#include "combat/Input/InputTypes.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/math/Random.h"
#include "tests/ui/items/ItemsFixture.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::GameDefeatRevive_View;
using Game::GameVictory_View;
using Game::PickAbility_View;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// A battle of two party members (so every shipped ability can be rolled) with the sample
// account signed in.
class BattleScreensTest : public TutorialScreenTest {
 protected:
  void SetUp() override {
    TutorialScreenTest::SetUp();
    Engine::JSONNode payload = Engine::JSONNode::Parse(ReadContentText("payload/SignInPayload.json"));
    Game::RuntimeData& data = Game::RuntimeData::GetInstance();
    data._userData = Data::UserData::FromJson(payload["user"]);
    ASSERT_TRUE(data._userData);
    data.LoadLoginJson(payload);
    ASSERT_TRUE(data.setting);
    // The shipped theaters, as the theater-list request fills them.
    Engine::JSONNode list = Engine::JSONNode::Parse(ReadContentText("tables/TheaterList.json"));
    for (const Engine::JSONNode& element : list["theaterList"].Children())
      if (Data::TheaterDataPtr theater = Data::TheaterData::DecodeFromJson(element.ToString()))
        data.theaterDict.TryAdd(theater->id, theater);
    ASSERT_TRUE(data.theaterDict.TryGetValue("Sample_1", sample_));
  }
  Data::TheaterDataPtr sample_;
  template <class V>
  V* Open(int id, std::any param) {
    ViewController::ShowPopupView(ViewIdentifier(id), std::move(param), false);
    return ViewController::GetPopupView<V>(ViewIdentifier(id));
  }
  bool IsOpen(int id) {
    auto* v = ViewController::GetPopupView(ViewIdentifier(id));
    return v && !v->isClosing();
  }
  // The pick over the battle's party, recording what it hands back.
  PickAbility_View* OpenPick() {
    MiniBattle& b = Battle("Sample_1", {1001, 1002});
    pool_ = Ravik::GamePlay::RuntimeAbilitySystem::CreateInstance({b.me, b.ally});
    // The shipped table offers two at first (Last Stand needs Bloodlust): a copy of Last Stand
    // without its prerequisite fills the third arc.
    auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
    for (const auto& [id, ability] : db->RuntimeAbilityDataDict())
      if (ability && ability->key == "LastStand") {
        auto copy = std::make_shared<Data::RuntimeAbilityData>(*ability);
        copy->prerequisite = 0;
        pool_->availableAbilityDict.TryAdd(id, copy);
      }
    PickAbility_View::Parameter p;
    p.abilitySystem = pool_.get();
    p.OnAbilityPicked = [this](const Data::RuntimeAbilityData* a) { picks_.push_back(a ? a->key : "<none>"); };
    return Open<PickAbility_View>(PickAbility_View::kViewId, std::any(p));
  }
  // One drag sample at a local point of the needle's space.
  static void DragAt(PickAbility_View* v, Engine::Vector2 local) {
    Ravik::InputSystem::DragEventData e;
    const Engine::Vector3 w = v->rotationFinger->TransformPoint({local.x, local.y, 0});
    e.currentPosition = {w.x, w.y};
    v->OnDrag(e, false);
  }
  std::unique_ptr<Ravik::GamePlay::RuntimeAbilitySystem> pool_;
  std::vector<std::string> picks_;
};

// The needle's direction picks an arc: atan2 - 90 over -30, halves to even, steps past +-3
// deselect, the rest clamp to the three arcs; the drag's end confirms what it points at.
TEST_F(BattleScreensTest, TheDialMapsDragDirectionsToArcsAndConfirmsOnDragEnd) {
  struct Row {
    float degrees;  // the drag's direction, counter-clockwise from the right
    int arc;        // -1 left, 0 middle, 1 right; 9: none (outside the dial)
  } rows[] = {
      {90, 0},  {100, 0},  {80, 0},   {74, 1},   {45, 1},   {0, 1},    {-14, 1},  {-16, 9},
      {106, -1}, {135, -1}, {179, -1}, {180, -1}, {-90, 9},  {-170, 9},
  };
  for (const Row& row : rows) {
    picks_.clear();
    PickAbility_View* v = OpenPick();
    ASSERT_TRUE(v && v->rotationFinger);
    ASSERT_EQ(v->runtimeAbilityDataList.size(), 3u);
    // Exact axes: the left horizontal is the dial's last direction, a hair below it is outside.
    const double r = row.degrees * 3.14159265358979 / 180.0;
    auto axis = [](double x) { return static_cast<float>(std::fabs(x) < 1e-9 ? 0.0 : x); };
    DragAt(v, {0, 0});
    DragAt(v, {120 * axis(std::cos(r)), 120 * axis(std::sin(r))});
    v->OnEnd({});
    if (row.arc == 9) {
      EXPECT_TRUE(picks_.empty()) << row.degrees;
      EXPECT_TRUE(IsOpen(PickAbility_View::kViewId)) << row.degrees;
    } else {
      ASSERT_EQ(picks_.size(), 1u) << row.degrees;
      EXPECT_EQ(picks_[0], v->runtimeAbilityDataList[static_cast<size_t>(row.arc + 1)]->key) << row.degrees;
      EXPECT_FALSE(IsOpen(PickAbility_View::kViewId)) << row.degrees;
    }
    Frames(40);  // the close
    ViewController::CloseAllPopUpView();
    Frames(40);
  }
  // Moving from the middle to the right arc and letting go there confirms the right arc.
  picks_.clear();
  PickAbility_View* v = OpenPick();
  DragAt(v, {0, 0});
  DragAt(v, {0, 100});
  EXPECT_EQ(v->pickedAbility->key, v->runtimeAbilityDataList[1]->key);
  DragAt(v, {100, 0});
  EXPECT_EQ(v->pickedAbility->key, v->runtimeAbilityDataList[2]->key);
  v->OnEnd({});
  EXPECT_EQ(picks_, std::vector<std::string>{v->runtimeAbilityDataList[2]->key});
}

// Taps: a tap selects, a second tap on the same arc confirms, a tap elsewhere moves the
// selection; a confirm before any pick of the roll is refused; the confirmed ability loses its
// "new" badge on this device.
TEST_F(BattleScreensTest, TapsSelectAndConfirmAndAConfirmWithoutAPickIsRefused) {
  PickAbility_View* v = OpenPick();
  ASSERT_TRUE(v);
  Frames(2);
  v->confirmButton->InvokeClick();
  EXPECT_TRUE(picks_.empty());
  EXPECT_TRUE(IsOpen(PickAbility_View::kViewId));
  for (auto& arc : v->unitList) EXPECT_TRUE(arc->newImage->gameObject()->activeSelf()) << arc->data->key;
  v->unitList[0]->button->InvokeClick();
  EXPECT_EQ(v->pickedAbility->key, v->runtimeAbilityDataList[0]->key);
  EXPECT_EQ(v->abilityTitleLabel->text(), Game::Translate::T(v->runtimeAbilityDataList[0]->NameKey()));
  v->unitList[2]->button->InvokeClick();
  EXPECT_EQ(v->pickedAbility->key, v->runtimeAbilityDataList[2]->key);
  EXPECT_TRUE(picks_.empty());
  const std::string key = v->runtimeAbilityDataList[2]->key;
  v->unitList[2]->button->InvokeClick();
  EXPECT_EQ(picks_, std::vector<std::string>{key});
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("RuntimeAbilityPicked_" + key, 0), 1);
  EXPECT_FALSE(v->unitList[2]->newImage->gameObject()->activeSelf());
  EXPECT_TRUE(v->unitList[0]->newImage->gameObject()->activeSelf());
  // A second confirm of the closing pick hands nothing more back.
  v->confirmButton->InvokeClick();
  EXPECT_EQ(picks_.size(), 1u);
}

// A development run rerolls for free, three times, then the reroll is gone; each roll starts
// with nothing selected, so a confirm right after a reroll is refused.
TEST_F(BattleScreensTest, DevelopmentRerollsAreFreeAndEndAfterThree) {
  PickAbility_View* v = OpenPick();
  ASSERT_TRUE(v);
  battle_.system->gameSetting->isDevelopment = true;
  const int stone = Game::RuntimeData::GetInstance().userData()->stone;
  v->unitList[1]->button->InvokeClick();
  for (int left : {2, 1, 0}) {
    v->rerollButton->InvokeClick();
    Frames(20);
    EXPECT_EQ(v->param.rerollCount, left);
    EXPECT_FALSE(v->pickedAbility) << left;
    v->confirmButton->InvokeClick();
    EXPECT_TRUE(picks_.empty()) << left;
    const bool skips = Game::RuntimeData::GetInstance().userData()->IsSkipAds();
    EXPECT_EQ(v->rerollLabel->text(), std::string(skips ? "<sprite name=\"NoAdsIcon\">" : "<sprite name=\"WatchAdsIcon\">") +
                                          std::to_string(left) + "/3");
  }
  EXPECT_FALSE(v->rerollButton->gameObject()->activeSelf());
  v->rerollButton->InvokeClick();
  EXPECT_EQ(v->param.rerollCount, 0);
  EXPECT_EQ(Game::RuntimeData::GetInstance().userData()->stone, stone);
}

// A roll with nothing on offer hands back no ability at once and closes unseen.
TEST_F(BattleScreensTest, NothingToRollClosesWithoutAPick) {
  MiniBattle& b = Battle("Sample_1", {1001, 1002});
  pool_ = Ravik::GamePlay::RuntimeAbilitySystem::CreateInstance({b.me, b.ally});
  for (int i = 0; i < 2; ++i)
    for (auto& a : pool_->Roll(3)) pool_->Pick(*a);
  PickAbility_View::Parameter p;
  p.abilitySystem = pool_.get();
  p.OnAbilityPicked = [this](const Data::RuntimeAbilityData* a) { picks_.push_back(a ? a->key : "<none>"); };
  Open<PickAbility_View>(PickAbility_View::kViewId, std::any(p));
  EXPECT_EQ(picks_, std::vector<std::string>{"<none>"});
  Frames(40);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier(PickAbility_View::kViewId)));
}

// The rank bar's timeline: labels final at once, the fill still until 3 s, then its end; a
// rank-up fills the old rank and starts the new one; the maximum rank shows a full bar.
TEST_F(BattleScreensTest, VictoryRankBarAcrossARankUpAndAtTheMaximumRank) {
  Game::RuntimeData::Setting()->userRankExpTable = {0, 100, 300, 600};
  Data::TheaterDataPtr theater = sample_;
  struct Row {
    const char* name;
    int before, after;
    const char* level;
    const char* progress;
    float startFill, endFill;
  } rows[] = {
      {"within rank 2", 120, 180, "2", "80/200", 0.1f, 0.4f},
      {"rank 1 to 3", 50, 350, "3", "50/300", 0.5f, 50.0f / 300.0f},
      {"unchanged", 180, 180, "2", "80/200", 0.4f, 0.4f},
      {"at the maximum rank", 650, 700, "4", "MAX", 1.0f, 1.0f},
  };
  for (const Row& row : rows) {
    auto result = std::make_shared<Data::GamePlayResultData>();
    result->previousRankEXP = row.before;
    result->rankEXP = row.after;
    result->gold = 90;
    bool closed = false;
    GameVictory_View::Parameter p;
    p.theaterData = theater;
    p.resultData = result;
    p.screenOnClickAction = [&] { closed = true; };
    auto* v = Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p));
    ASSERT_TRUE(v) << row.name;
    EXPECT_EQ(v->playerLevelLabel->text(), row.level) << row.name;
    EXPECT_EQ(v->playerExpProgressLabel->text(), row.progress) << row.name;
    EXPECT_EQ(v->goldText->text(), "90");
    EXPECT_NEAR(v->playerExpBarImage->fillAmount(), row.startFill, 1e-4) << row.name;
    Wait(2.9f);
    EXPECT_NEAR(v->playerExpBarImage->fillAmount(), row.startFill, 1e-4) << row.name;
    Wait(2.0f);
    EXPECT_NEAR(v->playerExpBarImage->fillAmount(), row.endFill, 1e-3) << row.name;
    v->confirmButton->InvokeClick();
    Frames(60);
    EXPECT_TRUE(closed) << row.name;
    ViewController::CloseAllPopUpView();
    Frames(30);
  }
}

// The rating rows of the server's theaters in slot order with their stars, row 0 kept for the
// all-clear; a daily theater shows its grade and score instead.
TEST_F(BattleScreensTest, VictoryRatingsAndTheDailyPanel) {
  std::map<std::string, Data::TheaterDataPtr> served;
  Engine::JSONNode list = Engine::JSONNode::Parse(ReadContentText("server/theaters.json"));
  for (const Engine::JSONNode& element : (list.IsArray() ? list : list["theaterList"]).Children())
    if (auto t = Data::TheaterData::DecodeFromJson(element.ToString())) served[t->id] = t;
  ASSERT_TRUE(served.count("Sample_1") && served.count("Daily_Ember"));
  using S = Data::TheaterRatingData::Status;
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->allCompletedRating = {"1", "2"};
  result->newCompletedRating = {"2"};
  result->score = 120;
  result->resultGrade = 1;
  GameVictory_View::Parameter p;
  p.theaterData = served["Sample_1"];
  p.resultData = result;
  auto* v = Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->missionPanelObject->activeSelf());
  EXPECT_FALSE(v->dailyMissionResultPanelObject->activeSelf());
  ASSERT_EQ(v->ratingUnitList.size(), 4u);
  EXPECT_EQ(v->ratingUnitList[0]->requirementLabel->text(), "") << "no all-clear reward: row 0 as the template has it";
  EXPECT_EQ(v->ratingUnitList[1]->status, S::Completed);
  EXPECT_EQ(v->ratingUnitList[2]->status, S::NewComplete);
  EXPECT_EQ(v->ratingUnitList[1]->requirementLabel->text(), served["Sample_1"]->Rating()->ratingDict.begin()->second->GetRatingString());
  EXPECT_EQ(v->ratingUnitList[1]->rewardRoot->childCount(), 1);
  EXPECT_EQ(v->ratingUnitList[3]->requirementLabel->text(), "");
  auto shownRows = [&v] {
    std::vector<bool> shown;
    for (const auto& row : v->ratingUnitList) shown.push_back(row->gameObject()->activeSelf());
    return shown;
  };
  EXPECT_EQ(shownRows(), (std::vector<bool>{false, true, true, false})) << "a row without a goal shows no blank star";
  v->confirmButton->InvokeClick();
  Frames(30);

  // A home chapter's theater comes with an empty goal list: no row at all.
  ASSERT_TRUE(served.count("CarPark"));
  p.theaterData = served["CarPark"];
  v = Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  EXPECT_EQ(shownRows(), (std::vector<bool>(4, false)));
  v->confirmButton->InvokeClick();
  Frames(30);

  p.theaterData = served["Daily_Ember"];
  v = Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->missionPanelObject->activeSelf());
  EXPECT_TRUE(v->dailyMissionResultPanelObject->activeSelf());
  EXPECT_EQ(v->scoreText->text(), "120");
  EXPECT_EQ(v->gradeBGImage->color(), Game::GameCommon::GetGradeColor(1));
}

// The screen tap closes only after 2 s; the confirm button at once, stopping the bar.
TEST_F(BattleScreensTest, VictoryTapAreaWaitsTwoSeconds) {
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->previousRankEXP = 50;
  result->rankEXP = 80;
  int closed = 0;
  GameVictory_View::Parameter p;
  p.resultData = result;
  p.screenOnClickAction = [&] { ++closed; };
  auto* v = Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  // A corner of the screen, outside the panel.
  Wait(1.0f);
  Now().Tap(1, {20, 20});
  Frames(30);
  EXPECT_EQ(closed, 0);
  Wait(1.2f);
  Now().Tap(1, {20, 20});
  Frames(30);
  EXPECT_EQ(closed, 1);
}

// The victory's character is a member of the run's record drawn by the game's seeded generator:
// the same seed shows the same character, and the draw covers the whole record.
TEST_F(BattleScreensTest, VictoryCharacterIsDrawnFromTheRecordBySeed) {
  Ravik::GamePlay::BattleRecord record;
  record.usedCharacterIDList = {1001, 1002, 2001};
  auto shown = [&](int seed) {
    Engine::Random::InitState(seed);
    EXPECT_TRUE(Game::GameFlow::ShowGameVictoryResult(std::make_shared<Data::GamePlayResultData>(), "Sample_1", &record, {}));
    Frames(2);  // the pop-up is laid out a frame later
    auto* v = ViewController::GetPopupView<GameVictory_View>(ViewIdentifier(GameVictory_View::kViewId));
    const int id = v ? v->param.characterID : -1;
    ViewController::CloseAllPopUpView();
    Frames(30);
    return id;
  };
  std::set<int> seen;
  for (int seed = 1; seed <= 12; ++seed) {
    const int first = shown(seed);
    EXPECT_EQ(shown(seed), first) << "seed " << seed;
    EXPECT_TRUE(first == 1001 || first == 1002 || first == 2001) << first;
    seen.insert(first);
  }
  EXPECT_EQ(seen.size(), 3u) << "twelve seeds reach every member";
  record.usedCharacterIDList.clear();
  EXPECT_EQ(shown(1), -1) << "an empty record shows no character";
}

// The revive offer: the countdown confirms the defeat once; the exit too, once; a revive in a
// development run is immediate; the countdown stands still while a video shows.
TEST_F(BattleScreensTest, ReviveOfferCountdownConfirmsOnceAndPausesForAVideo) {
  Battle();
  struct Counts {
    int revived = 0, confirmed = 0;
  };
  auto open = [&](Counts& c, bool development) {
    GameDefeatRevive_View::Param p;
    p.currWave = 1;
    p.maxWave = 2;
    p.onRevive = [&c] { ++c.revived; };
    p.onConfirmDefeat = [&c] { ++c.confirmed; };
    p.isDevelopment = development;
    return Open<GameDefeatRevive_View>(GameDefeatRevive_View::kViewId, std::any(p));
  };
  {
    Counts c;
    auto* v = open(c, false);
    ASSERT_TRUE(v);
    Wait(3.0f);
    EXPECT_TRUE(v->exitButtonCanvasGroup->blocksRaycasts) << "the exit takes touches from 2.5 s";
    v->exitButton->InvokeClick();
    v->ConfirmDefeat();  // as the countdown would at the same moment
    EXPECT_EQ(c.confirmed, 1);
    Wait(12.0f);
    EXPECT_EQ(c.confirmed, 1) << "a closed offer never confirms late";
    EXPECT_EQ(c.revived, 0);
  }
  {
    Counts c;
    auto* v = open(c, false);
    Wait(3.0f);
    Game::AdvertisementManager::OnVideoShowing().Invoke(true);
    const float fill = v->countDownBar->fillAmount();
    Wait(12.0f);
    EXPECT_EQ(c.confirmed, 0) << "the countdown waits for the video";
    EXPECT_NEAR(v->countDownBar->fillAmount(), fill, 1e-4);
    Game::AdvertisementManager::OnVideoShowing().Invoke(false);
    Wait(9.0f);
    EXPECT_EQ(c.confirmed, 1);
    Frames(60);
  }
  {
    Counts c;
    auto* v = open(c, true);
    EXPECT_FALSE(v->exitButton->gameObject()->activeSelf());
    v->reviveGemsButton->InvokeClick();
    v->reviveAdsButton->InvokeClick();
    EXPECT_EQ(c.revived, 1);
    Wait(12.0f);
    EXPECT_EQ(c.confirmed, 0) << "a revived offer never confirms late";
  }
}

// The offer's buttons answer real taps above its cut-in cover once they take touches: the exit
// from 2.5 s, a development run's revive button after the 1 s fade-in.
TEST_F(BattleScreensTest, ReviveOfferButtonsTakeTapsAboveItsCutIn) {
  Battle();
  for (bool development : {false, true}) {
    SCOPED_TRACE(development ? "development" : "regular");
    int revived = 0, confirmed = 0;
    GameDefeatRevive_View::Param p;
    p.onRevive = [&revived] { ++revived; };
    p.onConfirmDefeat = [&confirmed] { ++confirmed; };
    p.isDevelopment = development;
    auto* v = Open<GameDefeatRevive_View>(GameDefeatRevive_View::kViewId, std::any(p));
    ASSERT_TRUE(v);
    Wait(3.0f);
    if (development) {
      RavikCommon::ButtonEx* revive = v->reviveAdsButton->gameObject()->activeInHierarchy() ? v->reviveAdsButton.get()
                                                                                            : v->reviveGemsButton.get();
      ASSERT_TRUE(revive->gameObject()->activeInHierarchy());
      Tap(revive->transform());
    } else {
      Tap(v->exitButton->transform());
    }
    EXPECT_EQ(revived, development ? 1 : 0);
    EXPECT_EQ(confirmed, development ? 0 : 1);
    Frames(60);
  }
}

// The defeated-player percentage and the wave marker, including the single-stage run.
TEST_F(BattleScreensTest, DefeatedPercentageAndWaveMarker) {
  struct P {
    int wave, waves, killed, enemies;
    float percent;
  } percents[] = {{1, 3, 0, 4, 0.0f}, {1, 3, 4, 4, 10.0f}, {3, 5, 2, 4, 23.05f}, {0, 0, 0, 0, 0.0f}, {9, 3, 9, 3, 27.1f}};
  for (const P& p : percents)
    EXPECT_NEAR(GameDefeatRevive_View::DefeatedPlayerPercentage(p.wave, p.waves, p.killed, p.enemies), p.percent, 0.01)
        << p.wave << "/" << p.waves;
  EXPECT_FLOAT_EQ(GameDefeatRevive_View::WaveMarkerX(370, 2, 4), 50.0f);  // two thirds of the way from -150 to 150
  EXPECT_FLOAT_EQ(GameDefeatRevive_View::WaveMarkerX(370, 0, 4), -150.0f);
  EXPECT_FLOAT_EQ(GameDefeatRevive_View::WaveMarkerX(370, 0, 1), 150.0f);  // a single stage: complete
}

// The pause pauses at once; Continue, Retry and Give up resume the battle before anything else.
TEST_F(BattleScreensTest, PauseContinueRetryAndGiveUp) {
  MiniBattle& b = Battle("Sample_1", {1001});
  auto* v = Open<Game::GamePlayPause_View>(Game::GamePlayPause_View::kViewId, std::any(Game::GamePlayPause_View::Param{}));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->retryButton->enabled()) << "a run with a theater cannot retry";
  EXPECT_EQ(v->theaterNameLabel->text(), Game::Translate::T("Stage/" + b.system->GameSetting()->TheaterData()->nameKey));
  v->backButton->InvokeClick();
  Frames(20);
  // A development battle without a theater.
  b.system->gameSetting->theaterID.clear();
  Engine::Ref<Ravik::GamePlay::GamePlaySystem_Project> system(b.system);
  for (const char* name : {"Continue", "Retry", "GiveUp"}) {
    v = Open<Game::GamePlayPause_View>(Game::GamePlayPause_View::kViewId, std::any(Game::GamePlayPause_View::Param{}));
    ASSERT_TRUE(v);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f) << name;
    EXPECT_TRUE(v->retryButton->enabled()) << name;
    EXPECT_EQ(v->theaterNameLabel->text(), "") << name;
    const std::string n = name;
    RavikCommon::ButtonEx* button = n == "Continue" ? v->backButton.get() : n == "Retry" ? v->retryButton.get() : v->giveUpButton.get();
    button->InvokeClick();
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f) << name;
    EXPECT_FALSE(IsOpen(Game::GamePlayPause_View::kViewId)) << name;
    EXPECT_EQ(system && system->isGiveUp, n == "GiveUp" && system) << name;
    Frames(20);
  }
}

// The score's formula on the worked examples.
TEST(GamePlayScoreResult, FormulaExamples) {
  struct Row {
    int deaths, breaks, immune;
    float seconds;
    int base, breakScore, immuneScore;
    float bonus;
    int final;
  } rows[] = {
      {0, 2, 12, 120, 41630, 12000, 10400, 1.6f, 102448},
      {3, 0, 0, 60, 55430, 0, 0, 1.0f, 55430},
      {1, 5, 40, 300.5f, 230, 20000, 22000, 1.3f, 54899},
      {0, 9, 41, 0, 69230, 20000, 22000, 1.6f, 177968},
      {2, 4, 30, 301, 230, 18500, 20500, 1.0f, 39230},
      {0, 1, 10, 299, 460, 6000, 9000, 1.6f, 24736},
  };
  for (const Row& r : rows) {
    Game::GamePlayScoreResult s;
    s.deathCharacterCount = r.deaths;
    s.postureBreakCount = r.breaks;
    s.attackImmunedCount = r.immune;
    s.CalculateScore(r.seconds);
    EXPECT_EQ(s.baseScore, r.base) << r.seconds;
    EXPECT_EQ(s.postureBreakScore, r.breakScore) << r.breaks;
    EXPECT_EQ(s.attackImmunedScore, r.immuneScore) << r.immune;
    EXPECT_FLOAT_EQ(s.characterSurviveBonus, r.bonus) << r.deaths;
    EXPECT_EQ(s.finalScore, r.final) << r.seconds;
  }
  // The MVP: most damage, ties keep the first met, none without damage.
  auto a = std::make_shared<Data::CharacterDataBase>(), b = std::make_shared<Data::CharacterDataBase>();
  Game::GamePlayScoreResult s;
  s.CalculateScore(10);
  EXPECT_FALSE(s.mvp);
  s.OnDamageDealed(a, 50);
  s.OnDamageDealed(b, 30);
  s.OnDamageDealed(b, 20);
  s.CalculateScore(10);
  EXPECT_EQ(s.mvp, a);
  s.OnDamageDealed(b, 1);
  s.CalculateScore(10);
  EXPECT_EQ(s.mvp, b);
}


// The defeat result as the battle host opens it after the report: drops that ignore taps, the
// gold, the sample account's gems, the rank bar from 1 s after set-up with the rank-up pop-up at
// its end (closing the screen does not stop it); the exit takes no tap before its fade and then
// confirms once. A development run has no exit button.
TEST_F(BattleScreensTest, DefeatResultShowsTheRunsTakeAndItsExitWaitsForTheFade) {
  Game::RuntimeData::Setting()->userRankExpTable = {0, 100, 300, 600};
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->previousRankEXP = 50;
  result->rankEXP = 350;
  result->gold = 120;
  result->dropItemList = {std::make_shared<Data::ItemData>(Game::GameEnum::ItemType::Gold, 0, 120, 1),
                          std::make_shared<Data::ItemData>(Game::GameEnum::ItemType::Gem, 2, 5, 1)};
  int confirmed = 0;
  Game::GameDefeat_View::Parameter p{[&confirmed] { ++confirmed; }, result, false};
  auto* v = Open<Game::GameDefeat_View>(Game::GameDefeat_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  Frames(1);
  EXPECT_EQ(v->goldText->text(), "120");
  EXPECT_EQ(v->gemCountLabel->text(), "1610<sprite name=\"TopPanelGem\">");
  EXPECT_EQ(v->playerLevelLabel->text(), "3");
  EXPECT_EQ(v->playerExpProgressLabel->text(), "50/300");
  ASSERT_EQ(v->itemIconRoot->childCount(), 2);
  auto* drop = v->itemIconRoot->GetChild(0)->gameObject()->GetComponent<Game::ItemIcon_Korvane>();
  ASSERT_TRUE(drop && drop->button);
  drop->button->InvokeClick();
  Frames(2);
  EXPECT_FALSE(IsOpen(ViewIdentifier::ItemInfo_View)) << "a drop's tap does nothing";

  Tap(v->exitButton->transform());
  Frames(2);
  EXPECT_EQ(confirmed, 0) << "the exit is still fading in";
  Wait(0.8f);
  EXPECT_NEAR(v->playerExpBarImage->fillAmount(), 0.5f, 1e-4) << "the bar waits 1 s";
  Wait(0.9f);
  ASSERT_TRUE(v->exitButtonCanvasGroup->blocksRaycasts);
  Tap(v->exitButton->transform());
  EXPECT_EQ(confirmed, 1);
  v->ConfirmDefeat();  // as a second tap would
  Frames(30);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(IsOpen(Game::GameDefeat_View::kViewId));
  Wait(1.2f);
  EXPECT_TRUE(IsOpen(ViewIdentifier::PlayerRankUp_View)) << "rank 1 to 3, at the end of the bar";
  ViewController::CloseAllPopUpView();
  Frames(30);

  p.isDevelopment = true;
  v = Open<Game::GameDefeat_View>(Game::GameDefeat_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->exitButton->gameObject()->activeSelf());
}

// The score pop-up that a flow may open after a battle: the three scores count up from 0 in
// 1.4 s, the survival bonus with one decimal, the MVP's large view under its root, no high-score
// mark; closing runs the action once the cover is in. Without a parameter it shows zeros.
TEST_F(BattleScreensTest, ScoreResultCountsUpItsScoresAndShowsTheMvp) {
  std::shared_ptr<Data::CharacterDataBase> kaede;
  ASSERT_TRUE(Game::RuntimeData::GetDatabase()->CharacterDataDict().TryGetValue(1001, kaede));
  auto score = std::make_shared<Game::GamePlayScoreResult>();
  score->postureBreakCount = 2;
  score->attackImmunedCount = 12;
  score->OnDamageDealed(kaede, 300);
  score->CalculateScore(120);
  int closed = 0;
  Game::GamePlayScoreResult_View::Param p;
  p.scoreResult = score;
  p.stageName = "Sample 1";
  p.screenOnClickAction = [&closed] { ++closed; };
  auto* v = Open<Game::GamePlayScoreResult_View>(Game::GamePlayScoreResult_View::kViewId, std::any(p));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->stageNameLabel->text(), "Sample 1");
  EXPECT_EQ(v->characterSurviveBonusLabel->text(), "x1.6");
  EXPECT_FALSE(v->newHighScoreObject->activeSelf());
  EXPECT_EQ(v->mvpRoot->childCount(), 1) << "the MVP's large view";
  Wait(1.5f);
  EXPECT_EQ(v->baseScoreLabel->label->text(), "41630");
  EXPECT_EQ(v->breakBonusLabel->label->text(), "12000");
  EXPECT_EQ(v->attackImmunedBonusLabel->label->text(), "10400");
  v->closeButton->InvokeClick();
  Wait(2.0f);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(IsOpen(Game::GamePlayScoreResult_View::kViewId));

  v = Open<Game::GamePlayScoreResult_View>(Game::GamePlayScoreResult_View::kViewId, std::any());
  ASSERT_TRUE(v);
  Wait(1.5f);
  EXPECT_EQ(v->baseScoreLabel->label->text(), "0");
  EXPECT_EQ(v->mvpRoot->childCount(), 0);
}

// The older list pick over the shipped abilities: each cell shows the name and its buffs' table
// descriptions, one per line; covers open one after another before the cells take taps; a tap
// selects (the others dim), the confirm hands the selection back once; with nothing selected
// the confirm is refused. Its reroll closes it and opens the dial pick over the same pool.
TEST_F(BattleScreensTest, OlderListPickSelectsConfirmsAndHandsRerollsToTheDial) {
  MiniBattle& b = Battle("Sample_1", {1001, 1002});
  pool_ = Ravik::GamePlay::RuntimeAbilitySystem::CreateInstance({b.me, b.ally});
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  std::vector<Game::AbilityPtr> shipped;
  for (int id : {3001, 3003}) {
    const auto* row = db->RuntimeAbilityDataDict().Find(id);
    ASSERT_TRUE(row && *row) << id;
    shipped.push_back(*row);
  }
  // Two buffs in one ability: two lines, no trailing line break.
  auto two = std::make_shared<Data::RuntimeAbilityData>(*shipped[0]);
  two->id = 3901;
  two->name = "Two";
  two->buffKey = "AtkUp, Frenzy";
  shipped.push_back(two);

  auto open = [&](Game::PickAbility_View_Old::Parameter param) {
    auto* v = RavikCommon::ResourcesController::Create<Game::PickAbility_View_Old>(
        "PickAbility_View_Old", ViewController::instance->popupViewLayer_T.get());
    EXPECT_TRUE(v);
    if (!v) return v;
    v->gameObject()->SetActive(true);
    v->Setup(std::any(std::move(param)));
    v->Show([v] { v->AfterShow(); });
    return v;
  };
  Game::PickAbility_View_Old::Parameter p;
  p.runtimeAbilityDataList = shipped;
  p.abilitySystem = pool_.get();
  p.OnAbilityPicked = [this](const Data::RuntimeAbilityData* a) { picks_.push_back(a ? a->key : "<none>"); };
  auto* v = open(p);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->units.size(), 3u);
  struct Cell {
    const char* name;
    const char* detail;
  } cells[] = {
      {"Bloodlust", "Each kill adds a stack of Frenzy."},
      {"Last Stand", nullptr},
      {"Two", "Attack +20% for 10 s.\nAttack speed +5% per stack, up to 5; all stacks end together."},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(v->units[i]->nameLabel->text(), cells[i].name);
    if (cells[i].detail) EXPECT_EQ(v->units[i]->detailLabel->text(), cells[i].detail);
    EXPECT_FALSE(v->units[i]->button->enabled()) << "covered: " << i;
  }
  // The covers open 0.25 s each, 0.1 s apart: the first is open when the last is still closing.
  Wait(0.3f);
  EXPECT_TRUE(v->units[0]->button->enabled());
  EXPECT_FALSE(v->units[2]->button->enabled());
  Wait(0.3f);
  for (auto& u : v->units) {
    EXPECT_TRUE(u->button->enabled());
    EXPECT_FLOAT_EQ(u->CoverWidth(), 0.0f);
  }
  v->confirmButton->InvokeClick();
  EXPECT_TRUE(picks_.empty()) << "nothing selected yet";
  v->units[1]->button->InvokeClick();
  EXPECT_EQ(v->pickedAbility->key, "LastStand");
  EXPECT_EQ(v->abilityTitleLabel->text(), Game::Translate::T("RuntimeAbility/LastStand"));
  EXPECT_FALSE(v->units[1]->maskImage->gameObject()->activeSelf());
  EXPECT_TRUE(v->units[0]->maskImage->gameObject()->activeSelf());
  EXPECT_TRUE(v->units[2]->maskImage->gameObject()->activeSelf());
  v->confirmButton->InvokeClick();
  v->confirmButton->InvokeClick();
  EXPECT_EQ(picks_, std::vector<std::string>{"LastStand"});
  Frames(40);

  // The reroll: this list closes and the dial opens on the same pool, its pick to the same callback.
  picks_.clear();
  v = open(p);
  ASSERT_TRUE(v);
  Engine::Ref<Game::PickAbility_View_Old> old(v);
  v->rerollButton->InvokeClick();
  Frames(40);
  EXPECT_FALSE(old);
  auto* dial = ViewController::GetPopupView<PickAbility_View>(ViewIdentifier(PickAbility_View::kViewId));
  ASSERT_TRUE(dial);
  EXPECT_EQ(dial->param.abilitySystem, pool_.get());
  dial->unitList[0]->button->InvokeClick();
  dial->unitList[0]->button->InvokeClick();
  ASSERT_EQ(picks_.size(), 1u);
  EXPECT_EQ(picks_[0], dial->runtimeAbilityDataList[0]->key);
}

// The pick's entrance and reroll are clip states of its template: the entrance grows and fades
// the dial in, a reroll fades it in again, both on unscaled time while the battle is paused.
TEST_F(BattleScreensTest, PickEntranceAndRerollStatesPlayWhileThePauseHolds) {
  PickAbility_View* v = OpenPick();
  ASSERT_TRUE(v && v->rerollAnimation && v->rotationPanelRoot);
  battle_.system->gameSetting->isDevelopment = true;
  Engine::Time::SetTimeScale(0);
  auto* dial = v->rotationPanelRoot->gameObject()->GetComponent<Engine::CanvasGroup>();
  ASSERT_TRUE(dial);
  Frames(2);
  EXPECT_EQ(v->rerollAnimation->current(), "SkillAppearAnimation");
  EXPECT_LT(v->rotationPanelRoot->localScale().x, 0.95f);
  EXPECT_LT(dial->alpha, 0.6f);
  Wait(0.4f);
  EXPECT_FLOAT_EQ(v->rotationPanelRoot->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(dial->alpha, 1.0f);
  v->rerollButton->InvokeClick();
  Frames(2);
  EXPECT_EQ(v->rerollAnimation->current(), "RerollSkillAnimation");
  EXPECT_LT(dial->alpha, 0.6f);
  Wait(0.4f);
  EXPECT_FLOAT_EQ(dial->alpha, 1.0f);
  Engine::Time::SetTimeScale(1);
}

// Icons: an ability's texture address shows its drawn picture, the frame takes the rarity's
// colour; the arc's character badge is the portrait card of the one character the ability is
// for, without its element mark, and absent for an ability any character may take.
TEST_F(BattleScreensTest, AbilityIconsAndTheArcsCharacterBadge) {
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  const auto* bloodlust = db->RuntimeAbilityDataDict().Find(3001);
  const auto* adrenaline = db->RuntimeAbilityDataDict().Find(3002);
  ASSERT_TRUE(bloodlust && adrenaline);
  auto* icon = Game::AbilityDisplayIcon::CreateInstance(ViewController::instance->popupViewLayer_T.get());
  ASSERT_TRUE(icon);
  icon->Setup(*bloodlust);
  EXPECT_TRUE(Engine::Sprites::Find(icon->AbilityImage->spriteName())) << icon->AbilityImage->spriteName();
  const Engine::Color frame = icon->IconFrames[0]->color();
  EXPECT_NEAR(frame.r, 0.62f, 1e-4f);
  EXPECT_NEAR(frame.g, 0.62f, 1e-4f);
  // A missing picture keeps the template's icon.
  auto missing = std::make_shared<Data::RuntimeAbilityData>(**bloodlust);
  missing->iconPath = "Icons/Ability/NoSuchIcon";
  auto* plain = Game::AbilityDisplayIcon::CreateInstance(ViewController::instance->popupViewLayer_T.get());
  const std::string before = plain->AbilityImage->spriteName();
  plain->Setup(missing);
  EXPECT_EQ(plain->AbilityImage->spriteName(), before);

  PickAbility_View* v = OpenPick();
  ASSERT_TRUE(v);
  Game::PickAbilityArc* arc = v->unitList[0].get();
  ASSERT_TRUE(arc->characterIcon);
  arc->Setup(-1, *adrenaline, nullptr);
  EXPECT_TRUE(arc->characterIcon->gameObject()->activeSelf());
  EXPECT_EQ(arc->characterIcon->characterImage->spriteName(), "Icons/Character/Rowan:Whole");
  EXPECT_FALSE(arc->characterIcon->elementRoot->gameObject()->activeSelf());
  EXPECT_TRUE(Engine::Sprites::Find(arc->icon->spriteName()));
  arc->Setup(-1, *bloodlust, nullptr);
  EXPECT_FALSE(arc->characterIcon->gameObject()->activeSelf());
}

// The pause screen's selectors show the stored graphics and post-processing settings and store
// a change at once, each change asking the running battle to read the settings again.
TEST_F(BattleScreensTest, PauseSettingSelectorsStoreAndApplyAtOnce) {
  Battle("Sample_1", {1001});
  using T = Game::GamePref::SettingType;
  Game::GamePref::SetBool(T::HighGraphicQuality, true);
  Game::GamePref::SetBool(T::VisualEffectOn, false);
  auto* v = Open<Game::GamePlayPause_View>(Game::GamePlayPause_View::kViewId, std::any(Game::GamePlayPause_View::Param{}));
  ASSERT_TRUE(v && v->graphicQualitySelector && v->postProcessingSelector);
  EXPECT_TRUE(v->graphicQualitySelector->onObject->activeSelf());
  EXPECT_FALSE(v->graphicQualitySelector->offObject->activeSelf());
  EXPECT_FALSE(v->postProcessingSelector->onObject->activeSelf());
  EXPECT_TRUE(v->postProcessingSelector->offObject->activeSelf());
  int applied = 0;
  auto stored = v->postProcessingSelector->ToggleAction;
  ASSERT_TRUE(stored);
  v->postProcessingSelector->ToggleAction = [&](bool on) {
    ++applied;
    stored(on);
  };
  v->postProcessingSelector->OnButton->InvokeClick();
  EXPECT_TRUE(Game::GamePref::GetBool(T::VisualEffectOn));
  EXPECT_TRUE(v->postProcessingSelector->onObject->activeSelf());
  EXPECT_EQ(applied, 1);
  v->graphicQualitySelector->OffButton->InvokeClick();
  EXPECT_FALSE(Game::GamePref::GetBool(T::HighGraphicQuality));
  EXPECT_EQ(Engine::Time::timeScale(), 0.0f) << "a setting change keeps the battle paused";
  v->backButton->InvokeClick();
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
}
}  // namespace

#if KORVANE_HAVE_WINDOW
#include <cstdlib>
#include <filesystem>

#include "engine/window/DesktopWindow.h"
#include "engine/window/GlRenderer.h"
#include "tests/window/WindowFixture.h"

namespace {

// The pop-ups drawn in the desktop window: each covers the screen's centre with its panel
// (not the clear colour). KORVANE_SCREENSHOT_DIR keeps the PNGs.
class BattleScreensWindowTest : public BattleScreensTest {
 protected:
  void SetUp() override {
    BattleScreensTest::SetUp();
    if (const std::string& why = EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    Engine::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    window_ = Engine::DesktopWindow::Open(options, why);
    ASSERT_TRUE(window_) << why;
    renderer_ = Engine::GlRenderer::Create(why);
    ASSERT_TRUE(renderer_) << why;
    window_->PumpEvents();
  }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
    BattleScreensTest::TearDown();
  }
  void Shoot(const std::string& name) {
    window_->PumpEvents();
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), {});
    const auto pixels = window_->ReadPixels();
    window_->Swap();
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 4);
    int lit = 0, samples = 0;
    for (int y = h / 4; y < 3 * h / 4; y += 8)
      for (int x = w / 4; x < 3 * w / 4; x += 8, ++samples) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
      }
    EXPECT_GT(lit, samples / 5) << name << ": the panel is drawn over the screen's middle";
    if (const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR")) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(Engine::WritePng(std::string(dir) + "/" + name + ".png", w, h, pixels));
    }
  }
  std::unique_ptr<Engine::DesktopWindow> window_;
  std::unique_ptr<Engine::GlRenderer> renderer_;
};

TEST_F(BattleScreensWindowTest, PickVictoryReviveAndPauseInTheWindow) {
  Engine::Screen::SetSize(1280, 720);
  PickAbility_View* pick = OpenPick();
  ASSERT_TRUE(pick);
  Wait(0.6f);
  pick->unitList[1]->button->InvokeClick();
  Wait(0.3f);
  Shoot("battle_pick_ability");
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  Game::RuntimeData::Setting()->userRankExpTable = {0, 100, 300, 600};
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->previousRankEXP = 120;
  result->rankEXP = 180;
  result->gold = 90;
  result->dropItemList = {};
  GameVictory_View::Parameter p;
  p.theaterData = sample_;
  p.resultData = result;
  ASSERT_TRUE(Open<GameVictory_View>(GameVictory_View::kViewId, std::any(p)));
  Wait(4.5f);
  Shoot("battle_victory");
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  GameDefeatRevive_View::Param r;
  r.currWave = 2;
  r.maxWave = 3;
  r.currEnemyKilled = 1;
  r.maxEnemy = 4;
  ASSERT_TRUE(Open<GameDefeatRevive_View>(GameDefeatRevive_View::kViewId, std::any(r)));
  Wait(3.0f);
  Shoot("battle_revive_offer");
  ViewController::CloseAllPopUpView();
  Wait(0.8f);

  // The pause lists the run's picks by their icons.
  Game::GamePlayPause_View::Param paused;
  auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
  for (int id : {3001, 3002, 3003})
    if (const auto* row = db->RuntimeAbilityDataDict().Find(id)) paused.abilities.push_back(*row);
  auto* pause = Open<Game::GamePlayPause_View>(Game::GamePlayPause_View::kViewId, std::any(paused));
  ASSERT_TRUE(pause);
  EXPECT_EQ(pause->abilityIconRoot->childCount(), 3);
  Wait(0.3f);
  Shoot("battle_pause");
  Ravik::GamePlay::TimeScaleController::ResumeGame();
}

}  // namespace
#endif

/*
 * Checks the stage catalog from its sort key up to the opened view: the tree of roots, folders and
 * cards, filtering, navigation, backgrounds and countdowns. The catalog tests set rank and clear
 * records first, open the view through the fixture, then drive it with OnFolderSelected and read
 * the state of its nodes. Tables of steps run on one view, each step starting from the state the
 * last one left. Two tests go round the catalog and show a single card or the skill tree page
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"
#include "tests/ui/stage/StageFixture.h"
#include "engine/core/Time.h"

namespace {

using Game::StageCatalog_View;
using Game::StageCatalogUnit;
using Game::StageCatalogUnit_Folder;
using Game::StageCatalogUnit_Root;
using Korvane::Testing::StageTest;
using StageCatalog = StageTest;

// Turns nodes into comparable strings: a folder or root gives its path, a card its theater id. A
// card without data becomes "?", and a node of another kind is left out, so the result can be
// shorter than the input.
std::vector<std::string> Paths(const std::vector<Game::ListTreeNode*>& nodes) {
  std::vector<std::string> out;
  for (auto* n : nodes) {
    if (auto* folder = dynamic_cast<StageCatalogUnit_Folder*>(n))
      out.push_back(folder->path);
    else if (auto* card = dynamic_cast<StageCatalogUnit*>(n))
      out.push_back(card->data ? card->data->id : "?");
  }
  return out;
}

TEST(StageCatalogSort, TheKeyIsSinglePrecision) {
  struct Row {
    const char* name;
    const char* path;
    bool daily;
    int pathWeight, inGroupWeight;
    // The rows fit path weight * 100000 + in-group weight, less 1000000 for a daily theater and
    // 10000000 for an event one: 3 * 100000 + 1 - 1000000 = -699999. Between 2^24 and 2^25 a float
    // holds only even integers, so 20000001 lies midway between two neighbours and takes the one
    // with the even mantissa, 20000000; 20000003 goes up to 20000004 by the same rule.
    float key;
  } rows[] = {
      {"path weight before in-group weight", "Normal/A", false, 2, 7, 200007.0f},
      {"daily theaters after the normal ones", "Daily/Gold", true, 3, 1, -699999.0f},
      {"event theaters last, whatever their case", "event/Frost", false, 1, 1, -9899999.0f},
      {"past 2^24 an odd in-group weight rounds to even", "Normal/B", false, 200, 1, 20000000.0f},
      {"and the next even one stays", "Normal/B", false, 200, 2, 20000002.0f},
      {"a tie rounds up to the even neighbour", "Normal/B", false, 200, 3, 20000004.0f},
  };
  for (const Row& row : rows) {
    Data::TheaterData t;
    t.path = row.path;
    t.isDaily = row.daily;
    t.pathWeight = row.pathWeight;
    t.inGroupWeight = row.inGroupWeight;
    // Compared exactly, not within a tolerance, because the rounding itself is what the last three
    // rows pin down.
    EXPECT_EQ(StageCatalog_View::SortKey(t), row.key) << row.name;
  }
  EXPECT_EQ(StageCatalog_View::PathPrefixes("Normal/Sewerage"), (std::vector<std::string>{"Normal/", "Normal/Sewerage/"}));
  EXPECT_TRUE(StageCatalog_View::PathPrefixes("").empty());
  EXPECT_EQ(StageCatalog_View::GetPrimaryPath(""), "_x_");
  EXPECT_EQ(StageCatalog_View::GetPrimaryPath("Daily/Gold/"), "Daily/");
}

TEST_F(StageCatalog, TheTreeOfTheSampleTheaters) {
  user_->rank = 5;
  Clear("Sample_1");  // the event theater's prerequisite
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  // Roots alternate left, right, left in the order of the sorted list.
  ASSERT_EQ(view->stageCatalogRootList.size(), 3u);
  struct Root {
    const char* path;
    bool left;
    StageCatalogUnit_Root::RootType type;
  } roots[] = {{"Normal/", true, StageCatalogUnit_Root::RootType::Normal},
               {"Daily/", false, StageCatalogUnit_Root::RootType::Daily},
               {"Event/", true, StageCatalogUnit_Root::RootType::Event}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view->stageCatalogRootList[i]->path, roots[i].path);
    EXPECT_EQ(view->stageCatalogRootList[i]->isLeft, roots[i].left) << roots[i].path;
    EXPECT_EQ(view->stageCatalogRootList[i]->rootType, roots[i].type) << roots[i].path;
  }
  EXPECT_EQ(Paths(view->ChildNodeList), (std::vector<std::string>{"Normal/", "Daily/", "Event/"}));
  // Folders and cards follow the sort: higher path weight first, then higher in-group weight.
  EXPECT_EQ(Paths(view->folderNodeDict.at("Normal/")->ChildNodeList),
            (std::vector<std::string>{"Normal/Factory/", "Normal/Sewerage/", "Normal/Chapter1/"}));
  EXPECT_EQ(Paths(view->folderNodeDict.at("Normal/Sewerage/")->ChildNodeList),
            (std::vector<std::string>{"Sewer_1", "Sewer_2Long"}));
  EXPECT_EQ(view->unitList.size(), 6u);
  EXPECT_EQ(view->theaterGroupRootDict.size(), 3u);
  EXPECT_EQ(view->theaterGroupRootDict.at("Normal/")->gameObject()->name(), "Normal/Root");

  // New marks: uncleared "Normal/" stages whose id does not end in "Long", and their ancestors.
  const std::map<std::string, bool> newIcon = {{"Normal/", true},         {"Normal/Factory/", true},
                                               {"Normal/Sewerage/", true}, {"Normal/Chapter1/", false},
                                               {"Daily/", false},          {"Daily/Ember/", false},
                                               {"Event/", false},          {"Event/Frost/", false}};
  // Equal sizes together with at() below mean the dictionary holds exactly these eight paths:
  // three roots and the five folders under them.
  ASSERT_EQ(view->folderNodeDict.size(), newIcon.size());
  for (const auto& [path, shown] : newIcon) EXPECT_EQ(view->folderNodeDict.at(path)->NewIconShown(), shown) << path;
  EXPECT_EQ(view->newMainStagePaths, (std::vector<std::string>{"Normal/Factory/", "Normal/Sewerage/"}));

  // At the top level only the roots are up; the folders and cards wait hidden.
  for (auto* root : view->stageCatalogRootList) EXPECT_TRUE(root->gameObject()->activeSelf()) << root->path;
  EXPECT_FALSE(view->folderNodeDict.at("Normal/Sewerage/")->gameObject()->activeSelf());
  for (auto* card : view->unitList) EXPECT_FALSE(card->gameObject()->activeSelf()) << card->data->id;
  EXPECT_FALSE(view->panelRoot->gameObject()->activeSelf());
}

TEST_F(StageCatalog, FiltersByRankAndPrerequisite) {
  struct Row {
    const char* name;
    int rank;
    bool prerequisiteCleared;
    size_t roots, cards;
  } rows[] = {
      {"rank 1 sees no event theater even with its prerequisite", 1, true, 2, 5},
      {"an uncleared prerequisite drops the theater and its folders", 5, false, 2, 5},
      {"both met", 2, true, 3, 6},
  };
  for (const Row& row : rows) {
    user_->rank = row.rank;
    // PrepareList is handed the rank but takes the clear records from the live user data; wiping
    // them first keeps one row's prerequisite from leaking into the next.
    user_->theaterClearRecordDict.clear();
    if (row.prerequisiteCleared) Clear("Sample_1");
    const auto list = StageCatalog_View::PrepareList(theaters_, row.rank);
    EXPECT_EQ(list.size(), row.cards) << row.name;
    size_t events = 0;
    for (const auto& t : list) events += t->path.rfind("Event/", 0) == 0;
    // Five theaters lie outside the event group, so a list of 5 expects 0 events and a list of 6
    // expects 1.
    EXPECT_EQ(events, row.cards - 5) << row.name;
  }
  // The last row left the prerequisite cleared, so rank 1 alone is what keeps the event theater
  // out. Its root must be gone as well, not merely empty.
  user_->rank = 1;
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->stageCatalogRootList.size(), 2u);
  EXPECT_FALSE(view->folderNodeDict.count("Event/"));
}

TEST_F(StageCatalog, NavigationOffsetsAndTheDailyCounter) {
  // Sample_1 is not cleared here, so no event root appears and the top level expects two roots.
  user_->rank = 5;
  user_->dailyMissionJoinCount = 2;
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  const std::string count = Game::Translate::T("UI/BattleCount") + "2/3";
  struct Step {
    const char* name;
    std::function<void()> act;
    // The expected path has its closing slash even where the call passes "Daily/Ember" without
    // one; the empty string is the top level.
    std::string folder;
    float top;
    bool counter;
    std::vector<std::string> shown;  // the children that came up
  } steps[] = {
      {"a daily folder", [&] { view->OnFolderSelected("Daily/Ember"); }, "Daily/Ember/", -200, true, {"Daily_Ember"}},
      {"a plain folder", [&] { view->OnFolderSelected("Normal/Sewerage/"); }, "Normal/Sewerage/", -160, false,
       {"Sewer_1", "Sewer_2Long"}},
      {"back one level: the root's folders", [&] { view->BackOneDirectory(); }, "Normal/", -160, false,
       {"Normal/Factory/", "Normal/Sewerage/", "Normal/Chapter1/"}},
      {"back from the root's level: the top", [&] { view->BackOneDirectory(); }, "", -80, false, {"Normal/", "Daily/"}},
      {"back-all from a second level", [&] { view->OnFolderSelected("Normal/Factory"); view->BackAllDirectory(); }, "",
       -80, false, {"Normal/", "Daily/"}},
  };
  // The order of the steps matters: the first back needs "Normal/Sewerage/" as the current folder
  // and goes to "Normal/", and the second goes from there to the empty path.
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(view->currentSelectedFolder, step.folder) << step.name;
    EXPECT_EQ(view->ScrollTop(), step.top) << step.name;
    EXPECT_EQ(view->challengeCountPanel->activeSelf(), step.counter) << step.name;
    EXPECT_EQ(view->panelRoot->gameObject()->activeSelf(), !step.folder.empty()) << step.name;
    std::vector<std::string> shown;
    for (auto* root : view->stageCatalogRootList)
      if (root->gameObject()->activeSelf()) shown.push_back(root->path);
    // folderNodeDict holds the roots too; without the cast test an active root would be listed
    // twice.
    for (const auto& [path, node] : view->folderNodeDict)
      if (node->gameObject()->activeSelf() && !dynamic_cast<StageCatalogUnit_Root*>(node)) shown.push_back(path);
    for (auto* card : view->unitList)
      if (card->gameObject()->activeSelf()) shown.push_back(card->data->id);
    // Nodes are gathered by kind and then by key, not in display order, so both sides are sorted
    // and only the set is compared.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected = step.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << step.name;
  }
  // The steps ended at the top level, so the daily folder is opened again to bring the counter
  // back; the 2 in its text is the dailyMissionJoinCount set above.
  view->OnFolderSelected("Daily/Ember/");
  EXPECT_EQ(view->challengeCountLabel->text(), count);
  Frames(30);  // the bar slid in
  EXPECT_EQ(view->naviRoot->anchoredPosition().x, 0.0f);
}

TEST_F(StageCatalog, CardsShowLocksCostsDailyLinesAndOpenTheStartPanel) {
  user_->rank = 2;
  // Only goal "1" is on record, which later lights the first star and leaves the second dark.
  Clear("Sample_1", {"1"});
  StageCatalog_View* view = OpenCatalog("Normal/");
  ASSERT_TRUE(view);
  auto card = [&](const std::string& id) -> StageCatalogUnit* {
    for (auto* c : view->unitList)
      if (c->data->id == id) return c;
    return nullptr;
  };
  // Factory_1 asks for rank 3: locked, until a later showing finds the rank.
  StageCatalogUnit* factory = card("Factory_1");
  ASSERT_TRUE(factory);
  EXPECT_TRUE(factory->RankLocked());
  EXPECT_EQ(factory->rankBlockLabel->text(), Game::Translate::T("UI/RankRequirement", 3));
  user_->rank = 3;
  // Raising the rank does not reach the card by itself: the lock keeps the answer from its last
  // evaluation, and selecting the folder shows the card and evaluates again.
  EXPECT_TRUE(factory->RankLocked());
  view->OnFolderSelected("Normal/Factory/");
  EXPECT_FALSE(factory->RankLocked());

  // Costs and counters.
  EXPECT_EQ(card("Sewer_1")->staminaLabel->text(), "8");
  EXPECT_TRUE(card("Sewer_1")->staminaRoot->activeSelf());
  StageCatalogUnit* daily = card("Daily_Ember");
  EXPECT_FALSE(daily->staminaRoot->activeSelf());
  EXPECT_TRUE(daily->dailyBattleRoot->activeSelf());
  EXPECT_TRUE(daily->noRecordLabel->gameObject()->activeSelf());
  auto record = std::make_shared<Data::DailyMissionRecord>();
  record->score = 900;
  record->grade = 2;
  user_->dailyMissionRecordDict["Daily_Ember"] = record;
  // The record went straight into the dictionary, so SetupDaily is called to make the card read
  // it.
  daily->SetupDaily();
  EXPECT_FALSE(daily->noRecordLabel->gameObject()->activeSelf());
  EXPECT_TRUE(daily->gradeRoot->activeSelf());
  // Sample_1: one of two goals; its reward row holds its possible drops.
  StageCatalogUnit* sample = card("Sample_1");
  EXPECT_EQ(sample->rareStarPanel->starList.size() >= 2, true);
  EXPECT_TRUE(sample->ratingUnitList[1]->star->IsOn);
  EXPECT_FALSE(sample->ratingUnitList[2]->star->IsOn);
  EXPECT_FALSE(sample->ratingUnitList[3]->gameObject()->activeSelf());
  EXPECT_EQ(sample->rewardIcons.size(), 2u);

  // A tap on a stage card opens the start-battle panel with its theater and card.
  view->OnFolderSelected("Normal/Sewerage/");
  card("Sewer_1")->button->InvokeClick();
  Frames(3);
  auto* panel = Find<Game::StartGamePlay_View>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->param.theaterData->id, "Sewer_1");
  EXPECT_EQ(panel->stageCatalogUnit, card("Sewer_1"));
}

// An event folder with a background shows that art over the event root (made once, kept hidden
// elsewhere) and moves the scroll view down by its offset; a background that cannot be made
// leaves the folder the plain branch.
TEST_F(StageCatalog, EventFoldersShowTheirBackground) {
  user_->rank = 5;
  Clear("Sample_1");
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  // Passing true takes in inactive objects, so a hidden background still counts and a second copy
  // would show up.
  auto backgrounds = [&] { return view->eventBgRoot->GetComponentsInChildren<Game::EventStageBackground>(true); };
  struct Step {
    const char* name;
    std::string folder;
    bool eventArt;
    float top;
  } steps[] = {
      {"the event folder", "Event/Frost/", true, -440},
      {"a plain folder hides it", "Normal/Sewerage/", false, -160},
      {"back in the event folder: the same art", "Event/Frost/", true, -440},
      {"the top level", "", false, -80},
  };
  // The event folder comes first so that the art exists by the time the plain folder and the top
  // level expect one hidden copy.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    view->OnFolderSelected(step.folder);
    EXPECT_EQ(view->eventBgRoot->activeSelf(), step.eventArt);
    EXPECT_EQ(view->commonBgRoot->activeSelf(), !step.eventArt);
    EXPECT_EQ(view->ScrollTop(), step.top);
    ASSERT_EQ(backgrounds().size(), 1u);
    EXPECT_EQ(backgrounds()[0]->gameObject()->activeSelf(), step.eventArt);
  }
  // The event's card counts down to its end.
  view->OnFolderSelected("Event/Frost/");
  Frames(2);
  StageCatalogUnit* frost = nullptr;
  for (auto* c : view->unitList)
    if (c->data->id == "Event_Frost") frost = c;
  ASSERT_TRUE(frost);
  EXPECT_TRUE(frost->remainTimePanel->activeInHierarchy());
  EXPECT_EQ(frost->remainTimeLabel->text().rfind("Ends in ", 0), 0u) << frost->remainTimeLabel->text();
  auto* rect = dynamic_cast<Engine::RectTransform*>(backgrounds()[0]->transform());
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->anchorMin(), (Engine::Vector2{0, 0}));
  EXPECT_EQ(rect->anchorMax(), (Engine::Vector2{1, 1}));
  // The first catalog must be gone before the second opens, because Find returns the first active
  // view it meets; the frames give the closing time to finish.
  RavikCommon::ViewController::CloseAllSubview();
  Frames(30);

  // A background address with no template: the plain folder look.
  for (auto& t : theaters_)
    if (t->id == "Event_Frost") {
      // Theaters are shared through pointers, so the entry gets a changed copy instead of an edit
      // that other holders would see.
      t = std::make_shared<Data::TheaterData>(*t);
      t->backgroundPath = "EventBackground/Nowhere";
    }
  StageCatalog_View* plain = OpenCatalog();
  ASSERT_TRUE(plain);
  plain->OnFolderSelected("Event/Frost/");
  EXPECT_TRUE(plain->commonBgRoot->activeSelf());
  EXPECT_FALSE(plain->eventBgRoot->activeSelf());
  EXPECT_EQ(plain->ScrollTop(), -160);
  EXPECT_TRUE(plain->eventBgRoot->GetComponentsInChildren<Game::EventStageBackground>(true).empty());
}

// A theater with an end time counts down on its card once a second in one unit; after the end
// the last text stays; a theater without one hides the panel. A hidden card picks the count up
// again when it is shown.
TEST_F(StageCatalog, StageCardCountsDownToTheTheatersEnd) {
  auto* parent = root_->transform();
  // Start just past a whole second of the clock, so each refresh lands inside one second.
  const double clock = Engine::Time::UnixTimeAsDouble();
  // With the clock at 100.3 the wait is 101 - 100.3 + 0.1 = 0.8 s, ending at 101.1; on an exact
  // whole second it is just 0.1 s.
  Wait(static_cast<float>(std::ceil(clock) - clock) + 0.1f);
  const std::int64_t now = Engine::Time::UnixTime();
  // A copy, so the fixture's Sewer_1 stays without an end time; the last part of this test relies
  // on that.
  auto theater = std::make_shared<Data::TheaterData>(*Theater("Sewer_1"));
  // With now at 101 the end is 163. At 62 s left the text shows whole minutes, 62 / 60 = 1; after
  // 3.1 s the clock reads 104, and 163 - 104 = 59 is shown in seconds.
  theater->endTime = now + 62;
  StageCatalogUnit* card = StageCatalogUnit::CreateInstance(parent);
  ASSERT_TRUE(card);
  card->Setup(theater, nullptr);
  EXPECT_TRUE(card->remainTimePanel->activeSelf());
  EXPECT_EQ(card->remainTimeLabel->text(), "Ends in 1 m");
  Wait(3.1f);
  EXPECT_EQ(card->remainTimeLabel->text(), "Ends in 59 s");
  // During the 2 s hidden the count goes from 59 to 57; Show must refresh the text at once, as no
  // wait follows it.
  card->Hide(0);
  Wait(2.0f);
  card->Show(0);
  EXPECT_EQ(card->remainTimeLabel->text(), "Ends in 57 s");
  // 60 s takes the clock past the end, and the count stops at 0 instead of going negative.
  Wait(60.0f);
  EXPECT_EQ(card->remainTimeLabel->text(), "Ends in 0 s") << "the last text stays";
  Wait(3.0f);
  EXPECT_EQ(card->remainTimeLabel->text(), "Ends in 0 s");

  StageCatalogUnit* plain = StageCatalogUnit::CreateInstance(parent);
  ASSERT_TRUE(plain);
  plain->Setup(Theater("Sewer_1"), nullptr);
  EXPECT_FALSE(plain->remainTimePanel->activeSelf());
}

// Opened as a page (as the navigation bar does), the skill tree walks in from below and comes to
// rest where its layer places it, faded in.
TEST_F(StageCatalog, SkillTreePageWalksInToItsPlace) {
  user_->rank = 6;
  auto team = std::make_shared<TeamSetData>();
  team->SetSlotID("0");
  user_->teamSetDict["0"] = team;
  RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier::TeamSkillTree_View, Game::TeamSkillTree_View::Param{team},
                                    true, true, false);
  // Two frames are enough for the page to exist but not to arrive, which lets the start of the
  // walk be observed.
  Frames(2);
  auto* page = Find<Game::TeamSkillTree_View>();
  ASSERT_TRUE(page);
  auto* rect = dynamic_cast<Engine::RectTransform*>(page->transform());
  ASSERT_TRUE(rect && rect->parent());
  const float restY = rect->parent()->position().y;
  EXPECT_LT(page->transform()->position().y, restY - 1.0f) << "below its place while it walks in";
  // One second covers both the walk and the fade; positions then get a 0.01 tolerance, while alpha
  // must be exactly 1.
  Wait(1.0f);
  EXPECT_NEAR(page->transform()->position().x, rect->parent()->position().x, 0.01f);
  EXPECT_NEAR(page->transform()->position().y, restY, 0.01f);
  EXPECT_NEAR(rect->anchoredPosition().x, 0.0f, 0.01f);
  EXPECT_NEAR(rect->anchoredPosition().y, 0.0f, 0.01f);
  EXPECT_EQ(page->selfCanvasGroup->alpha, 1.0f);
}

}  // namespace

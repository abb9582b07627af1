#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "tests/ui/stage/StageFixture.h"

namespace {

using Game::StageCatalog_View;
using Game::StageCatalogUnit;
using Game::StageCatalogUnit_Folder;
using Game::StageCatalogUnit_Root;
using Korvane::Testing::StageTest;
using StageCatalog = StageTest;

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
    user_->theaterClearRecordDict.clear();
    if (row.prerequisiteCleared) Clear("Sample_1");
    const auto list = StageCatalog_View::PrepareList(theaters_, row.rank);
    EXPECT_EQ(list.size(), row.cards) << row.name;
    size_t events = 0;
    for (const auto& t : list) events += t->path.rfind("Event/", 0) == 0;
    EXPECT_EQ(events, row.cards - 5) << row.name;
  }
  user_->rank = 1;
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->stageCatalogRootList.size(), 2u);
  EXPECT_FALSE(view->folderNodeDict.count("Event/"));
}

TEST_F(StageCatalog, NavigationOffsetsAndTheDailyCounter) {
  user_->rank = 5;
  user_->dailyMissionJoinCount = 2;
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  const std::string count = Game::Translate::T("UI/BattleCount") + "2/3";
  struct Step {
    const char* name;
    std::function<void()> act;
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
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(view->currentSelectedFolder, step.folder) << step.name;
    EXPECT_EQ(view->ScrollTop(), step.top) << step.name;
    EXPECT_EQ(view->challengeCountPanel->activeSelf(), step.counter) << step.name;
    EXPECT_EQ(view->panelRoot->gameObject()->activeSelf(), !step.folder.empty()) << step.name;
    std::vector<std::string> shown;
    for (auto* root : view->stageCatalogRootList)
      if (root->gameObject()->activeSelf()) shown.push_back(root->path);
    for (const auto& [path, node] : view->folderNodeDict)
      if (node->gameObject()->activeSelf() && !dynamic_cast<StageCatalogUnit_Root*>(node)) shown.push_back(path);
    for (auto* card : view->unitList)
      if (card->gameObject()->activeSelf()) shown.push_back(card->data->id);
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> expected = step.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << step.name;
  }
  view->OnFolderSelected("Daily/Ember/");
  EXPECT_EQ(view->challengeCountLabel->text(), count);
  Frames(30);  // the bar slid in
  EXPECT_EQ(view->naviRoot->anchoredPosition().x, 0.0f);
}

TEST_F(StageCatalog, CardsShowLocksCostsDailyLinesAndOpenTheStartPanel) {
  user_->rank = 2;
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

}  // namespace

/*
 * Checks which nodes of the team skill tree can be bought, how bought levels are counted, when the
 * red dot shows and which node counts as the last one. The fixture puts one team into slot "0" of
 * the account. A test then writes rank, gold and bought ids, builds a controller and reads its
 * answer. The controller works on a list handed over by pointer through SetPickedIDList, or on the
 * active team's list if none is handed. The table tests build a new controller for each row, so no
 * counts carry over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Stage/TeamSkillTreeController.h"
#include "engine/core/Log.h"
#include "tests/ui/items/ItemsFixture.h"

namespace {

using Game::TeamSkillTreeController;
using R = TeamSkillTreeController::CanPickResultEnum;

// The shipped tree: 1 Vitality (root, rank 1, 3 levels, 100 gold), 2 Edge and 3 Bulwark (children of
// 1, rank 5, exclusive pair; 2 has 3 levels, 3 one), 4 Rally (root, rank 3, one level), 5 Haste
// (children of 2 or 3, rank 6, sub-skill 6), 6 Quickcast (the sub-skill row, -1), 7 Ward (rank 8),
// 8 Legacy (rank 0, not shown, free).
class SkillTreeRules : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    user_ = Game::RuntimeData::UserData();
    ASSERT_TRUE(user_);
    // The account and team_ hold the same object, so an edit through team_ is what the controller
    // finds as the active team's list.
    team_ = std::make_shared<TeamSetData>();
    team_->SetSlotID("0");
    user_->teamSetDict["0"] = team_;
  }
  Data::UserDataPtr user_;
  TeamSetDataPtr team_;
};

TEST_F(SkillTreeRules, PickTestOverTheShippedRows) {
  // An id repeated in picked is its level: {1, 1, 1} is all three levels of node 1. The
  // MaxLevelNotPick and MaxLevelPicked rows split by whether the node still has levels to buy: at
  // rank 5, node 2 with one of three levels gives the first, node 3 with its only level the
  // second.
  struct Row {
    const char* name;
    int rank;
    std::vector<int> picked;
    int id;
    R result;
  } rows[] = {
      {"a root below the rank", 5, {}, 1, R::CanPick},
      {"a root at rank 3", 5, {}, 4, R::CanPick},
      {"a child without its parent", 5, {}, 2, R::NoParentIsPicked},
      {"a required rank above the rank comes first", 5, {}, 5, R::ExceedMaxLevel},
      {"the rank-0 row", 5, {}, 8, R::CanPick},
      {"a child at the rank after its parent", 5, {1}, 2, R::MaxLevelNotPick},
      {"one level of three is not complete", 5, {1}, 1, R::CanPick},
      {"three levels of three are complete", 5, {1, 1, 1}, 1, R::MaxLevelReached},
      {"the other of the exclusive pair", 5, {1, 2}, 3, R::ExclusiveInGroup},
      {"the bought one of the pair never clashes with itself", 5, {1, 2}, 2, R::MaxLevelNotPick},
      {"a one-level node bought at its rank", 5, {1, 3}, 3, R::MaxLevelPicked},
      {"the same past its rank", 6, {1, 3}, 3, R::MaxLevelReached},
      {"a bought one-level root below the rank", 5, {4}, 4, R::MaxLevelReached},
      {"a child of either of two parents", 6, {1, 3}, 5, R::MaxLevelNotPick},
      {"the sub-skill row after its owner", 6, {1, 3, 5}, 6, R::MaxLevelNotPick},
      {"the sub-skill row before it", 6, {1, 3}, 6, R::NoParentIsPicked},
      {"rank 8 at rank 6", 6, {1, 3, 5}, 7, R::ExceedMaxLevel},
  };
  for (const Row& row : rows) {
    user_->rank = row.rank;
    // The setter takes a pointer to a mutable list, and the row is const. The copy is declared
    // before the controller so that it outlives it.
    std::vector<int> picked = row.picked;
    TeamSkillTreeController tree;
    tree.SetPickedIDList(&picked);
    // No row expects IsBaseNode, so a call that leaves the result unwritten fails the row.
    R result = R::IsBaseNode;
    const bool can = tree.IsNodeCanPick(row.id, result);
    EXPECT_EQ(result, row.result) << row.name;
    EXPECT_EQ(can, row.result == R::CanPick || row.result == R::MaxLevelNotPick) << row.name;
  }
}

TEST_F(SkillTreeRules, TheControllerCopiesRowsAndCountsTheTeamsOwnList) {
  TeamSkillTreeController tree;
  ASSERT_EQ(tree.dataSet.size(), 8u);
  EXPECT_EQ(tree.dataSet[0].childNodeList, (std::vector<int>{2, 3}));
  EXPECT_EQ(tree.dataSet[2].childNodeList, (std::vector<int>{5}));
  // The repeated 1 is dropped from the filtered list, which keeps first-seen order, but counts as
  // level 2 in the dictionary.
  team_->skillTreeIDList = {1, 3, 1};
  tree.SetPickedIDList(&team_->skillTreeIDList);
  EXPECT_EQ(tree.pickedIDList_Filtered, (std::vector<int>{1, 3}));
  EXPECT_EQ(tree.pickedIDCountDict[1], 2);
  // The list is the team's own: appending changes the count at once, the levels at the next set.
  team_->skillTreeIDList.push_back(4);
  EXPECT_EQ(tree.GetPickedCount(), 4);
  EXPECT_EQ(tree.PickedLevel(4), 0);

  // A row the table lacks becomes an empty row, with a warning.
  Engine::LogCapture log;
  auto stray = std::make_shared<Data::TeamSkillTreeData>();
  stray->id = 99;
  stray->requiredLv = 50;
  TeamSkillTreeController odd({stray});
  // The handed row asks for rank 50 but 0 is stored: rows are looked up by id, and the caller's
  // values are not kept.
  EXPECT_EQ(odd.dataDict.at(99)->requiredLv, 0);
  ASSERT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_EQ(log.Lines()[0].text, "99 is not found in TeamSkillTreeDataDB!");
}

TEST_F(SkillTreeRules, RedDotFollowsRankGoldAndTheActiveTeam) {
  // In the last row node 2 is shut out by its exclusive partner 3, node 5 needs rank 6, 6 needs 5,
  // and 7 needs rank 8. So 24800 gold finds nothing to buy.
  struct Row {
    const char* name;
    int rank, gold;
    std::vector<int> active;
    bool dot;
  } rows[] = {
      {"rank 1 never shows the dot", 1, 24800, {}, false},
      {"the free rank-0 row counts", 5, 0, {}, true},
      {"with it bought, 50 gold covers nothing", 5, 50, {8}, false},
      {"100 gold covers a level of the root", 5, 100, {8}, true},
      {"everything in reach bought", 5, 24800, {8, 1, 1, 1, 4, 3}, false},
  };
  for (const Row& row : rows) {
    user_->rank = row.rank;
    user_->gold = row.gold;
    team_->skillTreeIDList = row.active;
    TeamSkillTreeController tree;  // nothing handed: the active team's list is taken
    EXPECT_EQ(tree.isAnyNodeCanPick(), row.dot) << row.name;
  }
  // Without a team there is no list to read, and the answer is false even at rank 5, where the
  // free node would otherwise count.
  user_->teamSetDict.clear();
  user_->rank = 5;
  EXPECT_FALSE(TeamSkillTreeController().isAnyNodeCanPick());
}

TEST_F(SkillTreeRules, LastNodeIsTheHighestReachableOne) {
  // With nothing bought at rank 5, node 4 (rank 3) wins over 1 (rank 1) and 8 (rank 0), as 2 and 3
  // lack their parent. Once everything in reach is complete, only a node whose required rank
  // equals the account's is returned: 4 at rank 3, and -1 at rank 4.
  struct Row {
    const char* name;
    int rank;
    std::vector<int> active;
    int node;
  } rows[] = {
      {"nothing bought at rank 5: the rank-3 root", 5, {}, 4},
      {"nothing bought at rank 1: the first root", 1, {}, 1},
      {"a child open at the rank", 5, {1, 2}, 2},
      {"all complete, one at the rank", 3, {8, 1, 1, 1, 4}, 4},
      {"all complete, none at the rank", 4, {8, 1, 1, 1, 4}, -1},
  };
  for (const Row& row : rows) {
    user_->rank = row.rank;
    team_->skillTreeIDList = row.active;
    TeamSkillTreeController tree;
    EXPECT_EQ(tree.GetLastNode(), row.node) << row.name;
  }
}

}  // namespace

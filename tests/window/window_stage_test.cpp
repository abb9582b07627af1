/*
 * Opens stage screens on a sample account and takes a picture at each step. The fixture first
 * prepares the account and decodes the theater list, then each test sets the rank it needs, shows
 * a popup through ViewController and drives it by calling its handlers directly. The assertions
 * here cover only that the views open and that the wanted card is found; what a screen looks like
 * is left to the pictures.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// The stage screens on the sample account in a 540 x 960 window; the pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class WindowStageTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  // A fatal failure or a skip inside a called function returns only from that function, so each
  // stage is checked before the next one uses its results.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(true);
    if (HasFatalFailure()) return;
    user_ = Game::RuntimeData::UserData();
    // The entry must exist before its ratingRecord is written on the next line, since operator[]
    // alone would leave a null pointer there.
    user_->theaterClearRecordDict["Sample_1"] = std::make_shared<Data::TheaterClearRecordData>();
    user_->theaterClearRecordDict["Sample_1"]->ratingRecord = {"1"};
    for (const auto& t : Engine::JSONNode::Parse(Read("server/theaters.json"))["theaterList"].Children())
      theaters_.push_back(Data::TheaterData::DecodeFromJson(t));
  }
  Data::UserDataPtr user_;
  std::vector<Data::TheaterDataPtr> theaters_;
};

TEST_F(WindowStageTest, TheCatalogItsFoldersAndTheStartPanel) {
  user_->rank = 5;  // the event root shows from rank 2
  Game::StageCatalog_View::Param param;
  param.dataList = theaters_;
  auto* catalog = dynamic_cast<Game::StageCatalog_View*>(ViewController::ShowPopupView(ViewIdentifier::StageCatalog_View, param, false));
  ASSERT_TRUE(catalog);
  Shoot("stage_catalog");
  catalog->OnFolderSelected("Normal/");
  Shoot("stage_catalog_normal");
  catalog->OnFolderSelected("Normal/Sewerage/");
  Shoot("stage_catalog_sewerage");
  catalog->OnFolderSelected("Event/Frost/");
  Shoot("stage_catalog_event");
  // Goes back from the event folder before the search, because the card is looked up in unitList
  // after this selection.
  catalog->OnFolderSelected("Normal/Sewerage/");
  Game::StageCatalogUnit* card = nullptr;
  for (auto* c : catalog->unitList)
    if (c->data->id == "Sewer_1") card = c;
  ASSERT_TRUE(card);
  Game::StartGamePlay_View::Param start;
  // Data and card come from the same unit, so the panel gets a matching pair.
  start.theaterData = card->data;
  start.stageCatalogUnit = card;
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::StartGamePlay_View, start, false));
  Shoot("start_battle_panel");
}

TEST_F(WindowStageTest, TheTeamSkillTree) {
  user_->rank = 6;
  auto team = std::make_shared<TeamSetData>();
  team->SetSlotID("0");
  team->skillTreeIDList = {1, 1, 3};
  // The dictionary key repeats the slot ID "0", and the entry shares its object with the local
  // pointer handed to the view.
  user_->teamSetDict["0"] = team;
  Game::TeamSkillTree_View::Param param{team};
  auto* view = dynamic_cast<Game::TeamSkillTree_View*>(ViewController::ShowPopupView(ViewIdentifier::TeamSkillTree_View, param, false));
  ASSERT_TRUE(view);
  Shoot("team_skill_tree");
  view->UnitOnClick(view->FindUnit(5));
  Shoot("team_skill_tree_confirm");
}

}  // namespace

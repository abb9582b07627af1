/*
 * Gives each stage test empty preferences, the live user data and six theaters decoded from
 * server/theaters.json. A test first sets the rank and clear records on user_, then opens the
 * catalog, which is handed theaters_ as it stands at that moment. Find then picks the open view
 * out of the objects under root_.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/ui/items/ItemsFixture.h"

namespace Korvane::Testing {

// The sample account with the shipped server's theater list.
class StageTest : public SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    // Stored preferences would otherwise carry over from one test to the next.
    Engine::PlayerPrefs::DeleteAll();
    user_ = Game::RuntimeData::UserData();
    ASSERT_TRUE(user_);
    const Engine::JSONNode list = Engine::JSONNode::Parse(ReadContentText("server/theaters.json"))["theaterList"];
    // The home screen's "Main" chapters are left to home and the tutorial's battle to the first
    // start: the catalog's own theaters.
    for (const Engine::JSONNode& t : list.Children())
      if (t["path"].AsString() != "Main" && t["path"].AsString() != "Tutorial")
        theaters_.push_back(Data::TheaterData::DecodeFromJson(t));
    // The card counts in the tests rest on this total: six with the event theater, five without.
    ASSERT_EQ(theaters_.size(), 6u);
  }
  Data::TheaterDataPtr Theater(const std::string& id) const {
    for (const auto& t : theaters_)
      if (t->id == id) return t;
    ADD_FAILURE() << id;
    return nullptr;
  }
  void Clear(const std::string& id, std::vector<std::string> ratings = {}) {
    auto record = std::make_shared<Data::TheaterClearRecordData>();
    record->ratingRecord = std::move(ratings);
    // An earlier record for the same id is replaced, ratings included.
    user_->theaterClearRecordDict[id] = record;
  }
  template <class V>
  V* Find() const {
    // The search takes in inactive objects, so the active check is what skips hidden views.
    for (V* v : root_->GetComponentsInChildren<V>(true))
      if (v->gameObject()->activeInHierarchy()) return v;
    return nullptr;
  }
  Game::StageCatalog_View* OpenCatalog(std::string quickAccessPath = {}) {
    Game::StageCatalog_View::Param param;
    param.dataList = theaters_;
    param.quickAccessPath = std::move(quickAccessPath);
    RavikCommon::ViewController::ShowSubview(RavikCommon::ViewIdentifier::StageCatalog_View, param, false);
    Frames(2);
    return Find<Game::StageCatalog_View>();
  }
  Data::UserDataPtr user_;
  std::vector<Data::TheaterDataPtr> theaters_;
};

}  // namespace Korvane::Testing

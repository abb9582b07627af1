// The home page at rest on the sample account (its chapter texts, reward bar, hint line, event
// icon and both bars): a frame where nothing changes rebuilds no mesh, lays nothing out and
// allocates nothing.
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/Mission/HomeRewardPanel.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/ui/Canvas.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/ui/items/ItemsFixture.h"

namespace {

using Korvane::Testing::CountAllocations;

class HomeFrameAllocationTest : public Korvane::Testing::SampleAccountTest {};

TEST_F(HomeFrameAllocationTest, AnUnchangedHomeFrameRebuildsAndAllocatesNothing) {
  ASSERT_TRUE(RavikCommon::ResourcesController::Create("PlayerInfo_View", Layer("StaticLayer")));
  ASSERT_TRUE(RavikCommon::ResourcesController::Create("NavigationBar_View", Layer("StaticLayer")));
  Engine::GameObject* go = RavikCommon::ResourcesController::Create("Home_View", Layer("ViewLayer"));
  ASSERT_TRUE(go);
  auto* home = go->GetComponent<Game::Home_View>();
  ASSERT_TRUE(home && home->homeRewardPanel && home->ChapterLabel && home->eventNaviIconRoot);

  // The shipped "Home" mission on the first chapter, the shipped event icon and the hint line.
  Engine::JSONNode missions = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("server/missions.json"));
  Data::MissionDataPtr mission;
  for (const Engine::JSONNode& m : missions.AsArray().Children())
    if (m["id"].Value() == "Home") mission = Data::MissionData::DecodeFromJson(m);
  ASSERT_TRUE(mission);
  home->homeRewardPanel->Setup(mission, Data::MissionRecordData::DecodeFromJson(Engine::JSONNode::Object()), "CarPark", false);
  home->ChapterLabel->SetText("Chapter 1");
  Engine::GameObject* icon =
      RavikCommon::ResourcesController::Create("UI/Event/EventNaviIcon_Frost", home->eventNaviIconRoot.get());
  ASSERT_TRUE(icon && icon->GetComponent<Game::EventNaviIcon>());
  auto* hint = go->GetComponentInChildren<Game::HomeHintPanel>(true);
  ASSERT_TRUE(hint);
  hint->UpdateNewContent();

  Frames(120);  // the reward bar's fade and every glyph in the atlas
  Engine::Canvas* canvas = root_->GetComponent<Engine::Canvas>();
  ASSERT_TRUE(canvas);
  const int builds = canvas->meshBuilds(), layouts = canvas->layoutRebuilds();
  CountAllocations count;
  Frames(180);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(canvas->meshBuilds() - builds, 0);
  EXPECT_EQ(canvas->layoutRebuilds() - layouts, 0);
}

}  // namespace

// The awakening pop-up's list on the sample account with sixty more pieces: a scroll that brings
// no new row in marks the rows in view (the scroll listener) without allocating.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/ViewController/Equipment/AwakeList.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/ui/items/ItemsFixture.h"

namespace {

using Korvane::Testing::CountAllocations;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// Runs on the sample account, whose piece 10_e01 serves as the template for the sixty added ones.
class AwakeListAllocationTest : public Korvane::Testing::SampleAccountTest {};

// The same scroll runs twice, first uncounted so that lists and texts reach their size, then under
// the counter. What the second run allocates would therefore be a cost of each scroll, not of
// first use.
TEST_F(AwakeListAllocationTest, AScrollThatBringsNoRowInMarksTheRowsWithoutAllocating) {
  auto inventory = Game::RuntimeData::Inventory();
  auto source = Data::EquipmentServerData::CastFromItemData(Owned("10_e01"));
  ASSERT_TRUE(source);
  // Ids run from 10_m100 to 10_m159, so none of the copies collide with each other. Levels cycle
  // through 1 to 9: i = 8 gives 9 and i = 9 starts again at 1.
  for (int i = 0; i < 60; ++i) {
    auto copy = std::make_shared<Data::EquipmentServerData>(*source);
    copy->id = "10_m" + std::to_string(100 + i);
    copy->Level = 1 + i % 9;
    inventory->inventoryDict[Game::GameEnum::ItemType::Equipment][copy->id] = copy;
  }
  // The loop writes straight into inventoryDict, so this has to follow it and come before the view
  // opens.
  inventory->RefreshEquipmentDict();
  ViewController::Show(ViewIdentifier::Equip_View, {}, true, false);
  Frames(2);
  auto* equip = ViewController::GetCurrentView<Game::Equip_View>();
  ASSERT_TRUE(equip);
  equip->ShowAwakeView();
  Frames(30);
  auto* awake = ViewController::GetPopupView<Game::EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
  ASSERT_TRUE(awake && awake->inventoryScrollView);
  awake->SelectEquip(Data::EquipmentServerData::CastFromItemData(Owned("10_m100")));
  Engine::ScrollRect* sr = awake->inventoryScrollView->scrollRect();
  ASSERT_TRUE(sr);
  // The furthest the content can scroll. Being above 400, it leaves the offsets up to 150 used
  // below well inside the range.
  const float end = sr->content->rect().height - sr->viewRect()->rect().height;
  ASSERT_GT(end, 400.0f) << "the list is longer than its view";
  // Within one line's step (192) the same rows stay in view.
  auto nudge = [&] {
    // Sixteen stops, 0 to 150 in tens, with a frame after each so the listener's work is done
    // inside the count.
    for (float y = 0; y <= 150; y += 10) {
      sr->SetContentPosition({0, y});
      Frames(1);
    }
    sr->SetContentPosition({0, 0});
    Frames(1);
  };
  nudge();
  // Taken after the warm-up scroll, so the later comparison covers the counted one alone.
  const int fills = awake->inventoryScrollView->list->fills();
  int marked = 0;
  awake->inventoryScrollView->ForEachVisibleItem([&](Game::AwakeListViewItem& item) { marked += item.cell->disabledCover->activeSelf(); });
  ASSERT_GT(marked, 0) << "cells that are no candidates are covered";
  CountAllocations count;
  if (std::getenv("KORVANE_ALLOC_TRACE")) Korvane::Testing::SetAllocationTrace(true);
  nudge();
  Korvane::Testing::SetAllocationTrace(false);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(awake->inventoryScrollView->list->fills(), fills) << "no row came into view";
}

}  // namespace

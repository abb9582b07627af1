/*
 * Walks through the gacha flow, from the summon screen and the machine to the lucky draw and the
 * summary, with no server: the pools are decoded from the shipped shop.json and the drawn items
 * are made in the tests. Each view gets its data as a param through ViewController, and the tests
 * then call the view's own methods where a player would turn the handle or tap on. Apart from one
 * pixel check and the null checks on the views, the saved pictures are the result.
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
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Gacha/GachaPool_View.h"
#include "Programme/ViewController/Gacha/GachaResultViews.h"
#include "Programme/ViewController/Gacha/Gacha_View.h"
#include "Programme/ViewController/Gacha/LuckyDrawController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = Game::GameEnum::ItemType;

// The gacha screens on the sample account in a 540 x 960 window; the pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class WindowGachaTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(true);
    if (HasFatalFailure()) return;
  }
  // Hides the fixture's Shoot and fixes its second argument at 30. The call must stay qualified,
  // since the plain name would find this one-argument version.
  void Shoot(const std::string& name) { SampleAccountWindowTest::Shoot(name, 30); }
  static std::vector<Data::GachaDataPtr> Gachas() {
    std::vector<Data::GachaDataPtr> out;
    // Entries that decode to null are left out, so the list can be shorter than the file's array.
    for (const Engine::JSONNode& g : Engine::JSONNode::Parse(Read("server/shop.json"))["gachas"].AsArray().Children())
      if (auto gacha = Data::GachaData::DecodeFromJson(g)) out.push_back(gacha);
    return out;
  }
  static Data::ItemDataPtr Item(IT type, int sub, int quantity = 1) { return std::make_shared<Data::ItemData>(type, sub, quantity, 1); }
};

TEST_F(WindowGachaTest, TheSummonScreenAndItsProbabilityPopUp) {
  Game::Gacha_View::Param p;
  p.gachaDataList = Gachas();
  ViewController::Show(ViewIdentifier::Gacha_View, p, true, false);
  Run(60);
  auto* view = ViewController::GetCurrentView<Game::Gacha_View>();
  ASSERT_TRUE(view);
  Shoot("gacha_screen");
  EXPECT_NE(Pixel(270, 480), (std::array<int, 3>{0, 0, 0}));
  // Reads the pool back from the view's own param, so the shipped file must give at least one
  // gacha that decodes.
  ViewController::ShowPopupView(ViewIdentifier::GachaPool_View, view->param.gachaDataList[0], false);
  Shoot("gacha_pool_popup");
}

TEST_F(WindowGachaTest, TheMachineAndACard) {
  Game::GachaControl_View::Param p;
  p.itemList = {Item(IT::Character, 1001), Item(IT::Equipment, 6101)};
  auto entry = std::make_shared<Data::GachaPoolEntryData>();
  // The entry shares the object in itemList[0] instead of holding an equal copy. The equipment
  // gets no entry, so the character alone is marked as a pick-up.
  entry->item = p.itemList[0];
  entry->isPickUp = true;
  p.gachaEntryList = {entry};
  auto* flow = dynamic_cast<Game::GachaControl_View*>(ViewController::ShowPopupView(ViewIdentifier::GachaControl_View, p, false));
  ASSERT_TRUE(flow);
  Run(5);
  Game::GachaMachine* m = flow->gachaMachine.get();
  // Acts out a drag without pointer events: the flag says the handle is held, the angle goes to 20
  // for the first picture and to 30 before OnEnd lets go. The long Run after that carries the
  // machine on to the card.
  m->isHandlePointerDowned = true;
  m->SetHandleEulerZ(20);
  // Feeds the current progress back in, so the value stays the same while the setter runs again
  // for the moved handle.
  m->SetProgress(m->GetProgress());
  Shoot("gacha_machine");
  m->SetHandleEulerZ(30);
  m->OnEnd({});
  Run(400);
  Shoot("gacha_card");
}

TEST_F(WindowGachaTest, TheLuckyDrawAndTheSummary) {
  Game::LuckyDrawController::Param p;
  p.itemList = {Item(IT::Stone, 0, 30), Item(IT::Gold, 0, 1000), Item(IT::Character, 1002)};
  p.isEpicPool = true;
  auto* draw = dynamic_cast<Game::LuckyDrawController*>(ViewController::ShowPopupView(ViewIdentifier::LuckyDraw_View, p, false));
  ASSERT_TRUE(draw);
  Run(70);
  // The draw is run for a while before Next and again after it, so the picture is taken well after
  // the step and not at its first frame.
  draw->Next();
  Run(30);
  Shoot("gacha_lucky_draw");
  ViewController::CloseAllPopUpView();
  Run(10);
  Game::GachaSummary_View::Param s;
  // The 30 stones are listed twice in a row, so the summary also has to lay out two equal items.
  // The list is made afresh and owes nothing to the draw above.
  s.items = {Item(IT::Character, 1001), Item(IT::Equipment, 6101), Item(IT::Stone, 0, 30), Item(IT::Stone, 0, 30), Item(IT::Gold, 0, 1000)};
  ViewController::ShowPopupView(ViewIdentifier::GachaSummary_View, s, false);
  Shoot("gacha_summary");
}

}  // namespace

// The roster, its picker form and the equipment screen laid out under the player info bar, as the
// menus show them: their top rows below the bar, their upper blocks clear of their lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

Engine::Rect Bounds(Engine::Component* c) {
  return Engine::WorldBounds(*static_cast<Engine::RectTransform*>(c->transform()));
}

struct Widget {
  const char* name;
  Engine::Component* c;
};

class CharacterLayout : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    if (HasFatalFailure()) return;
    ShowBar();
  }
  void ShowBar() {
    ViewController::ShowStaticView(ViewIdentifier(101), std::any(RuntimeData::UserData()), false, true);
    Frames(2);
    info_ = dynamic_cast<PlayerInfo_View*>(ViewController::GetStaticView(101));
    ASSERT_TRUE(info_ && info_->root);
  }
  template <class V>
  V* Find() const {
    for (V* v : root_->GetComponentsInChildren<V>(true))
      if (v->gameObject()->activeInHierarchy()) return v;
    return nullptr;
  }
  // Every shown widget starts below the bar.
  void ExpectBelowTheBar(const std::vector<Widget>& widgets) {
    const float barBottom = Engine::WorldBounds(*info_->root).yMin();
    for (const Widget& w : widgets) {
      ASSERT_TRUE(w.c) << w.name;
      if (!w.c->gameObject()->activeInHierarchy()) continue;
      EXPECT_LE(Bounds(w.c).yMax(), barBottom) << w.name;
    }
  }
  PlayerInfo_View* info_ = nullptr;
};

// The roster as a screen and as the start panel's picker: name, close button and preview below
// the bar, the buttons of the detail block above the list of cells.
TEST_F(CharacterLayout, TheRostersTopRowsStandBelowThePlayerInfoBar) {
  for (ViewIdentifier id : {ViewIdentifier::Character_View, ViewIdentifier::Character_PopupView}) {
    SCOPED_TRACE(static_cast<int>(id));
    Character_View::Param p;
    ViewController::ShowSubview(id, p, false);
    Frames(30);
    auto* v = Find<Character_View>();
    ASSERT_TRUE(v && v->characterNameLabel && v->closeButton && v->preview && v->upgradeButton && v->equipmentButton);
    ASSERT_TRUE(v->characterRoot);
    Engine::Component* frame = v->preview->transform()->parent()->gameObject()->GetComponent<Engine::Image>();
    ASSERT_TRUE(frame) << "the preview's frame";
    ExpectBelowTheBar({{"name", v->characterNameLabel.get()}, {"close", v->closeButton.get()}, {"preview", frame}});
    EXPECT_FALSE(Bounds(v->characterNameLabel.get()).Overlaps(Bounds(v->closeButton.get())))
        << "the close button stands beside the name";
    const Engine::Component* list = v->characterRoot->parent()->parent()->gameObject()->GetComponent<Engine::Image>();
    ASSERT_TRUE(list);
    const float listTop = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(list->transform())).yMax();
    for (Widget w : std::vector<Widget>{{"upgrade", v->upgradeButton.get()}, {"equipment", v->equipmentButton.get()},
                                        {"preview", frame}})
      EXPECT_GE(Bounds(w.c).yMin(), listTop) << w.name;
    ViewController::ForceClearAllView();
    Frames(3);
    ShowBar();
  }
}

// The equipment screen: title, close and the top buttons below the bar, the slot row above the
// inventory list.
TEST_F(CharacterLayout, TheEquipmentScreensTopRowsStandBelowThePlayerInfoBar) {
  Equip_View::Param p;
  ViewController::Show(ViewIdentifier::Equip_View, p, true, false);
  Frames(30);
  auto* v = ViewController::GetCurrentView<Equip_View>();
  ASSERT_TRUE(v && v->titleLabel && v->closeButton && v->BuffDetailButton && v->awakeButton && v->characterDetailButton);
  ASSERT_TRUE(v->inventoryMask && !v->WeaponPanelButtons.empty() && v->WeaponPanelButtons[0]);
  ExpectBelowTheBar({{"title", v->titleLabel.get()},
                     {"close", v->closeButton.get()},
                     {"stat details", v->BuffDetailButton.get()},
                     {"awaken", v->awakeButton.get()},
                     {"characters", v->characterDetailButton.get()}});
  // The list grows upward as it scrolls (the squish clip): at both ends it stays under the slots.
  Engine::UIClipPlayer* squish = v->inventoryViewAnimController.get();
  ASSERT_TRUE(squish && squish->Length("Default") > 0);
  for (float t : {0.0f, 1.0f}) {
    SCOPED_TRACE(t);
    squish->Play("Default", 0.0f);
    squish->SetSpeed(0.0f);
    squish->SetTime(t * squish->Length("Default"));
    squish->Sample();
    const float listTop = Engine::WorldBounds(*v->inventoryMask).yMax();
    for (const auto& slot : v->WeaponPanelButtons)
      if (slot) EXPECT_GE(Bounds(slot.get()).yMin(), listTop) << slot->gameObject()->name();
  }
}

}  // namespace

/*
 * Drives the character list over the sample account, both as a full popup and as a picker that
 * reports a tap to its caller. Each test writes the lead, and where needed the experience, into
 * the shared runtime data before opening the view. It then taps cells through their buttons and
 * compares cell order, selection and button visibility. Owned characters are keyed by item id such
 * as 11_1001, locked ones by the bare number such as 1011.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

// Null counts as not shown. Only the object's own active flag is read, so a hidden parent does not
// change the answer.
bool Shown(Engine::Component* c) { return c && c->gameObject()->activeSelf(); }

class CharacterRosterTest : public Korvane::Testing::SampleAccountTest {
 protected:
  // Replaces the whole team set 0. An empty id leaves slot 0 without an entry, which is how a test
  // asks for no lead.
  void Lead(const std::string& id) {
    auto set = std::make_shared<TeamSetData>();
    set->SetSlotID("0");
    if (!id.empty()) set->memberDict["0"] = id;
    RuntimeData::UserData()->teamSetDict["0"] = set;
  }
  // Writes experience only and leaves the level alone; an id that does not resolve to an owned
  // character changes nothing.
  void Exp(const std::string& id, int exp) {
    if (auto c = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned(id))) c->exp = exp;
  }
  // EXPECT_TRUE does not stop the test, so callers assert on the returned pointer before using it.
  Character_View* Open(Character_View::Param p, ViewIdentifier id = ViewIdentifier::Character_View) {
    auto* v = dynamic_cast<Character_View*>(ViewController::ShowPopupView(id, std::move(p), false));
    EXPECT_TRUE(v);
    Frames(1);
    return v;
  }
};

// Owned cells by experience (equal experience: the higher id first), the lead moved to the
// front, the exposed characters not owned after them only in the roster form.
TEST_F(CharacterRosterTest, CellsOrderByExperienceWithTheLeadInFront) {
  struct Case {
    const char* what;
    std::string lead;
    int kaedeExp;
    bool locked;
    std::vector<std::string> order;
    std::string selected;
  } cases[] = {
      {"equal experience: Rowan (1002) first, then the locked ones by id down", "11_1002", 0, true,
       {"11_1002", "11_1001", "1021", "1011"}, "11_1002"},
      {"the lead Kaede moves to the front", "11_1001", 0, true, {"11_1001", "11_1002", "1021", "1011"}, "11_1001"},
      {"more experience lists first", "11_1002", 500, true, {"11_1002", "11_1001", "1021", "1011"}, "11_1002"},
      {"more experience, lead not first by order", "11_1001", 500, false, {"11_1001", "11_1002"}, "11_1001"},
      {"no lead: the first owned stands in", "", 0, false, {"11_1001", "11_1002"}, "11_1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lead(c.lead);
    // Set on every row because the account lives through the whole loop: the last row needs 0
    // again after two rows with 500.
    Exp("11_1001", c.kaedeExp);
    Character_View::Param p;
    p.selectedCharacterID = "11_1001";  // the caller's choice does not count
    p.showLockedCharacter = c.locked;
    auto* v = Open(p);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->CellOrder(), c.order);
    EXPECT_EQ(v->param.selectedCharacterID, c.selected);
    // The deployed mark and the deploy button exclude each other. With no lead, 11_1001 is
    // selected but not deployed, so the button shows, and no key equals the empty lead, so no cell
    // is covered.
    const bool deployed = !c.lead.empty();
    EXPECT_EQ(Shown(v->equipCharacterButton.get()), !deployed);
    EXPECT_EQ(v->equippedCharacterObj->activeSelf(), deployed);
    for (const auto& [key, cell] : v->characterIconDict) EXPECT_EQ(cell->selectedCover->activeSelf(), key == c.lead) << key;
    ViewController::ClosePopupView(v);
    Wait(0.5f);
  }
}

// A character not owned shows "not owned", its design values, and the shop in place of the
// level-up and deploy buttons; the cells keep their order.
TEST_F(CharacterRosterTest, SelectingALockedCharacterShowsItsDesignValues) {
  Lead("11_1002");
  auto* v = Open({});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->characterLevelLabel->text(), "Lv. 5/" + std::to_string(v->characterDict["11_1002"]->MaxLevelClamped()));
  const auto before = v->CellOrder();
  // The cell is found under 1011, while the selection it produces is the item id 11_1011.
  auto husk = v->characterIconDict.at("1011");
  ASSERT_TRUE(husk && husk->button);
  husk->button->InvokeClick();
  Wait(0.5f);
  EXPECT_EQ(v->param.selectedCharacterID, "11_1011");
  EXPECT_EQ(v->characterNameLabel->text(), "Husk");
  EXPECT_EQ(v->characterLevelLabel->text(), Translate::T("UI/NotOwned"));
  EXPECT_EQ(v->characterAttackLabel->text(), "ATK +60");
  EXPECT_EQ(v->characterHpLabel->text(), "HP +400");
  EXPECT_FALSE(Shown(v->upgradeButton.get()));
  EXPECT_FALSE(Shown(v->equipCharacterButton.get()));
  EXPECT_FALSE(v->equippedCharacterObj->activeSelf());
  EXPECT_TRUE(Shown(v->BuyButton.get()));
  EXPECT_EQ(v->CellOrder(), before);
  EXPECT_TRUE(husk->OpenedOnce());
}

// The picker: a member fixed by the stage is covered and cannot be tapped; another owned
// character is reported by its item id, the close action runs and the picker closes.
TEST_F(CharacterRosterTest, PickerReportsTheTappedCharacterAndCloses) {
  Lead("11_1001");
  std::vector<std::string> picked;
  int closed = 0;
  Character_View::Param p;
  // Both actions capture locals by reference, so the picker has to be closed before the test
  // returns.
  p.iconOnClickAction = [&](std::string id) { picked.push_back(id); };
  p.onCloseAction = [&] { ++closed; };
  p.showLockedCharacter = false;
  p.highlightedCharacterIDs = {"11_1001"};
  p.fixedDeployCharacters = {std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"))};
  ViewController::ShowSubview(ViewIdentifier::Character_PopupView, p, false);
  Frames(2);
  auto* v = dynamic_cast<Character_View*>(ViewController::GetCurrentView());
  // The current view need not be the picker, since it was opened as a subview; the search under
  // the root finds it then.
  if (!v) v = root_->GetComponentInChildren<Character_View>();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->CellOrder(), (std::vector<std::string>{"11_1001", "11_1002"}));
  auto kaede = v->characterIconDict.at("11_1001");
  EXPECT_TRUE(kaede->cannotDeployCover->activeSelf());
  kaede->button->InvokeClick();
  Wait(0.5f);
  EXPECT_TRUE(picked.empty()) << "a fixed member is not tapped";
  v->characterIconDict.at("11_1002")->button->InvokeClick();
  // The longer wait leaves time for the close that follows the pick as well as for the tap itself.
  Wait(1.0f);
  EXPECT_EQ(picked, (std::vector<std::string>{"11_1002"}));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ViewController::IsSubviewOpened(ViewIdentifier::Character_PopupView));
}

}  // namespace

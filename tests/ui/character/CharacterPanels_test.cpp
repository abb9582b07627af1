/*
 * Drives the character pop-ups and the level-up and break-limit panels on a sample account and
 * compares their labels, visibility and sizes with tables of expected values. Pop-ups go through
 * ViewController with their param in a std::any, while panels are reached by creating their
 * screen's template directly on a layer, which leaves the test to destroy it. Inventory, gold,
 * rank and character data live in RuntimeData and are changed in place, so they must be set before
 * a panel's Setup reads them. Loops over cases close or destroy one case's view before the next
 * begins. The auto-fill arithmetic is first checked without any view, then again through the
 * panel's button.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/ViewController/Character/CharacterFullImage_View.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/CharacterDetailInfoOnly_View_Korvane.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "Programme/ViewController/Character/UpgradeSuccess_View.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Stack = ItemUpgradeSubPanel_LevelUp::ExpStack;

namespace {

// A null pointer counts as hidden. The test is activeInHierarchy, so an object under an inactive
// parent is hidden too, even when its own flag is on.
bool Shown(Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
bool Shown(Engine::GameObject* g) { return g && g->activeInHierarchy(); }

// The auto-fill over stacks of 100, 500 and 1000 experience (and others), the owned
// quantities and the gold.
TEST(AutoFillExp, FillsTheMissingExperienceWithinTheOwnedItemsAndTheGold) {
  // The amounts follow the order of the stacks, smallest experience first. A stack is its
  // experience, the owned quantity and an optional flag that is false when the inventory lacks the
  // item. One experience costs one gold: for 1250 missing, 1000 and both 100 leave 50 open, so one
  // 500 is added and the 100s go back, 1500 in all. With 1200 gold that is too dear, and 1000 + 2
  // x 100 = 1200 is taken instead.
  struct Case {
    const char* what;
    int needed;
    std::vector<Stack> stacks;
    int gold;
    std::vector<int> amounts;
  } cases[] = {
      {"the bump of one 500 gives both 100 back", 1250, {{100, 2}, {500, 5}, {1000, 5}}, 100000, {0, 1, 1}},
      {"1,200 gold keeps the 1000, drops the 500, takes both 100", 1250, {{100, 2}, {500, 5}, {1000, 5}}, 1200, {2, 0, 1}},
      {"an exact fill from the largest down", 1600, {{100, 9}, {500, 9}, {1000, 9}}, 100000, {1, 1, 1}},
      {"short of items: everything owned", 5000, {{100, 2}, {500, 5}, {1000, 1}}, 100000, {2, 5, 1}},
      {"a stack not in the inventory is skipped", 1250, {{100, 2}, {500, 5}, {1000, 0, false}}, 100000, {0, 3, 0}},
      {"the smallest stack's bump is paid for", 150, {{100, 5}, {500, 5}, {1000, 5}}, 150, {1, 0, 0}},
      {"the smallest stack's bump within the gold", 150, {{100, 5}, {500, 5}, {1000, 5}}, 200, {2, 0, 0}},
      {"nothing missing", 0, {{100, 5}, {500, 5}, {1000, 5}}, 100000, {0, 0, 0}},
      {"no gold", 1250, {{100, 2}, {500, 5}, {1000, 5}}, 0, {0, 0, 0}},
      {"a stack worth nothing takes nothing", 300, {{0, 5}, {100, 5}}, 100000, {0, 3}},
  };
  // No account or view is needed here: the amounts depend on the three arguments alone.
  for (const Case& c : cases)
    EXPECT_EQ(ItemUpgradeSubPanel_LevelUp::AutoFillAmounts(c.needed, c.stacks, c.gold), c.amounts) << c.what;
}

// Adds the opening and checking of pop-ups to the sample account; the break-limit and level-up
// fixtures below build on it.
class CharacterPanelsTest : public Korvane::Testing::SampleAccountTest {
 protected:
  // Returns null when the pop-up did not open or is not a V. The failure is only an EXPECT, since
  // gtest's ASSERT macros cannot be used in a function that returns a value, so callers must check
  // the pointer before using it. One frame runs before the view is handed over.
  template <class V>
  V* Open(ViewIdentifier id, std::any param) {
    auto* v = dynamic_cast<V*>(ViewController::ShowPopupView(id, std::move(param), false));
    EXPECT_TRUE(v) << static_cast<int>(id);
    Frames(1);
    return v;
  }
  static bool IsOpen(ViewIdentifier id) { return ViewController::IsPopupViewExist(id); }
};

// The viewer's touch handling over sequences of frames: a short still tap closes it, drags are
// held to limits that grow with the scale, two fingers zoom about their midpoint.
TEST_F(CharacterPanelsTest, FullImageViewerDragsZoomsAndClosesOnAShortTap) {
  auto art = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>("LargeView/Character/Kaede");
  ASSERT_TRUE(art);
  using Touch = Engine::Touch;
  using P = Engine::TouchPhase;
  // Each frame is a time step and the touches seen after it; a touch gives its finger id, position
  // and movement since the last frame. A drag is multiplied by the scale: (30, -20) at scale 2
  // moves the art by (60, -40). A pinch adds 0.005 per pixel of spread: fingers now at 490 and 590
  // that moved 50 each were both at 540, so 100 pixels turn scale 1 into 1.5.
  struct Case {
    const char* what;
    float scale;
    // Frames of touches, each after a step of the given seconds.
    std::vector<std::pair<float, std::vector<Touch>>> frames;
    bool closed;
    // Compared in the cases without a two-finger frame; a zoom is judged by the point under the
    // fingers instead, because scaling about the midpoint may shift the art.
    Engine::Vector2 position;
    float endScale;
  } cases[] = {
      {"a short still tap closes", 1, {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.2f, {{1, {500, 900}, {0, 0}, {}, P::Ended}}}},
       true, {0, 0}, 1},
      {"held 0.6 s stays", 1, {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.6f, {{1, {500, 900}, {0, 0}, {}, P::Ended}}}},
       false, {0, 0}, 1},
      {"released 3 px away stays", 1, {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.1f, {{1, {503, 900}, {3, 0}, {}, P::Ended}}}},
       false, {0, 0}, 1},
      {"a drag moves by the finger times the scale", 2, {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.1f, {{1, {530, 880}, {30, -20}, {}, P::Moved}}}},
       false, {60, -40}, 2},
      {"at scale 1 at most 900 sideways and 1,800 up", 1,
       {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.1f, {{1, {5500, 9900}, {5000, 9000}, {}, P::Moved}}}}, false, {900, 1800}, 1},
      {"at scale 5 at most 2,900 and 4,800", 5,
       {{0, {{1, {500, 900}, {0, 0}, {}, P::Began}}}, {0.1f, {{1, {-4500, -9100}, {-5000, -10000}, {}, P::Moved}}}}, false, {-2900, -4800}, 5},
      {"spreading 100 px raises the scale by 0.5", 1,
       {{0.1f, {{1, {490, 960}, {-50, 0}, {}, P::Moved}, {2, {590, 960}, {50, 0}, {}, P::Moved}}}}, false, {0, 0}, 1.5f},
      {"a change below 2 px does nothing", 1,
       {{0.1f, {{1, {539.5f, 960}, {-1, 0}, {}, P::Moved}, {2, {540.5f, 960}, {0.5f, 0}, {}, P::Moved}}}}, false, {0, 0}, 1},
      {"the scale stops at 5", 4, {{0.1f, {{1, {0, 960}, {-500, 0}, {}, P::Moved}, {2, {1080, 960}, {500, 0}, {}, P::Moved}}}}, false, {0, 0}, 5},
      {"and at 1", 1.2f, {{0.1f, {{1, {500, 960}, {500, 0}, {}, P::Moved}, {2, {580, 960}, {-500, 0}, {}, P::Moved}}}}, false, {0, 0}, 1},
      {"two still fingers do nothing", 2, {{0.1f, {{1, {100, 960}, {0, 0}, {}, P::Stationary}, {2, {900, 960}, {0, 0}, {}, P::Stationary}}}},
       false, {0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // std::any gives a value back only as the exact type it was stored as, so the template is
    // converted to a shared_ptr to const before it goes in.
    auto* v = Open<CharacterFullImage_View>(ViewIdentifier::CharacterFullImage_View, std::shared_ptr<const Engine::ObjectTemplate>(art->objectTemplate));
    ASSERT_TRUE(v);
    Engine::RectTransform* rt = v->characterImageRectTrans.get();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->childCount(), 1) << "the art";
    // Set after opening and before the first touch, so that the case starts from its own scale and
    // not from the one the view opened with.
    rt->SetLocalScale({c.scale, c.scale, 1});
    // The clock is handed to HandleTouches, so a hold needs no real waiting: in the 0.6 s case the
    // finger goes down at 10 and up at 10.6.
    float now = 10;
    bool zoomed = false;
    Engine::Vector2 mid, normalised;
    for (const auto& [dt, touches] : c.frames) {
      now += dt;
      if (touches.size() == 2) {
        // Where the fingers' midpoint falls inside the art, as a fraction of its rectangle.
        mid = (touches[0].position + touches[1].position) * 0.5f;
        // Must be measured before HandleTouches changes the rect. Corner 0 is the bottom left, 1
        // the top left and 3 the bottom right, so the two differences are width and height. This
        // holds only while the rect is not rotated, as here.
        auto k = rt->GetWorldCorners();
        normalised = {(mid.x - k[0].x) / (k[3].x - k[0].x), (mid.y - k[0].y) / (k[1].y - k[0].y)};
        zoomed = true;
      }
      v->HandleTouches(touches, now);
    }
    EXPECT_NEAR(rt->localScale().x, c.endScale, 1e-4f);
    // Turns the stored fraction back into a screen point using the new corners. If the zoom kept
    // the fingers' midpoint fixed, that point is the old midpoint again, also where the scale was
    // cut off at 5 or 1.
    if (zoomed && c.endScale != c.scale) {
      auto k = rt->GetWorldCorners();
      const Engine::Vector2 at{k[0].x + normalised.x * (k[3].x - k[0].x), k[0].y + normalised.y * (k[1].y - k[0].y)};
      EXPECT_NEAR(at.x, mid.x, 0.05f) << "the point under the fingers stays";
      EXPECT_NEAR(at.y, mid.y, 0.05f);
    } else if (!zoomed) {
      EXPECT_NEAR(rt->anchoredPosition().x, c.position.x, 1e-3f);
      EXPECT_NEAR(rt->anchoredPosition().y, c.position.y, 1e-3f);
    }
    // Gives a requested close time to take effect before the pop-up is looked up.
    Frames(2);
    EXPECT_EQ(!IsOpen(ViewIdentifier::CharacterFullImage_View), c.closed);
    // A case that leaves the viewer open closes it here, so the next one gets a viewer without
    // this one's position and scale.
    if (IsOpen(ViewIdentifier::CharacterFullImage_View)) {
      ViewController::ClosePopupView(ViewIdentifier::CharacterFullImage_View);
      Frames(2);
    }
  }
}

// Moving the pivot of a rotated, scaled rect leaves its corners where they were.
TEST_F(CharacterPanelsTest, SetPivotKeepsARotatedScaledRectInPlace) {
  auto* go = RavikCommon::ResourcesController::Create("CharacterFullImage_View", Layer("PopUpLayer"));
  ASSERT_TRUE(go);
  auto* rt = static_cast<Engine::RectTransform*>(go->transform()->Find("ImageRoot"));
  ASSERT_TRUE(rt);
  // With a rotation and a scale other than 1, the shift that makes up for a new pivot has to be
  // rotated and scaled as well. An unrotated rect at scale 1 would not show a mistake in that.
  rt->SetLocalEulerAngles({0, 0, 30});
  rt->SetLocalScale({2, 2, 1});
  rt->SetAnchoredPosition({120, -80});
  // The pivots are applied one after another to the same rect, so each move starts from the
  // previous pivot. The corners are read anew each time, which keeps small rounding errors from
  // adding up over the steps.
  for (Engine::Vector2 pivot : {Engine::Vector2{0, 0}, Engine::Vector2{1, 0.25f}, Engine::Vector2{0.5f, 0.5f}}) {
    const auto before = rt->GetWorldCorners();
    RectTransformSetPivotExtension::SetPivot(rt, pivot);
    const auto after = rt->GetWorldCorners();
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(after[i].x, before[i].x, 0.01f) << pivot.x << "," << pivot.y << " corner " << i;
      EXPECT_NEAR(after[i].y, before[i].y, 0.01f) << pivot.x << "," << pivot.y << " corner " << i;
    }
  }
}

// A param that is not a template leaves the viewer empty; a tap still closes it.
TEST_F(CharacterPanelsTest, FullImageViewerWithoutArtStillClosesOnATap) {
  // The same path that loads the art in the test above, but given as a string: the view gets the
  // wrong type in the any and must open without a child.
  auto* v = Open<CharacterFullImage_View>(ViewIdentifier::CharacterFullImage_View, std::string("LargeView/Character/Kaede"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->characterImageRectTrans->childCount(), 0);
  // Down and up at the same point a few frames apart, sent as input and not by calling
  // HandleTouches, so the view's own reading of touches is covered too.
  Now().TouchDown(1, {300, 300});
  Frames(3);
  Now().TouchUp(1, {300, 300});
  Frames(3);
  EXPECT_FALSE(IsOpen(ViewIdentifier::CharacterFullImage_View)) << "through the real input";
}

// The result pop-up unfolds after 0.35 s and only then shows its close button.
TEST_F(CharacterPanelsTest, UpgradeResultCannotBeClosedDuringItsOpening) {
  auto* v = Open<UpgradeSuccess_View>(ViewIdentifier::UpgradeSuccess_View, UpgradeSuccess_View::Param{"Level up!", "3", "4"});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->titleLabel->text(), "Level up!");
  EXPECT_EQ(v->valueBeforeLabel->text(), "3");
  EXPECT_EQ(v->valueAfterLabel->text(), "4");
  EXPECT_FALSE(Shown(v->closeButton.get()));
  // The panel starts folded flat, with a vertical scale of 0, and grows to 1.
  EXPECT_NEAR(v->panelRectTrans->localScale().y, 0, 1e-4f);
  // The two waits bracket the moment the button appears: still hidden after 0.5 s, there after 0.6
  // s. The frame that Open runs comes on top of both, so a change to the opening's length has to
  // keep clear of these limits.
  Wait(0.5f);
  EXPECT_FALSE(Shown(v->closeButton.get())) << "0.5 s in";
  Wait(0.1f);
  EXPECT_TRUE(Shown(v->closeButton.get()));
  EXPECT_NEAR(v->panelRectTrans->localScale().y, 1, 1e-4f);
  Tap(v->closeButton->transform());
  Frames(2);
  EXPECT_FALSE(IsOpen(ViewIdentifier::UpgradeSuccess_View));
}

// The level-up screen lists the character's rows of the skill table in table order with their
// shipped texts and types; a row's tap opens its full text as bullet lines. Every shipped row has
// its three terms in both languages.
TEST_F(CharacterPanelsTest, LevelUpScreenListsTheCharactersSkillsFromTheTable) {
  auto kaede = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  ASSERT_TRUE(kaede);
  CharacterLevelUp_View::Param p;
  p.characterServerData = kaede;
  auto* v = Open<CharacterLevelUp_View>(ViewIdentifier::CharacterLevelUp_View, p);
  ASSERT_TRUE(v && v->skillPanel && v->skillPanel->skillUnitRoot);
  struct Row {
    std::string name, shortDesc, type;
  } expected[] = {
      {"Rising Blade", "An upward cut that lifts the foe.", "Skill"},
      {"Overdrive", "A storm of blows around her.", "Skill"},
      {"Charge Slash", "Hold to charge a heavy slash.", "LongPress"},
      {"Deflect", "Turns aside blows at the last moment.", "Passive"},
  };
  // Passing true includes inactive objects, which is needed because the rows are read before their
  // page is switched on.
  auto rows = v->skillPanel->skillUnitRoot->gameObject()->GetComponentsInChildren<CharacterSkillPanelUnit>(true);
  // An ASSERT, because the loop below indexes the expected rows by the same counter and would run
  // past the array if there were more units.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->nameLabel->text(), expected[i].name);
    EXPECT_EQ(rows[i]->descLabel->text(), expected[i].shortDesc);
    EXPECT_EQ(rows[i]->typeLabel->text(), expected[i].type);
  }
  // Brings up the page with the skill rows; the row has to be active in the whole hierarchy before
  // its tap is tried.
  v->skillPanel->SwitchSubPageButtonOnClick(true);
  ASSERT_TRUE(Shown(rows[2]));
  rows[2]->selfButton->InvokeClick();
  Frames(2);
  ASSERT_TRUE(IsOpen(ViewIdentifier::CharacterSkillDetail_View));
  auto* detail = dynamic_cast<CharacterSkillDetail_View*>(ViewController::GetPopupView(ViewIdentifier::CharacterSkillDetail_View));
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->titleLabel->text(), "Charge Slash");
  // The row's short text comes from one term and this full text from another; each line of the
  // full text gets its own bullet and indent.
  EXPECT_EQ(detail->detailLabel->text(),
            "<sprite name=\"diamond_on\"><indent=10%>Hold the attack button to charge.</indent>\n"
            "<sprite name=\"diamond_on\"><indent=10%>Released at full charge, the slash breaks guards.</indent>");
  // Closes the detail and the level-up screen below it together, then waits for them to go.
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  // A character without rows lists none.
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->CharacterSkills(1011).empty());
  EXPECT_EQ(db->CharacterSkills(1002).size(), 3u);
  const Engine::JSONNode tableRows = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("tables/CharacterSkillDescDataDB.json"));
  // Four rows for 1001 and three for 1002 make up all seven, so a row added to the table has to be
  // counted here too.
  ASSERT_EQ(tableRows.Count(), 7);
  for (const char* language : {"i2/en.json", "i2/ja.json"}) {
    const Engine::JSONNode terms = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText(language));
    for (int i = 0; i < tableRows.Count(); ++i)
      for (const char* prefix : {"Character/SkillName_", "Character/SkillShortDesc_", "Character/SkillDesc_"}) {
        // Terms are a fixed prefix plus the row's skillKey. Seven rows with three prefixes give 21
        // terms to find in each language.
        const std::string term = prefix + tableRows[i]["skillKey"].AsString();
        EXPECT_TRUE(terms["terms"].HasKey(term)) << language << " " << term;
      }
  }
}

// Detail lines become bullets; a skill with a clip shows it in the tall pop-up and lets the
// clip's profile go on close; without one (or with a missing one) the pop-up is short.
TEST_F(CharacterPanelsTest, SkillDetailBulletsItsLinesAndSizesByItsVideo) {
  EXPECT_EQ(CharacterSkillDetail_View::DetailStringApplyFormat("a\nb\nc"),
            "<sprite name=\"diamond_on\"><indent=10%>a</indent>\n<sprite name=\"diamond_on\"><indent=10%>b</indent>\n"
            "<sprite name=\"diamond_on\"><indent=10%>c</indent>");
  // A line break at the end starts another line, so it gives a bullet with no text.
  EXPECT_EQ(CharacterSkillDetail_View::DetailStringApplyFormat("x\n"),
            "<sprite name=\"diamond_on\"><indent=10%>x</indent>\n<sprite name=\"diamond_on\"><indent=10%></indent>");
  // Counts the assets cached under the pop-up's own resource profile. A profile that does not
  // exist counts as 0, and HasProfile is asked first so that GetProfile is called only for one
  // that does.
  auto handles = [] {
    auto& m = RavikCommon::ResourcesController::AddressableManager::GetInstance();
    return m.HasProfile(CharacterSkillDetail_View::ResourceProfile)
               ? m.GetProfile(CharacterSkillDetail_View::ResourceProfile).addressableTCacheDict.size()
               : 0u;
  };
  // The height also says whether a clip is expected: 1150 is above the 1000 used below, so the
  // video area must show and one asset be held; 625 means neither.
  struct Case {
    const char* what;
    std::string video;
    float height;
  } cases[] = {
      {"with a clip", "Preview/Character/Kaede", 1150},
      {"without a path", "", 625},
      {"with a missing clip", "Preview/Character/Nobody", 625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Data::CharacterSkillDescData skill;
    skill.skillKey = "KaedeSlash";
    skill.videoPath = c.video;
    auto* v = Open<CharacterSkillDetail_View>(ViewIdentifier::CharacterSkillDetail_View, skill);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->popUpRectTrans->rect().height, c.height, 1e-3f);
    EXPECT_EQ(Shown(v->videoRoot.get()), c.height > 1000);
    EXPECT_EQ(handles(), c.height > 1000 ? 1u : 0u);
    v->closeButtons.back()->InvokeClick();
    // The pop-up needs time to close, and the clip's asset must be gone by the end of it. As the
    // profile is shared by all openings, a leftover would also upset the count of the next case.
    Wait(0.5f);
    EXPECT_FALSE(IsOpen(ViewIdentifier::CharacterSkillDetail_View));
    EXPECT_EQ(handles(), 0u) << "released on close";
  }
}

class BreakLimitTest : public CharacterPanelsTest {
 protected:
  // Changes the owned character itself, not a copy, so the level stays until the next call.
  // Returns null when the account has no such character.
  Data::CharacterServerDataPtr Rowan(int breakLevel) {
    auto rowan = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1002"));
    if (rowan) rowan->breakLevel = breakLevel;
    return rowan;
  }
  // Adds a new item under the given id, so a quantity held from an earlier case has to be removed
  // first.
  void Hold(const std::string& id, int quantity) {
    auto item = std::make_shared<Data::ItemData>(GameEnum::ItemType::CharacterLimitBreak, 1002, quantity, 1);
    item->id = id;
    RuntimeData::Inventory()->AddItem(item);
  }
  // The panel as the level-up screen's template places it.
  ItemUpgradeSubPanel_BreakLimit* Panel() {
    // Created without ViewController, so no close call removes it: the test destroys host_ itself.
    host_ = RavikCommon::ResourcesController::Create("CharacterLevelUp_View", Layer("PopUpLayer"));
    EXPECT_TRUE(host_);
    auto* screen = host_ ? host_->GetComponent<CharacterLevelUp_View>() : nullptr;
    if (!screen || !screen->breakLimitPanel) return nullptr;
    // Shown looks at the whole hierarchy, so with the panel switched off every red dot would read
    // as hidden whatever Setup decided.
    screen->breakLimitPanel->gameObject()->SetActive(true);
    return screen->breakLimitPanel.get();
  }
  Engine::GameObject* host_ = nullptr;
};

// Rowan's four shipped levels: the price by break level, one row per level above 0, the red
// dot only on the next row with its items held and the upgrade not locked.
TEST_F(BreakLimitTest, PriceRowsAndTheNextRowsRedDot) {
  // The next row is breakLevel + 1: at level 2 that is row 3, which needs three items, so two held
  // give no dot. At level 3 there is no next row and the dot stays off despite five items, while
  // the price label still shows 40000.
  struct Case {
    const char* what;
    int breakLevel;
    int held;
    bool locked;
    int price;
    int redDotRow;  // 0: none
  } cases[] = {
      {"level 0 with its item", 0, 1, false, 10000, 1},
      {"level 0 without it", 0, 0, false, 10000, 0},
      {"level 2 of 3 with three items", 2, 3, false, 30000, 3},
      {"level 2 with only two", 2, 2, false, 30000, 0},
      {"locked", 0, 5, true, 10000, 0},
      {"at the maximum", 3, 5, false, 40000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's quantity; with 0 held the item is then missing from the inventory
    // altogether.
    RuntimeData::Inventory()->RemoveItem("12_1002");
    if (c.held) Hold("12_1002", c.held);
    auto* panel = Panel();
    ASSERT_TRUE(panel);
    panel->Setup(Rowan(c.breakLevel), c.locked);
    EXPECT_EQ(panel->GetUpgradeCost(), c.price);
    EXPECT_EQ(panel->upgradePriceLabel->text(), std::to_string(c.price));
    ASSERT_EQ(panel->breakLimitInfoUnits.size(), 3u) << "levels 1 to 3";
    for (int row = 1; row <= 3; ++row)
      EXPECT_EQ(Shown(panel->breakLimitInfoUnits[static_cast<size_t>(row - 1)]->redDotObject.get()), row == c.redDotRow) << row;
    EXPECT_FALSE(Shown(panel->upgradeButton.get())) << "characters upgrade through the row";
    Engine::World::Get().Destroy(host_);
    Frames(1);
  }
}

// The confirm pop-up of a row: the next level offers its items, a level further ahead is
// locked by the previous one, an unlocked level reads as broken.
TEST_F(BreakLimitTest, RowConfirmOffersOnlyTheNextLevel) {
  Hold("12_1002", 2);
  auto setting = Rowan(1)->GetSettingData();
  ASSERT_TRUE(setting);
  ASSERT_EQ(setting->breakLevelInfo.size(), 4u);
  // Rowan stands at level 1, so index 2 is the next level, 3 is one too far and 1 is already
  // reached.
  struct Case {
    const char* what;
    int index;
    bool upgrade;
    bool interactable;
    std::string lockedText;
  } cases[] = {
      {"the next level, its two items held", 2, true, true, ""},
      {"two levels ahead", 3, false, false, "UI/BreakLimitLockByPrevious"},
      {"an unlocked level", 1, false, false, "UI/BrokeLimit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int called = 0;
    // The entry at index - 1 describes the step up to level index, so level 2 takes its items from
    // entry 1. The 1 and 3 after the index are the current and the highest level.
    BreakLimitCharacterConfirm_View::Param p{setting->breakLevelInfo[static_cast<size_t>(c.index - 1)], c.index, 1, 3,
                                             setting->breakLevelInfo[static_cast<size_t>(c.index - 1)].requireItemList,
                                             [&called] { ++called; }, false};
    auto* v = Open<BreakLimitCharacterConfirm_View>(ViewIdentifier::BreakLimitCharacterConfirm_View, p);
    ASSERT_TRUE(v);
    EXPECT_EQ(Shown(v->upgradePanel.get()), c.upgrade);
    EXPECT_EQ(Shown(v->lockedPanel.get()), !c.upgrade);
    if (!c.upgrade) EXPECT_EQ(v->lockedPanelLabel->text(), Translate::T(c.lockedText));
    if (c.upgrade) {
      // One child for one kind of item, although two pieces of it are needed.
      EXPECT_EQ(v->materialItemRoot->childCount(), 1);
      EXPECT_TRUE(v->upgradeButton->interactable);
      // The click has to run the callback once and close the pop-up as well: this branch closes
      // nothing itself, yet the view must be gone below.
      v->upgradeButton->InvokeClick();
      Frames(2);
      EXPECT_EQ(called, 1);
    } else {
      v->closeButtons.front()->InvokeClick();
      Frames(2);
    }
    Wait(0.5f);
    EXPECT_FALSE(IsOpen(ViewIdentifier::BreakLimitCharacterConfirm_View));
  }
}

}  // namespace

namespace {

class LevelUpPanelTest : public CharacterPanelsTest {
 protected:
  // Unlike the break-limit fixture's Hold, this sets the quantity of an item already owned and
  // does nothing when the account lacks it.
  void Hold(const std::string& id, int quantity) {
    if (auto item = RuntimeData::Inventory()->GetInventoryItem(id)) item->quantity = quantity;
  }
};

// The shipped level-up screen's experience units (100, 500 and 1000 experience) with 2, 5 and
// 5 owned and 1,250 experience to the cap: auto-fill picks one 500 and one 1000; with 1,200 gold
// one 1000 and both 100. Taps stop at the cap, the reduce button stops at 0.
TEST_F(LevelUpPanelTest, AutoFillOnTheShippedUnitsAndTheTapLimits) {
  Hold("6_1", 2);
  Hold("6_2", 5);
  Hold("6_3", 5);
  auto kaede = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  ASSERT_TRUE(kaede);
  // The level cap is limited by the player's rank as well. Rank 30 is high enough to leave it at
  // 20; the next test lowers the rank to 5 to hold her at level 5.
  RuntimeData::UserData()->rank = 30;
  ASSERT_EQ(kaede->MaxLevelClamped(), 20);
  // 4300 - 1250 = 3050 experience, which makes the missing amount the same as in the auto-fill
  // table above.
  kaede->exp = 4300 - 1250;  // 1,250 short of the level-20 entry
  struct Case {
    int gold;
    std::vector<int> amounts;
    std::string price;
  } cases[] = {{100000, {0, 1, 1}, "1500"}, {1200, {2, 0, 1}, "1200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    RuntimeData::UserData()->gold = c.gold;
    auto* host = RavikCommon::ResourcesController::Create("CharacterLevelUp_View", Layer("PopUpLayer"));
    ASSERT_TRUE(host);
    auto* panel = host->GetComponent<CharacterLevelUp_View>()->levelUpPanel.get();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->levelUpExpUnits.size(), 3u);
    std::vector<std::pair<int, int>> refreshed;
    // Set before Setup on every panel here. The lambda refers to a local vector, which is fine
    // because the host is destroyed within the same pass of the loop.
    panel->SetUpExpRefreshAction([&](int level, int remain) { refreshed.emplace_back(level, remain); });
    panel->Setup(kaede);
    EXPECT_EQ(panel->MissingExp(), 1250);
    panel->autoFillButton->InvokeClick();
    std::vector<int> amounts;
    for (auto& u : panel->levelUpExpUnits) amounts.push_back(u->currAmount);
    EXPECT_EQ(amounts, c.amounts);
    // 500 + 1000 = 1500 gold in the first case, 2 x 100 + 1000 = 1200 in the second, where the
    // price equals the gold and still counts as covered.
    EXPECT_EQ(panel->upgradePriceLabel->text(), c.price);
    // Green tells the two colours apart: 1 in white, 0 in red.
    EXPECT_EQ(panel->upgradePriceLabel->color().g, 1.0f) << "white: the gold covers it";
    EXPECT_TRUE(panel->upgradeButton->interactable);
    ASSERT_FALSE(refreshed.empty());
    panel->ClearAllSelectedExp();
    EXPECT_EQ(panel->upgradePriceLabel->text(), "0");
    EXPECT_FALSE(panel->upgradeButton->interactable);
    Engine::World::Get().Destroy(host);
    Frames(1);
  }
  // Taps add one item each until the chosen experience reaches the cap.
  auto* host = RavikCommon::ResourcesController::Create("CharacterLevelUp_View", Layer("PopUpLayer"));
  auto* panel = host->GetComponent<CharacterLevelUp_View>()->levelUpPanel.get();
  panel->SetUpExpRefreshAction([](int, int) {});
  panel->Setup(kaede);
  LevelUpExpUnit* big = panel->levelUpExpUnits[2].get();
  // Two taps are enough and two more must add nothing. The gold is still 1,200 from the last case
  // while the second tap brings the price to 2,000, so taps are stopped by the missing experience
  // and not by the gold.
  for (int i = 0; i < 4; ++i) {
    big->buttonSelf->InvokeClick();
    Wait(0.4f);
  }
  EXPECT_EQ(big->currAmount, 2) << "1,000 then 2,000 reaches the 1,250 missing";
  LevelUpExpUnit* small = panel->levelUpExpUnits[0].get();
  for (int i = 0; i < 3; ++i) small->reduceButton->InvokeClick();
  EXPECT_EQ(small->currAmount, 0);
  // The price turns red when the gold drops below it while the panel is open.
  RuntimeData::UserData()->gold = 100;
  panel->OnGoldUpdate(-1, 100);
  EXPECT_EQ(panel->upgradePriceLabel->color().g, 0.0f);
  // The stored gold is still 100 here; the colour follows the new total passed as the second
  // argument, and 5100 covers the 2,000 chosen.
  panel->OnGoldUpdate(5000, 5100);
  EXPECT_EQ(panel->upgradePriceLabel->color().g, 1.0f);
}

// A character at its cap: the maximum state, with the grade-up hint while grades remain; a cap
// of 0 adds nothing.
TEST_F(LevelUpPanelTest, AtTheCapTheMaximumStateShowsTheGradeUpHint) {
  auto kaede = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  ASSERT_TRUE(kaede);
  RuntimeData::UserData()->rank = 5;  // Kaede is level 5: the rank holds her there
  auto* host = RavikCommon::ResourcesController::Create("CharacterLevelUp_View", Layer("PopUpLayer"));
  auto* panel = host->GetComponent<CharacterLevelUp_View>()->levelUpPanel.get();
  panel->SetUpExpRefreshAction([](int, int) {});
  panel->Setup(kaede);
  // activeSelf reads each panel's own flag, so the result does not depend on whether the parents
  // in the new screen are active.
  EXPECT_TRUE(panel->reachMaxPanel->activeSelf());
  EXPECT_FALSE(panel->upgradeUIPanel->activeSelf());
  EXPECT_TRUE(panel->askUpgradePanel->activeSelf()) << "grade 0 of 3";
  // Writes the cap directly and has the panel work out its experience limit again; the missing
  // amount must come out as 0 and not below, although she already has experience.
  panel->maxLevelClamped = 0;
  panel->UpdateCurrLevelAndExp();
  EXPECT_EQ(panel->maxExpClamped, 0);
  EXPECT_EQ(panel->MissingExp(), 0);
}

}  // namespace

namespace {

// The card shows a character at level 1 with its name, or the name term when it has no
// translation; a design without base abilities leaves the ability area empty.
TEST_F(CharacterPanelsTest, CharacterCardShowsLevelOneValues) {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  ASSERT_TRUE(db);
  // The card gets the design data and not the owned character, so the values are those of level 1
  // even though the account's Kaede is level 5.
  struct Case {
    int id;
    std::string name, atk, hp;
  } cases[] = {{1001, "Kaede", "120", "1200"}, {1011, "Husk", "60", "400"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto design = db->GetCharacterData(c.id);
    ASSERT_TRUE(design);
    auto* v = Open<CharacterDetailInfoOnly_View_Korvane>(ViewIdentifier::CharacterDetailInfoOnly_View_Korvane,
                                                         CharacterDetailInfoOnlyPopUpParam{design});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->characterNameLabel->text(), c.name);
    EXPECT_EQ(v->statATKLabel->text(), c.atk);
    EXPECT_EQ(v->statHPLabel->text(), c.hp);
    EXPECT_EQ(v->abilityIconRoot->childCount(), 0);
    v->blockButton->InvokeClick();
    Wait(0.5f);
    EXPECT_FALSE(IsOpen(ViewIdentifier::CharacterDetailInfoOnly_View_Korvane));
  }
  // A copy, because changing the id on the database's own entry would alter it for every later
  // lookup.
  auto unnamed = std::make_shared<Data::CharacterData>(*db->GetCharacterData(1001));
  unnamed->id = 4242;
  auto* v = Open<CharacterDetailInfoOnly_View_Korvane>(ViewIdentifier::CharacterDetailInfoOnly_View_Korvane,
                                                       CharacterDetailInfoOnlyPopUpParam{unnamed});
  ASSERT_TRUE(v);
  // The name is looked up by a term built from the id, so the copy does not show Kaede's name;
  // without a translation the term itself is displayed.
  EXPECT_EQ(v->characterNameLabel->text(), "Character/Name_4242");
}

}  // namespace

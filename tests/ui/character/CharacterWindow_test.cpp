// The character screens drawn in the desktop window (builds with the window only).
#if KORVANE_HAVE_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Character/CharacterFullImage_View.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/Character/UpgradeSuccess_View.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/window/DesktopWindow.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/GlRenderer.h"
#include "tests/ui/items/ItemsFixture.h"
#include "tests/window/WindowFixture.h"

namespace {

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// Puts the sample account in front of a real but hidden window and GL renderer, with Kaede leading
// team 0. The tests open views, draw them with Shoot and judge the pixels read back.
class CharacterWindowTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    // On a machine without a display the skip leaves SetUp here and the test body does not run.
    // TearDown still does, with both pointers null, which reset accepts.
    if (const std::string& why = Korvane::Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    Engine::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.hidden = true;
    window_ = Engine::DesktopWindow::Open(options, why);
    ASSERT_TRUE(window_) << why;
    // Created after the window, because GL calls need the context that comes with it.
    renderer_ = Engine::GlRenderer::Create(why);
    ASSERT_TRUE(renderer_) << why;
    window_->PumpEvents();
    auto set = std::make_shared<TeamSetData>();
    set->SetSlotID("0");
    set->memberDict["0"] = "11_1001";
    RuntimeData::UserData()->teamSetDict["0"] = set;
    RuntimeData::UserData()->rank = 30;
  }
  void TearDown() override {
    // The renderer goes first, while the window and its context still exist to release GL objects;
    // the base fixture is torn down last.
    renderer_.reset();
    window_.reset();
    SampleAccountTest::TearDown();
  }
  // Draws a frame; the pixels, rows from the top.
  std::vector<std::uint8_t> Shoot(const std::string& name) {
    // Lets opening and tap animations run on before the picture is taken.
    Wait(0.8f);
    window_->PumpEvents();
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), {});
    // Read before Swap, since the back buffer's contents are undefined once it has been swapped.
    auto pixels = window_->ReadPixels();
    window_->Swap();
    // Pictures are written only when this variable is set; the pixel checks work the same without
    // it.
    if (const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR")) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(Engine::WritePng(std::string(dir) + "/" + name + ".png", window_->drawableWidth(), window_->drawableHeight(), pixels));
    }
    return pixels;
  }
  // Distinct colours over a grid of samples: a drawn screen has many, a blank one few.
  int Colours(const std::vector<std::uint8_t>& p) {
    // A linear search is enough: a 540 by 960 drawable gives only 24 by 42 samples.
    std::vector<std::uint32_t> seen;
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    for (int y = 5; y < h; y += 23)
      for (int x = 5; x < w; x += 23) {
        // Four bytes a pixel, rows without padding.
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        if (i + 2 >= p.size()) continue;
        // Keeps the top 4 bits of red, green and blue, so slight shading does not count as a new
        // colour. For example 200, 120, 40 becomes 12, 7, 2, packed as 0xC72.
        const std::uint32_t c = (p[i] >> 4) << 8 | (p[i + 1] >> 4) << 4 | (p[i + 2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    return static_cast<int>(seen.size());
  }
  std::unique_ptr<Engine::DesktopWindow> window_;
  std::unique_ptr<Engine::GlRenderer> renderer_;
};

// Walks through the screens in one window, closing popups and waiting between them so that one
// does not show in the next one's picture. Shots not passed to Colours have no check on their
// content; they exercise the drawing and supply the optional pictures.
TEST_F(CharacterWindowTest, TheCharacterScreensDrawInTheWindow) {
  auto kaede = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  auto rowan = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1002"));
  ASSERT_TRUE(kaede && rowan);

  auto* roster = ViewController::ShowPopupView(ViewIdentifier::Character_View, Character_View::Param{}, false);
  ASSERT_TRUE(roster);
  EXPECT_GT(Colours(Shoot("character_roster")), 8);
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  CharacterLevelUp_View::Param p;
  p.characterServerData = kaede;
  p.selectedCharacterID = kaede->id;
  auto* lv = dynamic_cast<CharacterLevelUp_View*>(ViewController::ShowPopupView(ViewIdentifier::CharacterLevelUp_View, p, false));
  ASSERT_TRUE(lv);
  EXPECT_GT(Colours(Shoot("character_levelup")), 8);
  lv->skillPanel->SwitchSubPageButtonOnClick(true);
  EXPECT_GT(Colours(Shoot("character_levelup_skills")), 8);

  // The panels share one view, so the test switches them by hand: the old one is hidden before the
  // next is shown and set up.
  lv->skillPanel->gameObject()->SetActive(false);
  lv->levelUpPanel->gameObject()->SetActive(true);
  lv->levelUpPanel->SetUpExpRefreshAction([](int, int) {});
  lv->levelUpPanel->Setup(kaede);
  lv->levelUpPanel->AutoFillExp();
  Shoot("character_levelup_experience");

  lv->levelUpPanel->gameObject()->SetActive(false);
  lv->breakLimitPanel->gameObject()->SetActive(true);
  auto limit = std::make_shared<Data::ItemData>(GameEnum::ItemType::CharacterLimitBreak, 1002, 1, 1);
  limit->id = "12_1002";
  // Added before Setup, so the panel is filled with the item already in the inventory.
  RuntimeData::Inventory()->AddItem(limit);
  lv->breakLimitPanel->Setup(rowan, false);
  Shoot("character_break_limit");

  auto setting = rowan->GetSettingData();
  // Uses the first break level for both the level entry and its item list, so Rowan's design data
  // must hold at least one. The values are positional and must follow the order of the Param's
  // fields.
  BreakLimitCharacterConfirm_View::Param confirm{setting->breakLevelInfo[0], 1, 0, 3, setting->breakLevelInfo[0].requireItemList, [] {}, false};
  ViewController::ShowPopupView(ViewIdentifier::BreakLimitCharacterConfirm_View, confirm, false);
  Shoot("character_break_limit_confirm");
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  ViewController::ShowPopupView(ViewIdentifier::UpgradeSuccess_View, UpgradeSuccess_View::Param{"Level Up!", "5", "6"}, false);
  Shoot("character_upgrade_success");
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  // A shipped skill row, with its clip.
  const auto skills = RuntimeData::GetDatabase<RuntimeDB_Project>()->CharacterSkills(1001);
  // Guards front(), which is undefined on an empty list.
  ASSERT_FALSE(skills.empty());
  ViewController::ShowPopupView(ViewIdentifier::CharacterSkillDetail_View, skills.front(), false);
  Shoot("character_skill_detail");
  ViewController::CloseAllPopUpView();
  Wait(0.5f);

  auto art = RavikCommon::ResourcesController::Load<Engine::TemplateAsset>("LargeView/Character/Kaede");
  ASSERT_TRUE(art);
  ViewController::ShowPopupView(ViewIdentifier::CharacterFullImage_View, std::shared_ptr<const Engine::ObjectTemplate>(art->objectTemplate), false);
  EXPECT_GT(Colours(Shoot("character_full_image")), 4);
}

// The roster's preview: the lead's model drawn by the preview camera into the raw image's
// texture, warm coat and skin over the panel's cool grey; a swap draws another model; leaving
// the screen gives the framebuffer back.
TEST_F(CharacterWindowTest, TheRosterDrawsTheCharactersModelIntoItsPreview) {
  auto* roster = dynamic_cast<Character_View*>(ViewController::ShowPopupView(ViewIdentifier::Character_View, Character_View::Param{}, false));
  ASSERT_TRUE(roster && roster->preview && roster->preview->rawImage);
  auto* image = dynamic_cast<Engine::RectTransform*>(roster->preview->rawImage->transform());
  ASSERT_TRUE(image);
  // The raw image on the screen, in pixels from the top left: its corners in the root canvas's
  // rect, which fills the window.
  const auto kaede = Shoot("character_preview");
  auto* canvas = image->GetComponentInParent<Engine::Canvas>();
  ASSERT_TRUE(canvas);
  // A nested canvas covers only part of the window, so the topmost one is taken; a canvas without
  // a root stands for itself.
  Engine::Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
  auto* rootRect = dynamic_cast<Engine::RectTransform*>(root->transform());
  ASSERT_TRUE(rootRect);
  const auto corners = image->GetWorldCorners();
  const Engine::Rect r = rootRect->rect();
  const int h = window_->drawableHeight(), w = window_->drawableWidth();
  // Turns a world point into a fraction of the root rect, then into pixels. The rect's y runs
  // upward and the pixel rows downward, hence the flip: a point a quarter of the way up a
  // 960-pixel window lands on row 720.
  auto px = [&](Engine::Vector3 world, int& x, int& y) {
    const Engine::Vector3 local = rootRect->InverseTransformPoint(world);
    x = static_cast<int>((local.x - r.xMin()) / r.width * static_cast<float>(w));
    y = h - static_cast<int>((local.y - r.yMin()) / r.height * static_cast<float>(h));
  };
  int x0 = 0, y1 = 0, x1 = 0, y0 = 0;
  // Corner 0 is the bottom left and corner 2 the top right, so the first gives the left edge and
  // the lower row, y1, and the second the right edge and the upper row, y0.
  px(corners[0], x0, y1);
  px(corners[2], x1, y0);
  // Two pixels are trimmed from each side to keep the border out, and the clamp to the window
  // keeps later pixel indices inside the buffer.
  x0 = std::max(0, x0 + 2), x1 = std::min(w, x1 - 2), y0 = std::max(0, y0 + 2), y1 = std::min(h, y1 - 2);
  ASSERT_GT(x1 - x0, 50);
  ASSERT_GT(y1 - y0, 50);
  // Pixels of the model: warm colours the panel behind it never has.
  auto warm = [&](const std::vector<std::uint8_t>& p, int& total) {
    int n = 0;
    total = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++total) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        // Warm means fairly bright red that beats blue by more than 50: 180, 120, 90 counts, while
        // a grey such as 120, 120, 125 or plain white does not.
        if (p[i] > 110 && p[i] > p[i + 2] + 50) ++n;
      }
    return n;
  };
  int total = 0;
  const int kaedeWarm = warm(kaede, total);
  // The bounds catch both failures: an empty preview falls below a fifteenth of the area, and a
  // model or fill covering everything passes half.
  EXPECT_GT(kaedeWarm, total / 15) << "the model fills a good part of the preview";
  EXPECT_LT(kaedeWarm, total / 2) << "and the panel shows round it";
  EXPECT_EQ(renderer_->renderTargetCount(), 1);

  roster->characterIconDict.at("11_1002")->button->InvokeClick();
  const auto rowan = Shoot("character_preview_rowan");
  // Counts pixels whose red and green differences add up to more than 60; 30 and 35 make 65 and
  // count. Blue is left out.
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
      changed += std::abs(kaede[i] - rowan[i]) + std::abs(kaede[i + 1] - rowan[i + 1]) > 60 ? 1 : 0;
    }
  // More than a fiftieth of the same rectangle has to differ, so a few stray edge pixels are not
  // enough.
  EXPECT_GT(changed, total / 50) << "Rowan's model replaced Kaede's";

  ViewController::CloseAllPopUpView();
  Wait(0.5f);
  // One more frame is drawn after the close, so the renderer has run without the preview before
  // its targets are counted.
  renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), {});
  EXPECT_EQ(renderer_->renderTargetCount(), 0) << "the preview's framebuffer is freed";
}

}  // namespace
#endif

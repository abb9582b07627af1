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
#include "engine/window/GlRenderer.h"
#include "tests/ui/items/ItemsFixture.h"
#include "tests/window/WindowFixture.h"

namespace {

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

class CharacterWindowTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    if (const std::string& why = Korvane::Testing::EnsureDisplay(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    Engine::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.hidden = true;
    window_ = Engine::DesktopWindow::Open(options, why);
    ASSERT_TRUE(window_) << why;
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
    renderer_.reset();
    window_.reset();
    SampleAccountTest::TearDown();
  }
  // Draws a frame; the pixels, rows from the top.
  std::vector<std::uint8_t> Shoot(const std::string& name) {
    Wait(0.8f);
    window_->PumpEvents();
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), {});
    auto pixels = window_->ReadPixels();
    window_->Swap();
    if (const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR")) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(Engine::WritePng(std::string(dir) + "/" + name + ".png", window_->drawableWidth(), window_->drawableHeight(), pixels));
    }
    return pixels;
  }
  // Distinct colours over a grid of samples: a drawn screen has many, a blank one few.
  int Colours(const std::vector<std::uint8_t>& p) {
    std::vector<std::uint32_t> seen;
    const int w = window_->drawableWidth(), h = window_->drawableHeight();
    for (int y = 5; y < h; y += 23)
      for (int x = 5; x < w; x += 23) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        if (i + 2 >= p.size()) continue;
        const std::uint32_t c = (p[i] >> 4) << 8 | (p[i + 1] >> 4) << 4 | (p[i + 2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    return static_cast<int>(seen.size());
  }
  std::unique_ptr<Engine::DesktopWindow> window_;
  std::unique_ptr<Engine::GlRenderer> renderer_;
};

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
  RuntimeData::Inventory()->AddItem(limit);
  lv->breakLimitPanel->Setup(rowan, false);
  Shoot("character_break_limit");

  auto setting = rowan->GetSettingData();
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

}  // namespace
#endif

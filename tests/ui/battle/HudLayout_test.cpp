// The shipped battle HUD laid out in the screen root on a portrait and a landscape screen: drawn
// at the same size on both (its layout is made for the landscape canvas' short side), every
// widget inside the screen and none over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/UI/GamePlay/HudScaler.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/Programme/ScreenFixture.h"

namespace {

// The screen rectangle a widget draws in: its own rect and those of its shown graphics.
Engine::Rect Drawn(Engine::Transform* t) {
  Engine::Rect r = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(t));
  for (Engine::Graphic* g : t->gameObject()->GetComponentsInChildren<Engine::Graphic>(false)) {
    const Engine::Rect b = Engine::WorldBounds(*g->rectTransform());
    const float x0 = std::min(r.xMin(), b.xMin()), y0 = std::min(r.yMin(), b.yMin());
    const float x1 = std::max(r.xMax(), b.xMax()), y1 = std::max(r.yMax(), b.yMax());
    r = Engine::Rect(x0, y0, x1 - x0, y1 - y0);
  }
  return r;
}

bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
  return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
         b.yMin() < a.yMax() - 0.5f;
}

class HudLayout : public Korvane::Testing::ScreenTest {};

TEST_F(HudLayout, TheHudFitsPortraitAndLandscapeScreensAtOneSize) {
  Engine::GameObject* hud = RavikCommon::ResourcesController::Create("GamePlay_View", Layer("ViewLayer"));
  ASSERT_TRUE(hud);
  const std::vector<std::string> widgets = {"PlayerStatusPanel", "StageProgress", "WaveProgress", "Timer", "Coins",
                                            "PauseButton",       "SkillSlot0",    "SkillSlot1",   "SwitchSlot0",
                                            "SwitchSlot1",       "CharacterIcons", "LockButton",  "Supporters"};
  struct Screen {
    int w, h;
  } screens[] = {{1080, 1920}, {1920, 1080}, {540, 960}};
  for (const Screen& s : screens) {
    Engine::Screen::SetSize(s.w, s.h);
    Frames(2);
    const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
    // The skill button is 190 pixels of a 1080-pixel short side on both: 107 laid-out units.
    const Engine::Rect skill = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(hud->transform()->Find("SkillSlot0")));
    EXPECT_NEAR(skill.width, 190.0f * std::min(s.w, s.h) / 1080, 1.5f) << at;
    const Engine::Rect whole = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(hud->transform()));
    EXPECT_NEAR(whole.xMin(), 0, 0.5f) << at;
    EXPECT_NEAR(whole.yMin(), 0, 0.5f) << at;
    EXPECT_NEAR(whole.xMax(), s.w, 0.5f) << at;
    EXPECT_NEAR(whole.yMax(), s.h, 0.5f) << at;
    std::vector<Engine::Rect> drawn;
    for (const std::string& name : widgets) {
      Engine::Transform* t = hud->transform()->Find(name);
      ASSERT_TRUE(t) << name;
      drawn.push_back(Drawn(t));
      const Engine::Rect& r = drawn.back();
      EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= s.w + 0.5f && r.yMax() <= s.h + 0.5f)
          << name << " leaves the " << at << " screen";
    }
    for (size_t i = 0; i < widgets.size(); ++i)
      for (size_t j = i + 1; j < widgets.size(); ++j)
        EXPECT_FALSE(Overlap(drawn[i], drawn[j])) << widgets[i] << " and " << widgets[j] << " on " << at;
  }
}

}  // namespace

namespace {

// A parent not laid out yet, or a bad reference, leaves the layer at its own size.
TEST(HudScalerTest, ScalesByTheShortSideAndLeavesBadSizesAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    Engine::Vector2 parent;
    float reference, scale;
  } rows[] = {
      {{1080, 1920}, 607.5f, 1080 / 607.5f}, {{1080, 607.5f}, 607.5f, 1}, {{600, 600}, 1080, 600 / 1080.0f},
      {{0, 0}, 607.5f, 1},                   {{nan, 1920}, 607.5f, 1},   {{1080, 1920}, 0, 1},
      {{1080, 1920}, -5, 1},                 {{1080, 1920}, inf, 1},     {{-10, 1920}, 607.5f, 1},
  };
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(Game::HudScaler::ScaleFor(r.parent, r.reference), r.scale)
        << r.parent.x << "x" << r.parent.y << " / " << r.reference;
}

}  // namespace

// Labels rewritten while a battle runs (the clock each second, a bar's HP at each hit, an
// auto-sized counter) relayout and rebuild the canvas in kept storage: nothing allocated once
// their glyphs are in the atlas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using Korvane::Testing::CountAllocations;
using TextRelayoutAllocationTest = Korvane::Testing::WorldTest;

// Rewrites three labels in a vertical layout every frame, ticking the world after each rewrite so
// that layout and canvas follow. The first 120 frames fill the storage and show the glyphs, and
// the next 120 are counted. The frame number runs on from one part to the other, so the counted
// frames bring new HP values rather than a replay.
TEST_F(TextRelayoutAllocationTest, ClockHpAndAutoSizedLabelsRewrittenEachFrameAllocateNothing) {
  RegisterUIClasses();
  Screen::SetSize(640, 360);
  GameObject* root = world().CreateGameObject("HudCanvasWithAVeryLongName", nullptr, std::make_unique<RectTransform>());
  root->AddComponent<Canvas>();
  GameObject* column = world().CreateGameObject("StatusColumnWithALongName", root->transform(), std::make_unique<RectTransform>());
  static_cast<RectTransform*>(column->transform())->SetSizeDelta({300, 200});
  column->AddComponent<VerticalLayoutGroup>();
  auto label = [&](const char* name) {
    GameObject* go = world().CreateGameObject(name, column->transform(), std::make_unique<RectTransform>());
    static_cast<RectTransform*>(go->transform())->SetSizeDelta({200, 40});
    return go->AddComponent<Text>();
  };
  Text* clock = label("BattleTimerLabelText");
  Text* hp = label("PlayerHitPointsLabelText");
  Text* counter = label("ComboCounterAutoSizedText");
  counter->SetAutoSize(true, 10, 40);
  GameObject* icon = world().CreateGameObject("SkillIconImageWithLongName", column->transform(), std::make_unique<RectTransform>());
  icon->AddComponent<Image>()->SetSprite("Icons/Skill:FrostLanceIconSprite");

  std::string text;
  // One string is reused for all three labels, since assign keeps its capacity. The HP markup is
  // 48 characters long, too long for a small string's inner buffer, whereas the numbers from
  // to_string have at most four digits and fit it.
  auto write = [&](int frame) {
    const int s = frame % 60;
    text.assign("00:");
    text.push_back(static_cast<char>('0' + s / 10));
    text.push_back(static_cast<char>('0' + s % 10));
    clock->SetText(text);
    text.assign("<size=28><b>");
    text.append(std::to_string(1000 + frame % 900));
    text.append("</b></size><size=20>/1900</size>");
    hp->SetText(text);
    text.assign("x");
    text.append(std::to_string(10 + frame % 90));
    counter->SetText(text);
    world().Tick(1.0f / 60.0f);
  };
  // The clock passes all 60 seconds twice and the counter all its values from 10 to 99. The HP
  // reaches 1119, by which time all ten digits have been shown in its style.
  for (int frame = 0; frame < 120; ++frame) write(frame);  // every glyph shown once
  ASSERT_FALSE(clock->layout().glyphs.empty());
  ASSERT_FALSE(hp->layout().glyphs.empty());
  // A canvas that never rebuilt would make the zero below meaningless.
  ASSERT_GT(root->GetComponent<Canvas>()->drawList().rebuilds, 0);

  long allocations = 0;
  {
    CountAllocations counting;
    for (int frame = 120; frame < 240; ++frame) write(frame);
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0);
  // The last frame is 239: 239 % 60 gives 59 for the clock, and 1000 + 239 gives 1239 for the HP,
  // whose visible text leaves out the markup.
  EXPECT_EQ(clock->text(), "00:59");
  EXPECT_EQ(hp->layout().visibleText, U"1239/1900");
}

}  // namespace

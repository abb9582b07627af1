/*
 * Checks the cut-in cover's corner geometry, label and timed callback, and a component that tints
 * an image by remote test group. One test adds a bare cover and runs only its corner set-up;
 * another builds the full prefab, calls Setup and then Show. Timing is pinned by waits that end
 * just before and just after the expected moment.
 */
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/UI/CutInCover.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/services/RemoteConfig.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;

namespace {

class CutInCoverTest : public Korvane::Testing::ScreenTest {};

TEST_F(CutInCoverTest, TheCornerHeightOfALandscapeScreen) {
  // The expected number equals (1920 + 1080) / (2 * sqrt(2)).
  EXPECT_NEAR(CutInCover::GetCornerCoverHeight({1920, 1080}), 1060.66f, 0.01f);
  Engine::Screen::SetSize(1920, 1080);
  Engine::GameObject* go = world().CreateGameObject("Cover");
  auto* cover = go->AddComponent<CutInCover>();
  cover->SetupCornerCover();
  EXPECT_FLOAT_EQ(cover->CornerCoverHeight, 1061) << "rounded up";
}

TEST_F(CutInCoverTest, ShowCallsBackOnRealTimeWhilePausedAndTheLabelTakesTheGivenText) {
  Engine::GameObject* go = RavikCommon::ResourcesController::Create("UI/CutInCover", Layer("StaticLayer"));
  ASSERT_TRUE(go);
  auto* cover = go->GetComponent<CutInCover>();
  ASSERT_TRUE(cover && cover->canvasGroup && cover->label && cover->leftCornerT && cover->backgroundImageRect);
  cover->Setup(Engine::Localization::GetTranslation("UI/victory"));
  EXPECT_EQ(cover->label->text(), "VICTORY");
  EXPECT_FLOAT_EQ(cover->leftCornerT->sizeDelta().y, cover->CornerCoverHeight);
  EXPECT_EQ(cover->rightCornerT->sizeDelta(), cover->leftCornerT->sizeDelta());
  // Read before Show, so these pin the collapsed state that Setup has to leave behind.
  EXPECT_FLOAT_EQ(cover->centerBG_T->sizeDelta().y, 0);
  EXPECT_FLOAT_EQ(cover->bannerBG_T->localScale().x, 0);
  EXPECT_EQ(cover->lightRingT->localScale(), Engine::Vector3(0, 0, 0));

  // With game time stopped, a callback that counted scaled time would never arrive.
  Engine::Time::SetTimeScale(0);
  int called = 0;
  cover->Show(0, [&] { ++called; });
  EXPECT_FLOAT_EQ(cover->contentCanvasGroup->alpha, 1);
  EXPECT_FLOAT_EQ(cover->backgroundImageRect->localScale().x, 1.5f);
  Wait(0.25f);
  EXPECT_EQ(called, 0);
  Wait(0.1f);
  EXPECT_EQ(called, 1) << "after 0.3 s of real time";
  EXPECT_FLOAT_EQ(cover->canvasGroup->alpha, 1);
  EXPECT_FLOAT_EQ(cover->backgroundImageRect->localScale().x, 1);

  // A wait of 1 adds its second; an empty text keeps the label.
  cover->Setup("");
  EXPECT_EQ(cover->label->text(), "VICTORY");
  // The callback is due 1 + 0.3 = 1.3 s after Show, so 1.25 s is too early and 1.35 s is enough.
  cover->Show(1, [&] { ++called; });
  Wait(1.25f);
  EXPECT_EQ(called, 1);
  Wait(0.1f);
  EXPECT_EQ(called, 2);
}

TEST_F(CutInCoverTest, ABTestColorTakesTheFirstEntryOfTheRemoteGroup) {
  Engine::RemoteConfig::MakeReady();
  Engine::RemoteConfig::SetValue("ABTestColor", "B");
  struct Case {
    std::string testName;
    Engine::Color expected;
  };
  const Engine::Color designed(0.2f, 0.2f, 0.2f, 1);
  // "B" names two entries and the first, green, wins over blue. "Unknown" has no remote value and
  // ends on the "Default" entry of EditorTestGroup, red. "Other" holds "Z", which no entry names,
  // so the designed grey stays.
  for (const Case& c : {Case{"ABTestColor", Engine::Color(0, 1, 0, 1)}, Case{"Unknown", Engine::Color(1, 0, 0, 1)},
                        Case{"Other", designed}}) {
    SCOPED_TRACE(c.testName);
    Engine::RemoteConfig::SetValue("Other", "Z");
    Engine::GameObject* go = world().CreateGameObject("Tinted", Layer("StaticLayer"));
    auto* image = go->AddComponent<Engine::Image>();
    image->SetColor(designed);
    auto* ab = go->AddComponent<ABTestColor>();
    ab->testName = c.testName;
    ab->EditorTestGroup = "Default";
    ab->image = image;
    ab->testColors = {{"Default", Engine::Color(1, 0, 0, 1)}, {"B", Engine::Color(0, 1, 0, 1)},
                      {"B", Engine::Color(0, 0, 1, 1)}};
    // The fields are filled in after AddComponent, so the tint has to be applied later than that;
    // one frame gives it the chance.
    Frames(1);
    EXPECT_EQ(image->color(), c.expected);
  }
}

}  // namespace

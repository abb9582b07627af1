#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/math/Random.h"
#include "engine/ui/ShadowEffects.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using VoiceType = LargeView_Character::CharacterVoiceType;
using Engine::Audio::AudioSystem;

namespace {

class LargeViewTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    audio_ = Engine::GameObject::Create("Audio")->AddComponent<AudioController_FMod>();
    ASSERT_EQ(AudioController_FMod::Instance(), audio_);
    AudioSystem::Get().headless()->Clear();
  }
  LargeView_Character* Kaede() {
    auto* view = RavikCommon::ResourcesController::Create<LargeView_Character>("LargeView/Character/Kaede", PopUpLayer());
    EXPECT_TRUE(view);
    return view;
  }
  int Started(const std::string& path) {
    int n = 0;
    for (const auto& c : AudioSystem::Get().headless()->calls())
      n += c.kind == Engine::Audio::AudioCall::Kind::Start && c.event && c.event->path == path;
    return n;
  }
  std::string Line(const char* kind, int i) {
    return Translate::T(std::string("CharacterDialogue/Kaede_") + kind + "_" + std::to_string(i));
  }
  AudioController_FMod* audio_ = nullptr;
};

// Touch lines start at a random place and then go round the list in order, each with its own
// text and sound.
TEST_F(LargeViewTest, TouchLinesCycleFromARandomStart) {
  for (int seed : {1, 2, 3}) {
    Engine::Random::InitState(seed);
    LargeView_Character* view = Kaede();
    ASSERT_TRUE(view);
    view->Setup_Home();
    ASSERT_EQ(view->touchVoices.size(), 3u);
    std::vector<int> order;
    for (int tap = 0; tap < 4; ++tap) {
      view->characterButton->InvokeClick();
      order.push_back(view->voiceIndexes[VoiceType::Touch]);
      EXPECT_EQ(view->homeDialogueLabel->text(), Line("Touch", order.back()));
      EXPECT_EQ(view->cachedVoiceType, VoiceType::Touch);
    }
    for (int i = 1; i < 4; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], (order[0] + i) % 3) << "seed " << seed;
    for (int i = 0; i < 3; ++i)
      EXPECT_GE(Started("event:/Voice/Kaede/Touch_" + std::to_string(i)), 1) << "each line's own sound";
    Engine::Destroy(view->gameObject());
    Frames(1);
  }
}

// Ninety seconds without a touch play an idle line, and again every ninety seconds; a press
// starts the wait over.
TEST_F(LargeViewTest, TheIdleLineComesAfterNinetySecondsWithoutATouch) {
  LargeView_Character* view = Kaede();
  view->Setup_Home();
  const std::string idle0 = "event:/Voice/Kaede/Idle_0", idle1 = "event:/Voice/Kaede/Idle_1";
  auto idles = [&] { return Started(idle0) + Started(idle1); };
  Frames(890, 0.1f);
  EXPECT_EQ(idles(), 0);
  Frames(20, 0.1f);
  EXPECT_EQ(idles(), 1);
  Frames(850, 0.1f);
  Now().Tap(1, {540, 960});  // a press somewhere on the screen
  Frames(1, 0.1f);
  Frames(850, 0.1f);
  EXPECT_EQ(idles(), 1) << "the press started the wait over";
  Frames(70, 0.1f);
  EXPECT_EQ(idles(), 2);
}

// A line that stops within a second of its box showing leaves the box up; one that stops
// later fades it out after a second.
TEST_F(LargeViewTest, TheHomeBoxStaysForAShortLineAndFadesAfterALaterOne) {
  LargeView_Character* view = Kaede();
  view->Setup_Home();
  view->characterButton->InvokeClick();
  Wait(0.6f);
  EXPECT_FLOAT_EQ(view->homeDialogueBoxCanvasGroup->alpha, 1);
  Wait(2.0f);  // the touch line has stopped (0.25 s or so) inside the second
  EXPECT_FLOAT_EQ(view->homeDialogueBoxCanvasGroup->alpha, 1);
  EXPECT_EQ(LargeView_Character::instance.get(), view);
  LargeView_Character::VoiceCallback(LargeView_Character::kStopped, nullptr, nullptr);
  Wait(0.9f);
  EXPECT_FLOAT_EQ(view->homeDialogueBoxCanvasGroup->alpha, 1) << "a second's wait first";
  Wait(0.8f);
  EXPECT_FLOAT_EQ(view->homeDialogueBoxCanvasGroup->alpha, 0);
  EXPECT_EQ(view->cachedVoiceType, VoiceType::NONE);
}

// The stop of a line that outlives its view reaches nothing.
TEST_F(LargeViewTest, AStopAfterTheViewIsGoneReachesNothing) {
  LargeView_Character* view = Kaede();
  view->Setup_Home();
  view->characterButton->InvokeClick();
  ASSERT_EQ(LargeView_Character::instance.get(), view);
  Engine::Destroy(view->gameObject());
  Frames(1);
  EXPECT_FALSE(LargeView_Character::instance);
  EXPECT_TRUE(LargeView_Character::VoiceCallback(LargeView_Character::kStopped, nullptr, nullptr));
  Wait(2.0f);
}

// Without the character's settings the boxes stay hidden and lines play without text.
TEST_F(LargeViewTest, AnUnknownCharacterPlaysWithoutText) {
  LargeView_Character* view = Kaede();
  view->characterID = 4242;
  view->Setup_Home();
  view->Setup_Gacha();
  EXPECT_FALSE(view->homeDialogueBoxCanvasGroup->gameObject()->activeSelf());
  EXPECT_FALSE(view->gachaDialogueBoxCanvasGroup->gameObject()->activeSelf());
  view->characterButton->InvokeClick();
  EXPECT_EQ(view->homeDialogueLabel->text(), "");
  EXPECT_FALSE(LargeView_Character::instance);
  view->OnGachaPop.Invoke();
  EXPECT_EQ(Started("event:/Voice/Kaede/Gacha"), 1);
}

// The draw presentation: art scaled up, the draw line's box at alpha 0 with its text, the
// voice on the pop; the art silhouetted and shadowed through the view.
TEST_F(LargeViewTest, TheDrawPresentationAndTheArtsColourAndShadow) {
  LargeView_Character* view = Kaede();
  view->Setup_Gacha();
  EXPECT_FLOAT_EQ(view->imageList[0]->transform()->localScale().x, 1.3f);
  EXPECT_TRUE(view->gachaDialogueBoxCanvasGroup->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(view->gachaDialogueBoxCanvasGroup->alpha, 0);
  EXPECT_EQ(view->gachaDialogueLabel->text(), Translate::T("CharacterDialogue/Kaede_Draw"));
  view->OnGachaPop.Invoke();
  EXPECT_EQ(Started("event:/Voice/Kaede/Gacha"), 1);
  view->ForceStopSound();
  EXPECT_EQ(view->cachedVoiceType, VoiceType::NONE);

  view->SetColor(Engine::Color(0, 0, 0, 1));
  EXPECT_EQ(view->Color(), Engine::Color(0, 0, 0, 1));
  view->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(view->Alpha(), 0.5f);
  view->AddShadowToImages();
  view->AddShadowToImages();
  auto shadows = view->imageList[0]->gameObject()->GetComponents<Engine::Shadow>();
  ASSERT_EQ(shadows.size(), 1u) << "one shadow however often it is asked for";
  EXPECT_EQ(shadows[0]->effectColor, Engine::Color(0, 0, 0, 0.3f));
  EXPECT_EQ(shadows[0]->effectDistance, Engine::Vector2(3, -12));

  LargeView* dummy = LargeView::CreateDummy(PopUpLayer());
  ASSERT_TRUE(dummy);
  EXPECT_EQ(dummy->imageList.size(), 1u);
  LargeView empty;
  EXPECT_FLOAT_EQ(empty.Alpha(), 1);
  EXPECT_EQ(empty.Color(), Engine::Color(0, 0, 0, 1));
}

// Shadow and outline: copies of the main mesh under it, offset and tinted; a text's inline
// sprites keep their own runs after the copies.
TEST(ShadowEffects, CopiesTheMainMeshBeneathItOffsetAndTinted) {
  auto base = [] {
    Engine::VertexHelper vh;
    vh.AddQuad(Engine::Rect(0, 0, 10, 10), Engine::Rect(0, 0, 1, 1), Engine::Color(1, 1, 1, 0.5f));
    vh.AddQuad(Engine::Rect(20, 0, 5, 5), Engine::Rect(0, 0, 1, 1), Engine::Color(1, 1, 1, 1));
    vh.subMeshes.push_back({"Sprite", "a:b", 4, 4, 6, 6});
    return vh;
  };
  Engine::Shadow shadow;
  shadow.effectColor = Engine::Color(0, 0, 0, 0.3f);
  shadow.effectDistance = Engine::Vector2(3, -12);
  Engine::VertexHelper vh = base();
  shadow.ModifyMesh(vh, Engine::Rect(0, 0, 10, 10));
  ASSERT_EQ(vh.vertices.size(), 12u);
  ASSERT_EQ(vh.indices.size(), 18u);
  EXPECT_EQ(vh.vertices[0].position.x, 3);
  EXPECT_EQ(vh.vertices[0].position.y, -12);
  EXPECT_FLOAT_EQ(vh.vertices[0].color.a, 0.15f) << "the shadow's alpha times the vertex's";
  EXPECT_EQ(vh.vertices[4].position.x, 0) << "the graphic itself follows, unmoved";
  EXPECT_EQ(vh.subMeshes[0].firstVertex, 8);
  EXPECT_EQ(vh.subMeshes[0].firstIndex, 12);
  for (int i = 0; i < 6; ++i) EXPECT_LT(vh.indices[static_cast<size_t>(i)], 4u);
  for (int i = 6; i < 12; ++i) EXPECT_GE(vh.indices[static_cast<size_t>(i)], 4u);

  Engine::Outline outline;
  outline.effectDistance = Engine::Vector2(2, 1);
  vh = base();
  outline.ModifyMesh(vh, Engine::Rect(0, 0, 10, 10));
  EXPECT_EQ(vh.vertices.size(), 4u * 4 + 8);
  EXPECT_EQ(vh.vertices[4 * 3].position.x, -2);
  EXPECT_EQ(vh.vertices[4 * 3].position.y, -1);

  Engine::VertexHelper none;
  shadow.ModifyMesh(none, Engine::Rect());
  EXPECT_TRUE(none.vertices.empty());
}

}  // namespace

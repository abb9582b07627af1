// Gestures of an input script played on the battle view's widgets, as pointer events through the
// event system.
#include <gtest/gtest.h>

#include <string>

#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "apps/korvane/HeadlessRun.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/input/InputSource.h"

namespace {

// Watches the battle view after each frame and ends the run after `frames` frames.
class Watch : public Korvane::App::RunFrontEnd {
 public:
  explicit Watch(int frames) : frames_(frames) {}
  void Attach(Engine::World&) override {}
  std::unique_ptr<Engine::InputSource> TakeInputSource() override { return nullptr; }
  bool AfterFrame() override {
    ++frame;
    if (Game::GamePlay_View* view = Game::GamePlay_View::Instance()) {
      if (view->moveInputArea && view->moveInputArea->isActive()) areaPressed = true;
      if (auto* run = view->gpSystem())
        for (const auto& [id, supporter] : run->supporterDict)
          if (supporter && supporter->gameObject()->activeSelf() && supporterFrame < 0) {
            supporterFrame = frame;
            const Engine::Transform* m = run->character ? run->character->transform() : nullptr;
            if (m) supporterOffset = supporter->transform()->position() - (m->position() + m->forward() + m->right());
          }
      icons = view->supporterIconList.size();
      for (const auto& [id, button] : view->skillButtonDict) {
        Ravik::GamePlay::SkillControl* skill = button ? button->skillControl.get() : nullptr;
        if (skill && skill->skillOn && castFrame < 0) {
          castFrame = frame;
          castSkill = id;
        }
      }
    }
    return frame < frames_;
  }
  int frame = 0;
  int castFrame = -1;  // the first frame after which the button's skill was running
  int castSkill = 0;
  bool areaPressed = false;
  int supporterFrame = -1;  // the first frame after which a supporter was out
  Engine::Vector3 supporterOffset;  // from one ahead and one right of the character on stage
  size_t icons = 0;

 private:
  int frames_;
};

struct Played {
  int castFrame, castSkill;
  bool areaPressed;
  int supporterFrame;
  Engine::Vector3 supporterOffset;
  size_t icons;
};

Played PlayOne(const std::string& gesture) {
  std::string why;
  auto script = Korvane::App::ParseInputScript(R"({"gestures": [)" + gesture + "]}", why);
  EXPECT_TRUE(script) << why;
  Korvane::App::RunOptions options;
  if (script) options.script = *script;
  auto watch = std::make_shared<Watch>(90);
  options.frontEnd = watch;
  const Korvane::App::RunResult run = Korvane::App::RunHeadlessBattle(options);
  EXPECT_EQ(run.outcome, "closed") << run.error << run.report;
  return {watch->castFrame, watch->castSkill, watch->areaPressed, watch->supporterFrame, watch->supporterOffset,
          watch->icons};
}

// A tap on the skill button reaches the button, not the touch area under it, and casts the
// button's skill: Kaede's Rising Blade (a Down skill of 30 MP). A tap on a slot without a button
// casts nothing.
TEST(HudGestures, ATapOnTheSkillButtonCastsItsSkill) {
  const Played tapped = PlayOne(R"({"at": 1.0, "gesture": "tap", "target": "SkillSlot0/SkillControlButton"})");
  EXPECT_EQ(tapped.castSkill, 11002);
  EXPECT_GE(tapped.castFrame, 60);
  EXPECT_LE(tapped.castFrame, 63);
  EXPECT_FALSE(tapped.areaPressed);

  const Played missed = PlayOne(R"({"at": 1.0, "gesture": "tap", "target": "SkillSlot1/SkillControlButton"})");
  EXPECT_EQ(missed.castFrame, -1);
  EXPECT_FALSE(missed.areaPressed);
}

// The shipped run setting's one supporter has one icon on the HUD; a tap on it (not on the touch
// area under it) calls the supporter in beside the character on stage, in the frame of the tap;
// without a tap it stays away.
TEST(HudGestures, ATapOnTheSupporterIconCallsTheSupporterIn) {
  const Played tapped = PlayOne(R"({"at": 1.0, "gesture": "tap", "target": "Supporters/CharacterIcon"})");
  EXPECT_EQ(tapped.icons, 1u);
  EXPECT_GE(tapped.supporterFrame, 60);
  EXPECT_LE(tapped.supporterFrame, 62);
  EXPECT_LT(tapped.supporterOffset.magnitude(), 0.05f) << "one ahead and one right";
  EXPECT_FALSE(tapped.areaPressed);

  const Played idle = PlayOne(R"({"at": 1.0, "gesture": "tap", "target": "SkillSlot1/SkillControlButton"})");
  EXPECT_EQ(idle.icons, 1u);
  EXPECT_EQ(idle.supporterFrame, -1);
}

}  // namespace

/*
 * Drives animation event triggers by hand against a one-state animator and checks which event keys
 * reach the character. A receiver on the animator's object links the triggers to a recording
 * character, which notes each key together with its time. One table takes plain, blend-tree and
 * float-equality triggers through a state enter and successive updates. A last part covers the
 * enter and exit keys, then the same enter with the character taken away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventTrigger.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;

namespace {

class RecordingCharacter : public CharacterBase {
 public:
  std::vector<std::string> heard;
  void OnAnimationEventTrigger(const AnimationTriggerEvent& ev, int) override {
    // The time is stored as a whole percent so that cases can compare plain strings. Adding 0.5
    // before the cast rounds instead of truncating, so 0.9 reads 90 even when the product lands
    // just under it.
    heard.push_back(ev.animationEventKey + "@" + std::to_string(static_cast<int>(ev.triggerNormalizeTime * 100 + 0.5f)));
  }
};

class AnimationTriggerTest : public Korvane::Testing::WorldTest {};

AnimationTriggerEvent Plain(const char* key, float t) {
  AnimationTriggerEvent e;
  e.animationEventKey = key;
  e.normalizeTime = t;
  return e;
}
AnimationTriggerEvent Ranged(const char* key, float a, float b) {
  // The single time stays 0 here, yet the ranged case expects no entry for it, only one for each
  // end of the range.
  AnimationTriggerEvent e = Plain(key, 0);
  e.useTimeRange = true;
  e.normalizeTimeRange = {a, b};
  return e;
}

// Each case: the trigger's events, then the state times of successive updates (and the float
// parameter's value at each), and what the character heard.
TEST_F(AnimationTriggerTest, TriggerBehaviours) {
  Engine::GameObject* go = world().CreateGameObject("Model");
  auto* animator = go->AddComponent<Engine::Animator>();
  animator->SetRuntimeAnimatorController(Engine::AnimatorController::Parse(
      R"({"name": "T", "parameters": [{"name": "Blend", "type": "Float", "default": 0}],
          "layers": [{"name": "Base", "states": [{"name": "S"}]}]})"));
  auto* receiver = go->AddComponent<AnimationEventReceiver>();
  auto* character = go->AddComponent<RecordingCharacter>();
  receiver->Setup(character);

  enum Kind { Base, Blend, Equal };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<AnimationTriggerEvent> events;
    bool loop;
    std::vector<std::pair<float, float>> updates;  // (state time, float parameter)
    std::vector<std::string> heard;
  } cases[] = {
      {"plain at 0.4", Base, {Plain("hit", 0.4f)}, false, {{0.2f, 0}, {0.5f, 0}, {0.9f, 0}}, {"hit@50"}},
      {"ranged, both ends in one update", Base, {Ranged("combo", 0.5f, 0.8f)}, false, {{0.1f, 0}, {0.9f, 0}},
       {"combo@90", "combo@90"}},
      {"loop folding fires once per loop", Base, {Plain("step", 0.5f)}, true, {{0.6f, 0}, {1.2f, 0}, {1.6f, 0}},
       {"step@60", "step@60"}},
      {"decreasing time fires nothing", Base, {Plain("hit", 0.4f)}, false, {{0.3f, 0}, {0.2f, 0}}, {}},
      {"exact landing fires once", Base, {Plain("start", 0.0f)}, false, {{0.0f, 0}, {0.0f, 0}, {0.1f, 0}},
       {"start@0"}},
      {"blend tree Both fires each crossing", Blend, {}, false, {{0.1f, 1}, {0.2f, 0}}, {"blend@0", "blend@0"}},
      {"blend tree once", Blend, {}, false, {{0.1f, 1}, {0.2f, 0}, {0.3f, 1}}, {"blend@0"}},
      {"float equal gates timed events", Equal, {Plain("hit", 0.4f)}, false, {{0.5f, 0}, {0.6f, 2}}, {"hit@60"}},
  };
  int caseIndex = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    character->heard.clear();
    AnimationEventTrigger base;
    AnimationEventTrigger_BlendTree blend;
    AnimationEventTrigger_CheckFloatEqual equal;
    AnimationEventTrigger* t = &base;
    if (c.kind == Blend) {
      blend.checkParamName = "Blend";
      blend.threshold = 0.5f;
      blend.triggerCondition = AnimationEventTrigger_BlendTree::TriggerCondition::Both;
      // Rows count from 0, so 6 is the "blend tree once" row. A row inserted before it would move
      // the flag to another case.
      blend.triggerOnce = caseIndex == 6;
      blend.onFloatParamTriggerEventKeyList = {"blend"};
      t = &blend;
    } else if (c.kind == Equal) {
      equal.checkParamName = "Blend";
      equal.targetFloatValue = 2;
      t = &equal;
    }
    ++caseIndex;
    t->triggerList = c.events;
    t->loopNormalizeTime = c.loop;
    // The animator is shared by all cases, so the parameter is put back to 0 before the enter. The
    // blend rows rely on it: their first value 1 must count as a crossing of 0.5 from below.
    animator->SetFloat("Blend", 0);
    Engine::AnimatorStateInfo info;
    t->OnStateEnter(*animator, info, 0);
    for (auto [time, value] : c.updates) {
      animator->SetFloat("Blend", value);
      info.normalizedTime = time;
      // In the loop case 0.6 passes 0.5 and fires, 1.2 folds to 0.2 and fires nothing, and 1.6
      // folds to 0.6 and fires again, hence "step@60" twice. In the float-equal case the update at
      // 0.5 is held back by the value 0, and the event still comes at 0.6 once the value is 2.
      t->OnStateUpdate(*animator, info, 0);
    }
    EXPECT_EQ(character->heard, c.heard);
  }

  // Entry and exit keys reach the character; without a character nothing is delivered.
  AnimationEventTrigger edges;
  edges.onEnterEventKeyList = {"in"};
  edges.onExitEventKeyList = {"out"};
  character->heard.clear();
  Engine::AnimatorStateInfo info;
  edges.OnStateEnter(*animator, info, 0);
  edges.OnStateExit(*animator, info, 0);
  EXPECT_EQ(character->heard, (std::vector<std::string>{"in@0", "out@0"}));
  receiver->Setup(nullptr);
  edges.OnStateEnter(*animator, info, 0);
  EXPECT_EQ(character->heard.size(), 2u);
}

}  // namespace

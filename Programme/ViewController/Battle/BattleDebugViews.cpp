/*
 * Implements three development views for battles: a live buff readout, a list of buttons that
 * prepare skills, and an end screen with exit and restart. The first two look up the current
 * battle's character at the moment they need it, so they follow a change of character. The end
 * screen fades its buttons in before they take input, and its restart runs a function that other
 * code stores in RestartScene. Delayed callbacks hold a reference to their view and test it first.
 */
#include "Programme/ViewController/Battle/BattleDebugViews.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/templates/Templates.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {
void Replace(std::string& s, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder is
  // not expanded again and the loop ends.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}
void SetGroup(Engine::CanvasGroup* g, float alpha, bool touches) {
  if (!g) return;
  g->alpha = alpha;
  g->blocksRaycasts = touches;
  g->interactable = touches;
}
}  // namespace

// ---- buffs

void BuffDebug_View::Setup(const std::any& param) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing. The stored type
  // must be exactly CharacterBase*.
  if (const auto* c = std::any_cast<Ravik::GamePlay::CharacterBase*>(&param))
    characterBase = Engine::Ref<Ravik::GamePlay::CharacterBase>(*c);
  RefreshOnce();
  Schedule();
}

void BuffDebug_View::RefreshOnce() {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  Ravik::GamePlay::CharacterBase* c = battle ? battle->character.get() : nullptr;
  if (!c) return;  // the label keeps its last text
  characterBase = Engine::Ref<Ravik::GamePlay::CharacterBase>(c);
  auto* buffs = c->BuffControl();
  // A character without buff control clears the label, whereas a missing character leaves it
  // alone.
  if (label) label->SetText(buffs ? buffs->GetBuffCheckPrintString() : std::string());
}

void BuffDebug_View::Schedule() {
  Engine::Ref<BuffDebug_View> self(this);
  // Each call registers a single run, which registers the next, giving about ten refreshes a
  // second.
  RavikCommon::CoroutineReceiver::Register([self] {
    if (!self) return;  // the view is gone: the polling ends
    self->RefreshOnce();
    self->Schedule();
  }, 0.1f, false);
}

// ---- skills

void SkillSetup_View::Setup(const std::any& param) {
  // A parameter of another type leaves the list as it was, and buttons are made from that.
  if (const auto* list = std::any_cast<std::vector<int>>(&param)) availableSkillList = *list;
  for (int id : availableSkillList) CreateSkillButton(id);
}

void SkillSetup_View::CreateSkillButton(int skillID) {
  // An id gets one button: the list 5, 5, 7 yields two, also across repeated set-ups.
  if (!buttonTemplate || buttonDict.count(skillID)) return;
  Engine::GameObject* copy = Engine::Instantiate(buttonTemplate.get(), buttonRoot.get());
  if (!copy) return;
  copy->SetActive(true);
  auto* button = copy->GetComponent<RavikCommon::ButtonEx>();
  std::shared_ptr<Data::SkillData> skill;
  // A failed lookup leaves skill null, which selects the "Not Found" text and the logging handler
  // below.
  if (auto db = RuntimeData::GetDatabase()) db->SkillDataDict().TryGetValue(skillID, skill);
  std::string text = ButtonString;
  Replace(text, "{id}", std::to_string(skillID));
  Replace(text, "{key}", skill ? skill->key : "Not Found");
  if (auto* label = copy->GetComponentInChildren<Engine::Text>()) label->SetText(text);
  if (button) {
    Engine::Ref<SkillSetup_View> self(this);
    if (skill)
      button->Setup([self, skillID] {
        if (self) self->ChangeSkill(skillID);
      });
    else
      button->Setup([skillID] { Engine::Log::Error("Skill " + std::to_string(skillID) + " is not in Database!"); });
  }
  // Recorded even when the copy has no button component, so the id is not instantiated again.
  buttonDict[skillID] = Engine::Ref<RavikCommon::ButtonEx>(button);
}

void SkillSetup_View::ChangeSkill(int skillID) {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  if (auto* c = battle ? battle->character.get() : nullptr) c->PrepareSkill(skillID, false);
}

// ---- development end

std::function<void()>& TestBuildGameEnd_View::RestartScene() {
  // Returned by reference, so a caller assigns the restart action straight through this function.
  // It starts empty, which Restart checks for.
  static std::function<void()> restart;
  return restart;
}

void TestBuildGameEnd_View::Setup(const std::any&) {
  Engine::Ref<TestBuildGameEnd_View> self(this);
  if (exitButton) exitButton->Setup([self] {
      if (self) self->ExitGame();
    });
  if (restartButton) restartButton->Setup([self] {
      if (self) self->Restart();
    });
}

void TestBuildGameEnd_View::Show(std::function<void()> onComplete) {
  // Hidden and closed to input first, so nothing can be pressed while the cover comes in.
  SetGroup(exitButtonCanvasGroup.get(), 0, false);
  SetGroup(restartButtonCanvasGroup.get(), 0, false);
  Engine::Ref<TestBuildGameEnd_View> self(this);
  auto fadeIn = [self] {
    if (!self) return;
    // Alpha runs from 0 to 1 over one second, and input opens only on completion.
    Engine::Tween::Value(0, 1, 1, [self](float a) {
      if (!self) return;
      if (self->exitButtonCanvasGroup) self->exitButtonCanvasGroup->alpha = a;
      if (self->restartButtonCanvasGroup) self->restartButtonCanvasGroup->alpha = a;
    })
        .SetTarget(self.get())
        .OnComplete([self] {
          if (!self) return;
          SetGroup(self->exitButtonCanvasGroup.get(), 1, true);
          SetGroup(self->restartButtonCanvasGroup.get(), 1, true);
        });
  };
  // The cover receives the fade as its callback; without a cover the fade starts at once.
  if (cutInCover)
    cutInCover->Show(1.0f, fadeIn);
  else
    fadeIn();
  // Called straight away and not after the fade, so it does not tell that the buttons are ready.
  if (onComplete) onComplete();
}

void TestBuildGameEnd_View::ExitGame() {
  Engine::Log::Error("Test build application quit");
  Engine::Platform::Quit();
}

void TestBuildGameEnd_View::Restart() {
  // Takes the input before the fade begins, so the buttons behind the cover cannot be pressed
  // again.
  if (RestartCover) {
    RestartCover->blocksRaycasts = true;
    RestartCover->interactable = true;
  }
  Engine::Ref<Engine::CanvasGroup> cover = RestartCover;
  Engine::Sequence seq = Engine::Sequence::Create();
  // Starts from the cover's present alpha to avoid a jump. With the pause after it, the callback
  // runs 0.7 + 0.5 = 1.2 seconds after the press.
  seq.Append(Engine::Tween::Value(cover ? cover->alpha : 0.0f, 1, 0.7f, [cover](float a) {
    if (cover) cover->alpha = a;
  }).SetEase(Engine::Ease::Linear));
  seq.AppendInterval(0.5f);
  seq.AppendCallback([] {
    if (auto* audio = AudioController_FMod::Instance()) audio->StopBGM(0);
    // The old battle ends before the restart function runs, so the new scene does not start beside
    // it.
    if (auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance()) battle->Kill();
    if (auto& restart = RestartScene())
      restart();
    else
      Engine::Log::Warning("TestBuildGameEnd_View: no development scene to restart");
  });
  seq.SetUpdate(true).SetTarget(this).Play();
}

}  // namespace Game

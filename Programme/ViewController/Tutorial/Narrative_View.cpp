/*
 * Drives a speech-bubble overlay that steps through the entries of a narrative collection. Setup
 * normalises its argument, gives the collection one callback to show an entry and one to close the
 * view, then connects the button, the end condition and the sub-tasks. Taps, time-outs and battle
 * or input events meet in OnClick, which counts steps if a counter is set and then asks the
 * collection for the next entry. Callbacks hold a Ref and test killed_, so late timers and events
 * leave a closed view alone. The static functions reach the view through Open.
 */
#include "Programme/ViewController/Tutorial/Narrative_View.h"

#include <algorithm>
#include <exception>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/GamePlay/Scripts/Presentation/PresentationRandom.h"
#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {

using Ravik::GamePlay::GamePlaySystem;
using EC = Narrative_View::EndCondition;

bool BattleRunning() { return GamePlaySystem::GetInstance() != nullptr; }
// Strictly below kFreezeTimeScale (0.5): a time scale of 0.49 counts as frozen, 0.5 does not.
bool Frozen() { return Engine::Time::timeScale() < Narrative_View::kFreezeTimeScale; }

// A null attack has no tags, so callers can pass the result of AttackData() unchecked.
bool HasTag(const Data::AttackData* attack, std::string_view tag) {
  return attack && std::find(attack->tagList.begin(), attack->tagList.end(), tag) != attack->tagList.end();
}

// A hit on a character other than the one the player controls.
bool HitsOther(const Ravik::GamePlay::DamageInfo* info) {
  const Ravik::GamePlay::CharacterBase* victim = info ? info->victim() : nullptr;
  return victim && !victim->IsMe();
}

void SetShown(Engine::Component* c, bool shown) {
  if (c && c->gameObject() && c->gameObject()->activeSelf() != shown) c->gameObject()->SetActive(shown);
}

// Switches the parent object, so whatever surrounds a label goes with it; a component without a
// parent is left alone.
void SetParentShown(Engine::Component* c, bool shown) {
  Engine::Transform* parent = c ? c->transform()->parent() : nullptr;
  if (parent && parent->gameObject()->activeSelf() != shown) parent->gameObject()->SetActive(shown);
}

// Returns the action that undoes the subscription. The event is captured by reference and belongs
// to the owner, so the Ref is tested first: once the owner is gone the reference dangles, and
// there is nothing left to unsubscribe from.
template <class Event, class Handler>
std::function<void()> SubscribeTo(Engine::Component* owner, Event& event, Handler handler) {
  const auto token = event.Subscribe(std::move(handler));
  Engine::Ref<Engine::Component> alive(owner);
  return [alive, &event, token] {
    if (alive) event.Unsubscribe(token);
  };
}

}  // namespace

std::string_view Narrative_View::ConditionName(EndCondition condition) { return Engine::EnumName(condition); }

Narrative_View* Narrative_View::Open() {
  return RavikCommon::ViewController::GetPopupView<Narrative_View>(RavikCommon::ViewIdentifier(kViewId));
}

// ---------------------------------------------------------------- set-up

void Narrative_View::Setup(const std::any& p) {
  // The same view can be set up again; listeners and timers of the earlier run would otherwise
  // drive the new entries.
  CleanupSkillUseListeners();
  KillTimers();
  finishCounter = 0;
  killed_ = false;

  Param given;
  // The pointer form of any_cast yields null for another type instead of throwing, so the two
  // accepted types can be tried in turn. A NarrativePopUpParam leaves the other fields at Param's
  // defaults, such as TimeOut as end condition and -1 as finishCount.
  if (const auto* ours = std::any_cast<Param>(&p)) {
    given = *ours;
  } else if (const auto* lines = std::any_cast<NarrativePopUpParam>(&p)) {
    given.collection = std::make_shared<NarrativeCollection>();
    for (const auto& line : lines->lines)
      given.collection->AddEntry(line.content, {}, {}, line.popUpYPosIndex, line.speakerID);
    given.pauseGame = lines->pauseGame;
    given.OnComplete = lines->OnComplete;
  }
  if (!given.collection) {
    Engine::Log::Error("Narrative_View: Setup needs a Param with a collection; the view closes");
    // Kill runs OnComplete, so it is set first; a caller waiting for it continues even though no
    // text was shown.
    OnComplete = given.OnComplete;
    Kill();
    return;
  }
  param = std::move(given);
  collection = param.collection;
  OnComplete = param.OnComplete;

  // A Ref instead of a bare this, because the collection is shared and can outlive the view.
  Engine::Ref<Narrative_View> self(this);
  collection->Setup(
      [self](NarrativeEntry& entry) {
        if (self && !self->killed_) self->OnUpdate(entry);
      },
      [self] {
        if (self) self->Kill();
      });
  // Shows the first entry through OnUpdate, which reads param, so param has to be in place by now.
  // Listeners and the pause follow later, so an empty collection leaves neither behind.
  collection->GoNext();
  if (killed_) return;  // no entries: closed already, nothing paused

  ShowButtonObject(!param.disableButton);
  if (button) {
    // Clears handlers of an earlier set-up before one is added, so a tap does not run OnClick
    // twice.
    button->ResetAllClickEvent(true);
    auto click = [self] {
      if (self && !self->killed_) self->OnClick();
    };
    // Manual hides the button and gives it no handler; its steps can come from CompleteStep.
    // OnHold is served by the button itself, after a press of kHoldTime (0.2), which is why Listen
    // skips it for the view's own condition.
    if (param.endCondition == EC::Manual) ShowButtonObject(false);
    else if (param.endCondition == EC::OnHold) button->SetupOnHoldEvent(click, kHoldTime);
    else button->Setup(click);
  }
  if (param.startAnimation) PlayStartAnimation();
  SubscribeEndCondition(param.endCondition);
  for (const auto& task : param.taskTrackingDataList) SubscribeTask(task.first);
  // paused_ records that the pause is this view's own, so whichever of Kill and
  // PlayFinishAnimation comes first resumes the game and the other does not do it again.
  if (param.pauseGame) {
    GameFlow::PauseGame();
    paused_ = true;
  }
}

void Narrative_View::ShowButtonObject(bool shown) { SetShown(button.get(), shown); }

// The awaited event counts as a tap. For Manual, TimeOut and OnHold, Listen returns without
// subscribing.
void Narrative_View::SubscribeEndCondition(EndCondition condition) {
  Engine::Ref<Narrative_View> self(this);
  Listen(condition, false, [self] {
    if (self && !self->killed_) self->OnClick();
  });
}

// The task is looked up again by its condition when the event arrives, so no pointer into
// taskTrackingDataList is kept.
void Narrative_View::SubscribeTask(EndCondition condition) {
  Engine::Ref<Narrative_View> self(this);
  Listen(condition, true, [self, condition] {
    if (self && !self->killed_) OnCompleteTaskTrackingData(condition);
  });
}

void Narrative_View::Listen(EndCondition condition, bool asTask, std::function<void()> action) {
  using namespace Ravik::GamePlay;
  // These range tests depend on the numeric order of EndCondition, so moving an enumerator changes
  // what is listened to. A task hears fewer battle events but more input events than the view's
  // own condition: OnKillEnemy (5) subscribes for the view and not for a task, while
  // OnClickFreezed (14) does so for a task and not for the view.
  const bool battleEvent = condition >= EC::OnWaveStartEvent && condition <= EC::OnBreakPosture;
  const bool inputEvent = asTask ? condition >= EC::OnHold && condition <= EC::OnSwipeFreezed
                                 : condition == EC::OnSwipeFreezed;
  const bool listens =
      (battleEvent && (!asTask || condition <= EC::OnBossFightBegin ||
                       (condition >= EC::OnBlock && condition <= EC::OnEvadeBlock))) ||
      inputEvent || condition == EC::OnUseSkill;
  if (!listens) return;

  GamePlaySystem* system = GamePlaySystem::GetInstance();
  if (battleEvent) {
    GamePlayEventHandlerBase* handler = system ? system->eventHandler() : nullptr;
    if (!handler) {
      Engine::Log::Warning(std::string("Narrative_View: no battle is running; ") + std::string(ConditionName(condition)) +
                           " has nothing to listen to.");
      return;
    }
    auto& out = skillUseUnsubscribers;
    // These adapters drop the event's arguments, so events with different signatures can run the
    // same action.
    auto waves = [action](const Data::WaveData*, const std::vector<int>&) { action(); };
    auto kills = [action](CharacterBase*) { action(); };
    // The tag is kept as a string_view without a copy. That holds because the callers below pass
    // string literals, which live as long as the program; a temporary string would dangle.
    auto tagged = [action](std::string_view tag) {
      return [action, tag](DamageInfo* info) {
        if (HitsOther(info) && HasTag(info->AttackData(), tag)) action();
      };
    };
    switch (condition) {
      case EC::OnWaveStartEvent: out.push_back(SubscribeTo(handler, handler->OnWaveStartEvent, waves)); break;
      case EC::OnBossFightBegin: out.push_back(SubscribeTo(handler, handler->OnBossWaveStartEvent, waves)); break;
      case EC::OnBossFightEnd: out.push_back(SubscribeTo(handler, handler->OnBossKillEvent, kills)); break;
      case EC::OnKillEnemy: out.push_back(SubscribeTo(handler, handler->OnEnemyKillEvent, kills)); break;
      case EC::OnDamageDealed:
        out.push_back(SubscribeTo(handler, handler->OnResolveDamageInfoEvent, [action](DamageInfo* info) {
          if (HitsOther(info)) action();
        }));
        break;
      case EC::OnBlock: out.push_back(SubscribeTo(handler, handler->OnResolveDamageInfoEvent, tagged("Block"))); break;
      case EC::OnParry:
        out.push_back(SubscribeTo(handler, handler->OnResolveDamageInfoEvent, tagged("DeflectPrefect")));
        break;
      case EC::OnEvadeBlock: out.push_back(SubscribeTo(handler, handler->OnResolveDamageInfoEvent, tagged("Evade"))); break;
      case EC::OnBreakPosture:
        out.push_back(SubscribeTo(handler, handler->OnInterruptControlTriggerEvent,
                                  [action](CharacterBase*, InterruptControlBase* interrupt) {
                                    // The event covers other interrupt controls too; the cast lets
                                    // only a PostureBreak through, and a null pointer fails it as
                                    // well.
                                    if (dynamic_cast<Character::Interrupt::PostureBreak*>(interrupt)) action();
                                  }));
        break;
      default: break;
    }
    return;
  }

  if (inputEvent) {
    auto* input = Ravik::InputSystem::InputController::GetInstance();
    if (!input) {
      Engine::Log::Warning(std::string("Narrative_View: no input controller; ") + std::string(ConditionName(condition)) +
                           " has nothing to listen to.");
      return;
    }
    using Ravik::InputSystem::DragEventData;
    auto& out = skillUseUnsubscribers;
    // The time scale is read when the input arrives, not when the listener is added, so the same
    // listener ignores input at normal speed and reacts once time is slowed.
    auto frozen = [action] {
      if (Frozen()) action();
    };
    switch (condition) {
      case EC::OnHold: out.push_back(SubscribeTo(input, input->OnHoldTrigger, action)); break;
      case EC::OnHoldFreezed: out.push_back(SubscribeTo(input, input->OnHoldTrigger, frozen)); break;
      case EC::OnDragFreezed:
        // Drag and swipe are separate events that both satisfy this condition, so each needs its
        // own subscription and its own removal action.
        out.push_back(SubscribeTo(input, input->OnDrag, [frozen](const DragEventData&, bool) { frozen(); }));
        out.push_back(SubscribeTo(input, input->OnSwipe, [frozen](float) { frozen(); }));
        break;
      case EC::OnClickFreezed:
        out.push_back(SubscribeTo(input, input->OnStartUI, [frozen](Engine::Vector2) { frozen(); }));
        break;
      case EC::OnSwipeFreezed: out.push_back(SubscribeTo(input, input->OnSwipe, [frozen](float) { frozen(); })); break;
      default: break;
    }
    return;
  }

  // Skill starts of the player's team.
  auto* project = dynamic_cast<GamePlaySystem_Project*>(system);
  if (!project || project->playerDict.empty()) {
    Engine::Log::Warning(
        "Narrative_View: GamePlaySystem instance is not a GamePlaySystem_Project or has no playerDict; cannot "
        "subscribe to OnUseSkill player events.");
    return;
  }
  // A task brings its own skill id; the view's condition uses the one in param. A missing task
  // record gives -1, which means any skill.
  const int target = asTask ? (param.taskTrackingDataList.Find(condition)
                                   ? param.taskTrackingDataList.Find(condition)->targetSkillID
                                   : -1)
                            : param.targetSkillID;
  // The view's own condition takes any skill for an id of 0 or less, a task for one below 0.
  const bool anySkill = asTask ? target < 0 : target <= 0;
  // Covers the characters in playerDict at this moment; one added afterwards is not heard until
  // the view is set up again.
  for (const auto& [instanceID, character] : project->playerDict) {
    CharacterBase* c = character.get();
    BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
    if (!buffs) continue;
    Engine::Ref<CharacterBase> who(c);
    skillUseUnsubscribers.push_back(SubscribeTo(buffs, buffs->OnTriggerEvent, [who, target, anySkill, action](int code) {
      // lastSkillID is read while the event is being handled, so it must already name the starting
      // skill. With a target of 12, a start with lastSkillID 7 is ignored and one with 12 runs the
      // action.
      if (code != BuffSystem::TriggerEventKey::OnSkillStart || !who) return;
      if (anySkill || who->lastSkillID == target) action();
    }));
  }
}

void Narrative_View::CleanupSkillUseListeners() {
  // The list is emptied before the removals run, so a nested call finds nothing to remove twice.
  // Each removal has its own try block, so one that throws does not leave the rest subscribed.
  // Despite its name, the list holds battle and input listeners as well.
  auto removals = std::move(skillUseUnsubscribers);
  skillUseUnsubscribers.clear();
  for (auto& remove : removals) {
    try {
      if (remove) remove();
    } catch (const std::exception& e) {
      Engine::Log::Warning(std::string("Narrative_View: a listener could not be removed: ") + e.what());
    }
  }
}

void Narrative_View::KillTimers() {
  if (timeOut_) timeOut_->Kill();
  if (buttonDelay_) buttonDelay_->Kill();
  // Dropping the references makes a second call harmless; Setup, OnUpdate and the closing methods
  // all call this.
  timeOut_ = {};
  buttonDelay_ = {};
}

// ---------------------------------------------------------------- entries

void Narrative_View::OnUpdate(NarrativeEntry& entry) {
  // One time-out and one button timer at a time: an entry's own end when it moves on or shows again.
  KillTimers();
  Engine::Ref<Narrative_View> self(this);
  // Decides whether the entry waits for a tap or moves on by time. param.pauseGame is tested here
  // because Setup pauses the game only after the first entry has been shown.
  if (param.pauseGame || !BattleRunning() || Ravik::GamePlay::TimeScaleController::IsGamePaused) {
    ShowButtonObject(true);
    // The button stays blocked for preDelay (0.3 by default), so a tap aimed at the previous entry
    // does not skip this one.
    if (button) button->interactable = false;
    buttonDelay_ = Engine::Ref<RavikCommon::CoroutineReceiver>(RavikCommon::CoroutineReceiver::Register(
        [self] {
          if (self && !self->killed_ && self->button) self->button->interactable = true;
        },
        param.preDelay, true));
  } else {
    ShowButtonObject(false);
    // The time-out goes through OnClick, so with a counter set it adds one step, just as a tap
    // does.
    timeOut_ = Engine::Ref<RavikCommon::CoroutineReceiver>(RavikCommon::CoroutineReceiver::Register(
        [self] {
          if (self && !self->killed_) self->OnClick();
        },
        param.timeOut, true));
  }

  if (speakerIcon) {
    // Either lookup may come back null; the icon path is then empty and skips SingleSprite.
    auto data = Data::AccountSource::Get().GetCharacterData(entry.speakerID);
    auto resource = data ? data->ResourceData() : nullptr;
    const std::string icon = resource ? resource->iconPath : std::string();
    // A portrait address names a whole picture (its PNG), an atlas sprite passes through.
    speakerIcon->SetSprite(icon.empty() ? std::string() : ItemWidgetParts::SingleSprite(icon));
  }

  UpdateContent(entry.content);

  // An index outside the list falls back to the first position, not the nearest: with three
  // positions, 3 becomes 0. The corrected value is stored in the entry. An empty list also gives
  // 0, hence the separate check before indexing.
  if (entry.popUpYPosIndex < 0 || entry.popUpYPosIndex >= static_cast<int>(popUpYPosList.size())) entry.popUpYPosIndex = 0;
  if (narrativePopUpRectTrans && !popUpYPosList.empty())
    narrativePopUpRectTrans->SetAnchoredPosition({0, popUpYPosList[static_cast<std::size_t>(entry.popUpYPosIndex)]});
}

void Narrative_View::UpdateContent(const std::string& content) {
  if (!contentLabel) return;
  contentLabel->SetText(content);
  // Without a counter only the plain text is set; the rows for sub-tasks are neither filled nor
  // hidden.
  if (param.finishCount == -1) return;
  contentLabel->SetText(content + " " + std::to_string(finishCounter) + " / " + std::to_string(param.finishCount));
  SetParentShown(contentLabel.get(), param.display);
  // Hides every row first, so rows left from a longer list do not stay visible.
  for (auto& label : subContentLabel) SetParentShown(label.get(), false);
  std::size_t next = 0;
  // Tasks fill the labels in dictionary order. Hidden tasks use no label, while a null label still
  // uses up its place; tasks beyond the last label are not listed.
  for (const auto& [condition, task] : param.taskTrackingDataList) {
    if (!task.display) continue;
    if (next >= subContentLabel.size()) break;
    Engine::Text* label = subContentLabel[next++].get();
    if (!label) continue;
    SetParentShown(label, true);
    const std::string name = task.overrideDisplayName.empty() ? std::string(ConditionName(condition)) : task.overrideDisplayName;
    const std::string title = Translate::T("Tutorial/" + name);
    // A finished task shows its target on both sides, so a count of 7 for a target of 5 reads 5 /
    // 5.
    if (task.currentCount >= task.finishCount)
      label->SetText(Engine::Format("<color=grey>{0}: {1} / {2}</color>", title, task.finishCount, task.finishCount));
    else
      label->SetText(Engine::Format("{0}: {1} / {2}", title, task.currentCount, task.finishCount));
  }
}

// One step forward, whatever caused it. With a finishCount of 3, the first two calls show 1 / 3
// and 2 / 3 and stop there, the third shows 3 / 3 and goes on, and a fourth returns at once.
void Narrative_View::OnClick() {
  if (killed_ || !collection) return;
  if (param.finishCount != -1) {
    if (finishCounter >= param.finishCount) return;  // counted out already
    ++finishCounter;
    collection->UpdateCurrent();
    // killed_ is tested again because the refresh runs the collection's code, which holds a
    // callback that can close the view.
    if (killed_ || finishCounter < param.finishCount) return;
  }
  Engine::Ref<Narrative_View> self(this);
  auto next = [self] {
    if (self && !self->killed_ && self->collection) self->collection->GoNext();
  };
  if (param.finishAnimation) PlayFinishAnimation(next);
  else next();
}

// ---------------------------------------------------------------- animations

void Narrative_View::PlayStartAnimation(std::function<void()> onComplete) {
  // Without a canvas group there is nothing to move, but the callback still runs so the caller is
  // not left waiting.
  if (!canvasGroup) {
    if (onComplete) onComplete();
    return;
  }
  // Stops a slide or fade still running on the group, which would fight over position and alpha.
  // Alpha is then put back to 1 because the finish animation fades it to 0.
  Engine::Tween::Kill(canvasGroup.get());
  canvasGroup->alpha = 1;
  canvasGroup->gameObject()->SetActive(true);
  Engine::Transform* t = canvasGroup->transform();
  Engine::Vector3 local = t->localPosition();
  // Starts three screen widths to the left, for example at -5760 on a screen 1920 wide, and slides
  // to 0.
  local.x = -3.0f * static_cast<float>(Engine::Screen::width());
  t->SetLocalPosition(local);
  auto tween = Engine::Tween::LocalMoveX(t, 0, 0.3f).SetEase(Engine::Ease::EaseInBack).SetUpdate(true).SetTarget(canvasGroup.get());
  if (onComplete) tween.OnComplete(std::move(onComplete));
}

void Narrative_View::PlayFinishAnimation(std::function<void()> onComplete) {
  if (!finishImage) {
    if (onComplete) onComplete();
    return;
  }
  const bool paused = param.pauseGame;
  // For a pausing view the game resumes and the callback runs now, with the animation playing on
  // behind it; otherwise the callback waits for the end of the chain.
  if (paused) {
    if (paused_) {
      GameFlow::ResumePauseGame();
      paused_ = false;
    }
    if (onComplete) onComplete();
  }
  Engine::Ref<Narrative_View> self(this);
  Engine::Image* image = finishImage.get();
  image->gameObject()->SetActive(true);
  Engine::Transform* t = image->transform();
  // Left empty if the callback has already run, so it cannot run twice. The shared pointer lets
  // the nested lambdas pass on one callback.
  auto done = std::make_shared<std::function<void()>>(paused ? std::function<void()>() : std::move(onComplete));
  // Chain of steps: 0.04 up to scale 1.5, 0.5 back to 1.0, a wait of 2.0 and a fade of 0.5, about
  // 3.04 in total before the callback.
  Engine::Tween::Scale(t, 1.5f, 0.04f).SetEase(Engine::Ease::EaseOutBack).SetUpdate(true).SetTarget(image).OnComplete(
      [self, t, done] {
        // t is a bare pointer to the image's transform, so the image must still exist before t is
        // used.
        if (!self || !self->finishImage) return;
        Engine::Tween::Scale(t, 1.0f, 0.5f).SetEase(Engine::Ease::EaseInBack).SetUpdate(true).SetTarget(self->finishImage.get())
            .OnComplete([self, done] {
              if (!self) return;
              Engine::Tween::DelayedCall(
                  2.0f,
                  [self, done] {
                    if (!self) return;
                    auto finish = [self, done] {
                      if (!self) return;
                      if (self->finishImage) self->finishImage->gameObject()->SetActive(false);
                      if (*done) (*done)();
                    };
                    // Without a canvas group the fade is skipped and the chain ends here.
                    if (!self->canvasGroup) return finish();
                    Engine::UITween::Fade(self->canvasGroup.get(), 0, 0.5f)
                        .SetEase(Engine::Ease::EaseOutBack)
                        .SetUpdate(true)
                        .SetTarget(self->canvasGroup.get())
                        .OnComplete(finish);
                  },
                  true)
                  .SetTarget(self.get());
            });
      });
}

// ---------------------------------------------------------------- closing

void Narrative_View::Kill() {
  // The flag is set before anything else, so a callback below that leads back here returns at once
  // and OnComplete does not run twice.
  if (killed_) return;
  killed_ = true;
  KillTimers();
  if (paused_) {
    GameFlow::ResumePauseGame();
    paused_ = false;
  }
  CleanupSkillUseListeners();
  // Moved out and cleared before the call, because the callback may itself touch this view. It
  // runs before the pop-up closes, so Open can still find the view at that point.
  if (auto onComplete = std::move(OnComplete)) {
    OnComplete = nullptr;
    onComplete();
  }
  RavikCommon::ViewController::ClosePopupView(this);
}

// The view can also be dismissed without Kill, so listeners and timers are dropped here too; after
// Kill both calls find nothing to do.
void Narrative_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  CleanupSkillUseListeners();
  KillTimers();
  View::Dismiss(std::move(onComplete), nextViewID);
}

void Narrative_View::OnDestroy() {
  CleanupSkillUseListeners();
  KillTimers();
  // Stops tweens targeted at the view itself, such as the delayed call of the finish animation.
  // Those targeted at the image or canvas group rely on the Ref checks in their callbacks.
  Engine::Tween::Kill(this);
  View::OnDestroy();
}

// ---------------------------------------------------------------- statics

void Narrative_View::CompleteStep(EndCondition endCondition) {
  Narrative_View* view = Open();
  if (view && !view->killed_ && view->param.endCondition == endCondition) view->OnClick();
}

void Narrative_View::OnCompleteTaskTrackingData(EndCondition endCondition) {
  Narrative_View* view = Open();
  if (!view || view->killed_) return;
  Param::TaskTrackingData* task = view->param.taskTrackingDataList.Find(endCondition);
  if (!task) return;
  // Stops at the largest int, since overflowing a signed int is undefined behaviour.
  if (task->currentCount < std::numeric_limits<int>::max()) ++task->currentCount;
  // Tested for equality, so the callback runs on reaching the target and not beyond: with a
  // finishCount of 2 the second event runs it and the third does not. It is called through a copy,
  // because it may close or set up the view again and so replace the task that holds it.
  if (task->currentCount == task->finishCount)
    if (auto onComplete = task->OnComplete) onComplete();
  NarrativeCollection::UpdateContent();
}

// Goes through Kill, so the view's OnComplete still runs and a pause it made is lifted.
void Narrative_View::DismissAll() {
  if (Narrative_View* view = Open()) view->Kill();
}

void Narrative_View::CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming triggerTiming,
                                          std::function<void()> callbackAction) {
  // Each early exit runs the callback through this, so the caller continues when no dialogue is
  // shown. It refers to callbackAction and must not be used after the move at the end.
  auto finish = [&callbackAction] {
    if (callbackAction) callbackAction();
  };
  const auto setting = RuntimeData::InstanceExist() ? RuntimeData::Setting() : nullptr;
  if (!setting || !setting->enableCharacterDialogue) return finish();
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  if (!db) return finish();
  const auto* rows = db->CharacterTheaterDialogueDataDict().Find(triggerTiming);
  if (!rows || rows->empty()) return finish();

  std::string theaterID;
  std::vector<int> playerCharacterIDs;
  // Without a battle the theater id and the character list stay empty, and the pick is made with
  // those.
  if (GamePlaySystem* system = GamePlaySystem::GetInstance()) {
    theaterID = system->TheaterID();
    for (const auto& [instanceID, character] : system->playerDict)
      if (character && character->characterData) playerCharacterIDs.push_back(character->characterData->id);
  }
  auto picked = Data::CharacterTheaterDialogueData::PickDialogue(*rows, theaterID, playerCharacterIDs,
                                                                 Ravik::GamePlay::PresentationRandom());
  if (!picked) return finish();
  // From here the callback belongs to the dialogue, so finish is not called on this path.
  picked->ShowDialogue(std::move(callbackAction));
}

}  // namespace Game

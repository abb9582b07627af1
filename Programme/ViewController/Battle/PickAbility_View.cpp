/*
 * Runs the pop-up in which the player chooses one of the rolled abilities, by tapping an arc or by
 * dragging a needle towards it. SetupRoll fills runtimeAbilityDataList and the arcs; taps and
 * drags both lead to OnUnitSelected, which stores pickedAbility, and OnConfirm hands that to the
 * OnAbilityPicked callback and closes the view. Arc indices are -1, 0 and 1, one less than the
 * position in the lists. Once confirmed_ is set, drags, rerolls and further confirms are ignored.
 * Drag listeners are added in AfterShow and removed in Dismiss or OnDestroy, whichever comes
 * first.
 */
#include "Programme/ViewController/Battle/PickAbility_View.h"

#include <cfenv>
#include <cmath>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// Accepts null, so callers can pass a reference that the scene leaves unset without testing it
// first.
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
// Without user data the answer is false, which sends a reroll down the rewarded video path.
bool SkipsAds() {
  auto user = RuntimeData::GetInstance().userData();
  return user && user->IsSkipAds();
}
}  // namespace

int PickAbility_View::DialStep(Engine::Vector2 start, Engine::Vector2 p) {
  // atan2 measures from the right, so 90 is taken off to make straight up zero. Each step is 30
  // degrees, positive to the right: a drag up gives 0, one to the right gives -90 / -30 = 3, one
  // to the left -3, and one straight down -180 / -30 = 6.
  const float angle = std::atan2(p.y - start.y, p.x - start.x) * 57.29578f - 90.0f;
  // Nearest integer, halves to even (the default rounding mode).
  return static_cast<int>(std::nearbyint(angle / -30.0f));
}

AbilityPtr PickAbility_View::AbilityAt(int index) const {
  // Index -1 is list position 0, so the middle arc, index 0, is position 1. An index outside the
  // list, as with a short roll, gives null rather than an invalid access.
  const int p = index + 1;
  return p >= 0 && p < static_cast<int>(runtimeAbilityDataList.size()) ? runtimeAbilityDataList[p] : nullptr;
}

PickAbilityArc* PickAbility_View::ArcAt(int index) const {
  const int p = index + 1;
  return p >= 0 && p < static_cast<int>(unitList.size()) ? unitList[p].get() : nullptr;
}

void PickAbility_View::Setup(const std::any& given) {
  // The pointer form of any_cast returns null on another type instead of throwing, so both
  // accepted types can be tried in turn. If neither matches, param keeps what it had.
  if (const auto* flowParam = std::any_cast<PickAbilityViewParameter>(&given)) {
    param = Parameter{flowParam->OnAbilityPicked, flowParam->abilitySystem, 3};
  } else if (const auto* p = std::any_cast<Parameter>(&given)) {
    param = *p;
  }
  SetupRoll();
}

void PickAbility_View::SetupRoll() {
  // A reroll runs through here as well, so the panel is turned back and the old list emptied
  // before new abilities arrive.
  if (rotationPanelRoot) rotationPanelRoot->SetLocalEulerAngles({0, 0, 0});
  runtimeAbilityDataList.clear();
  if (param.abilitySystem)
    for (auto& a : param.abilitySystem->Roll(3)) runtimeAbilityDataList.push_back(a);
  // Each roll starts with nothing selected and no arc under the needle.
  currentIndex = kNoArc;
  pickedAbility.reset();

  // The callbacks below can run after the view is gone. They capture a Ref and test it instead of
  // using a bare this.
  Engine::Ref<PickAbility_View> self(this);
  for (size_t i = 0; i < unitList.size(); ++i) {
    PickAbilityArc* arc = unitList[i].get();
    if (!arc) continue;
    const bool has = i < runtimeAbilityDataList.size();
    // Arcs beyond the roll are hidden rather than showing an earlier roll.
    arc->gameObject()->SetActive(has);
    if (!has) continue;
    // The position i becomes the arc index i - 1, the form AbilityAt and ArcAt expect. A tap is
    // ignored while a drag is in progress, so one gesture cannot select twice.
    arc->Setup(static_cast<int>(i) - 1, runtimeAbilityDataList[i], [self](AbilityPtr ability, PickAbilityArc* a) {
      if (self && !self->isDragged) self->OnUnitSelected(std::move(ability), a);
    });
    arc->EnableButton();
  }
  // Shows the text of the middle ability as a preview only. pickedAbility stays empty, which is
  // why the confirm button is switched off just below.
  Refresh(AbilityAt(0));

  if (confirmButton) confirmButton->Setup([self] {
      if (self) self->OnConfirm();
    });
  SwitchConfirmButton(false);
  if (rerollButton) rerollButton->Setup(Translate::Get("UI/Reroll"), [self] {
      if (self) self->AskReRoll();
    });
  isRerollAvailable = param.rerollCount > 0;
  WriteRerollLabel();
  SetReroll(isRerollAvailable);
  // The blocker stays up until AfterShow hides it. ReRoll has to hide it itself, because no second
  // show follows.
  SetShown(block.get(), true);

  if (TutorialManager::IsInTutorial()) {
    if (Narrative_View* narrative = Narrative_View::Open()) {
      // Takes over what the narrative would have run at its end; OnConfirm runs it after the pick.
      // A moved-from std::function has an unspecified content, so it is set to null before the
      // narrative is closed.
      OnComplete = std::move(narrative->OnComplete);
      narrative->OnComplete = nullptr;
      ViewController::ClosePopupView(narrative);
    }
  }
  if (abilityContentLabel && !AbilityAt(0)) abilityContentLabel->SetText(Translate::T("UI/SelectAbilityInstruction"));
  // The stored flag only decides whether the instruction is visible right away. The call
  // registered below ends in SetupInstruction as well and shows it even to a player who has seen
  // it.
  if (Engine::PlayerPrefs::GetInt(TutorialPickAbilityKey, 0) != 0)
    SetShown(instructionRoot.get(), false);
  else
    SetupInstruction();
  RavikCommon::CoroutineReceiver::Register([self] {
    if (self) self->SetupInstruction();
  }, 2.0f, true);
  if (runtimeAbilityDataList.empty()) {
    // Nothing on offer: the run goes on without a pick, and the pop-up closes unseen once shown.
    Engine::Log::Info("PickAbility_View: nothing to roll; closing without a pick");
    // Set before the callback runs, so no later tap, drag or reroll can act on the empty roll.
    confirmed_ = true;
    nothingOnOffer_ = true;
    if (auto* g = gameObject()->GetComponent<Engine::CanvasGroup>()) {
      g->alpha = 0;
      g->blocksRaycasts = false;
    }
    // The callback receives null here, so it must accept a missing ability.
    if (param.OnAbilityPicked) param.OnAbilityPicked(nullptr);
  }
}

void PickAbility_View::WriteRerollLabel() {
  if (!rerollLabel) return;
  // The icon tells which path AskReRoll will take. The number is what remains: after the first of
  // three rerolls the label ends in 2/3.
  const std::string sprite = SkipsAds() ? "\"NoAdsIcon\"" : "\"WatchAdsIcon\"";
  rerollLabel->SetText("<sprite name=" + sprite + ">" + std::to_string(param.rerollCount) + "/3");
}

void PickAbility_View::Show(std::function<void()> onComplete) {
  if (rerollAnimation) rerollAnimation->Play("SkillAppearAnimation");
  // Hidden before the base starts the entrance; AfterShow fades it in again.
  if (abilityContentCanvasGroup) abilityContentCanvasGroup->alpha = 0;
  PickAbilityViewBase::Show(std::move(onComplete));
}

void PickAbilityViewBase::Show(std::function<void()> onComplete) {
  if (bgCanvasGroup) {
    bgCanvasGroup->alpha = 0;
    Engine::UITween::Fade(bgCanvasGroup.get(), 1, 0.25f).SetUpdate(true);
  }
  if (deviceRoot) {
    deviceRoot->SetAnchoredPosition({deviceRoot->anchoredPosition().x, -400});
    // The tween lambdas hold this raw pointer, so the device root must outlive them. It is also
    // set as the target, which lets Dismiss stop this tween.
    Engine::RectTransform* d = deviceRoot.get();
    Engine::Tween::To([d] { return d->anchoredPosition().y; },
                      [d](float y) { d->SetAnchoredPosition({d->anchoredPosition().x, y}); }, 0.0f, 0.2f)
        .SetEase(Engine::Ease::EaseOutQuart)
        .SetUpdate(true)
        .SetTarget(d);
  }
  // Runs at once, not at the end of the tweens: the device is still sliding in when the caller
  // continues.
  if (onComplete) onComplete();
}

void PickAbility_View::AfterShow() {
  View::AfterShow();
  if (nothingOnOffer_) {
    // Not yet listed as open while its show runs: closed as this view.
    ViewController::ClosePopupView(this);
    return;
  }
  SetShown(block.get(), false);
  // Listeners are added only now, so a drag during the show cannot select anything. The early
  // return above leaves them out for an empty roll.
  SetupInputEvent();
  if (abilityContentCanvasGroup) Engine::UITween::Fade(abilityContentCanvasGroup.get(), 1, 0.25f).SetUpdate(true);
}

void PickAbility_View::Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) {
  // Done before the exit animation, so that a drag can no longer change the selection while the
  // device slides out.
  CleanUpInputEvent();
  PickAbilityViewBase::Dismiss(std::move(onComplete), nextViewID);
}

void PickAbilityViewBase::Dismiss(std::function<void()> onComplete, ViewIdentifier) {
  // A closing pick takes no more touches: the battle goes on under its exit.
  if (auto* g = gameObject()->GetComponent<Engine::CanvasGroup>()) g->blocksRaycasts = false;
  if (confirmButton) confirmButton->SetEnabled(false);
  if (bgCanvasGroup) Engine::UITween::Fade(bgCanvasGroup.get(), 0, 0.25f).SetUpdate(true);
  if (!deviceRoot) {
    // With nothing to animate the completion still has to run, or the closing would never finish.
    if (onComplete) onComplete();
    return;
  }
  Engine::RectTransform* d = deviceRoot.get();
  // Stops an entrance that is still running, since two tweens would otherwise both write y. The
  // new one ends after 0.1 + 0.2 = 0.3 s, later than the 0.25 s background fade, so onComplete
  // runs with both finished.
  Engine::Tween::Kill(d);
  Engine::Tween::To([d] { return d->anchoredPosition().y; },
                    [d](float y) { d->SetAnchoredPosition({d->anchoredPosition().x, y}); }, -1200.0f, 0.2f)
      .SetEase(Engine::Ease::EaseInQuart)
      .SetDelay(0.1f)
      .SetUpdate(true)
      .SetTarget(d)
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void PickAbility_View::OnDestroy() {
  // Covers a view destroyed without Dismiss. After a normal dismissal this does nothing, because
  // hasDragToken_ is already false.
  CleanUpInputEvent();
  View::OnDestroy();
}

const std::string& PickAbilityViewBase::Description(const AbilityPtr& ability) {
  // The ability must not be null; Refresh checks that. The first text built for an id is reused
  // from then on, and an empty result is cached too.
  auto it = abilityDescCache.find(ability->id);
  if (it != abilityDescCache.end()) return it->second;
  const Data::BuffTextSource& source = Data::DataExtension::GetBuffTextSource();
  std::string text;
  auto group = source.GetBuffEntryListInGroup(ability->buffKey);
  // A key without a group is described as a single buff. A group is described by its name, but
  // only if the first entry carries exactly one; in other cases the text stays empty.
  if (!group || group->empty()) {
    const Data::BuffTextEntry entry = source.CreateBuffEntry(ability->buffKey);
    text = Data::DataExtension::GetTranslatedDescription(&entry, "00CCFF", -1, -1, 1);
  } else if (group->front().IsGroup() && group->front().buffGroupName.size() == 1) {
    text = Translate::T("Buff/" + group->front().buffGroupName.front());
  }
  return abilityDescCache.emplace(ability->id, std::move(text)).first->second;
}

void PickAbilityViewBase::Refresh(const AbilityPtr& ability) {
  // Null clears both labels and leaves the icon of the last ability in place.
  if (!ability) {
    if (abilityTitleLabel) abilityTitleLabel->SetText("");
    if (abilityContentLabel) abilityContentLabel->SetText("");
    return;
  }
  if (abilityTitleLabel) abilityTitleLabel->SetText(Translate::T(ability->NameKey()));
  if (abilityContentLabel) abilityContentLabel->SetText(Description(ability));
  LoadAbilityIcon(descImage.get(), ability->iconPath);
}

void PickAbilityViewBase::SwitchConfirmButton(bool on) {
  // The blocker is always the opposite of the button state, so both must be changed through this
  // method to stay in step.
  SetShown(confirmBlocker.get(), !on);
  if (confirmButton) confirmButton->SetEnabled(on);
}

void PickAbilityViewBase::SwitchRerollButton(bool on) {
  SetShown(rerollBlocker.get(), !on);
  if (rerollButton) rerollButton->SetEnabled(on);
}

void PickAbility_View::SetReroll(bool available) {
  // With no rerolls left the button is hidden, not just disabled. The animation plays in both
  // cases.
  SetShown(rerollButton.get(), available);
  if (available) SwitchRerollButton(true);
  if (rerollAnimation) rerollAnimation->Play("RerollSkillAnimation");
}

void PickAbility_View::SetupInstruction() {
  if (!instructionRoot) return;
  instructionRoot->gameObject()->SetActive(true);
  Engine::PlayerPrefs::SetInt(TutorialPickAbilityKey, 1);
  if (instructionArrow) {
    // This method can run more than once. Killing the old fade keeps endless loops from piling up
    // on the arrow.
    Engine::Tween::Kill(instructionArrow.get());
    Engine::UITween::Fade(instructionArrow.get(), 0.4f, 1.5f).SetLoops(-1, Engine::LoopType::Yoyo).SetUpdate(true);
  }
}

void PickAbility_View::EndTutorial() {
  SetShown(instructionArrow.get(), false);
  SetShown(instructionFinger.get(), false);
}

void PickAbility_View::OnUnitSelected(AbilityPtr ability, PickAbilityArc* arc) {
  // Null means that no arc is aimed at: the texts and highlights go, but pickedAbility is left as
  // it was.
  if (!ability) {
    Refresh(nullptr);
    for (auto& u : unitList)
      if (u) u->OnDeselect();
    return;
  }
  // A second tap on the selected arc counts as a confirm. During a drag this is off, because there
  // the release confirms.
  if (!isDragged && ability == pickedAbility) {
    OnConfirm();
    return;
  }
  pickedAbility = ability;
  SwitchConfirmButton(true);
  Refresh(ability);
  // The cast gives both branches of the conditional the type void, which the operator needs.
  for (auto& u : unitList)
    if (u) (u.get() == arc ? static_cast<void>(u->OnSelected()) : u->OnDeselect());
}

void PickAbility_View::OnConfirm() {
  // The run needs an ability: a confirm before any pick of this roll is refused.
  if (!pickedAbility || confirmed_) return;
  // Set before any callback, so a second tap, or a callback that leads back here, cannot hand out
  // two abilities.
  confirmed_ = true;
  SwitchConfirmButton(false);
  SwitchRerollButton(false);
  for (auto& u : unitList)
    if (u) u->DisableButton();
  // A local copy keeps the ability alive through the callback and for the key below, even if the
  // callback changes pickedAbility.
  const AbilityPtr picked = pickedAbility;
  if (param.OnAbilityPicked) param.OnAbilityPicked(picked.get());
  // The key is written once per ability, at its first pick. This comes before RefreshNewImage, so
  // the arcs are refreshed with the flag already stored.
  const std::string key = PickAbilityArc::GetPickedPrefKey(picked->key);
  if (Engine::PlayerPrefs::GetInt(key, 0) == 0) {
    Engine::PlayerPrefs::SetInt(key, 1);
    Engine::PlayerPrefs::Save();
  }
  for (auto& u : unitList)
    if (u) u->RefreshNewImage();
  // Moved into a local, so the continuation taken from the narrative runs at most once, and before
  // the view closes.
  if (auto done = std::move(OnComplete)) done();
  Kill();
}

void PickAbility_View::Kill() {
  ViewController::ClosePopupView(ViewIdentifier(kViewId));
  using S = TutorialManager::BattleSubStep;
  // The tutorial advances only from this exact sub-step; at other times closing the pop-up leaves
  // its progress alone.
  if (TutorialManager::IsInTutorial() && TutorialManager::CurrentBattleSubStep() == S::PickAbilityEnd) {
    TutorialManager::SetCurrentBattleSubStep(S::End);
    if (auto* view = GamePlay_View::Instance()) view->DismissAndShowTips(Translate::T("Tutorial/Battle_Portal"));
  }
}

void PickAbility_View::SetupInputEvent() {
  auto* input = Ravik::InputSystem::InputController::GetInstance();
  // The flag keeps a second call from adding another pair of listeners, whose tokens would
  // overwrite the first and leave those impossible to remove.
  if (!input || hasDragToken_) return;
  Engine::Ref<PickAbility_View> self(this);
  dragToken_ = input->AddListener_OnDrag([self](const Ravik::InputSystem::DragEventData& e, bool held) {
    if (self) self->OnDrag(e, held);
  });
  endToken_ = input->AddListener_OnEnd([self](Engine::Vector2 p) {
    if (self) self->OnEnd(p);
  });
  hasDragToken_ = true;
}

void PickAbility_View::CleanUpInputEvent() {
  if (!hasDragToken_) return;
  // Cleared even if the controller no longer exists, so repeated calls do nothing.
  hasDragToken_ = false;
  if (auto* input = Ravik::InputSystem::InputController::GetInstance()) {
    input->RemoveListener_OnDrag(dragToken_);
    input->RemoveListener_OnEnd(endToken_);
  }
}

void PickAbility_View::AskReRoll() {
  Engine::Ref<PickAbility_View> self(this);
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  // Development battles reroll at once, without a request or a video.
  if (battle && battle->gameSetting && battle->gameSetting->isDevelopment) {
    ReRoll();
    return;
  }
  if (SkipsAds()) {
    std::make_shared<API::API_RerollStone>(
        [self] {
          // The answer can come after the view is gone, hence the test. If the player confirmed in
          // the meantime, ReRoll refuses by itself.
          if (!self) return;
          self->ReRoll();
          AdvertisementManager::TrackingAdsEvent("RerollAbility");
        },
        [self] {
          if (self) self->ResetToIndex(0);
        })
        ->Request(true);
    return;
  }
  if (AdvertisementManager::IsRewardedVideoAvailable()) {
    AdvertisementManager::ShowRewardVideo(
        [self] {
          if (!self) return;
          self->ReRoll();
          AdvertisementManager::TrackingAdsEvent("RerollAbility");
        },
        "DefaultRewardVideo");
    return;
  }
  // No video is ready: no reroll is used up, the middle arc is selected, the panel settles and a
  // message tells the player why.
  ResetToIndex(0);
  SpinFinishShake(0, nullptr);
  GameController::ShowQuickMessage(Translate::Get("ServerErrorMessage/NoAvailableAds"));
}

void PickAbility_View::ReRoll() {
  // Tested again here because the request or the video takes time, and the state may have changed
  // since the button was pressed.
  if (confirmed_ || param.rerollCount <= 0) return;
  Refresh(nullptr);
  // Lowered before SetupRoll, which derives the button from it: the third reroll leaves 0 and
  // hides the button.
  --param.rerollCount;
  SetupRoll();
  if (rerollAnimation) rerollAnimation->Play("RerollSkillAnimation");
  SetShown(block.get(), false);
  WriteRerollLabel();
}

void PickAbility_View::ResetToIndex(int index) { OnUnitSelected(AbilityAt(index), ArcAt(index)); }

void PickAbility_View::SpinFinishShake(float targetRotation, std::function<void()> onComplete) {
  if (!rotationPanelRoot) {
    // The completion runs even without a panel, so a caller can rely on it.
    if (onComplete) onComplete();
    return;
  }
  Engine::Tween::LocalRotate(rotationPanelRoot.get(), {0, 0, targetRotation}, 0.2f)
      .SetEase(Engine::Ease::EaseOutBounce)
      .SetUpdate(true)
      .SetTarget(rotationPanelRoot.get())
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void PickAbility_View::OnDrag(const Ravik::InputSystem::DragEventData& dragEvent, bool) {
  if (confirmed_ || !rotationFinger) return;
  // Converted into the local space of the dial, so that start point, needle and debug marker share
  // one set of coordinates.
  const Engine::Vector3 local =
      rotationFinger->InverseTransformPoint({dragEvent.currentPosition.x, dragEvent.currentPosition.y, 0});
  const Engine::Vector2 p{local.x, local.y};
  if (!isDragged) {
    isDragged = true;
    startDragPos = p;
    // With no arc as the current one, the next event that gives a valid step selects its arc even
    // if it was current before.
    currentIndex = kNoArc;
    for (auto& u : unitList)
      if (u) u->OnDeselect();
    return;  // no direction yet
  }
  if (instructionArrow && instructionArrow->gameObject()->activeSelf()) EndTutorial();
  SetShown(instructionRoot.get(), false);
  // The same angle as in DialStep, unrounded, so the needle follows the finger smoothly while the
  // selection moves in steps.
  const float angle = std::atan2(p.y - startDragPos.y, p.x - startDragPos.x) * 57.29578f - 90.0f;
  if (rotationFinger->childCount() > 0) rotationFinger->GetChild(0)->SetLocalEulerAngles({0, 0, angle});
  if (debugImage) debugImage->transform()->SetLocalPosition({p.x, p.y, 0});
  int step = DialStep(startDragPos, p);
  if (step < -3 || step > 3) {
    OnUnitSelected(nullptr, nullptr);
    // Storing the step outside the range, such as 6 for a drag straight down, makes OnEnd skip the
    // confirm, so dragging down cancels the gesture.
    currentIndex = step;
    return;
  }
  // The whole upper half belongs to three arcs: steps 2 and 3 fall to the right one, -2 and -3 to
  // the left one. A drag to the right gives 3, becomes 1 and reads list position 2.
  step = std::clamp(step, -1, 1);
  // Drag events arrive in a stream; only a change of arc refreshes the texts and highlights.
  if (step != currentIndex) {
    Refresh(AbilityAt(step));
    OnUnitSelected(AbilityAt(step), ArcAt(step));
  }
  currentIndex = step;
}

void PickAbility_View::OnEnd(Engine::Vector2) {
  // Remembered before the reset, since a press without a drag must not confirm here.
  const bool wasDragged = isDragged;
  isDragged = false;
  if (wasDragged && currentIndex >= -3 && currentIndex <= 3 && pickedAbility) {
    OnConfirm();
    return;
  }
  // Without a confirm the needle swings back to upright. pickedAbility stays, so the confirm
  // button can still be used.
  if (rotationFinger && rotationFinger->childCount() > 0)
    Engine::Tween::LocalRotate(rotationFinger->GetChild(0), {0, 0, 0}, 0.2f)
        .SetEase(Engine::Ease::EaseOutBack)
        .SetUpdate(true)
        .SetTarget(rotationFinger->GetChild(0));
}

}  // namespace Game

/*
 * Draws the battle's skill controls and turns presses on them into character actions.
 * SkillControlButton binds to one SkillControl of a character: cooldown updates go through its
 * icon to the availability listener, and MP events refresh the cast count. A press arms the button
 * through isActive, and gestures from the input controller are then passed to the character until
 * MouseUp disarms it. MPBarCounter animates the same MP as segments, and SwitchCharacterButton
 * asks the battle system to change character. Since widgets register themselves with characters
 * and skills, each must release its old bindings before taking new ones and on destruction.
 */
#include "Programme/UI/GamePlay/GamePlaySkillWidgets.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/GamePlay/GamePlayStatusWidgets.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using Ravik::GamePlay::CharacterBase;
using Ravik::GamePlay::CharacterControl;
using Ravik::GamePlay::SkillControl;
using Ravik::InputSystem::InputController;
using Ravik::InputSystem::TriggerType;

namespace {
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
Engine::Transform* Parent(Engine::Component* c) { return c ? c->transform()->parent() : nullptr; }
// Any missing link, from the view to its status panel, gives null, which SetShown accepts.
MPBarCounter* ViewMPBar() {
  GamePlay_View* view = GamePlay_View::Instance();
  return view && view->playerStatusPanel ? view->playerStatusPanel->mpBar.get() : nullptr;
}
// Scaled uniformly into the parent's rectangle; z stays 1 so that the widget keeps a
// pointer-testable, invertible transform.
void FitScale(Engine::Component* c) {
  Common::FitScaleToParet(dynamic_cast<Engine::RectTransform*>(c->transform()), Parent(c));
  Engine::Vector3 s = c->transform()->localScale();
  s.z = 1;
  c->transform()->SetLocalScale(s);
}
// "n0": grouped, no decimals, rounded.
std::string N0(float v) { return Engine::FormatNumber(std::isfinite(v) ? v : 0.0f, "N0"); }
}  // namespace

// ------------------------------------------------------------------ usability listener

void CharacterIcon_SkillAvailableCallbackListener::Setup(CharacterIcon_GamePlay* icon, CharacterBase* c,
                                                         SkillControl* skill) {
  // The listener registers itself by pointer, so it must leave the old character before the
  // reference is overwritten; otherwise that character would go on sending it MP events.
  if (CharacterBase* old = character.get()) old->UnregisterAccumulateStatusEvent("MP", this);
  master = icon;
  character = c;
  skillCon = skill;
  if (c) c->RegisterAccumulateStatusEvent("MP", this);
  SetShown(fullFillEffectImage.get(), false);
  // Both flags are read straight from the skill, and one MP trigger is sent even without a change,
  // so that whatever hangs on the triggers starts in the right state. A null skill counts as not
  // usable.
  IsMpOK = skill && skill->IsMpSufficient();
  IsCDOK = skill && skill->IsCDEnd();
  (IsMpOK ? OnMPSufficientTrigger : OnMPInsufficientTrigger).Invoke();
  Check_CD_MP();
}

// The values passed in are ignored and the skill itself is asked. Triggers go out only when the
// answer changes, so MP rising further above the cost sends nothing new.
void CharacterIcon_SkillAvailableCallbackListener::OnValueUpdate(float, float) {
  const bool ok = skillCon && skillCon->IsMpSufficient();
  if (ok && !IsMpOK) OnMPSufficientTrigger.Invoke();
  if (!ok && IsMpOK) OnMPInsufficientTrigger.Invoke();
  IsMpOK = ok;
  Check_CD_MP();
}

void CharacterIcon_SkillAvailableCallbackListener::OnCDUpdate(float currentCD, float) {
  IsCDOK = currentCD <= 0;
  Check_CD_MP();
}

void CharacterIcon_SkillAvailableCallbackListener::Check_CD_MP() {
  const bool usable = IsCDOK && IsMpOK;
  if (!usable && IsSkillAvailble) OnSkillUnavailableTrigger.Invoke();
  if (usable && !IsSkillAvailble) {
    OnSkillAvailableTrigger.Invoke();
    if (GamePlay_View* view = GamePlay_View::Instance()) view->ShowSkillReadyTutorial();
  }
  IsSkillAvailble = usable;
}

// Sets the flag and sends the trigger without checking availability, which waits for the next MP
// or cooldown update.
void CharacterIcon_SkillAvailableCallbackListener::OnMpFullTrigger() {
  IsMpOK = true;
  OnMPSufficientTrigger.Invoke();
}

void CharacterIcon_SkillAvailableCallbackListener::OnMpNotFullTrigger() {
  OnMPInsufficientTrigger.Invoke();
  IsMpOK = false;
}

void CharacterIcon_SkillAvailableCallbackListener::PlayFullFillImageAnimation() {
  Engine::Image* image = fullFillEffectImage.get();
  if (!image) return;
  image->transform()->SetLocalScale({1, 1, 1});
  image->SetAlpha(1);
  SetShown(image, true);
  fullFillEffectSeq.Complete();
  Engine::Ref<Engine::Image> ref(image);
  fullFillEffectSeq = Engine::Sequence::Create();
  // The image grows to three times its size over 0.4 seconds, fades during the second half of
  // that, and is then hidden. The callback tests the reference because the image may be gone by
  // then.
  fullFillEffectSeq.Append(Engine::Tween::Scale(image->transform(), 3.0f, 0.4f).SetEase(Engine::Ease::EaseOutExpo))
      .Insert(0.2f, Engine::UITween::Fade(image, 0.0f, 0.2f))
      .AppendCallback([ref] {
        if (!ref) return;
        ref->SetAlpha(0);
        ref->gameObject()->SetActive(false);
      });
}

// The character holds a plain pointer to this listener, so it has to be unregistered before the
// object goes away.
void CharacterIcon_SkillAvailableCallbackListener::OnDestroy() {
  if (CharacterBase* c = character.get()) c->UnregisterAccumulateStatusEvent("MP", this);
  fullFillEffectSeq.Kill();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ icon

void CharacterIcon_GamePlay::Setup(CharacterControl* c, SkillControl* skill) {
  // Binds the icon to a skill. A null skill leaves the picture and the listener as they were and
  // just hides the cooldown view.
  character = c;
  skillCon = skill;
  if (skill && skill->skillData) SetupCharacterImage(skill->skillData->iconPath);
  SetShown(cdView.get(), false);
  if (skill) {
    IsCoolingDown = !skill->IsCDEnd();
    if (skillAvailableListener) skillAvailableListener->Setup(this, c, skill);
  }
  // Comes after the listener's setup, because EnableDie hides the objects in the listener's list.
  isDie = c && c->IsDead();
  if (isDie) EnableDie();
}

void CharacterIcon_GamePlay::SetupCharacterImage(const std::string& iconPath) {
  // An empty path keeps the current pictures.
  if (iconPath.empty()) return;
  // Only sprites of an atlas ("atlas:sprite") can be drawn; others keep the template's image.
  if (iconPath.find(':') == std::string::npos) {
    RavikCommon::EditorDebug::Log("Skill icon without atlas: " + iconPath);
    return;
  }
  if (characterImage) characterImage->SetSprite(iconPath);
  if (characterImage_Mono) characterImage_Mono->SetSprite(iconPath);
}

void CharacterIcon_GamePlay::SetCDViewVisible(bool visible) { SetShown(cdView.get(), visible); }

// Dims the icon and hides its cooldown view until DisableDie.
void CharacterIcon_GamePlay::EnableDie() {
  if (canvasGroup) canvasGroup->alpha = 0.3f;
  if (skillAvailableListener)
    for (auto& go : skillAvailableListener->objectList) SetShown(go.get(), false);
  // The view's state has to be saved before it is hidden, or DisableDie would restore it as hidden
  // each time. For the same reason a second call without a revival in between would lose the saved
  // state.
  cdViewDieCache = cdView && cdView->activeSelf();
  SetShown(cdView.get(), false);
  isDie = true;
}

void CharacterIcon_GamePlay::DisableDie() {
  if (canvasGroup) canvasGroup->alpha = 1;
  if (skillAvailableListener)
    for (auto& go : skillAvailableListener->objectList) SetShown(go.get(), true);
  SetShown(cdView.get(), cdViewDieCache);
  isDie = false;
}

// Covers the icon with a mask in 0.15 seconds, runs onHided while it is fully covered, uncovers it
// in another 0.15 and runs onEnd. Callers swap the content in onHided, where the change cannot be
// seen.
void CharacterIcon_GamePlay::PlayFillAnimation(std::function<void()> onHided, std::function<void()> onEnd) {
  fillSeq.Kill();
  Engine::Image* mask = fillMask.get();
  // Without a mask both callbacks run at once, so work that a caller placed in them, such as
  // binding a skill, still happens.
  if (!mask) {
    if (onHided) onHided();
    if (onEnd) onEnd();
    return;
  }
  mask->SetFillMethod(Engine::FillMethod::Horizontal);
  mask->SetFillOrigin(0);
  Engine::Ref<Engine::Image> ref(mask);
  fillSeq = Engine::Sequence::Create();
  fillSeq.Append(Engine::UITween::FillAmount(mask, 1.0f, 0.15f))
      .AppendCallback([ref, onHided = std::move(onHided)] {
        // The origin is flipped while the mask is full, when the change does not show, so the mask
        // drains towards the opposite side.
        if (ref) ref->SetFillOrigin(1);
        if (onHided) onHided();
      })
      .Append(Engine::UITween::FillAmount(mask, 0.0f, 0.15f))
      .AppendCallback([onEnd = std::move(onEnd)] {
        if (onEnd) onEnd();
      })
      .SetUpdate(true)
      .SetTarget(gameObject());
}

void CharacterIcon_GamePlay::OnCDUpdate(float currentCD, float maxCD) {
  // A dead icon ignores updates, since a starting cooldown would otherwise show the view that
  // EnableDie has hidden.
  if (isDie) return;
  if (currentCD > 0) {
    // The fill is the share still to wait: 3 of 12 seconds gives 0.25. A zero maximum gives 0
    // instead of a division by zero.
    if (cdFill) cdFill->SetFillAmount(maxCD > 0 ? currentCD / maxCD : 0.0f);
    // OnCDStart runs only on the first positive update of a cooldown. OnCDEnd below runs on every
    // update at zero or less, so its event's handlers must cope with repeats.
    if (!IsCoolingDown) {
      OnCDStart();
      IsCoolingDown = true;
    }
  } else {
    IsCoolingDown = false;
    OnCDEnd();
  }
  if (skillAvailableListener) {
    // The listener gets the result directly here, so availability follows each cooldown update
    // that reaches the icon.
    skillAvailableListener->IsCDOK = currentCD <= 0;
    skillAvailableListener->Check_CD_MP();
  }
}

void CharacterIcon_GamePlay::OnCDStart() {
  SetShown(cdView.get(), true);
  OnCDStartEngineEvent.Invoke();
}

void CharacterIcon_GamePlay::OnCDEnd() {
  SetShown(cdView.get(), false);
  OnCDEndEngineEvent.Invoke();
}

// ------------------------------------------------------------------ skill button

namespace {
// Made under `parent` and placed at its centre.
template <class T>
T* CreateCentred(Engine::Transform* parent) {
  // T has to declare a resource entry, as the first one supplies the ID. Null is passed on when
  // nothing could be created.
  T* made = RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (!made) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(made->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
  made->transform()->SetLocalScale({1, 1, 1});
  return made;
}
}  // namespace

SkillControlButton* SkillControlButton::CreateInstance(Engine::Transform* parent) {
  return CreateCentred<SkillControlButton>(parent);
}

void SkillControlButton::FitSizeToParent() {
  Common::FitSizeToParent(dynamic_cast<Engine::RectTransform*>(transform()));
}

void SkillControlButton::FitScaleToParet() { FitScale(this); }

// A skill with no trigger type counts as a tap skill.
bool SkillControlButton::IsTapSkill() const {
  return skillControl && (skillControl->triggerType == TriggerType::Tap || skillControl->triggerType == TriggerType::NONE);
}
bool SkillControlButton::IsHoldSkill() const { return skillControl && skillControl->triggerType == TriggerType::Hold; }
bool SkillControlButton::IsMouseDownSkill() const {
  return skillControl && skillControl->triggerType == TriggerType::Down;
}
// True while the skill is on, in which case presses and taps go to the running skill instead of
// starting it again.
bool SkillControlButton::TargetSkillIsActive() const { return skillControl && skillControl->skillOn; }

// Undoes the three bindings made in Setup: input, cooldown and MP. Clearing the token and
// mpSource_ means a second call finds no MP registration left to undo.
void SkillControlButton::Unbind() {
  if (InputController* input = InputController::GetInstance()) input->UnregisterInterface(this);
  if (SkillControl* old = skillControl.get()) old->OnCDUpdate.Unsubscribe(cdToken_);
  cdToken_ = 0;
  if (CharacterBase* c = mpSource_.get()) c->UnregisterAccumulateStatusEvent("MP", this);
  mpSource_ = nullptr;
}

// Points the button at one skill of a character. Unbind comes before any field is replaced,
// because it needs the old skill and character to unsubscribe from.
void SkillControlButton::Setup(CharacterControl* characterControl, int id) {
  gameObject()->SetActive(true);
  if (button) button->interactable = true;
  SetShown(ViewMPBar(), true);
  Unbind();
  if (characterIcon) characterIcon->SetCDViewVisible(false);
  SetShown(mpLabel.get(), true);
  skillID = id;
  character = characterControl;
  if (characterControl) {
    auto it = characterControl->skillControlDict.find(id);
    if (it != characterControl->skillControlDict.end())
      if (auto* found = dynamic_cast<SkillControl*>(it->second.get())) skillControl = found;
  }
  SkillControl* skill = skillControl.get();
  // Without a skill or character the button hides itself and the view's MP bar, and returns before
  // anything is subscribed.
  if (!skill || !characterControl) {
    if (label) label->SetText("ERROR");
    RavikCommon::EditorDebug::Log("skillControl is null on Character!!");
    if (button) button->interactable = false;
    gameObject()->SetActive(false);
    SetShown(ViewMPBar(), false);
    return;
  }
  if (characterIcon) characterIcon->Setup(characterControl, skill);
  if (label) {
    std::shared_ptr<Data::SkillData> row;
    // The fallback runs from the translated name, to the row's key if there is no translation, to
    // "Skill 7" for an id 7 with no row.
    auto db = RuntimeData::GetDatabase();
    // The skill's name term; its key where the language has no name for it.
    std::string text = "Skill " + std::to_string(id);
    if (db && db->SkillDataDict().TryGetValue(id, row) && row && !Translate::TryT("Character/SkillName_" + row->key, text))
      text = row->key;
    label->SetText(text);
  }
  Engine::Ref<SkillControlButton> self(this);
  // The callback holds a tested reference rather than the bare pointer, and its token is kept for
  // Unbind.
  cdToken_ = skill->OnCDUpdate.Subscribe([self](float cd, float max) {
    if (self) self->OnCDUpdate(cd, max);
  });
  // Has to follow the subscription, so that an update raised by this call reaches the button.
  skill->ForceUpdateCD(0);
  if (characterControl->rig) characterControl->rig->defaultSkillID = id;
  if (InputController* input = InputController::GetInstance()) input->RegisterInterface(this);
  characterControl->RegisterAccumulateStatusEvent("MP", this);
  mpSource_ = characterControl;
  const float maxMP = characterControl->characterData ? float(characterControl->characterData->maxMP) : 0.0f;
  // Starts the count as if MP were full: a maximum of 100 at cost 20 shows "5/5" until the first
  // MP event brings the real value.
  WriteCasts(maxMP, maxMP);
  if (onPointerDownRecevier)
    onPointerDownRecevier->Setup([self] {
      if (!self) return;
      if (TutorialManager::IsInTutorial() &&
          TutorialManager::CurrentStep() == TutorialManager::TutorialStep::SkillTutorial)
        if (GamePlay_View* view = GamePlay_View::Instance()) view->EndSkillTutorial();
      self->isActive = true;
    });
}

// Binds the new skill at the moment the icon is covered. The button is blocked until then, and
// Setup enables it again.
void SkillControlButton::SetupWithAnimation(CharacterControl* characterControl, int id) {
  if (button) button->interactable = false;
  Engine::Ref<SkillControlButton> self(this);
  // The character may disappear during the fill. Setup then receives null and takes its error
  // branch.
  Engine::Ref<CharacterControl> who(characterControl);
  auto bind = [self, who, id] {
    if (self) self->Setup(who.get(), id);
  };
  if (characterIcon)
    characterIcon->PlayFillAnimation(bind, nullptr);
  else
    bind();
}

// Writes how many casts the MP pays for, out of the maximum. With 50 of 100 MP at cost 20, 2.5 is
// cut to 2 and the label reads "2/5".
void SkillControlButton::WriteCasts(float value, float max) {
  if (!mpLabel || !skillControl || !skillControl->skillData) return;
  const float cost = skillControl->skillData->mpCost;
  // A cost of zero or less has no meaningful count, so the label keeps its text; the check also
  // prevents dividing by zero.
  if (!(cost > 0)) return;
  mpLabel->SetText(std::to_string(static_cast<long long>(std::floor(value / cost))) + "/" + N0(max / cost));
}

void SkillControlButton::OnValueUpdate(float value, float max) { WriteCasts(value, max); }

// The icon handles the cooldown display when there is one; the button's own fill and label serve
// only without it.
void SkillControlButton::OnCDUpdate(float currentCD, float maxCD) {
  if (characterIcon) {
    characterIcon->OnCDUpdate(currentCD, maxCD);
    return;
  }
  if (currentCD > 0) {
    if (cdFill) cdFill->SetFillAmount(maxCD > 0 ? currentCD / maxCD : 0.0f);
  } else {
    SetShown(cdLabel.get(), false);
  }
}

void SkillControlButton::OnPointerDown() { isActive = true; }

// The gate for most gestures: the press must have begun on this button, and the character must be
// accepting input. The input controller's gestures are not tied to a widget, so without isActive a
// press elsewhere would work the skill too.
bool SkillControlButton::Receiving() const { return isActive && character && character->isReceivingInput; }

// A running skill gets the press itself. Otherwise only a skill triggered by Down starts here; Tap
// and Hold skills wait for their own gesture.
void SkillControlButton::MouseDown() {
  if (!Receiving()) return;
  if (TargetSkillIsActive())
    character->MouseDown();
  else if (IsMouseDownSkill())
    character->ForceSkillAttack(skillID, true);
}

// Skips the isReceivingInput test, so a running skill still learns of the release if input was
// shut off during the press. The button is disarmed in every case, and later gestures are dropped
// until the next press.
void SkillControlButton::MouseUp(Engine::Vector2 lastPos) {
  if (isActive && character && TargetSkillIsActive()) character->MouseUp(lastPos);
  isActive = false;
}

void SkillControlButton::MouseStationary(float heldTime, bool isDragged) {
  if (Receiving()) character->MouseStationary(heldTime, isDragged);
}

// A tap starts a tap skill that is off and then passes the tap on. If the skill is already on, the
// tap is passed on whatever its trigger type.
void SkillControlButton::Tap() {
  if (!Receiving()) return;
  if (!TargetSkillIsActive()) {
    if (!IsTapSkill()) return;
    character->ForceSkillAttack(skillID, true);
  }
  // Tested again because ForceSkillAttack has run since the check in Receiving.
  if (character) character->Tap();
}

void SkillControlButton::Drag(const DragEventData& dragEvent, bool isHeld) {
  if (!Receiving() || !IsHoldSkill()) return;
  // A drag reaches the character only during its attack state, so dragging before the hold skill
  // has started does nothing.
  auto* state = character->CurrentState();
  if (state && state->StateName() == Ravik::GamePlay::CharacterState::StateName_Attack)
    character->Drag(dragEvent, isHeld);
}

// Starts the skill once the hold is recognised, then tells the character, so that the started
// skill can react to the same gesture.
void SkillControlButton::HoldTrigger() {
  if (!Receiving() || !IsHoldSkill()) return;
  character->ForceSkillAttack(skillID, true);
  if (character) character->HoldTrigger();
}

void SkillControlButton::Hold(float heldTime, bool isDragged) {
  if (Receiving() && IsHoldSkill()) character->Hold(heldTime, isDragged);
}

void SkillControlButton::HoldRelease(float heldTime) {
  if (Receiving() && IsHoldSkill()) character->HoldRelease(heldTime);
}

void SkillControlButton::OnDestroy() {
  Unbind();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ MP bar

void MPBarCounter::Setup(CharacterBase* cb) {
  // Moves the MP registration from the old character to the new one. A null character leaves the
  // bar registered nowhere.
  if (CharacterBase* old = character.get()) old->UnregisterAccumulateStatusEvent("MP", this);
  character = cb;
  if (!cb) return;
  cb->RegisterAccumulateStatusEvent("MP", this);
  // Pretends the last value was full, so Refresh animates from a full bar down to the current MP.
  // At full MP it sees no change and leaves the segments alone.
  cachedMp = cb->characterData ? float(cb->characterData->maxMP) : 0.0f;
  Refresh();
}

void MPBarCounter::OnValueUpdate(float value, float max) {
  if (OnValueUpdateEvent) OnValueUpdateEvent(value, max);
  Refresh();
}

void MPBarCounter::OnTrigger(int triggerCount) {
  if (OnTriggerEvent) OnTriggerEvent(triggerCount);
}

// Cancels the delayed deactivations, which would otherwise hide segments that have since been
// filled again.
void MPBarCounter::StopHides() {
  for (auto& [i, hide] : diableMpImageDict) hide.Kill();
  diableMpImageDict.clear();
}

// The name given to the tween lets Refresh find and kill it before starting another on the same
// segment. Callers must have checked that the image exists.
void MPBarCounter::FillTween(int i, float from, float to) {
  Engine::Image* image = mpImage[i].get();
  image->SetFillAmount(from);
  Engine::UITween::FillAmount(image, to, 0.3f).SetId("FillTween" + std::to_string(i)).SetTarget(image);
}

// Compares the current MP with the last drawn value and animates the segments in between. With 5
// segments and a maximum of 100, a drop from 90 to 50 gives prevFull 4, curFull 2 and both parts
// 0.5: segments 0 and 1 stay full, 2 drains to half, 3 drains from full and 4 from half, and the
// last two are then hidden.
void MPBarCounter::Refresh() {
  CharacterBase* c = character.get();
  const int n = static_cast<int>(mpImage.size());
  if (!c || n == 0) return;
  const float cur = c->CurrentMPValue(), prev = cachedMp;
  // An unchanged value returns before anything is stopped, so animations in progress run on.
  if (prev == cur) return;
  StopHides();
  const float maxMP = c->characterData ? float(c->characterData->maxMP) : 0.0f;
  // Without a positive maximum there are no segment sizes to work out, so the value is only
  // remembered.
  if (!(maxMP > 0)) {
    cachedMp = cur;
    return;
  }
  // MP per segment. The full counts are whole segments, and the parts are the filled share of the
  // segment after them.
  const float seg = maxMP / n;
  const int prevFull = static_cast<int>(std::floor(prev / maxMP * n));
  const int curFull = static_cast<int>(std::floor(cur / maxMP * n));
  const float prevPart = std::fmod(prev, seg) / seg, curPart = std::fmod(cur, seg) / seg;
  if (mpText) mpText->SetText("<b>" + std::to_string(curFull) + "</b><size=20>/" + std::to_string(n) + "</size>");
  for (int i = 0; i < n; ++i) {
    Engine::Image* image = mpImage[i].get();
    if (!image) continue;
    Engine::Tween::KillById("FillTween" + std::to_string(i));
    Engine::Tween::KillById("HideDelay" + std::to_string(i));
    auto playFX = [&] {
      if (i < static_cast<int>(mpFX.size()) && mpFX[i]) mpFX[i]->Play();
    };
    if (cur > prev) {
      // While rising, segments that were already full are set without animation.
      if (i < prevFull) {
        SetShown(image, true);
        image->SetFillAmount(1);
      } else if (i > curFull || (i == curFull && curPart == 0)) {
        SetShown(image, false);
      } else {
        SetShown(image, true);
        playFX();
        // Filling starts from the old part in the segment that was partly full and from 0 in those
        // after it. Going from 50 to 90, segment 2 runs from 0.5 to 1, 3 from 0 to 1 and 4 from 0
        // to 0.5.
        if (i < curFull)
          FillTween(i, i == prevFull ? prevPart : 0.0f, 1.0f);
        else
          FillTween(i, prevFull < curFull ? 0.0f : prevPart, curPart);
      }
    } else {
      if (i < curFull) {
        SetShown(image, true);
        image->SetFillAmount(1);
      } else if (i > prevFull || (i == prevFull && prevPart == 0)) {
        SetShown(image, false);
      } else {
        SetShown(image, true);
        playFX();
        // These segments end up empty, so they are also deactivated, after 0.6 seconds, which
        // leaves the 0.3 second drain time to finish.
        if (curPart == 0 || i > curFull) {
          if (!diableMpImageDict.contains(i)) {
            Engine::Ref<MPBarCounter> self(this);
            diableMpImageDict[i] = Engine::Tween::DelayedCall(0.6f, [self, i] {
              if (!self) return;
              if (auto& img = self->mpImage[i]) img->gameObject()->SetActive(false);
              // Drops its own finished entry, so the dictionary holds only hides still to come.
              self->diableMpImageDict.erase(i);
            }, false);
          }
          FillTween(i, i == prevFull ? prevPart : 1.0f, 0.0f);
        } else {
          // The segment where the new value lies stays visible; it drains from full if the drop
          // crossed into it, or from its old part if the value stayed inside it.
          FillTween(i, curFull < prevFull ? 1.0f : prevPart, curPart);
        }
      }
    }
  }
  cachedMp = cur;
}

void MPBarCounter::OnDestroy() {
  // Releases the pointer registered with the character, then cancels the delayed hides.
  if (CharacterBase* c = character.get()) c->UnregisterAccumulateStatusEvent("MP", this);
  StopHides();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ switch button

SwitchCharacterButton* SwitchCharacterButton::CreateInstance(Engine::Transform* parent, bool) {
  return CreateCentred<SwitchCharacterButton>(parent);
}

void SwitchCharacterButton::FitSizeToParent() {
  Common::FitSizeToParent(dynamic_cast<Engine::RectTransform*>(transform()));
}

void SwitchCharacterButton::FitScaleToParent() { FitScale(this); }

// Prepares the button for switching to this character. If the character has an on-stage skill and
// an aiming target, that skill's cooldown is followed and blocks the switch while it runs.
void SwitchCharacterButton::Setup(CharacterControl* c) {
  cachedCharacter = c;
  // The old skill has to be unsubscribed while skillControl still refers to it, as the token
  // belongs to that skill.
  if (SkillControl* old = skillControl.get()) old->OnCDUpdate.Unsubscribe(cdToken_);
  cdToken_ = 0;
  if (c && c->rig && c->rig->onStageSkillID != 0 && c->aimingTarget) {
    auto it = c->skillControlDict.find(c->rig->onStageSkillID);
    if (it != c->skillControlDict.end())
      if (auto* skill = dynamic_cast<SkillControl*>(it->second.get())) {
        skillControl = skill;
        Engine::Ref<SwitchCharacterButton> self(this);
        cdToken_ = skill->OnCDUpdate.Subscribe([self](float cd, float max) {
          if (self) self->OnCDUpdate(cd, max);
        });
        skill->ForceUpdateCD(0);
      }
  }
  if (characterIcon) characterIcon->Setup(c, skillControl.get());
  if (button) {
    Engine::Ref<SwitchCharacterButton> self(this);
    // Everything is tested at click time rather than here, so the handler follows later changes of
    // cooldown and character. The battle system is given the character's instance ID.
    button->Setup([self] {
      if (!self || self->isCooldown || !self->cachedCharacter) return;
      if (auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance())
        battle->ChangePlayerCharacter(self->cachedCharacter->instanceID);
    });
  }
}

void SwitchCharacterButton::OnCDUpdate(float currentCD, float maxCD) {
  if (!characterIcon) return;
  characterIcon->OnCDUpdate(currentCD, maxCD);
  // Read by the click handler, which ignores clicks while this is true.
  isCooldown = currentCD > 0;
}

// Ends the cooldown subscription, so the skill no longer keeps a callback for a destroyed button.
void SwitchCharacterButton::OnDestroy() {
  if (SkillControl* old = skillControl.get()) old->OnCDUpdate.Unsubscribe(cdToken_);
  Component::OnDestroy();
}

}  // namespace Game

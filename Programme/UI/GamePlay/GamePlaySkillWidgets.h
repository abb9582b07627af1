/*
 * Declares the battle widgets that show skills, cooldowns and MP and that switch characters.
 * SkillControlButton and SwitchCharacterButton each hold a CharacterIcon_GamePlay, which in turn
 * refers to the listener that tracks whether its skill can be cast. Cooldown reaches them as a
 * current and maximum pair through OnCDUpdate, and MP as a value and maximum pair through
 * OnValueUpdate. References named in VisitFields belong to the widget's layout, while the
 * character and skill are given later by Setup. All the widgets turn ReceivesUpdates off, so they
 * depend on calls and events rather than a per-frame update.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/UI/CommonWidgets.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/Input/InputTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"

namespace Ravik::GamePlay {
// Forward declarations are enough because this header holds these types only through Ref and raw
// pointers. A source file that calls their members needs the full definitions.
class CharacterBase;
class CharacterControl;
class SkillControl;
}  // namespace Ravik::GamePlay

namespace Game {

// The icon and its listener refer to each other, so one of them has to be declared before the
// other is defined.
class OnPointerDownRecevier;
class CharacterIcon_GamePlay;

// Works out whether the icon's skill can be cast (cooldown over, MP enough) and raises the
// template's events when that changes.
class CharacterIcon_SkillAvailableCallbackListener : public Engine::Component,
                                                     public Ravik::GamePlay::IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<CharacterIcon_SkillAvailableCallbackListener, Engine::Component>;
  // Two pairs, because MP alone does not decide a cast. With enough MP but a cooldown still
  // running, the MP side is sufficient while the skill stays unavailable.
  Engine::EventList OnMPSufficientTrigger, OnMPInsufficientTrigger, OnSkillAvailableTrigger, OnSkillUnavailableTrigger;
  std::vector<Engine::Ref<Engine::GameObject>> objectList;  // hidden while the character is dead
  Engine::Ref<Engine::Image> fullFillEffectImage;
  template <class V>
  void VisitFields(V& v) {
    // Keep the base call first, or the fields Component visits itself drop out of the visit. The
    // strings below are the names handed to the visitor; renaming a C++ member does not change
    // them, so the two can be altered independently.
    Component::VisitFields(v);
    v("OnMPSufficientTrigger", OnMPSufficientTrigger);
    v("OnMPInsufficientTrigger", OnMPInsufficientTrigger);
    v("OnSkillAvailableTrigger", OnSkillAvailableTrigger);
    v("OnSkillUnavailableTrigger", OnSkillUnavailableTrigger);
    v("objectList", objectList);
    v("fullFillEffectImage", fullFillEffectImage);
  }
  // From here down the members are runtime state and are deliberately absent from VisitFields.
  Engine::Sequence fullFillEffectSeq;
  // All three start false, so a fresh icon counts as not castable until a check has run. A
  // finished cooldown with too little MP means true, false and, as the result, false.
  bool IsCDOK = false, IsMpOK = false, IsSkillAvailble = false;
  Engine::Ref<CharacterIcon_GamePlay> master;
  Engine::Ref<Ravik::GamePlay::CharacterBase> character;
  Engine::Ref<Ravik::GamePlay::SkillControl> skillCon;

  // Takes the CharacterBase, the type on which accumulate status listeners are registered, whereas
  // the icon's own Setup takes a CharacterControl.
  void Setup(CharacterIcon_GamePlay* icon, Ravik::GamePlay::CharacterBase* character,
             Ravik::GamePlay::SkillControl* skillCon);
  // Cooldown and MP arrive through separate callbacks, OnCDUpdate and OnValueUpdate, so neither of
  // them alone can settle whether the skill is castable.
  void Check_CD_MP();
  // Delivers the amount with its maximum. The trigger count sent to OnTrigger is ignored, since
  // castability depends on the amount.
  void OnValueUpdate(float value, float max) override;
  void OnTrigger(int) override {}
  void OnCDUpdate(float currentCD, float maxCD);
  void OnMpFullTrigger();
  void OnMpNotFullTrigger();
  void PlayFullFillImageAnimation();
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The battle's icon of a skill: the skill's image, its cooldown view, the sweep played when
// a button is re-bound, and the dimmed look of a dead character.
class CharacterIcon_GamePlay : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterIcon_GamePlay, Engine::Component>;
  // SetupCharacterImage gives both images the same sprite; changing just one directly would leave
  // them showing different pictures.
  Engine::Ref<Engine::Image> characterImage, characterImage_Mono;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::GameObject> cdView;
  Engine::Ref<Engine::Image> cdFill;
  Engine::Ref<Engine::Text> cdLabel;
  Engine::Ref<Engine::Image> fillMask;
  Engine::Ref<CharacterIcon_SkillAvailableCallbackListener> skillAvailableListener;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::EventList OnCDStartEngineEvent, OnCDEndEngineEvent;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("characterImage", characterImage);
    v("characterImage_Mono", characterImage_Mono);
    v("button", button);
    v("cdView", cdView);
    v("cdFill", cdFill);
    v("cdLabel", cdLabel);
    v("fillMask", fillMask);
    v("skillAvailableListener", skillAvailableListener);
    v("canvasGroup", canvasGroup);
    v("OnCDStartEngineEvent", OnCDStartEngineEvent);
    v("OnCDEndEngineEvent", OnCDEndEngineEvent);
  }
  // May be empty. Calling an empty std::function throws std::bad_function_call, so test it before
  // the call.
  std::function<void()> OnTap;
  // Held as a member so that a sweep still running can be reached after PlayFillAnimation has
  // returned.
  Engine::Sequence fillSeq;
  // OnCDUpdate brings only amounts, so recognising the moment a cooldown starts or ends needs
  // state kept from one call to the next.
  bool IsCoolingDown = false;
  bool isDie = false;
  bool cdViewDieCache = false;
  Engine::Ref<Ravik::GamePlay::CharacterControl> character;
  Engine::Ref<Ravik::GamePlay::SkillControl> skillCon;

  void Setup(Ravik::GamePlay::CharacterControl* character, Ravik::GamePlay::SkillControl* skillCon);
  // The sprite at that address on both images; an empty path changes nothing.
  void SetupCharacterImage(const std::string& iconPath);
  void SetCDViewVisible(bool visible);
  void EnableDie();
  void DisableDie();
  // The callbacks are taken by value, so the sweep can keep them beyond this call. Whatever they
  // capture by reference must outlive the animation.
  void PlayFillAnimation(std::function<void()> onHided, std::function<void()> onEnd);
  void OnCDUpdate(float currentCD, float maxCD);
  void OnCDStart();
  void OnCDEnd();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A skill button of the battle view: one skill of the character on stage, its cooldown and
// casts, and the gestures that began on it turned into that skill.
class SkillControlButton : public Engine::Component,
                           public Ravik::InputSystem::IControllable,
                           public Ravik::GamePlay::IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<SkillControlButton, Engine::Component>;
  RESOURCE_INFO(SkillControlButton, {9002, "UI/SkillControlButton_New"})
  using DragEventData = Ravik::InputSystem::DragEventData;

  int skillID = 0;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> cdFill;
  Engine::Ref<Engine::Text> label, cdLabel, mpLabel;
  Engine::Ref<CharacterIcon_GamePlay> characterIcon;
  Engine::Ref<OnPointerDownRecevier> onPointerDownRecevier;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("cdFill", cdFill);
    v("label", label);
    v("cdLabel", cdLabel);
    v("mpLabel", mpLabel);
    v("characterIcon", characterIcon);
    v("onPointerDownRecevier", onPointerDownRecevier);
  }
  Engine::Ref<Ravik::GamePlay::SkillControl> skillControl;
  Engine::Ref<Ravik::GamePlay::CharacterControl> character;
  bool isActive = false;
  bool isKeyDown = false;

  static SkillControlButton* CreateInstance(Engine::Transform* parent);
  void FitSizeToParent();
  void FitScaleToParet();

  // The input kind is asked through three separate questions, and nothing in this interface
  // promises that exactly one of them is true.
  bool IsTapSkill() const;
  bool IsHoldSkill() const;
  bool IsMouseDownSkill() const;
  bool TargetSkillIsActive() const;

  void Setup(Ravik::GamePlay::CharacterControl* characterControl, int skillID);
  // Takes the same arguments as Setup, so a caller decides only whether the re-binding is
  // animated.
  void SetupWithAnimation(Ravik::GamePlay::CharacterControl* characterControl, int skillID);
  void OnCDUpdate(float currentCD, float maxCD);
  void OnPointerDown();

  void MouseUp(Engine::Vector2 lastPos) override;
  void MouseDown() override;
  void MouseStationary(float heldTime, bool isDragged) override;
  // IControllable covers more input than this button uses. This method, JoyDrag and Swipe have
  // empty bodies, so such input is accepted and has no effect here.
  void TriggerInputEvent(const Ravik::InputSystem::InputActionConfiguration&,
                         const Ravik::GamePlay::ObjectParams&) override {}
  void Tap() override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2, bool) override {}
  void HoldTrigger() override;
  void Hold(float heldTime, bool isDragged) override;
  void HoldRelease(float heldTime) override;
  void Swipe(float) override {}
  // Receives the MP of the character in mpSource_, not the cooldown, which comes through
  // OnCDUpdate.
  void OnValueUpdate(float value, float max) override;
  void OnTrigger(int) override {}

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  bool Receiving() const;
  // A button bound to a second skill must first let go of the cooldown and MP subscriptions of the
  // first, or it would react to both.
  void Unbind();
  void WriteCasts(float value, float max);
  // Identifies the cooldown subscription, whose Event<float, float> type matches the parameters of
  // OnCDUpdate. Without the token that subscription cannot be singled out for removal.
  Engine::Event<float, float>::Token cdToken_ = 0;
  // The character whose "MP" this button listens to (one subscription per binding).
  Engine::Ref<Ravik::GamePlay::CharacterBase> mpSource_;
};

// The segmented MP bar of the player panel: one image per segment, the count of full
// segments, fill tweens and a particle effect per segment.
class MPBarCounter : public Engine::Component, public Ravik::GamePlay::IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<MPBarCounter, Engine::Component>;
  std::vector<Engine::Ref<Engine::Image>> mpImage;
  std::vector<Engine::Ref<Engine::ParticleSystem>> mpFX;
  Engine::Ref<Engine::Text> mpText;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("mpImage", mpImage);
    v("mpFX", mpFX);
    v("mpText", mpText);
  }
  std::function<void(int)> OnTriggerEvent;
  std::function<void(float, float)> OnValueUpdateEvent;
  Engine::Ref<Ravik::GamePlay::CharacterBase> character;
  // OnValueUpdate delivers only the new amount, while FillTween needs a start and an end, so the
  // earlier amount has to be remembered.
  float cachedMp = 0;
  // Segment index -> its running hide (0.6 s after it emptied).
  std::map<int, Engine::Tween> diableMpImageDict;

  // PlayerStatusPanel passes the character in but registers only its HP bar as a listener, so
  // subscribing to MP is left to this class.
  void Setup(Ravik::GamePlay::CharacterBase* cb);
  // PlayerStatusPanel::ForceRefresh calls this without a value, so it has to work from the stored
  // character and state.
  void Refresh();
  void OnValueUpdate(float value, float max) override;
  void OnTrigger(int triggerCount) override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // A segment that refills within the 0.6 s delay must have its pending hide stopped, or it would
  // vanish while full.
  void StopHides();
  void FillTween(int i, float from, float to);
};

// The button that puts an off-stage player character on stage, with its on-stage skill's
// icon and cooldown.
class SwitchCharacterButton : public Engine::Component {
 public:
  using Extends = Engine::Extends<SwitchCharacterButton, Engine::Component>;
  RESOURCE_INFO(SwitchCharacterButton, {10002, "UI/SwitchCharacterButton"})
  Engine::Ref<RavikCommon::ButtonEx> button;
  // The same icon class as in SkillControlButton, so a change to its cooldown view affects both
  // kinds of button.
  Engine::Ref<CharacterIcon_GamePlay> characterIcon;
  Engine::Ref<Engine::RectTransform> contentRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("characterIcon", characterIcon);
    v("contentRoot", contentRoot);
  }
  Engine::Ref<Ravik::GamePlay::CharacterControl> cachedCharacter;
  Engine::Ref<Ravik::GamePlay::SkillControl> skillControl;
  bool isCooldown = false;

  static SwitchCharacterButton* CreateInstance(Engine::Transform* parent, bool scaleFitToParent = false);
  void FitSizeToParent();
  void FitScaleToParent();
  void Setup(Ravik::GamePlay::CharacterControl* character);
  void OnCDUpdate(float currentCD, float maxCD);
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Belongs to the cooldown of the current skillControl; a new Setup has to release it before that
  // reference is replaced.
  Engine::Event<float, float>::Token cdToken_ = 0;
};

}  // namespace Game

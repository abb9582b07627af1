#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "combat/Input/InputController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

// A press area that reports the press to code.
class PointerDownReceiver : public Engine::Component, public Engine::IPointerDownHandler {
 public:
  using Extends = Engine::Extends<PointerDownReceiver, Engine::Component>;
  Engine::Event<> OnPointerDowned;
  void OnPointerDown(Engine::PointerEventData&) override { OnPointerDowned.Invoke(); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The handle's trigger, tilted while the handle is held.
class GachaMachineHandle : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaMachineHandle, Engine::Component>;
  static constexpr float TriggerDefaultAngleZ = -8.5f, TriggerPressedAngleZ = 8.5f, TriggerAnimationTime = 0.1f;
  Engine::Ref<Engine::Transform> triggerRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("triggerRoot", triggerRoot);
  }
  bool isPressed = false;
  void Pressed();
  void Release();

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void TiltTo(float from, float to);
  Engine::Tweener tweener_;
};

// One re-skinnable image of the machine: its authored sprite or the variable one.
class GachaMachineRaritySwitcher : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaMachineRaritySwitcher, Engine::Component>;
  Engine::Ref<Engine::Image> image;
  std::string defaultSprite, variableSprite;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("image", image);
    v("defaultSprite", defaultSprite);
    v("variableSprite", variableSprite);
  }
  // Authoring aid: the own image and its sprite as the default.
  void Reset();
  void SwitchRarity(bool toVariable);
  void SwitchRarity(bool toVariable, Engine::Color color);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The lever machine of a draw: the handle follows the finger about its pivot; lights, bulbs,
// the cover and the depth layers follow the pull; a full pull released plays the result clip,
// which announces the grade, and then hands back through OnComplete.
class GachaMachine : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaMachine, Engine::Component>;
  enum class Rarity { White = 0, Purple = 1, Gold = 2, GoldPlus = 3 };

  static constexpr float AllBackLightHoldTime = 1.5f, BackestLightFadeTime = 0.7f, BackestLightCycleCDTime = 1.4f;
  static constexpr float BackLightFadeTime = 1.0f, BackLightDelayTime = 0.7f, HandleLightFadeTime = 1.5f;
  static constexpr float HandleLightHoldTime = 1.0f, CoverOffY = 500.0f, CoverOnY = 0.0f;
  static constexpr float HandleMoveSFXThreshold = 0.1f, HandleBackTime = 1.0f, FlashTime = 0.5f, FlashHoldTime = 0.25f;
  static constexpr float FinalConfirmThresholdAngle = 2.0f, FinalClearUpTime = 0.3f, FinalAnimationTime = 0.6f;
  static constexpr float FinalMainTubeMoveY = 10.0f, FinalMainTubeMoveTime = 0.0625f;
  static constexpr float HintDelay = 6.0f, SmokeTime = 4.0f, TubeShakeStart = 0.9f, SkipSpeed = 90.0f;
  static constexpr int TubeShakeLoops = 48;
  static constexpr float kHandleMin = -30.0f, kHandleMax = 30.0f;  // handleAngleRange: rest and end stop

  std::vector<Engine::Ref<Engine::Image>> backestLightList, backLightList, bulbElectricList, bulbGlassList, bulbLightList,
      mainTubeLightList;
  Engine::Ref<Engine::Image> handleLightImage, coverLightImage, resultLightImage;
  Engine::Ref<Engine::Transform> depth_2, depth_1, depth0, depth1, depth2;
  Engine::Ref<Engine::UIClipPlayer> gachaAnimation;
  std::string resultClip = "GachaResult";
  std::vector<Engine::Ref<GachaMachineRaritySwitcher>> raritySwitcherList;
  std::vector<Engine::Ref<Engine::ParticleSystem>> smokeList;
  Engine::Ref<Engine::RectTransform> mainTubeMoveRoot, coverRoot;
  Engine::Ref<Engine::Transform> handleRoot;
  Engine::Ref<GachaMachineHandle> handle;
  Engine::Ref<PointerDownReceiver> onPointerDownRecevier;
  Engine::Ref<Engine::GameObject> gachaTutorial;
  Engine::Ref<RavikCommon::ButtonEx> gachaSkipButton;
  std::string handleMoveSFX = "event:/UI/GachaHandleMove", handleConfirmSFX = "event:/UI/GachaHandleConfirm";
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("backestLightList", backestLightList);
    v("backLightList", backLightList);
    v("bulbElectricList", bulbElectricList);
    v("bulbGlassList", bulbGlassList);
    v("bulbLightList", bulbLightList);
    v("mainTubeLightList", mainTubeLightList);
    v("handleLightImage", handleLightImage);
    v("coverLightImage", coverLightImage);
    v("resultLightImage", resultLightImage);
    v("depth_2", depth_2);
    v("depth_1", depth_1);
    v("depth0", depth0);
    v("depth1", depth1);
    v("depth2", depth2);
    v("gachaAnimation", gachaAnimation);
    v("resultClip", resultClip);
    v("raritySwitcherList", raritySwitcherList);
    v("smokeList", smokeList);
    v("mainTubeMoveRoot", mainTubeMoveRoot);
    v("coverRoot", coverRoot);
    v("handleRoot", handleRoot);
    v("handle", handle);
    v("onPointerDownRecevier", onPointerDownRecevier);
    v("gachaTutorial", gachaTutorial);
    v("gachaSkipButton", gachaSkipButton);
    v("handleMoveSFX", handleMoveSFX);
    v("handleConfirmSFX", handleConfirmSFX);
  }

  bool isHandlePointerDowned = false;
  float lastProgress = 0, lastMoveSFXProgress = 0;
  Rarity currentRarity = Rarity::White;
  bool isFinalResultStarted = false;
  std::function<void()> OnComplete;

  // ---- The pull's geometry, in the UI root's space with its origin at the lower left.
  // The finger reported from the screen centre, in that space.
  static Engine::Vector2 FingerInUiSpace(Engine::Vector2 fromCentre, Engine::Vector2 screenPixels,
                                         Engine::Vector2 deviceRatio);
  // The signed angle in degrees from the leftward reference (-pivot.x, 0) to finger - pivot.
  static float SignedAngle(Engine::Vector2 pivot, Engine::Vector2 finger);
  // Handle angle (normalised to -180..180) to progress: -30 -> 0, 30 -> 1, clamped.
  static float ProgressOfAngle(float angleZ);
  static float CoverYOf(float t);

  void Setup(Rarity rarity, std::function<void()> onComplete);
  void Play();
  void Prepare();
  void ChangeRarity(Rarity rarity);
  void RegisterInputEvent();
  void UnregisterInputEvent();
  float GetProgress() const;
  void SetProgress(float t);
  void OnProgressUpdate(float last, float next);
  void HandleBackToStart();
  void Flash();
  void EmitSmoke();
  void SkipGacha();
  void PlayResult();
  // A drag sample; `fingerFromCentre` as the input controller reports it.
  void OnDrag(Engine::Vector2 fingerFromCentre, bool isHeld);
  void OnEnd(Engine::Vector2 position);
  Engine::Sequence CreateBreathLightSequence(std::function<void(float)> onUpdate, float fadeTime, float holdTime,
                                             float delayTime, float cdTime);
  void LoadAllRaritySwitcher();

  float HandleEulerZ() const;
  void SetHandleEulerZ(float z);
  // Light groups' alpha.
  static void SetAlpha(const std::vector<Engine::Ref<Engine::Image>>& list, float a);
  static void SetAlpha(Engine::Image* image, float a);
  float ResultClipLength() const;
  bool HintTimerRunning() const { return tutorialSeq_.IsActive(); }
  const Engine::Sequence& finalSeq() const { return finalSeq_; }

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void PlayOneShot(const std::string& path);
  Engine::Sequence backestLightSeq_, backLightSeq_, handleLightSeq_, flashSeq_, finalSeq_;
  Engine::Tween tutorialSeq_;
  Engine::Tweener handleTweener_, handleIdleTweener_;
  std::uint64_t dragToken_ = 0, endToken_ = 0;
  std::uint64_t pressToken_ = 0;
  bool registered_ = false;
};

}  // namespace Game

/*
 * Runs the lever of a draw: a drag becomes a handle angle, the angle a progress from 0 to 1, and
 * the progress drives cover, bulbs, depth layers and move sound. Setup comes first, since it
 * stores the grade and callback, resets the look, hooks up input and starts the idle lights. A
 * release near the end stop starts PlayResult, whose sequence plays the clip and calls OnComplete.
 * From then on isFinalResultStarted shuts out progress updates, so the returning handle does not
 * disturb the result. Tween callbacks hold a Ref to their target and test it before use.
 */
#include "Programme/UI/GachaMachine/GachaMachine.h"

#include <algorithm>
#include <cmath>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/render/Screen.h"

namespace Game {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Brings an angle into -180..180 so it can be compared with the handle limits: 330 becomes -30 and
// -190 becomes 170. fmod keeps the sign of its input, so both ends need a correction.
float Normalise180(float z) {
  float a = std::fmod(z, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

void ScaleUniform(Engine::Transform* t, float s) {
  if (t) t->SetLocalScale({s, s, s});
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// ---------------------------------------------------------------- GachaMachineHandle

void GachaMachineHandle::TiltTo(float from, float to) {
  tweener_.Kill();
  if (!triggerRoot) return;
  Engine::Ref<Engine::Transform> root(triggerRoot.get());
  tweener_ = Engine::Tween::Value(from, to, TriggerAnimationTime, [root](float z) {
    if (root) root->SetLocalEulerAngles({0, 0, z});
  });
  tweener_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaMachineHandle::Pressed() {
  // OnDrag calls this for each sample it accepts; without the guard every sample would restart the
  // tilt.
  if (isPressed) return;
  isPressed = true;
  TiltTo(TriggerDefaultAngleZ, TriggerPressedAngleZ);
}

void GachaMachineHandle::Release() {
  if (!isPressed) return;
  isPressed = false;
  TiltTo(TriggerPressedAngleZ, TriggerDefaultAngleZ);
}

// ---------------------------------------------------------------- GachaMachineRaritySwitcher

void GachaMachineRaritySwitcher::Reset() {
  if (!image) image = Engine::Ref<Engine::Image>(gameObject()->GetComponent<Engine::Image>());
  if (image) defaultSprite = image->sprite();
}

void GachaMachineRaritySwitcher::SwitchRarity(bool toVariable) {
  if (image) image->SetSprite(toVariable ? variableSprite : defaultSprite);
}

void GachaMachineRaritySwitcher::SwitchRarity(bool toVariable, Engine::Color color) {
  SwitchRarity(toVariable);
  if (!image) return;
  // The image keeps its own alpha and only the tint changes, so the alpha in the colours
  // ChangeRarity passes has no effect.
  color.a = image->alpha();
  image->SetColor(color);
}

// ---------------------------------------------------------------- GachaMachine: geometry

Engine::Vector2 GachaMachine::FingerInUiSpace(Engine::Vector2 fromCentre, Engine::Vector2 screenPixels,
                                              Engine::Vector2 deviceRatio) {
  // Half the screen size moves the origin from the centre to the lower left, and the ratio then
  // scales the result. On a 1000 x 2000 screen with ratio 0.5, a finger at the centre (0, 0) gives
  // (250, 500).
  return {(fromCentre.x + screenPixels.x / 2) * deviceRatio.x, (fromCentre.y + screenPixels.y / 2) * deviceRatio.y};
}

// The dot product gives the size of the angle and the cross product its sign. With the pivot at
// (100, 0) and the finger at (0, 50), the reference is (-100, 0) and the arm (-100, 50), giving
// about -26.6; a finger at (0, -50) gives +26.6.
float GachaMachine::SignedAngle(Engine::Vector2 pivot, Engine::Vector2 finger) {
  const double rx = -pivot.x, ry = 0;
  const double fx = finger.x - pivot.x, fy = finger.y - pivot.y;
  const double norms = std::sqrt(rx * rx + ry * ry) * std::sqrt(fx * fx + fy * fy);
  // A finger on the pivot, or a pivot at x = 0, leaves no direction to measure and would divide by
  // zero.
  if (norms < 1e-15) return 0;
  // Rounding can push the cosine slightly past 1, where acos returns NaN.
  const double c = std::clamp((rx * fx + ry * fy) / norms, -1.0, 1.0);
  double angle = std::acos(c) * 180.0 / kPi;
  if (rx * fy - ry * fx < 0) angle = -angle;
  return static_cast<float>(angle);
}

float GachaMachine::ProgressOfAngle(float angleZ) {
  const float range = kHandleMax - kHandleMin;
  if (range <= 0) return 0;
  return std::clamp((Normalise180(angleZ) - kHandleMin) / range, 0.0f, 1.0f);
}

// The cover slides from 500 to 0 as the pull goes on: 0.25 gives 375, and values outside 0..1 stay
// at the nearer end.
float GachaMachine::CoverYOf(float t) { return t < 0 ? CoverOffY : CoverOffY - std::min(t, 1.0f) * CoverOffY; }

float GachaMachine::HandleEulerZ() const { return handleRoot ? Normalise180(handleRoot->localEulerAngles().z) : kHandleMin; }

void GachaMachine::SetHandleEulerZ(float z) {
  if (handleRoot) handleRoot->SetLocalEulerAngles({0, 0, z});
}

void GachaMachine::SetAlpha(const std::vector<Engine::Ref<Engine::Image>>& list, float a) {
  for (const auto& image : list) SetAlpha(image.get(), a);
}

void GachaMachine::SetAlpha(Engine::Image* image, float a) {
  if (!image) return;
  Engine::Color c = image->color();
  c.a = a;
  image->SetColor(c);
}

// Returns 0 when the player or the named clip is missing, which makes PlayResult place its
// completion callback at time 0.
float GachaMachine::ResultClipLength() const {
  if (!gachaAnimation) return 0;
  for (const auto& clip : gachaAnimation->clips)
    if (clip.name == resultClip) return clip.length;
  return 0;
}

// ---------------------------------------------------------------- GachaMachine: life

void GachaMachine::Setup(Rarity rarity, std::function<void()> onComplete) {
  currentRarity = rarity;
  OnComplete = std::move(onComplete);
  ChangeRarity(rarity);
  Engine::Ref<GachaMachine> self(this);
  if (gachaSkipButton) {
    gachaSkipButton->Setup([self] {
      if (self) self->SkipGacha();
    });
    gachaSkipButton->gameObject()->SetActive(false);
  }
  for (const auto& smoke : smokeList)
    if (smoke) smoke->Stop();
  if (onPointerDownRecevier) {
    onPointerDownRecevier->OnPointerDowned.Unsubscribe(pressToken_);
    pressToken_ = onPointerDownRecevier->OnPointerDowned.Subscribe([self] {
      if (!self) return;
      // OnDrag returns early until this is set, so a drag begun elsewhere does not move the
      // handle. The return swing is stopped because it would fight the finger.
      self->isHandlePointerDowned = true;
      self->handleTweener_.Kill();
      self->handleIdleTweener_.Kill();
    });
  }
  // The handle is put at rest and the lights are darkened before input can move them and before
  // Play starts the breathing loops.
  Prepare();
  RegisterInputEvent();
  Play();
}

void GachaMachine::ChangeRarity(Rarity rarity) {
  for (const auto& s : raritySwitcherList) {
    if (!s) continue;
    switch (rarity) {
      case Rarity::White: s->SwitchRarity(true, Engine::Color(1, 1, 1, 1)); break;
      case Rarity::Purple: s->SwitchRarity(true, Engine::Color(1, 0, 1, 1)); break;
      case Rarity::Gold: s->SwitchRarity(false, Engine::Color(1, 1, 1, 1)); break;
      case Rarity::GoldPlus: break;  // the authored look
    }
  }
}

void GachaMachine::Prepare() {
  SetHandleEulerZ(kHandleMin);
  transform()->SetLocalScale({1, 1, 1});
  if (resultLightImage) resultLightImage->transform()->SetLocalScale({1, 1, 1});
  SetAlpha(resultLightImage.get(), 0);
  SetAlpha(coverLightImage.get(), 0);
  for (auto* list : {&backestLightList, &backLightList, &bulbElectricList, &bulbLightList, &bulbGlassList, &mainTubeLightList})
    SetAlpha(*list, 0);
  if (coverRoot) coverRoot->SetAnchoredPosition({coverRoot->anchoredPosition().x, CoverOffY});
}

Engine::Sequence GachaMachine::CreateBreathLightSequence(std::function<void(float)> onUpdate, float fadeTime,
                                                          float holdTime, float delayTime, float cdTime) {
  if (!onUpdate) return {};
  Engine::Sequence seq = Engine::Sequence::Create();
  if (delayTime > 0) seq.AppendInterval(delayTime);
  seq.Append(Engine::Tween::Value(0, 1, fadeTime, onUpdate).SetEase(Engine::Ease::Linear));
  seq.AppendInterval(holdTime);
  seq.Append(Engine::Tween::Value(1, 0, fadeTime, onUpdate).SetEase(Engine::Ease::Linear));
  if (cdTime > 0) seq.AppendInterval(cdTime);
  seq.SetLoops(-1, Engine::LoopType::Restart).SetTarget(static_cast<const Engine::Object*>(this));
  return seq;
}

void GachaMachine::Play() {
  Engine::Ref<GachaMachine> self(this);
  // These loops do not end by themselves; without the kills a second Play would leave two of them
  // writing the same alphas.
  backestLightSeq_.Kill();
  backLightSeq_.Kill();
  handleLightSeq_.Kill();
  backestLightSeq_ = CreateBreathLightSequence(
      [self](float a) {
        if (self) SetAlpha(self->backestLightList, a);
      },
      BackestLightFadeTime, AllBackLightHoldTime, 0, BackestLightCycleCDTime);
  backLightSeq_ = CreateBreathLightSequence(
      [self](float a) {
        if (self) SetAlpha(self->backLightList, a);
      },
      BackLightFadeTime, AllBackLightHoldTime, BackLightDelayTime, BackLightDelayTime);
  handleLightSeq_ = CreateBreathLightSequence(
      [self](float a) {
        if (self) SetAlpha(self->handleLightImage.get(), a);
      },
      HandleLightFadeTime, HandleLightHoldTime, 0, 0);
  // The hint appears 6 s after Play unless a full pull cancels the timer first in
  // OnProgressUpdate.
  tutorialSeq_.Kill();
  tutorialSeq_ = Engine::Tween::DelayedCall(
      HintDelay,
      [self] {
        if (self && self->gachaTutorial) self->gachaTutorial->SetActive(true);
      },
      false);
  tutorialSeq_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaMachine::RegisterInputEvent() {
  if (registered_) return;
  auto* input = Ravik::InputSystem::InputController::GetInstance();
  if (!input) {
    RavikCommon::EditorDebug::LogWarning("GachaMachine: no input controller; the handle takes drags from its caller");
    // registered_ stays false here, so a later call can try again.
    return;
  }
  Engine::Ref<GachaMachine> self(this);
  dragToken_ = input->AddListener_OnDrag([self](const Ravik::InputSystem::InputController::DragEventData& d, bool held) {
    if (self) self->OnDrag(d.currentPosition, held);
  });
  endToken_ = input->AddListener_OnEnd([self](Engine::Vector2 p) {
    if (self) self->OnEnd(p);
  });
  registered_ = true;
}

void GachaMachine::UnregisterInputEvent() {
  if (!registered_) return;
  registered_ = false;
  if (auto* input = Ravik::InputSystem::InputController::GetInstance()) {
    input->RemoveListener_OnDrag(dragToken_);
    input->RemoveListener_OnEnd(endToken_);
  }
}

float GachaMachine::GetProgress() const { return ProgressOfAngle(HandleEulerZ()); }

void GachaMachine::SetProgress(float t) {
  // After PlayResult the handle still swings back through here; without this return it would move
  // the cover and lights while the final sequence animates them.
  if (isFinalResultStarted) return;
  OnProgressUpdate(lastProgress, t);
  if (coverRoot) coverRoot->SetAnchoredPosition({coverRoot->anchoredPosition().x, CoverYOf(t)});
  lastProgress = t;
}

void GachaMachine::OnProgressUpdate(float last, float next) {
  // Measures from the progress at the last sound, not from the last sample, so slow drags add up.
  // A step of 0.1 is 6 degrees of travel in either direction.
  if (std::fabs(lastMoveSFXProgress - next) >= HandleMoveSFXThreshold) {
    PlayOneShot(handleMoveSFX);
    if (gachaTutorial) gachaTutorial->SetActive(false);
    lastMoveSFXProgress = next;
  }
  const float p = std::clamp(next, 0.0f, 1.0f);
  // The bulbs stay dark for the first half of the pull: 0.5 gives 0, 0.75 gives 0.5 and 1 gives 1.
  const float b = std::max(0.0f, 2 * p - 1);
  SetAlpha(bulbElectricList, b);
  SetAlpha(bulbGlassList, b);
  SetAlpha(mainTubeLightList, b);
  ScaleUniform(depth_2.get(), Lerp(1.05f, 1.0253f, p));
  ScaleUniform(depth_1.get(), Lerp(1.0f, 1.025f, p));
  ScaleUniform(depth1.get(), Lerp(1.0f, 1.025f, p));
  ScaleUniform(depth0.get(), Lerp(1.0f, 1.0344f, p));
  ScaleUniform(depth2.get(), Lerp(1.0f, 1.0422f, p));
  if (last < 1 && next >= 1 && next != last) tutorialSeq_.Kill();
}

void GachaMachine::OnDrag(Engine::Vector2 fingerFromCentre, bool) {
  if (!isHandlePointerDowned) return;
  handleTweener_.Kill();
  handleIdleTweener_.Kill();
  const Engine::Vector3 pivot3 = handleRoot ? GameBase::GetScreenPosition(handleRoot->position()) : Engine::Vector3{};
  const Engine::Vector2 screen{static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
  const Engine::Vector2 finger = FingerInUiSpace(fingerFromCentre, screen, GameBase::GetDeviceScreenRatio());
  const float angle = SignedAngle({pivot3.x, pivot3.y}, finger);
  // Progress is read back from the clamped handle below, so cover and lights follow what the
  // handle shows and not the raw finger.
  SetHandleEulerZ(std::clamp(angle, kHandleMin, kHandleMax));
  if (handle) handle->Pressed();
  SetProgress(GetProgress());
}

void GachaMachine::OnEnd(Engine::Vector2) {
  // A release counts as confirmed from 28 degrees up, since OnDrag clamps at 30. PlayResult must
  // set its lock before the return swing starts reporting progress.
  if (isHandlePointerDowned && std::fabs(HandleEulerZ() - kHandleMax) <= FinalConfirmThresholdAngle) PlayResult();
  HandleBackToStart();
  if (handle) handle->Release();
  isHandlePointerDowned = false;
}

void GachaMachine::HandleBackToStart() {
  handleTweener_.Kill();
  handleIdleTweener_.Kill();
  const float current = HandleEulerZ();
  // The time shrinks with the distance left: from the end stop 60 degrees take 1 s, from the
  // middle 30 degrees take 0.5 s.
  const float time = std::fabs(current - kHandleMin) / (kHandleMax - kHandleMin) * HandleBackTime;
  Engine::Ref<GachaMachine> self(this);
  handleTweener_ = Engine::Tween::Value(current, kHandleMin, time, [self](float z) {
    if (!self) return;
    self->SetHandleEulerZ(z);
    self->SetProgress(self->GetProgress());
  });
  handleTweener_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaMachine::Flash() {
  PlayOneShot(handleConfirmSFX);
  if (currentRarity == Rarity::GoldPlus) EmitSmoke();
  // The flash writes the same alphas as the pull and the final sequence, which is why PlayResult
  // kills it too.
  flashSeq_.Kill();
  Engine::Ref<GachaMachine> self(this);
  auto lights = [self](float a) {
    if (!self) return;
    SetAlpha(self->bulbElectricList, a);
    SetAlpha(self->bulbGlassList, a);
    SetAlpha(self->mainTubeLightList, a);
  };
  flashSeq_ = Engine::Sequence::Create();
  flashSeq_.Append(Engine::Tween::Value(0, 1, FlashTime, lights).SetEase(Engine::Ease::EaseOutBounce));
  flashSeq_.AppendInterval(FlashHoldTime);
  flashSeq_.Append(Engine::Tween::Value(1, 0, FlashTime, lights).SetEase(Engine::Ease::Linear));
  flashSeq_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaMachine::EmitSmoke() {
  for (const auto& smoke : smokeList)
    if (smoke) smoke->Play();
}

void GachaMachine::PlayResult() {
  flashSeq_.Kill();
  finalSeq_.Kill();
  UnregisterInputEvent();
  isFinalResultStarted = true;
  if (gachaSkipButton) gachaSkipButton->gameObject()->SetActive(true);
  // Alpha and cover height are sampled once and scaled by t from 1 to 0, so the fade starts where
  // the pull left off. One bulb stands for three groups because OnProgressUpdate and Flash give
  // them the same alpha.
  const float a = !bulbGlassList.empty() && bulbGlassList.front() ? bulbGlassList.front()->alpha() : 0.0f;
  const float c = coverRoot ? coverRoot->anchoredPosition().y : 0.0f;
  Engine::Ref<GachaMachine> self(this);
  finalSeq_ = Engine::Sequence::Create();
  finalSeq_.Insert(0, Engine::Tween::Value(1, 0, FinalClearUpTime, [self, a, c](float t) {
    if (!self) return;
    SetAlpha(self->bulbElectricList, t * a);
    SetAlpha(self->bulbGlassList, t * a);
    SetAlpha(self->mainTubeLightList, t * a);
    if (self->coverRoot) self->coverRoot->SetAnchoredPosition({self->coverRoot->anchoredPosition().x, t * c});
  }));
  finalSeq_.InsertCallback(0, [self] {
    if (self && self->gachaAnimation && !self->gachaAnimation->Play(self->resultClip))
      RavikCommon::EditorDebug::LogWarning("GachaMachine: no result clip \"" + self->resultClip + "\"");
  });
  if (currentRarity == Rarity::Gold || currentRarity == Rarity::GoldPlus)
    finalSeq_.InsertCallback(SmokeTime, [self] {
      if (self) self->EmitSmoke();
    });
  // Completion comes 0.6 s before the clip ends: a 5 s clip reports at 4.4 s, and one shorter than
  // 0.6 s at time 0.
  const float end = std::max(ResultClipLength() - FinalAnimationTime, 0.0f);
  finalSeq_.InsertCallback(end, [self] {
    if (!self) return;
    self->finalSeq_.SetTimeScale(1);
    if (self->OnComplete) self->OnComplete();
  });
  if (mainTubeMoveRoot) {
    Engine::Ref<Engine::RectTransform> tube(mainTubeMoveRoot.get());
    // 48 runs of 0.0625 s take 3 s, from 0.9 to 3.9; the even count lets the back-and-forth end at
    // y = 0.
    finalSeq_.Insert(TubeShakeStart, Engine::Tween::Value(0, FinalMainTubeMoveY, FinalMainTubeMoveTime, [tube](float y) {
                                       if (!tube) return;
                                       const Engine::Vector3 p = tube->localPosition();
                                       tube->SetLocalPosition({p.x, y, p.z});
                                     })
                                         .SetEase(Engine::Ease::Linear)
                                         .SetLoops(TubeShakeLoops, Engine::LoopType::Yoyo));
  }
  finalSeq_.SetTarget(static_cast<const Engine::Object*>(this));
}

// Speeds the sequence up instead of killing it, so its callbacks, OnComplete among them, still
// run. At 90 times the speed, 4.4 s pass in about 0.05 s.
void GachaMachine::SkipGacha() {
  if (gachaAnimation) gachaAnimation->Stop();
  if (finalSeq_.IsActive()) finalSeq_.SetTimeScale(SkipSpeed);
}

void GachaMachine::LoadAllRaritySwitcher() {
  raritySwitcherList.clear();
  for (auto* s : gameObject()->GetComponentsInChildren<GachaMachineRaritySwitcher>(true))
    raritySwitcherList.emplace_back(s);
}

void GachaMachine::PlayOneShot(const std::string& path) {
  if (path.empty()) return;
  if (auto* audio = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>()) audio->PlaySFX(path);
}

void GachaMachine::OnDestroy() {
  // The input controller and the press area are separate objects that may outlive the machine, so
  // their callbacks are removed here.
  UnregisterInputEvent();
  if (onPointerDownRecevier) onPointerDownRecevier->OnPointerDowned.Unsubscribe(pressToken_);
}

}  // namespace Game

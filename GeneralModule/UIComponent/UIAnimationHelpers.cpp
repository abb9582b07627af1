/*
 * Implements small visual effects: scale pops, named fade clips, an endless value pulse, a z
 * rotation and a sprite flipbook. The static helpers build a tween or start a clip and hand the
 * result back, so the caller decides whether to keep it. The components instead keep their own
 * state and advance it from Update, with AutoSwitchSprite relying on Start to set its index and
 * timer first. AtlasRebind does no frame work and ties a subscription to its enabled state.
 */
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlasManager.h"

namespace RavikCommon {

Engine::Tweener GameAnimation::ScaleIn(Engine::Transform* t, std::function<void()> onComplete) {
  if (!t) return {};
  // An earlier tween still writing the scale would fight the new one, so it is killed before the
  // scale is reset to zero.
  Engine::Tween::Kill(t, false);
  t->SetLocalScale({0, 0, 0});
  // SetUpdate(true) ignores the time scale, so the pop also runs while the game is paused.
  auto tw = Engine::Tween::Scale(t, 1.0f, ScaleAnimationTime).SetEase(Engine::Ease::EaseOutBack).SetUpdate(true);
  if (onComplete) tw.OnComplete(std::move(onComplete));
  return tw;
}

Engine::Tweener GameAnimation::ScaleOut(Engine::Transform* t, std::function<void()> onComplete) {
  if (!t) return {};
  Engine::Tween::Kill(t, false);
  // Starts from the current scale, so closing in the middle of a pop-in shrinks from there without
  // a jump.
  auto tw = Engine::Tween::Scale(t, 0.0f, ScaleAnimationTime).SetUpdate(true);
  if (onComplete) tw.OnComplete(std::move(onComplete));
  return tw;
}

const char* GameAnimation::FadeClipName(int direction) {
  switch (std::abs(direction)) {
    case 1: return "UI_Fade_Up";
    case 2: return "UI_Fade_Right";
    case 3: return "UI_Fade_Down";
    case 4: return "UI_Fade_Left";
    default: return nullptr;
  }
}

bool GameAnimation::PlayFadeAnim(Engine::UIClipPlayer* anim, int direction, float speed) {
  if (!anim) return false;
  const char* clip = FadeClipName(direction);
  if (!clip) {
    Engine::Log::Warning("GameAnimation: no fade clip for direction " + std::to_string(direction));
    return false;
  }
  return anim->Play(clip, speed);
}

bool GameAnimation::PlayFadeAnim(Engine::UIClipPlayer* anim, bool fadeIn, float speed) {
  if (!anim) return false;
  // The sign of speed is dropped so that fadeIn alone picks the direction: speed -2 gives 2 for a
  // fade in and -2 for a fade out.
  float s = std::fabs(speed);
  return anim->Play("UI_Fade_In", fadeIn ? s : -s);
}

Engine::Sequence AnimationCommon::CreateBreathSequence(float lowest, float highest, std::function<void(float)> onUpdate,
                                                       float fadeTime, float holdTime, float delayTime, float cdTime) {
  if (!onUpdate) return {};
  auto seq = Engine::Sequence::Create();
  if (delayTime > 0) seq.AppendInterval(delayTime);
  seq.Append(Engine::Tween::Value(lowest, highest, fadeTime, onUpdate).SetEase(Engine::Ease::Linear));
  seq.AppendInterval(holdTime);
  seq.Append(Engine::Tween::Value(highest, lowest, fadeTime, onUpdate).SetEase(Engine::Ease::Linear));
  if (cdTime > 0) seq.AppendInterval(cdTime);
  // The loop covers the whole sequence, waits included: fades of 0.5 s, a hold of 1 s and a rest
  // of 2 s give a 4 s period when delayTime is 0.
  seq.SetLoops(-1, Engine::LoopType::Restart);
  return seq;
}

void AutoRotateZ::Update() {
  if (!isActive) return;
  Engine::Vector3 e = transform()->localEulerAngles();
  float z = e.z + anglePerSecond * (useUnscaleTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime());
  // Keeps the angle within one turn while preserving its sign, so 365 becomes 5 and -365 becomes
  // -5.
  if (std::fabs(z) > 360) z = std::fmod(z, 360.0f);
  transform()->SetLocalEulerAngles({e.x, e.y, z});
}

void AutoSwitchSprite::Reset() {
  if (!image) image = gameObject()->GetComponent<Engine::Image>();
}

void AutoSwitchSprite::Start() {
  currentIndex = 0;
  stepTimer = stepTime;
  // A list with fewer than two sprites has nothing to flip, so it stays inactive even with
  // autoStart.
  isActivated = autoStart && spriteList.size() > 1;
}

void AutoSwitchSprite::Update() {
  if (!isActivated || !gameObject()->activeInHierarchy() || !image || image->alpha() <= 0) return;
  if (stepTimer >= 0) stepTimer -= Engine::Time::deltaTime();
  // At most one step per frame, and the overshoot is dropped: a 0.25 s frame with a 0.1 s stepTime
  // advances one sprite, not two.
  if (stepTimer < 0) {
    NextStep();
    stepTimer = stepTime;
  }
}

void AutoSwitchSprite::NextStep() {
  int count = static_cast<int>(spriteList.size());
  if (count == 0) return;
  currentIndex += isIncrement ? 1 : -1;
  if (currentIndex < 0 || currentIndex >= count) {
    switch (loopType) {
      case LoopType::Rewind:
        currentIndex = 0;
        break;
      case LoopType::PingPong:
        // Turns round without showing the end sprite twice. With three sprites the order is 0, 1,
        // 2, 1, 0, 1; the clamps keep a single sprite at index 0.
        currentIndex = isIncrement ? std::max(0, count - 2) : std::min(1, count - 1);
        isIncrement = !isIncrement;
        break;
      case LoopType::NONE:
        // Stops after the last sprite and goes back to the first one, which is drawn below.
        isActivated = false;
        currentIndex = 0;
        stepTimer = stepTime;
        break;
    }
  }
  if (image) image->SetSprite(spriteList[currentIndex]);
}

void AtlasRebind::OnEnable() {
  // Token 0 means not subscribed; the test prevents a second subscription whose predecessor could
  // no longer be removed.
  if (token_ == 0)
    token_ = Engine::SpriteAtlasManager::atlasRequested().Subscribe(
        [](const std::string&, const Engine::SpriteAtlasManager::Answer&) {});
}

void AtlasRebind::OnDisable() {
  if (token_ != 0) Engine::SpriteAtlasManager::atlasRequested().Unsubscribe(token_);
  token_ = 0;
}

}  // namespace RavikCommon

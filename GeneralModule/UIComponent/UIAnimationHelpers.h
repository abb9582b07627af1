#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIAnimation.h"

namespace RavikCommon {

// Pop-in and pop-out of pop-up views, and the named fade clips.
class GameAnimation {
 public:
  static constexpr float ScaleAnimationTime = 0.2f;
  static Engine::Tweener ScaleIn(Engine::Transform* transform, std::function<void()> onComplete);
  static Engine::Tweener ScaleOut(Engine::Transform* transform, std::function<void()> onComplete);
  // Direction ±1 up, ±2 right, ±3 down, ±4 left; a negative speed plays backwards from the end.
  static bool PlayFadeAnim(Engine::UIClipPlayer* anim, int direction, float speed);
  static bool PlayFadeAnim(Engine::UIClipPlayer* anim, bool fadeIn, float speed);
  // The clip of a direction, or null outside ±1..±4.
  static const char* FadeClipName(int direction);
};

// An endless rise, hold, fall and rest of a value.
class AnimationCommon {
 public:
  static Engine::Sequence CreateBreathSequence(float lowest, float highest, std::function<void(float)> onUpdate,
                                               float fadeTime, float holdTime, float delayTime, float cdTime);
};

// Turns its object about z.
class AutoRotateZ : public Engine::Component {
 public:
  using Extends = Engine::Extends<AutoRotateZ, Engine::Component>;
  bool isActive = true;
  bool useUnscaleTime = true;
  float anglePerSecond = 2;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("isActive", isActive);
    v("useUnscaleTime", useUnscaleTime);
    v("anglePerSecond", anglePerSecond);
  }
  void Update() override;

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// Flips an image through its sprites every `stepTime` (scaled) while the image is visible.
class AutoSwitchSprite : public Engine::Component {
 public:
  using Extends = Engine::Extends<AutoSwitchSprite, Engine::Component>;
  enum class LoopType { NONE = 0, PingPong = 1, Rewind = 2 };
  Engine::Ref<Engine::Image> image;
  std::vector<std::string> spriteList;
  LoopType loopType = LoopType::Rewind;
  float stepTime = 0.1f;
  bool isActivated = false;
  bool autoStart = true;
  int currentIndex = 0;
  float stepTimer = 0;
  bool isIncrement = true;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("image", image);
    v("spriteList", spriteList);
    v("loopType", loopType);
    v("stepTime", stepTime);
    v("autoStart", autoStart);
  }
  void Reset();
  void Start() override;
  void Update() override;
  void NextStep();

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// While enabled, listens to late sprite-atlas requests and answers none of them.
class AtlasRebind : public Engine::Component {
 public:
  using Extends = Engine::Extends<AtlasRebind, Engine::Component>;
  void OnEnable() override;
  void OnDisable() override;
  bool listening() const { return token_ != 0; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  std::uint64_t token_ = 0;
};

// A placeholder of the in-app web page.
class WebviewManager : public Engine::Component {
 public:
  using Extends = Engine::Extends<WebviewManager, Engine::Component>;
 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace RavikCommon

template <>
struct Engine::EnumNames<RavikCommon::AutoSwitchSprite::LoopType> {
  static constexpr std::pair<RavikCommon::AutoSwitchSprite::LoopType, std::string_view> entries[] = {
      {RavikCommon::AutoSwitchSprite::LoopType::NONE, "NONE"},
      {RavikCommon::AutoSwitchSprite::LoopType::PingPong, "PingPong"},
      {RavikCommon::AutoSwitchSprite::LoopType::Rewind, "Rewind"}};
};

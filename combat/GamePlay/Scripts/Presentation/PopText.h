#pragma once
#include <functional>

#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/constraints/Constraints.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Engine {
class AimConstraint;
class Text;
class TextMesh;
}  // namespace Engine

namespace Ravik::GamePlay {

// A world-space number that faces the main camera: it pops up, drifts sideways, fades and
// shrinks, then goes back to the pool (1.25 s of game time).
//
// Numbers come with every hit, so each instance makes its animation once (one kept tween over
// the whole 1.25 s that sets every channel) and replays it: a number played again allocates
// nothing.
class GamePlayPopText : public VFXEntity {
 public:
  using Extends = Engine::Extends<GamePlayPopText, VFXEntity>;
  static constexpr float RiseTime = 0.5f;   // rise, then the fall, fade and shrink
  static constexpr float FallTime = 0.75f;
  static constexpr float DriftTime = 1.0f;  // from the start, alongside

  Engine::Ref<Engine::TextMesh> textMesh;
  Engine::Ref<Engine::AimConstraint> aimConstraint;
  float endY = 3;     // rise height
  float endX = 3;     // sideways drift
  float randomY = 0.5f;  // the rise varies by up to this either way
  Engine::Tweener tween;  // the animation, kept for the next play

  void PlayAnimation(Engine::Vector3 direction, float maxAlpha, float maxScale);
  void ResetItem() override;
  void OnDestroy() override { tween.Kill(); }

  template <class V>
  void VisitFields(V& v) {
    VFXEntity::VisitFields(v);
    v("textMesh", textMesh);
    v("aimConstraint", aimConstraint);
    v("endY", endY);
    v("endX", endX);
    v("randomY", randomY);
  }

 protected:
  // Parents the number under the battle's space root at its point, aims it at the camera.
  void Place(Engine::Vector3 position);
  void AimAtCamera();
  static Engine::Vector3 LeftOrRight();

 private:
  // The text at `time` seconds of the current play.
  void Animate(float time);
  // The current play's start and end values, and the fade's ease (the library's default).
  struct Play {
    Engine::Vector2 start;
    float riseTo = 0, fallTo = 0, driftTo = 0;
    float alpha = 1, scale = 1;
    Engine::EaseFunction fade = nullptr;
  } play_;
};

// The damage number of one hit (payload: the hit's DamageInfo).
class DamageText : public GamePlayPopText {
 public:
  using Extends = Engine::Extends<DamageText, GamePlayPopText>;
  Engine::Color normalColor = Engine::Color(253 / 255.f, 253 / 255.f, 72 / 255.f, 1);
  Engine::Color criticalColor = Engine::Color(253 / 255.f, 120 / 255.f, 10 / 255.f, 1);
  Engine::Color playerColor = Engine::Color(1, 0, 0, 1);
  float finishingTextAlpha = 0.1f;
  float finishingTextScale = 0.75f;
  float finishingTextY = 2;
  float size = 1;  // font size multiplier

  void Setup(const Engine::MessageArg& obj) override;

  template <class V>
  void VisitFields(V& v) {
    GamePlayPopText::VisitFields(v);
    v("normalColor", normalColor);
    v("criticalColor", criticalColor);
    v("playerColor", playerColor);
    v("finishingTextAlpha", finishingTextAlpha);
    v("finishingTextScale", finishingTextScale);
    v("finishingTextY", finishingTextY);
    v("size", size);
  }
};

// The heal number of one heal (payload: the HealInfo).
class HealText : public GamePlayPopText {
 public:
  using Extends = Engine::Extends<HealText, GamePlayPopText>;
  void Setup(const Engine::MessageArg& obj) override;
};

// A screen-space damage number: the battle view places it over the victim, it rises, holds
// and shrinks, then goes back to the pool.
class DamageText_UI : public VFXEntity {
 public:
  using Extends = Engine::Extends<DamageText_UI, VFXEntity>;
  // Installed by the battle screens: parents the text to the battle view's damage-text layer
  // at the viewport point; unset (or outside the battle view) nothing places it.
  static std::function<void(DamageText_UI*, float x, float y)> placeOnBattleView;

  Engine::Ref<Engine::Text> textMesh;
  Engine::Vector2 xRange{-50, 50};
  Engine::Vector2 yRange{100, 120};
  Engine::Vector2 startOffset{0, 0};
  Engine::Sequence tween;

  void Setup(const Engine::MessageArg& obj) override;
  void PlayAnimation();
  void ResetItem() override;

  template <class V>
  void VisitFields(V& v) {
    VFXEntity::VisitFields(v);
    v("textMesh", textMesh);
    v("xRange", xRange);
    v("yRange", yRange);
    v("startOffset", startOffset);
  }
};

}  // namespace Ravik::GamePlay

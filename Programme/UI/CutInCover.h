#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace Engine

namespace Game {

// The full-screen banner cover of the battle's victory and the defeat screens: fades in, lands
// its background with a bounce, waits, and calls back (on real time, so it runs while paused).
// The cover stays shown; its owner screen closes it.
class CutInCover : public Engine::Component {
 public:
  using Extends = Engine::Extends<CutInCover, Engine::Component>;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<Engine::Image> leftCorner, rightCorner;
  Engine::Ref<Engine::RectTransform> leftCornerT, rightCornerT;
  Engine::Ref<Engine::Image> centerBG;
  Engine::Ref<Engine::RectTransform> centerBG_T;
  Engine::Ref<Engine::RectTransform> bannerT, bannerBG_T;
  Engine::Ref<Engine::CanvasGroup> contentCanvasGroup;
  Engine::Ref<Engine::Image> lightRing;
  Engine::Ref<Engine::RectTransform> lightRingT;
  Engine::Ref<Engine::Text> label;
  Engine::Ref<Engine::RectTransform> backgroundImageRect;
  float CornerCoverHeight = 0;
  Engine::Sequence showSequence;

  // The banner text; an empty text leaves the label as authored.
  void Setup(const std::string& text);
  void Show(float waitTime, std::function<void()> onComplete);
  void SetupCornerCover();
  void PrepareShow();
  // cos(atan(h / w) - 45 deg) x (h / 2 / sin(atan(h / w))): the corner covers' height.
  static float GetCornerCoverHeight(Engine::Vector2 screenSize);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("leftCorner", leftCorner);
    v("rightCorner", rightCorner);
    v("leftCornerT", leftCornerT);
    v("rightCornerT", rightCornerT);
    v("centerBG", centerBG);
    v("centerBG_T", centerBG_T);
    v("bannerT", bannerT);
    v("bannerBG_T", bannerBG_T);
    v("contentCanvasGroup", contentCanvasGroup);
    v("lightRing", lightRing);
    v("lightRingT", lightRingT);
    v("label", label);
    v("backgroundImageRect", backgroundImageRect);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

struct ABTestColorData {
  std::string group;
  Engine::Color color;

  template <class V>
  void VisitFields(V& v) {
    v("group", group);
    v("color", color);
  }
};

// Colours an image or a text by the player's A/B test group (a remote configuration value).
class ABTestColor : public Engine::Component {
 public:
  using Extends = Engine::Extends<ABTestColor, Engine::Component>;
  std::string testName = "ABTestColor";
  std::string EditorTestGroup = "Default";
  std::vector<ABTestColorData> testColors;
  Engine::Ref<Engine::Image> image;
  Engine::Ref<Engine::Text> text;

  void Start() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("testName", testName);
    v("EditorTestGroup", EditorTestGroup);
    v("testColors", testColors);
    v("image", image);
    v("text", text);
  }
};

void RegisterCutInCoverClasses();

}  // namespace Game

#pragma once
#include <functional>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The scene root: the root canvas with the screens' layers, a full-screen touch block and the
// once-a-second tick on scaled time. One lives for the whole run; the game places its subclass.
class GameBase : public Engine::Component, public RavikCommon::IViewLayerSource {
 public:
  using Extends = Engine::Extends<GameBase, Engine::Component>;
  using Token = Engine::Event<>::Token;

  static constexpr float layerDepth = 2000;
  static constexpr float viewDepth = 0;
  static constexpr float staticViewDepth = -2000;
  static constexpr float popupViewDepth = -4000;
  static constexpr float dialogDepth = -6000;

  Engine::Ref<Engine::Camera> baseCamera;
  Engine::Ref<Engine::Canvas> rootCanvas;
  Engine::Ref<Engine::RectTransform> UIRoot_T;
  Engine::Ref<Engine::RectTransform> viewLayer_T, staticViewLayer_T, popupViewLayer_T, dialogLayer_T, onTopLayer_T;
  Engine::Ref<Engine::Button> touchBlock;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("baseCamera", baseCamera);
    v("rootCanvas", rootCanvas);
    v("UIRoot_T", UIRoot_T);
    v("viewLayer_T", viewLayer_T);
    v("staticViewLayer_T", staticViewLayer_T);
    v("popupViewLayer_T", popupViewLayer_T);
    v("dialogLayer_T", dialogLayer_T);
    v("onTopLayer_T", onTopLayer_T);
    v("touchBlock", touchBlock);
  }

  // Listeners come through RegisterPerSecondEvent, which keeps a throwing one from taking the
  // event down: it is warned and the listeners after it miss that tick.
  Engine::Event<> TriggerPerSecondEvent;
  float secondCD = 1.0f;

  // The singleton; when unset, the first one in the loaded scenes.
  static GameBase* Instance();

  static Engine::RectTransform* GetUIRoot_T();
  static Engine::Vector2 ScreenSize();
  // A UI world position in root space from the root's lower-left corner (z kept).
  static Engine::Vector3 GetScreenPosition(Engine::Vector3 uiWorldPos);
  static Engine::Vector3 GetNormalizedScreenPosition(Engine::Vector3 uiWorldPos);
  static float GetDiagonalSize();
  static float GetDiagonalAngle();
  // Root size over device pixels (the root canvas's camera viewport taken into account).
  static Engine::Vector2 GetDeviceScreenRatio();
  // A coordinate just off the screen for walk-ins: 1 screen out when isHalf, else 1.5.
  static float GetAnimWorldPosition(RavikCommon::Direction dir, bool isHalf);
  static float GetAnimWorldPosition(RavikCommon::Direction dir, float ratio);
  // Listeners accumulate until DisableTouchBlock; both do nothing without a scene root.
  static void EnableTouchBlock(std::function<void()> onTouch = {});
  static void DisableTouchBlock();
  // A routine run by the scene root for code that has no component of its own.
  static Engine::RoutineId StartRoutine(Engine::Routine routine);

  Token RegisterPerSecondEvent(std::function<void()> action);
  void UnregisterPerSecondEvent(Token token);
  void ClearAllPerSecondEvent();

  // The plain scene root has no overlays: both throw std::logic_error.
  virtual void ShowLoading();
  virtual void CloseLoading();

  Engine::RectTransform* ViewLayer() const override { return viewLayer_T.get(); }
  Engine::RectTransform* StaticViewLayer() const override { return staticViewLayer_T.get(); }
  Engine::RectTransform* PopupViewLayer() const override { return popupViewLayer_T.get(); }
  Engine::RectTransform* DialogLayer() const override { return dialogLayer_T.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool tickFailed_ = false;
};

}  // namespace Game

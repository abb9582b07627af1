/*
 * Gives static code access to the scene root and derives screen measurements from its UI
 * rectangle. The static helpers reach the root through Instance(), which Awake fills and OnDestroy
 * empties; the coordinate, diagonal and ratio maths build on ScreenSize(), which falls back to
 * device pixels without a UI root. Update counts down scaled time and fires the per-second event,
 * whose wrapped listeners share tickFailed_, so a failure ends that tick but not the next.
 */
#include "GeneralModule/Scripts/Core/GameBase.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace Game {

namespace {
// The reference is allocated with new and never deleted, so it stays usable while other statics
// are destroyed; the registered callback only empties it.
Engine::Ref<GameBase>& Stored() {
  static Engine::Ref<GameBase>* ref = [] {
    Engine::Singletons::Register([] { *ref = nullptr; });
    return new Engine::Ref<GameBase>();
  }();
  return *ref;
}
}  // namespace

// A miss is not remembered: the next call searches again, so a root loaded later is still found.
// Callers must handle null.
GameBase* GameBase::Instance() {
  if (!Stored()) {
    if (auto* world = Engine::World::Current()) {
      auto found = world->FindObjectsOfType<GameBase>(true);
      if (!found.empty()) Stored() = found.front();
    }
  }
  return Stored().get();
}

Engine::RectTransform* GameBase::GetUIRoot_T() {
  GameBase* self = Instance();
  return self ? self->UIRoot_T.get() : nullptr;
}

Engine::Vector2 GameBase::ScreenSize() {
  Engine::RectTransform* root = GetUIRoot_T();
  if (!root) return {static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
  const Engine::Rect r = root->rect();
  return {r.width, r.height};
}

// Adding half the size moves the origin from the centre to the lower-left corner, which relies on
// a root pivoted at its centre: at 1920 by 1080, local (-960, 540) becomes (0, 1080).
Engine::Vector3 GameBase::GetScreenPosition(Engine::Vector3 uiWorldPos) {
  Engine::RectTransform* root = GetUIRoot_T();
  const Engine::Vector2 size = ScreenSize();
  Engine::Vector3 local = root ? root->InverseTransformPoint(uiWorldPos) : uiWorldPos;
  return {local.x + size.x / 2, local.y + size.y / 2, local.z};
}

Engine::Vector3 GameBase::GetNormalizedScreenPosition(Engine::Vector3 uiWorldPos) {
  const Engine::Vector2 size = ScreenSize();
  Engine::Vector3 p = GetScreenPosition(uiWorldPos);
  return {p.x / size.x, p.y / size.y, p.z};
}

float GameBase::GetDiagonalSize() {
  const Engine::Vector2 s = ScreenSize();
  return std::sqrt(s.x * s.x + s.y * s.y);
}

// The angle is in degrees above the horizontal: 1920 by 1080 gives about 29.4.
float GameBase::GetDiagonalAngle() {
  const Engine::Vector2 s = ScreenSize();
  return std::atan(s.y / s.x) * 57.29578f;
}

Engine::Vector2 GameBase::GetDeviceScreenRatio() {
  float width = static_cast<float>(Engine::Screen::width());
  float height = static_cast<float>(Engine::Screen::height());
  GameBase* self = Instance();
  // An overlay canvas is not drawn through a camera, so a viewport counts only in the other modes.
  // A root 1920 wide on a 3840-pixel screen with viewport width 0.5 gives 1920 / 1920 = 1.
  if (self && self->rootCanvas && self->rootCanvas->renderMode != Engine::RenderMode::ScreenSpaceOverlay &&
      self->rootCanvas->worldCamera) {
    width *= self->rootCanvas->worldCamera->rect.width;
    height *= self->rootCanvas->worldCamera->rect.height;
  }
  const Engine::Vector2 size = ScreenSize();
  return {size.x / width, size.y / height};
}

float GameBase::GetAnimWorldPosition(RavikCommon::Direction dir, bool isHalf) {
  return GetAnimWorldPosition(dir, isHalf ? 1.0f : 1.5f);
}

// Left and Right yield an x, Up and Down a y. With the root at x = 0, width 1920 and ratio 1.5,
// Left gives -2880.
float GameBase::GetAnimWorldPosition(RavikCommon::Direction dir, float ratio) {
  GameBase* self = Instance();
  const Engine::Vector3 root = self ? self->transform()->position() : Engine::Vector3{};
  const Engine::Vector2 size = ScreenSize();
  using RavikCommon::Direction;
  switch (dir) {
    case Direction::Left: return root.x - ratio * size.x;
    case Direction::Right: return root.x + ratio * size.x;
    case Direction::Up: return root.y + ratio * size.y;
    case Direction::Down: return root.y - ratio * size.y;
    default: return 0;
  }
}

void GameBase::EnableTouchBlock(std::function<void()> onTouch) {
  GameBase* self = Instance();
  if (!self || !self->touchBlock) return;
  self->touchBlock->gameObject()->SetActive(true);
  // An empty callback still leaves the block active; it just adds no listener.
  if (onTouch) self->touchBlock->onClick.AddListener(std::move(onTouch));
}

void GameBase::DisableTouchBlock() {
  GameBase* self = Instance();
  if (!self || !self->touchBlock) return;
  self->touchBlock->gameObject()->SetActive(false);
  self->touchBlock->onClick.RemoveAllListeners();
}

Engine::RoutineId GameBase::StartRoutine(Engine::Routine routine) {
  GameBase* self = Instance();
  if (!self) return {};
  return self->StartCoroutine(std::move(routine));
}

GameBase::Token GameBase::RegisterPerSecondEvent(std::function<void()> action) {
  if (!action) return 0;
  Engine::Ref<GameBase> self(this);
  // The tracked reference lets the wrapper notice a destroyed root before touching its flag.
  // Subscribing to the event directly would bypass both this check and the exception handling.
  return TriggerPerSecondEvent.Subscribe([self, action = std::move(action)] {
    if (!self || self->tickFailed_) return;
    try {
      action();
    } catch (const std::exception& e) {
      self->tickFailed_ = true;
      RavikCommon::EditorDebug::LogWarning(e.what());
    } catch (...) {
      self->tickFailed_ = true;
      RavikCommon::EditorDebug::LogWarning("per-second listener failed");
    }
  });
}
void GameBase::UnregisterPerSecondEvent(Token token) { TriggerPerSecondEvent.Unsubscribe(token); }
void GameBase::ClearAllPerSecondEvent() { TriggerPerSecondEvent.Clear(); }

void GameBase::ShowLoading() { throw std::logic_error("GameBase::ShowLoading not implemented"); }
void GameBase::CloseLoading() { throw std::logic_error("GameBase::CloseLoading not implemented"); }

void GameBase::Awake() { Stored() = this; }

void GameBase::Start() { DisableTouchBlock(); }

void GameBase::Update() {
  // With 0.4 s frames the countdown runs 0.6, 0.2, -0.2, so the tick comes at 1.2 s and the next
  // at 2.4 s.
  if (secondCD > 0) secondCD -= Engine::Time::deltaTime();
  if (secondCD > 0) return;
  // The overshoot is dropped: a long frame gives one tick, and ticks drift late.
  secondCD = 1.0f;
  if (TriggerPerSecondEvent.Empty()) return;
  tickFailed_ = false;
  TriggerPerSecondEvent.Invoke();
}

void GameBase::OnDestroy() {
  // A newer root may have replaced this one in Awake; clearing without the check would drop that
  // live root.
  if (Stored().get() == this) Stored() = nullptr;
}

}  // namespace Game

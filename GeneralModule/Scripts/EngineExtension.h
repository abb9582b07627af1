#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace RavikCommon {

// One-component setters and resets of transforms and screen rectangles; each changes only
// what it names.
class EngineExtension {
 public:
  static void SetWorldX(Engine::Transform* t, float v);
  static void SetWorldY(Engine::Transform* t, float v);
  static void SetWorldZ(Engine::Transform* t, float v);
  static void SetLocalX(Engine::Transform* t, float v);
  static void SetLocalY(Engine::Transform* t, float v);
  static void SetLocalZ(Engine::Transform* t, float v);
  static void SetLocalEulerAngleX(Engine::Transform* t, float v);
  static void SetLocalEulerAngleY(Engine::Transform* t, float v);
  static void SetLocalEulerAngleZ(Engine::Transform* t, float v);
  static void SetLocalScaleX(Engine::Transform* t, float v);
  static void SetLocalScaleY(Engine::Transform* t, float v);
  static void SetLocalScaleZ(Engine::Transform* t, float v);

  static void SetSizeDeltaX(Engine::RectTransform* r, float v);
  static void SetSizeDeltaY(Engine::RectTransform* r, float v);
  static void SetAnchoredLocalX(Engine::RectTransform* r, float v);
  static void SetAnchoredLocalY(Engine::RectTransform* r, float v);
  static void SetAnchoredLocalZ(Engine::RectTransform* r, float v);

  static void ResetTransform(Engine::Transform* t);
  static void InitializeTransform(Engine::GameObject* go);
  static void InitializeTransform(Engine::Transform* t);
  static void InitializeTransform(Engine::Transform* t, const Engine::Transform* targetT);
  static void InitializeRectTransform(Engine::RectTransform* t);
  static void ParentToOrigin(Engine::RectTransform* t, Engine::Transform* parentT);

  // The component's transform as a screen rectangle; null when there is none.
  static Engine::RectTransform* GetRectTransform(const Engine::Component* c);
  // The renderer of the object (of the transform's, of the component's object); null for none.
  static Engine::Renderer* GetRenderer(const Engine::GameObject* go);
  static Engine::Renderer* GetRenderer(const Engine::Transform* t);
  static Engine::Renderer* GetRenderer(const Engine::Component* c);

  // A 2D texture over the same native texture: same size, 24-bit RGB, no mip maps, not linear.
  static std::shared_ptr<Engine::Texture2D> ToTexture2D(const Engine::Texture& texture);

  // Copies `target`'s text settings to `me`, and its renderer's shared material to `me`'s renderer.
  static void CopySetting(Engine::TextMesh* me, const Engine::TextMesh* target);
  // The text settings match (colours within the engine's colour tolerance); materials are not
  // compared.
  static bool isSameSetting(const Engine::TextMesh* me, const Engine::TextMesh* target);

  // Sizes the rectangle, with its current anchors, to its parent rectangle; nothing otherwise.
  static void FitToParent(Engine::RectTransform* rectT);

  // The alpha of an image's or a text label's colour; nothing for none.
  static void SetAlpha(Engine::Image* image, float value);
  static void SetAlpha(Engine::Text* label, float value);
};

}  // namespace RavikCommon

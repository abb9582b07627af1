#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace Engine {
class Camera;
class GameObject;
class ObjectTemplate;
class Transform;
}  // namespace Engine

namespace Game {

// A 3D model shown in a raw image: a stage far off the scene's ground (a model root, a light
// and a camera seeing only the preview layer) whose camera draws into a render texture the
// raw image shows. The stage is made on first use and goes, with its texture, when this goes.
class CharacterPreview : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterPreview, Engine::Component>;
  static constexpr int kPreviewLayer = 30;
  static constexpr const char* kPreviewLayerName = "Preview3D";
  // The first model state the preview plays (looping).
  static constexpr const char* kPreviewState = "Idle";

  Engine::Ref<Engine::RawImage> rawImage;
  float fieldOfView = 32.0f;
  float cameraDistance = 3.9f;
  float lookAtHeight = 0.9f;
  Engine::Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("rawImage", rawImage);
    v("fieldOfView", fieldOfView);
    v("cameraDistance", cameraDistance);
    v("lookAtHeight", lookAtHeight);
    v("backgroundColor", backgroundColor);
  }

  // Makes the stage and its texture once (Show does it too); the raw image shows the texture.
  void Prepare();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Where the model goes (null once released).
  Engine::Transform* modelRoot() const;
  Engine::Camera* camera() const { return camera_.get(); }
  const std::shared_ptr<Engine::RenderTexture>& texture() const { return texture_; }
  // The model now shown (null when none).
  Engine::GameObject* model() const;

  // Replaces the model with a new instance of `tpl` (empty for none) at the root's origin,
  // on the preview layer, its animator on the preview state. The instance, or null.
  Engine::GameObject* Show(const std::shared_ptr<const Engine::ObjectTemplate>& tpl);
  void Clear();
  // Destroys the stage and lets the texture go; the raw image shows nothing.
  void Release();

  // The object template of a character's preview address: the catalogue's template there, else
  // the client's own built-in one of that path (the address may hold the character's video).
  static std::shared_ptr<const Engine::ObjectTemplate> LoadTemplate(const std::string& address);

 private:
  int slot_ = -1;
  Engine::Ref<Engine::GameObject> stage_;
  Engine::Ref<Engine::Transform> modelRoot_;
  Engine::Ref<Engine::Camera> camera_;
  std::shared_ptr<Engine::RenderTexture> texture_;
};

void RegisterCharacterPreviewClasses();

}  // namespace Game

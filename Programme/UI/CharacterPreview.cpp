/*
 * Shows a 3D model inside a UI raw image by filming it on a private stage, with its own light and
 * camera, far below the scene. Show runs Prepare, which builds the stage unless one exists, then
 * Clear, then puts the new instance under the model root. Release takes all of it down, after
 * which the next Show builds afresh. The stage's position and the texture's name both come from a
 * slot number in a list shared by all previews, so a slot taken in Prepare has to be given back in
 * Release.
 */
#include "Programme/UI/CharacterPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalog.h"
#include "engine/assets/Resources.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/RectTransform.h"

namespace Game {

namespace {
// Previews alive at once take the lowest free slot: its texture name and its stage spot.
std::vector<bool>& Slots() {
  // A function-local static, so the list outlives any single preview. No lock guards it: take and
  // free slots on one thread.
  static std::vector<bool> slots;
  return slots;
}
// With slots {true, false, true} this returns 1; with all three taken it appends a fourth and
// returns 3. The list never shrinks, so a slot number stays valid as an index.
int TakeSlot() {
  auto& slots = Slots();
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i]) {
      slots[i] = true;
      return static_cast<int>(i);
    }
  slots.push_back(true);
  return static_cast<int>(slots.size()) - 1;
}
// The range check lets Release pass -1 when no slot was ever taken.
void FreeSlot(int slot) {
  auto& slots = Slots();
  if (slot >= 0 && slot < static_cast<int>(slots.size())) slots[static_cast<size_t>(slot)] = false;
}

// Far below the ground of any scene, one stage every 100 units.
Engine::Vector3 StageSpot(int slot) { return {0.0f, -10000.0f - 100.0f * static_cast<float>(slot), 0.0f}; }

// Limits for each texture side, applied separately: a 3000 x 10 rect gives a 2048 x 16 texture, so
// extreme shapes do not keep their proportions.
constexpr int kMinSide = 16, kMaxSide = 2048;

// Layers are set object by object, so the whole subtree has to be walked or child meshes would
// stay outside the preview camera's mask.
void SetLayerRecursively(Engine::Transform* t, int layer) {
  if (!t) return;
  t->gameObject()->SetLayer(layer);
  for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i), layer);
}
}  // namespace

// Builds the stage at most once. The early return comes before TakeSlot, so a call without a
// world, or with a stage already standing, uses up no slot.
void CharacterPreview::Prepare() {
  Engine::World* world = Engine::World::Current();
  if (!world || stage_) return;
  if (Engine::LayerMask::LayerToName(kPreviewLayer).empty()) Engine::LayerMask::SetLayerName(kPreviewLayer, kPreviewLayerName);
  slot_ = TakeSlot();

  // The texture takes the raw image's size in canvas units.
  int w = 512, h = 512;
  // 512 x 512 remains when there is no raw image or its rect is not yet laid out (zero, negative
  // or not finite).
  if (rawImage)
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(rawImage->transform())) {
      const Engine::Rect r = rt->rect();
      if (std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0 && r.height > 0) {
        w = static_cast<int>(std::lround(std::clamp(r.width, static_cast<float>(kMinSide), static_cast<float>(kMaxSide))));
        h = static_cast<int>(std::lround(std::clamp(r.height, static_cast<float>(kMinSide), static_cast<float>(kMaxSide))));
      }
    }
  texture_ = std::make_shared<Engine::RenderTexture>(w, h, 24);
  texture_->name = "CharacterPreview/" + std::to_string(slot_);
  texture_->Create();

  // Turned about, so the model faces the scene's light (it comes from -Z) and the camera.
  Engine::GameObject* stage = world->CreateGameObject("CharacterPreviewStage");
  stage->transform()->SetPosition(StageSpot(slot_));
  stage->transform()->SetRotation(Engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  stage_ = Engine::Ref<Engine::GameObject>(stage);
  stage->SetLayer(kPreviewLayer);
  // It lives as long as the screen's scene does (a screen kept over scene loads keeps it).
  if (Engine::Scene* scene = gameObject()->scene(); scene && scene != stage->scene()) world->MoveGameObjectToScene(stage, scene);

  // The model gets a parent of its own so that Clear can remove every child there without touching
  // the light or the camera.
  Engine::GameObject* root = world->CreateGameObject("Model", stage->transform());
  root->SetLayer(kPreviewLayer);
  modelRoot_ = Engine::Ref<Engine::Transform>(root->transform());

  Engine::GameObject* light = world->CreateGameObject("Light", stage->transform());
  light->SetLayer(kPreviewLayer);
  light->transform()->SetLocalRotation(Engine::Quaternion::Euler(50.0f, 160.0f, 0.0f));
  auto* l = light->AddComponent<Engine::Light>();
  l->type = Engine::LightType::Directional;
  // Keeps this light off everything outside the preview layer. Layer 30 is the highest whose bit
  // fits a positive int; a higher one would need an unsigned shift.
  l->cullingMask = 1 << kPreviewLayer;

  // In front of the model (which faces +Z), looking back at it.
  Engine::GameObject* cam = world->CreateGameObject("Camera", stage->transform());
  cam->SetLayer(kPreviewLayer);
  // A little above the look-at point, so the model's feet and its base show.
  constexpr float kRaise = 0.3f;
  // The finite checks come first because std::clamp hands NaN straight through.
  const float distance = std::isfinite(cameraDistance) ? std::clamp(cameraDistance, 0.5f, 40.0f) : 3.9f;
  const float height = std::isfinite(lookAtHeight) ? std::clamp(lookAtHeight, -10.0f, 10.0f) : 0.9f;
  // Tilts the camera down to the look-at point. With the defaults it sits at height 0.9 + 0.3 =
  // 1.2 and distance 3.9, so atan2(0.3, 3.9) gives about 4.4 degrees. The stage's half turn puts
  // local +Z distance at world -Z.
  const float pitch = std::atan2(kRaise, distance) * 57.29578f;
  cam->transform()->SetLocalPosition({0.0f, height + kRaise, distance});
  cam->transform()->SetLocalRotation(Engine::Quaternion::Euler(pitch, 180.0f, 0.0f));
  auto* c = cam->AddComponent<Engine::Camera>();
  c->fieldOfView = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 5.0f, 120.0f) : 32.0f;
  c->nearClipPlane = 0.1f;
  // Beyond the largest camera distance (40), yet half the 100 units between stages, since
  // neighbouring previews share the same layer.
  c->farClipPlane = 50.0f;
  c->clearFlags = Engine::CameraClearFlags::SolidColor;
  c->backgroundColor = backgroundColor;
  c->cullingMask = 1 << kPreviewLayer;
  c->depth = -100.0f;
  c->targetTexture = texture_;
  camera_ = Engine::Ref<Engine::Camera>(c);

  // The raw image is given only the name, while texture_ keeps the texture itself alive. Two live
  // previews with one name would be confused, hence the slot in it.
  if (rawImage) rawImage->texture = texture_->name;
  // Prepare may run while this component is disabled; OnEnable then switches the stage on later.
  stage->SetActive(isActiveAndEnabled());
}

void CharacterPreview::OnEnable() {
  if (stage_) stage_->SetActive(true);
}

// The stage is not a child of this object, so hiding the screen would not stop its camera without
// this.
void CharacterPreview::OnDisable() {
  if (stage_) stage_->SetActive(false);
}

void CharacterPreview::OnDestroy() { Release(); }

Engine::Transform* CharacterPreview::modelRoot() const { return modelRoot_.get(); }

// Relies on Show clearing the root first, which leaves the shown model as child 0.
Engine::GameObject* CharacterPreview::model() const {
  Engine::Transform* root = modelRoot_.get();
  return root && root->childCount() > 0 ? root->GetChild(0)->gameObject() : nullptr;
}

// Destroys at once rather than later: the loop ends only when childCount drops, and model() must
// not find the old instance at index 0 after a new one is added.
void CharacterPreview::Clear() {
  Engine::World* world = Engine::World::Current();
  Engine::Transform* root = modelRoot_.get();
  while (root && world && root->childCount() > 0) world->DestroyImmediate(root->GetChild(root->childCount() - 1)->gameObject());
}

// The old model is gone before the new one is tried, so a null template or a failed creation
// leaves the stage empty and returns null.
Engine::GameObject* CharacterPreview::Show(const std::shared_ptr<const Engine::ObjectTemplate>& tpl) {
  Prepare();
  Clear();
  Engine::Transform* root = modelRoot_.get();
  if (!root || !tpl) return nullptr;
  Engine::GameObject* go = RavikCommon::ResourcesController::Create(tpl, root);
  if (!go) return nullptr;
  go->transform()->SetLocalPosition({0, 0, 0});
  go->transform()->SetLocalRotation(Engine::Quaternion::identity());
  go->transform()->SetLocalScale({1, 1, 1});
  SetLayerRecursively(go->transform(), kPreviewLayer);
  // Animators lacking this state on layer 0 are left as they are.
  const int state = Engine::Animator::StringToHash(kPreviewState);
  for (Engine::Animator* animator : go->GetComponentsInChildren<Engine::Animator>(true))
    if (animator->HasState(0, state)) animator->Play(state, 0, 0.0f);
  return go;
}

// The camera lets go of the texture and the stage is switched off first, so nothing draws into the
// texture once it is released below.
void CharacterPreview::Release() {
  if (camera_) camera_->targetTexture.reset();
  if (Engine::GameObject* stage = stage_.get()) {
    stage->SetActive(false);
    if (Engine::World* world = Engine::World::Current()) world->Destroy(stage);
  }
  stage_ = {};
  modelRoot_ = {};
  camera_ = {};
  if (rawImage) rawImage->texture.clear();
  if (texture_) texture_->Release();
  texture_.reset();
  FreeSlot(slot_);
  // Marks that no slot is held; otherwise a second Release could free a slot another preview has
  // taken since.
  slot_ = -1;
}

// A catalogue entry of type Template decides the matter: if it fails to load, the result is null
// with no try at the built-in one. Entries of other types, or none, go to the built-in path.
std::shared_ptr<const Engine::ObjectTemplate> CharacterPreview::LoadTemplate(const std::string& address) {
  if (address.empty()) return nullptr;
  const Engine::CatalogEntry* entry = Engine::Assets::FindEntry(address);
  if (entry && entry->type == Engine::AssetType::Template) {
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(address, "default");
    return asset ? asset->objectTemplate : nullptr;
  }
  return Engine::Resources::LoadTemplate(address);
}

void RegisterCharacterPreviewClasses() {
  Engine::ClassRegistry::Register<CharacterPreview>("Game.CharacterPreview");
}

}  // namespace Game

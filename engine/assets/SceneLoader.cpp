/*
 * Runs scene loads and unloads as asset operations. The SceneLoader functions create an operation,
 * fill in its fields and start it; the step functions carry it on and return true once it is
 * finished, whether it succeeded or not. A load does its work in a single step, while an unload
 * asks the world at once and then its step checks until the scene is gone.
 */
#include "engine/assets/SceneLoader.h"

#include "engine/assets/AssetOperation.h"
#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace Engine {

namespace AssetsDetail {

namespace {
// Searching by handle avoids touching a Scene pointer that may already be destroyed.
Scene* FindScene(World& w, int handle) {
  for (int i = 0; i < w.sceneCount(); ++i)
    if (Scene* s = w.GetSceneAt(i); s->handle() == handle) return s;
  return nullptr;
}
}  // namespace

bool StepSceneLoad(Operation& op) {
  World* world = World::Current();
  if (!world) {
    Finish(op, false, "no world to load scene \"" + op.key + "\" into");
    return true;
  }
  std::string error;
  auto asset = Assets::LoadNow(op.key, &error);
  std::shared_ptr<const ObjectTemplate> tmpl;
  if (auto s = std::dynamic_pointer_cast<SceneAsset>(asset)) tmpl = s->sceneTemplate;
  else if (auto t = std::dynamic_pointer_cast<TemplateAsset>(asset)) tmpl = t->objectTemplate;
  // No asset means the load's own error is reported; an asset without a template is of the wrong
  // type or has none to instantiate.
  if (!tmpl) {
    Finish(op, false, asset ? "\"" + op.key + "\" is not a scene" : error);
    return true;
  }
  Scene* scene = world->CreateScene(tmpl->name());
  Templates::InstantiateRoots(*tmpl, scene);
  // The new scene already exists and is active before the others go, so the world is not asked to
  // unload its last loaded scene. Counting down keeps the remaining indexes valid if an unload
  // shortens the list.
  if (!op.additive) {
    world->SetActiveScene(scene);
    for (int i = world->sceneCount() - 1; i >= 0; --i) {
      Scene* other = world->GetSceneAt(i);
      if (other != scene && other->isLoaded()) world->UnloadScene(other);
    }
  }
  auto instance = std::make_shared<SceneInstance>();
  instance->address = op.key;
  instance->name = tmpl->name();
  instance->type = AssetType::Scene;
  instance->sceneHandle = scene->handle();
  op.result = instance;
  op.results = {instance};
  op.sceneHandle = scene->handle();
  Finish(op, true);
  return true;
}

bool StepSceneUnload(Operation& op, bool blocking) {
  if (!op.startError.empty()) {
    Finish(op, false, op.startError);
    return true;
  }
  World* world = World::Current();
  // Without a world the scene counts as gone too.
  if (world && FindScene(*world, op.sceneHandle)) return false;  // still there: the frame has not ended
  // The load is released after its scene has gone. An unload that failed at the start returns
  // earlier and leaves the load handle held.
  if (op.loadOp && op.releaseLoadOp) AssetHandle(op.loadOp).Release();
  Finish(op, true);
  return true;
}

}  // namespace AssetsDetail

namespace SceneLoader {

using AssetsDetail::OpKind;

AssetHandle LoadSceneAsync(std::string address, bool additive, int priority) {
  auto op = AssetsDetail::NewOperation(OpKind::SceneLoad, address);
  op->additive = additive;
  op->priority = priority;
  AssetsDetail::Hold(*op, address);
  return AssetsDetail::Start(std::move(op));
}

namespace {
// A failure to start is kept in startError and reported by StepSceneUnload, so the caller gets a
// handle to an operation in either case.
AssetHandle StartUnload(Scene* scene, std::string key, std::shared_ptr<AssetsDetail::Operation> loadOp, bool release) {
  auto op = AssetsDetail::NewOperation(OpKind::SceneUnload, std::move(key));
  op->loadOp = std::move(loadOp);
  op->releaseLoadOp = release;
  World* world = World::Current();
  if (!scene || !world) {
    op->startError = "no loaded scene to unload";
  } else {
    // The handle is stored before the unload request, because later steps look the scene up by it.
    op->sceneHandle = scene->handle();
    if (!scene->isLoaded() || !world->UnloadScene(scene))
      op->startError = "scene \"" + scene->name() + "\" cannot be unloaded (not loaded, or the last loaded scene)";
  }
  return AssetsDetail::Start(std::move(op));
}
}  // namespace

AssetHandle UnloadSceneAsync(const AssetHandle& loadHandle, bool releaseHandle) {
  Scene* scene = SceneOf(loadHandle);
  return StartUnload(scene, loadHandle.Key(), loadHandle.operation(), releaseHandle);
}

// There is no load operation to release here, so a handle from an earlier load of this scene stays
// held.
AssetHandle UnloadSceneAsync(Scene* scene) { return StartUnload(scene, scene ? scene->name() : std::string(), nullptr, false); }

bool SetActiveScene(Scene* scene) {
  World* world = World::Current();
  return world && world->SetActiveScene(scene);
}

Scene* SceneOf(const AssetHandle& loadHandle) {
  auto instance = loadHandle.Result<SceneInstance>();
  return instance ? instance->scene() : nullptr;
}

}  // namespace SceneLoader
}  // namespace Engine

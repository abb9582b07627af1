#pragma once
#include <string>

#include "engine/assets/AssetHandle.h"

namespace Engine {

class Scene;

// Scenes by catalogue address (type "scene", or a "template" as a one-object scene).
//
// LoadSceneAsync completes on a later frame: the world makes a new scene (World::CreateScene)
// named after the scene file's "name" (else the address's last part) and instantiates its roots
// into it; the result is a SceneInstance (Result<SceneInstance>()->scene()). Additive loads
// leave the active scene alone (SetActiveScene makes the new one active); a single load makes
// the new scene active and unloads every other loaded scene. Among loads due in the same frame
// a higher priority goes first. The handle holds the scene's address until it is released
// (UnloadSceneAsync does that by default).
//
// UnloadSceneAsync asks the world to unload the scene now (its objects are destroyed at the end
// of this frame) and completes on a later frame once the scene is gone; it fails for a scene
// that is not loaded or for the last loaded scene. A blocking wait on an unload cannot finish
// within the frame: WaitForCompletion returns with the operation still running.
namespace SceneLoader {

AssetHandle LoadSceneAsync(std::string address, bool additive = true, int priority = 100);
AssetHandle UnloadSceneAsync(const AssetHandle& loadHandle, bool releaseHandle = true);
AssetHandle UnloadSceneAsync(Scene* scene);
bool SetActiveScene(Scene* scene);
// The scene of a completed load handle, or null.
Scene* SceneOf(const AssetHandle& loadHandle);

}  // namespace SceneLoader
}  // namespace Engine

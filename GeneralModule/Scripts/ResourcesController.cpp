/*
 * Creates game objects from templates or live objects, maps resource ids to asset paths and keeps
 * load handles grouped in named profiles. The typed templates in the header call the untyped
 * functions here to instantiate, place, discard, look up and load. An addressable load first asks
 * its profile for a held handle; otherwise it starts a load, waits or leaves a callback, and
 * stores the handle only on success. The registries, preload caches and manager are shared by the
 * whole process and emptied together by one registered reset function.
 */
#include "GeneralModule/Scripts/ResourcesController.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/assets/Assets.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/Templates.h"
#include "engine/text/Format.h"

namespace RavikCommon {

// A label's key alone marks it as preloaded; PreloadByLabel refuses labels found here.
std::map<std::string, std::vector<Engine::AssetHandle>, std::less<>> ResourcesController::LabelHandles;
std::map<std::string, std::shared_ptr<Engine::Asset>, std::less<>> ResourcesController::PreloadedAssets;
// FindPath hands out pointers to these strings. Adding entries keeps them valid, even on a rehash;
// erasing or clearing does not.
std::unordered_map<ResourceIdentifier, std::string> ResourcesController::resourceMapping;
std::map<std::string, ResourceIdentifier, std::less<>> ResourcesController::resourceIDNameMapping;

namespace {

using InfoSource = std::function<std::vector<ResourceInfoAttribute>()>;

// A function-local static is built on first use, so another file can declare classes during static
// initialisation. The reset below leaves it filled, so declared types stay known.
std::unordered_map<std::type_index, InfoSource>& DeclaredClasses() {
  static std::unordered_map<std::type_index, InfoSource> classes;
  return classes;
}

std::unique_ptr<ResourcesController::AddressableManager>& ManagerSlot() {
  static std::unique_ptr<ResourcesController::AddressableManager> slot;
  return slot;
}

// Process-wide state; tests start each case from a fresh process state.
const bool g_registered = [] {
  // Once this function has run, references from GetInstance and GetProfile and path pointers from
  // FindPath are dead and must be fetched again.
  Engine::Singletons::Register([] {
    ResourcesController::LabelHandles.clear();
    ResourcesController::PreloadedAssets.clear();
    ResourcesController::resourceMapping.clear();
    ResourcesController::resourceIDNameMapping.clear();
    ManagerSlot().reset();
  });
  return true;
}();

}  // namespace

// ---------------------------------------------------------------- profiles

bool ResourcesController::AddressableManager::Profile::TryGetHandle(std::string_view key,
                                                                    Engine::AssetHandle& handle) const {
  auto it = addressableTCacheDict.find(key);
  if (it == addressableTCacheDict.end()) return false;
  handle = it->second;
  return true;
}

void ResourcesController::AddressableManager::Profile::AddHandle(const std::string& key,
                                                                 const Engine::AssetHandle& handle) {
  // A refused handle is neither stored nor released here, so callers look the key up first.
  addressableTCacheDict.try_emplace(key, handle);
}

void ResourcesController::AddressableManager::Profile::Release(std::string_view key) {
  auto it = addressableTCacheDict.find(key);
  if (it == addressableTCacheDict.end()) return;
  // Released before the erase, which destroys the stored handle and invalidates the iterator.
  it->second.Release();
  addressableTCacheDict.erase(it);
}

void ResourcesController::AddressableManager::Profile::ReleaseAll() {
  for (auto& [key, handle] : addressableTCacheDict) handle.Release();
  addressableTCacheDict.clear();
}

ResourcesController::AddressableManager& ResourcesController::AddressableManager::GetInstance() {
  auto& slot = ManagerSlot();
  // Also makes a new, empty manager on the first call after a reset.
  if (!slot) slot = std::make_unique<AddressableManager>();
  return *slot;
}

ResourcesController::AddressableManager::Profile& ResourcesController::AddressableManager::GetProfile(
    std::string_view profileName) {
  auto it = profileDict.find(profileName);
  // Map entries do not move, so the returned reference stays valid while other profiles are added.
  if (it == profileDict.end()) it = profileDict.emplace(std::string(profileName), Profile{}).first;
  return it->second;
}

void ResourcesController::AddressableManager::Release(std::string_view address, std::string_view profileName) {
  auto& dict = GetInstance().profileDict;
  // Uses find rather than GetProfile, so releasing under an unknown name does not create an empty
  // profile.
  auto it = dict.find(profileName);
  if (it != dict.end()) it->second.Release(address);
}

void ResourcesController::AddressableManager::ReleaseProfile(std::string_view profileName) {
  auto& dict = GetInstance().profileDict;
  auto it = dict.find(profileName);
  if (it != dict.end()) it->second.ReleaseAll();
}

// ---------------------------------------------------------------- creation

Engine::GameObject* ResourcesController::InstantiatePath(std::string_view path) {
  auto objectTemplate = Engine::Resources::LoadTemplate(path);
  // A null result is not reported here; PlaceComponent logs it with the path.
  return objectTemplate ? InstantiateTemplate(*objectTemplate) : nullptr;
}

Engine::GameObject* ResourcesController::InstantiateTemplate(const Engine::ObjectTemplate& objectTemplate) {
  return Engine::Templates::Instantiate(objectTemplate);
}

Engine::GameObject* ResourcesController::InstantiateObject(const Engine::GameObject& original) {
  return Engine::Instantiate(&original);
}

// An instance without the asked component is not handed out; it must not linger in the scene.
void ResourcesController::DiscardInstance(Engine::GameObject* go) {
  // go is null when nothing was instantiated, since PlaceComponent calls this for either kind of
  // miss.
  if (go) Engine::Destroy(go);
}

Engine::GameObject* ResourcesController::Create(std::string_view path, Engine::Transform* parentTo) {
  // Naming the type selects the template overload; a plain Create(path, parentTo) would call this
  // function again without end.
  return Create<Engine::GameObject>(path, parentTo);
}

Engine::GameObject* ResourcesController::Create(const std::shared_ptr<const Engine::ObjectTemplate>& go,
                                                Engine::Transform* parentTo) {
  return Create<Engine::GameObject>(go, parentTo);
}

Engine::GameObject* ResourcesController::Create(const Engine::GameObject* go, Engine::Transform* parentTo) {
  return Create<Engine::GameObject>(go, parentTo);
}

void ResourcesController::SetParentTo(Engine::Transform* target, Engine::Transform* parentTo) {
  if (!target) return;
  if (!parentTo) {
    Engine::Vector3 p = target->localPosition();
    p.z = 50000.0f;
    target->SetLocalPosition(p);
    return;
  }
  // Keeping the world pose recalculates the local values, so position and scale must be set after
  // attaching. Rotation is not reset, so the object keeps its world rotation.
  target->SetParent(parentTo, true);
  target->SetLocalPosition(Engine::Vector3(0, 0, 0));
  target->SetLocalScale(Engine::Vector3(1, 1, 1));
}

void ResourcesController::SetParentTo(Engine::GameObject* target, Engine::Transform* parentTo) {
  if (target) SetParentTo(target->transform(), parentTo);
}

// ---------------------------------------------------------------- id registry

std::vector<ResourceInfoAttribute> ResourcesController::GetResourceInfos(std::type_index type) {
  auto& classes = DeclaredClasses();
  auto it = classes.find(type);
  // The source function runs on each call and its result is not cached; an undeclared type gives
  // an empty list.
  return it == classes.end() ? std::vector<ResourceInfoAttribute>{} : it->second();
}

void ResourcesController::RegisterResourceInfo(std::type_index resourceClassType) {
  AddInfos(GetResourceInfos(resourceClassType));
}

void ResourcesController::DeclareResourceClass(std::type_index type, InfoSource infos) {
  // Only stores the function; the declarations are read when GetResourceInfos asks for them.
  DeclaredClasses().try_emplace(type, std::move(infos));
}

void ResourcesController::AddInfos(const std::vector<ResourceInfoAttribute>& infos) {
  // An id that is already mapped keeps its first path, so registering a class twice changes
  // nothing.
  for (const ResourceInfoAttribute& info : infos) resourceMapping.try_emplace(info.ResourceID(), info.ResourceAssetPath());
}

// The registered full name ("Ravik.GamePlay.TargetMark"), else the C++ name with "." for "::".
std::string ResourcesController::ClassName(std::type_index type) {
  if (const Engine::ClassInfo* info = Engine::ClassRegistry::Find(type)) return info->fullName;
  int status = 0;
  // The returned buffer comes from malloc, so it is freed below once name holds a copy. On failure
  // it is null, the raw type name is used, and free accepts the null.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // "A::B::C" becomes "A.B.C"; each search resumes just after the dot it wrote.
  for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
  return name;
}

void ResourcesController::LogNotExisted(ResourceIdentifier rID, std::type_index type) {
  Engine::Log::Info("ResourceIdentifier: " + rID.ToString() + " (" + ClassName(type) + ") is not existed");
}

// ---------------------------------------------------------------- downloadable assets

std::shared_ptr<Engine::Asset> ResourcesController::LoadAddressable(std::string_view address,
                                                                    std::string_view profileName, bool logFailure,
                                                                    const std::string& refText) {
  auto& profile = AddressableManager::GetInstance().GetProfile(profileName);
  Engine::AssetHandle held;
  // A held handle answers without a new load. GetProfile has already created the profile, so it
  // exists even if the load then fails.
  if (profile.TryGetHandle(address, held)) return held.Result();

  Engine::AssetHandle handle = Engine::Assets::LoadAsync(std::string(address));
  handle.WaitForCompletion();
  if (handle.Status() == Engine::AsyncOperationStatus::Succeeded) {
    // Only successful loads are stored, so a failed address is tried afresh on the next call.
    profile.AddHandle(std::string(address), handle);
    return handle.Result();
  }
  // No profile will own the failed handle, so it must be released here.
  handle.Release();
  if (logFailure)
    Engine::Log::Info(refText + " load fail");
  else
    EditorDebug::Log(std::string(address) + " load fail");
  return nullptr;
}

LoadTask ResourcesController::LoadAddressableAsync(std::string_view address, std::string_view profileName) {
  auto& profile = AddressableManager::GetInstance().GetProfile(profileName);
  Engine::AssetHandle held;
  if (profile.TryGetHandle(address, held)) return LoadTask::Completed(held.Result());

  LoadTask task;
  Engine::AssetHandle handle = Engine::Assets::LoadAsync(std::string(address));
  // Copies of the task share one state, so completing the captured copy completes the returned
  // one. Key and profile name are copied into strings because the views may be gone when the
  // callback runs.
  handle.OnCompleted([task, key = std::string(address), name = std::string(profileName)](
                         Engine::AssetHandle& done) mutable {
    if (done.Status() != Engine::AsyncOperationStatus::Succeeded) {
      Engine::Log::Info(key + " load fail");
      done.Release();
      task.Complete();
      return;
    }
    // Taken before the handle may be released below, so the task still gets its asset when another
    // load came first.
    auto result = done.Result();
    // Looked up again by name, because a reset during the load would leave the outer profile
    // reference dangling.
    auto& target = AddressableManager::GetInstance().GetProfile(name);
    Engine::AssetHandle existing;
    if (target.TryGetHandle(key, existing)) {
      // Another load of the same key finished first: that handle is the one held, and this
      // one would otherwise never be released.
      done.Release();
    } else {
      target.AddHandle(key, done);
    }
    // Completed after the handle is stored, so a continuation that loads the same address finds it
    // held.
    task.Complete(std::move(result));
  });
  return task;
}

void ResourcesController::LogWrongType(std::string_view address, std::string_view typeName) {
  Engine::Log::Error(std::string(address) + " is not a " + std::string(typeName));
}

LoadTask ResourcesController::PreloadByLabel(std::string_view label) {
  if (label.empty()) return LoadTask::Completed();
  if (LabelHandles.find(label) != LabelHandles.end()) {
    Engine::Log::Warning("Label " + std::string(label) + " already preloaded");
    // This task is already done even if the first load of the label is still running, so waiting
    // on it does not wait for the assets.
    return LoadTask::Completed();
  }

  auto cacheAsset = [](const std::shared_ptr<Engine::Asset>& asset) {
    try {
      if (!asset) return;
      // Assets are keyed by name across all labels: when two share a name, the first stays and the
      // later one is only logged.
      if (!PreloadedAssets.try_emplace(asset->name, asset).second)
        Engine::Log::Warning("Duplicate key detected: " + asset->name);
    } catch (const std::exception& e) {
      Engine::Log::Error(Engine::Format("Error processing asset: {0}", e.what()));
    }
  };
  Engine::AssetHandle handle = Engine::Assets::LoadByLabel(std::string(label), cacheAsset);
  // Recorded before the load finishes, so a second call in the meantime is refused. The entry also
  // stays after a failed load.
  LabelHandles[std::string(label)].push_back(handle);

  LoadTask task;
  handle.OnCompleted([task](Engine::AssetHandle& done) mutable {
    if (done.Status() == Engine::AsyncOperationStatus::Succeeded)
      Engine::Log::Info("Preload completed. Cached assets:");
    else
      Engine::Log::Error(Engine::Format("Preload failed: {0}", done.OperationException()));
    // Completes on success and failure alike and carries no asset; callers find the loaded ones in
    // PreloadedAssets.
    task.Complete();
  });
  return task;
}

}  // namespace RavikCommon

#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceIdentifier.h"
#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "engine/assets/AssetHandle.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/templates/ObjectTemplate.h"

namespace RavikCommon {

// A reference to a downloadable asset by its runtime key (an asset address).
struct AssetReference {
  std::string runtimeKey;
  bool RuntimeKeyIsValid() const { return !runtimeKey.empty(); }
  std::string ToString() const { return "[" + runtimeKey + "]"; }
};

// The result of an asynchronous load: done once, then continuations run in order. A
// continuation added after completion runs at once. In a routine: co_await task.Wait();
class LoadTask {
 public:
  LoadTask() : state_(std::make_shared<State>()) {}
  static LoadTask Completed(std::shared_ptr<Engine::Asset> result = nullptr) {
    LoadTask t;
    t.Complete(std::move(result));
    return t;
  }

  bool IsDone() const { return state_->done; }
  void OnCompleted(std::function<void()> continuation) {
    if (!continuation) return;
    if (state_->done) {
      continuation();
      return;
    }
    state_->continuations.push_back(std::move(continuation));
  }
  Engine::Until Wait() const {
    return Engine::Until{[s = state_] { return s->done; }};
  }

  // Completes the task (once); later calls are ignored.
  void Complete(std::shared_ptr<Engine::Asset> result = nullptr) {
    if (state_->done) return;
    state_->done = true;
    state_->result = std::move(result);
    auto continuations = std::move(state_->continuations);
    state_->continuations.clear();
    for (auto& c : continuations) c();
  }

 protected:
  struct State {
    bool done = false;
    std::shared_ptr<Engine::Asset> result;
    std::vector<std::function<void()>> continuations;
  };
  std::shared_ptr<State> state_;
};

template <class T>
class AssetTask : public LoadTask {
 public:
  AssetTask() = default;
  explicit AssetTask(LoadTask task) : LoadTask(std::move(task)) {}
  // The loaded asset; null before completion or after a failed load.
  std::shared_ptr<T> Result() const { return std::dynamic_pointer_cast<T>(state_->result); }
};

// Awaiter view of a load handle: done state, progress, result and completion.
template <class T = Engine::Asset>
class AsyncOperationHandleAwaiter {
 public:
  explicit AsyncOperationHandleAwaiter(Engine::AssetHandle handle) : _handle(std::move(handle)) {}
  bool IsCompleted() const { return _handle.IsDone(); }
  float PercentComplete() const { return _handle.PercentComplete(); }
  // The result when the load succeeded, else null.
  std::shared_ptr<T> GetResult() const {
    if (_handle.Status() != Engine::AsyncOperationStatus::Succeeded) return nullptr;
    return _handle.template Result<T>();
  }
  // Runs once, when the load finishes.
  void OnCompleted(std::function<void()> continuation) {
    _handle.OnCompleted([c = std::move(continuation)](Engine::AssetHandle&) {
      if (c) c();
    });
  }

 private:
  Engine::AssetHandle _handle;
};

namespace AsyncOperationHandleExtensions {
inline AsyncOperationHandleAwaiter<> GetAwaiter(const Engine::AssetHandle& handle) {
  return AsyncOperationHandleAwaiter<>(handle);
}
template <class T>
AsyncOperationHandleAwaiter<T> GetAwaiter(const Engine::AssetHandle& handle) {
  return AsyncOperationHandleAwaiter<T>(handle);
}
}  // namespace AsyncOperationHandleExtensions

// Creates object templates from the built-in resources by path or resource id, and loads
// downloadable assets by address into named profiles that are released together.
class ResourcesController {
 public:
  static constexpr std::string_view GamePlayProfileName = "GamePlay";

  // Load handles held per profile, so a screen or a battle releases what it loaded at once.
  class AddressableManager {
   public:
    class Profile {
     public:
      std::map<std::string, Engine::AssetHandle, std::less<>> addressableTCacheDict;

      bool TryGetHandle(std::string_view key, Engine::AssetHandle& handle) const;
      // Keeps the earlier handle when the key is already held.
      void AddHandle(const std::string& key, const Engine::AssetHandle& handle);
      void Release(std::string_view key);
      void ReleaseAll();
    };

    std::map<std::string, Profile, std::less<>> profileDict;

    static AddressableManager& GetInstance();
    // Made on first use; never removed.
    Profile& GetProfile(std::string_view profileName);
    bool HasProfile(std::string_view profileName) const { return profileDict.find(profileName) != profileDict.end(); }
    static void Release(std::string_view address, std::string_view profileName);
    // Empties the profile and keeps it; nothing for a profile never used.
    static void ReleaseProfile(std::string_view profileName);
  };

  // ---- label preload state
  static std::map<std::string, std::vector<Engine::AssetHandle>, std::less<>> LabelHandles;
  static std::map<std::string, std::shared_ptr<Engine::Asset>, std::less<>> PreloadedAssets;
  // ---- id registry
  static std::unordered_map<ResourceIdentifier, std::string> resourceMapping;
  static std::map<std::string, ResourceIdentifier, std::less<>> resourceIDNameMapping;

  // ---- creation from the built-in resources
  static Engine::GameObject* Create(std::string_view path, Engine::Transform* parentTo = nullptr);
  static Engine::GameObject* Create(const std::shared_ptr<const Engine::ObjectTemplate>& go,
                                    Engine::Transform* parentTo = nullptr);
  // A copy of a live object.
  static Engine::GameObject* Create(const Engine::GameObject* go, Engine::Transform* parentTo = nullptr);

  template <class T>
  static T* Create(std::string_view path, Engine::Transform* parentTo = nullptr) {
    T* output = nullptr;
    TryCreate<T>(path, output, parentTo);
    return output;
  }
  template <class T>
  static T* Create(const std::shared_ptr<const Engine::ObjectTemplate>& go, Engine::Transform* parentTo = nullptr) {
    if (!go) return MissingTemplate<T>();
    return PlaceComponent<T>(InstantiateTemplate(*go), go->name(), parentTo);
  }
  template <class T>
  static T* Create(const Engine::GameObject* go, Engine::Transform* parentTo = nullptr) {
    if (!go) return MissingTemplate<T>();
    return PlaceComponent<T>(InstantiateObject(*go), go->name(), parentTo);
  }
  template <class T>
  static bool TryCreate(std::string_view path, T*& output, Engine::Transform* parentTo = nullptr) {
    output = nullptr;
    if (path.empty()) {
      Engine::Log::Info("Input path is Null or Empty");
      return false;
    }
    output = PlaceComponent<T>(InstantiatePath(path), path, parentTo);
    return output != nullptr;
  }

  // The T component of a new instance of the template registered for `rID`. On a miss with
  // `tryToGetResourceInfo`, T's declarations are registered and the lookup is tried once more.
  template <class T>
  static T* Create(ResourceIdentifier rID, Engine::Transform* parentTo, bool tryToGetResourceInfo) {
    const std::string* path = FindPath<T>(rID, tryToGetResourceInfo);
    return path ? Create<T>(std::string_view(*path), parentTo) : nullptr;
  }
  // Registers `TClass`'s declarations whose ids are not known yet (when `rID` is not), then
  // creates as above.
  template <class T, class TClass>
  static T* CreateResourceInfoWithType(ResourceIdentifier rID, Engine::Transform* parentTo = nullptr) {
    if (!resourceMapping.contains(rID))
      for (const ResourceInfoAttribute& info : GetResourceInfos<TClass>())
        resourceMapping.try_emplace(info.ResourceID(), info.ResourceAssetPath());
    return Create<T>(rID, parentTo, true);
  }

  // ---- assets of the built-in resources
  template <class T>
  static std::shared_ptr<T> CreateAsset(std::string_view path, bool clone) {
    auto asset = Engine::Resources::Load<T>(path);
    if (!asset) {
      Engine::Log::Info(std::string(path) + " is not found");
      return nullptr;
    }
    return clone ? std::dynamic_pointer_cast<T>(asset->Clone()) : asset;
  }
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return Engine::Resources::Load<T>(path);
  }
  // The asset registered for `rID`; `TClass` is the class whose declarations are read on a miss.
  template <class T, class TClass = T>
  static std::shared_ptr<T> Load(ResourceIdentifier rID, bool tryToGetResourceInfo) {
    const std::string* path = FindPath<TClass>(rID, tryToGetResourceInfo);
    return path ? Load<T>(std::string_view(*path)) : nullptr;
  }

  // Without a parent: local z 50000 and nothing else changes. With one: attached keeping the
  // world pose, then local position zero and unit local scale.
  static void SetParentTo(Engine::Transform* target, Engine::Transform* parentTo);
  static void SetParentTo(Engine::GameObject* target, Engine::Transform* parentTo);

  // ---- id registry
  // The declarations of T itself (empty when T declares none, also when a base class does).
  template <class T>
  static std::vector<ResourceInfoAttribute> GetResourceInfos() {
    if constexpr (requires { typename T::ResourceInfoOwner; T::ResourceInfoAttributes(); }) {
      if constexpr (std::is_same_v<typename T::ResourceInfoOwner, T>) return T::ResourceInfoAttributes();
    }
    return {};
  }
  static std::vector<ResourceInfoAttribute> GetResourceInfos(std::type_index type);

  template <class T>
  static void RegisterResourceInfo() {
    DeclareResourceClass<T>();
    AddInfos(GetResourceInfos<T>());
  }
  static void RegisterResourceInfo(std::type_index resourceClassType);
  // RegisterResourceInfo for every registered class deriving from Parent (ClassRegistry).
  template <class Parent>
  static void RegisterResourceInfo_InAllDerivedType() {
    for (const Engine::ClassInfo* info : Engine::ClassRegistry::DerivedFrom<Parent>()) RegisterResourceInfo(info->type);
  }
  // Makes T's declarations known by type for the type-based calls above; a class's area does
  // it in its class registration function. Idempotent.
  template <class T>
  static void DeclareResourceClass() {
    DeclareResourceClass(std::type_index(typeid(T)), [] { return GetResourceInfos<T>(); });
  }
  static void DeclareResourceClass(std::type_index type, std::function<std::vector<ResourceInfoAttribute>()> infos);

  // Adds name-to-id pairs for T's named constants (T::ResourceIdentifierFields()), first wins.
  template <class T>
  static void RegisterResourcesIdentifierName() {
    for (const auto& field : T::ResourceIdentifierFields())
      resourceIDNameMapping.try_emplace(std::string(field.name), field.value);
  }

  // ---- downloadable assets
  // Blocking load held by the profile; nothing on failure (silent, and not remembered).
  template <class T>
  static std::shared_ptr<T> LoadAsset_Addressable(std::string_view address, std::string_view profileName = "default") {
    return As<T>(LoadAddressable(address, profileName, false), address);
  }
  template <class T>
  static std::shared_ptr<T> LoadAsset_Addressable(const AssetReference& assetRef,
                                                  std::string_view profileName = "default") {
    if (!assetRef.RuntimeKeyIsValid()) {
      Engine::Log::Error(assetRef.ToString() + " RuntimeKeyIsValid() == false");
      return nullptr;
    }
    return As<T>(LoadAddressable(assetRef.runtimeKey, profileName, true, assetRef.ToString()), assetRef.runtimeKey);
  }
  // The same without blocking; a failed load is logged and completes with no result.
  template <class T>
  static AssetTask<T> LoadAssetAsync_Addressable(std::string_view address, std::string_view profileName = "default") {
    return AssetTask<T>(LoadAddressableAsync(address, profileName));
  }
  // The T component of a new instance of the template at `path`, held by the "GamePlay" profile.
  template <class T>
  static T* CreateAddressable(std::string_view path, Engine::Transform* parentTo = nullptr) {
    auto asset = LoadAsset_Addressable<Engine::TemplateAsset>(path, GamePlayProfileName);
    Engine::GameObject* go = asset && asset->objectTemplate ? InstantiateTemplate(*asset->objectTemplate) : nullptr;
    return PlaceComponent<T>(go, path, parentTo);
  }

  // Loads and caches every asset of the label once per process; a second call is refused.
  static LoadTask PreloadByLabel(std::string_view label);

 private:
  static Engine::GameObject* InstantiatePath(std::string_view path);
  static Engine::GameObject* InstantiateTemplate(const Engine::ObjectTemplate& objectTemplate);
  static Engine::GameObject* InstantiateObject(const Engine::GameObject& original);
  static void DiscardInstance(Engine::GameObject* go);
  static void AddInfos(const std::vector<ResourceInfoAttribute>& infos);
  static std::string ClassName(std::type_index type);
  static void LogNotExisted(ResourceIdentifier rID, std::type_index type);
  static std::shared_ptr<Engine::Asset> LoadAddressable(std::string_view address, std::string_view profileName,
                                                        bool logFailure, const std::string& refText = {});
  static LoadTask LoadAddressableAsync(std::string_view address, std::string_view profileName);
  static void LogWrongType(std::string_view address, std::string_view typeName);

  template <class T>
  static const std::string* FindPath(ResourceIdentifier rID, bool tryToGetResourceInfo) {
    for (;;) {
      auto it = resourceMapping.find(rID);
      if (it != resourceMapping.end()) return &it->second;
      if (!tryToGetResourceInfo) {
        LogNotExisted(rID, std::type_index(typeid(T)));
        return nullptr;
      }
      RegisterResourceInfo<T>();
      tryToGetResourceInfo = false;
    }
  }

  template <class T>
  static T* MissingTemplate() {
    Engine::Log::Info("Input template is missing");
    return nullptr;
  }

  // Takes the instance's T (the instance itself for GameObject), places it, or reports the
  // miss and discards the instance.
  template <class T>
  static T* PlaceComponent(Engine::GameObject* go, std::string_view what, Engine::Transform* parentTo) {
    T* component = nullptr;
    if (go) {
      if constexpr (std::is_same_v<T, Engine::GameObject>)
        component = go;
      else
        component = go->GetComponent<T>();
    }
    if (!component) {
      Engine::Log::Info(std::string(what) + " is not found");
      DiscardInstance(go);
      return nullptr;
    }
    SetParentTo(go, parentTo);
    return component;
  }

  template <class T>
  static std::shared_ptr<T> As(const std::shared_ptr<Engine::Asset>& asset, std::string_view address) {
    if (!asset) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed) LogWrongType(address, ClassName(std::type_index(typeid(T))));
    return typed;
  }
};

}  // namespace RavikCommon

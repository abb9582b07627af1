#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffVFX.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/Component.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/ParticleSystem.h"

namespace Engine {
class GameObject;
class ObjectTemplate;
}  // namespace Engine

namespace Ravik::GamePlay {

// A resolved effect template: a loaded template, or a live object of a template to copy.
struct VFXPrefab {
  std::shared_ptr<const Engine::ObjectTemplate> asset;
  Engine::Ref<const Engine::GameObject> object;

  bool IsMissing() const { return !asset && !object; }
  ObjectPool::PoolTemplate Pool() const;
};

// One entry of the effect centre: a key and its template (an object of the rig, else a path).
// An entry without a key (a scene's own reference) names its template by key or path alone.
struct VFXEntityInfo {
  std::string key;
  Engine::Ref<Engine::GameObject> prefab;  // may be none
  std::string resourcePath;                // used when prefab is none
  bool isAssetAddressPath = false;         // resourcePath is an asset address

  bool IsEmpty() const { return key.empty() && !prefab && resourcePath.empty(); }

  template <class V>
  void VisitFields(V& v) {
    v("key", key);
    v("prefab", prefab);
    v("resourcePath", resourcePath);
    v("isAssetAddressPath", isAssetAddressPath);
  }
};

// The effect component of a pooled effect template. It is the instance's pool item unless
// another pool item comes first on the object; going back to the pool resets it.
class VFXEntity : public Engine::Component,
                  public ObjectPool::IObjectPoolItem,
                  public BuffSystem::IBuffVFXEntity {
 public:
  using Extends = Engine::Extends<VFXEntity, Engine::Component>;
  Engine::Ref<Engine::ParticleSystem> particle;  // the main system: prewarm and replay
  std::string key;                               // the key PlayVFX last played it under

  std::optional<int> myRefInstanceID() const override { return myRefInstanceID_; }
  void set_myRefInstanceID(std::optional<int> id) override { myRefInstanceID_ = id; }
  void ResetItem() override {}
  // The payload is whatever the player passed: a damage or heal record, a character, or none.
  virtual void Setup(const Engine::MessageArg& obj) {}
  void Replay() override;
  void Prewarm();
  void BackToObjectPool();

  const std::string& VFXKey() const override { return key; }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("particle", particle);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  std::optional<int> myRefInstanceID_;
};

// The battle effect centre on the battle rig: effect templates by key, instances from the
// object pool. While it lives it is the centre buffs play their effects through.
class GamePlayVFXCenter : public Engine::Component, public BuffSystem::IBuffVFXCenter {
 public:
  using Extends = Engine::Extends<GamePlayVFXCenter, Engine::Component>;
  std::vector<VFXEntityInfo> vfxList;

  // Key to template, rebuilt first whenever it holds nothing.
  const std::map<std::string, VFXPrefab, std::less<>>& VFXDict();
  // The first entry of a key wins; entries whose template does not resolve are left out.
  void RefreshVFXDict();
  // The entry's template: its object, else a load of its path (an asset address under the
  // battle's profile, or a built-in resource); missing when the load fails.
  static VFXPrefab GetPrefab(const VFXEntityInfo& info);

  // Takes an instance of the key's template from the pool, stores the key on its entity and
  // sets it up with obj. None for an unknown key, and for the damage number of a boss's
  // killing blow (the record of a hit already applied that left the boss with no HP).
  Engine::GameObject* PlayVFX(std::string_view key, VFXEntity*& vfxEntity, const Engine::MessageArg& obj = {});
  Engine::GameObject* PlayVFX(std::string_view key, const Engine::MessageArg& obj = {});
  Engine::GameObject* PlayVFX(std::string_view key, CharacterBase* character) override;

  // An active pooled instance of the entry's template, not set up; null when nothing resolves.
  // An entry with only a key takes the template registered under it.
  VFXEntity* GetVFX(const VFXEntityInfo& info);
  Engine::GameObject* GetVFX(const VFXEntityInfo& info, VFXEntity*& vfxEntity);
  // An active pooled instance of the key's template, prewarmed; null for an unknown key.
  Engine::GameObject* PrewarmVFX(std::string_view key);
  // Prewarms the keys' effects, then destroys those instances 0.1 s of game time later.
  void PreloadVFX(const std::vector<std::string>& keys);

  void Awake() override;
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("vfxList", vfxList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Routine PreloadRoutine(std::vector<Engine::Ref<Engine::GameObject>> instances);
  VFXPrefab Resolve(const VFXEntityInfo& info);

  std::map<std::string, VFXPrefab, std::less<>> vfxDict_;
  // Templates of key-less entries (scene references) by path, kept while the centre lives.
  std::map<std::string, VFXPrefab, std::less<>> byPath_;
};

}  // namespace Ravik::GamePlay

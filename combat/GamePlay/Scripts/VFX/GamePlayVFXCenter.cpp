/*
 * Turns effect keys and entries into pooled instances. A key or entry is resolved to a VFXPrefab,
 * its Pool() value selects the instances in the object pool, and the instance's VFXEntity is then
 * set up, prewarmed or handed back untouched, depending on the call. Resolved templates are cached
 * in two maps: one by key, filled from vfxList, and one by path, filled on demand. Awake publishes
 * the centre to the buff code through a static pointer and OnDestroy withdraws it.
 */
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/templates/ObjectTemplate.h"

namespace Ravik::GamePlay {

// The loaded template takes precedence over the live object. Callers test IsMissing() first, so
// one of the two is set.
ObjectPool::PoolTemplate VFXPrefab::Pool() const {
  if (asset) return ObjectPool::PoolTemplate(asset);
  return ObjectPool::PoolTemplate(object.get());
}

// ---- VFXEntity

void VFXEntity::Prewarm() {
  if (!particle) return;
  particle->Play(true);
  // Advances the effect 0.11 s in one call. The stop after it ends emission but leaves the
  // particles already out, unlike Replay, which clears them.
  particle->Simulate(0.11f, true, true);
  particle->Stop(true, Engine::ParticleSystemStopBehavior::StopEmitting);
}

void VFXEntity::Replay() {
  if (!particle) return;
  // Without the clear, particles of the previous run would mix with the new one.
  particle->Stop(true, Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  particle->Play(true);
}

void VFXEntity::BackToObjectPool() {
  // An object about to be destroyed must not enter the pool, which could hand it out again.
  if (IsDestroyPending()) return;
  ObjectPool::ObjectInstancePool::GetInstance()->AddItemToPool(gameObject());
}

// ---- GamePlayVFXCenter

namespace {
// A hit's number is played once its damage is applied, so the killing blow is the hit that
// left the boss with no HP; the hit before it, however large, still shows.
const DamageInfo* BossKillingBlow(std::string_view key, const Engine::MessageArg& obj) {
  // Other keys, payloads that are not a damage record and victims without data give null, so their
  // effects play as usual. A boss at 0 HP gives the record, while a boss at 1 HP or an ordinary
  // character at 0 does not.
  if (key != "DamageText") return nullptr;
  const DamageInfo* info = Engine::ArgAs<DamageInfo>(obj);
  if (!info) return nullptr;
  CharacterBase* victim = info->victim();
  if (!victim || !victim->characterData) return nullptr;
  const Data::CharacterDataBase& data = *victim->characterData;
  return data.isBoss && data.currentHP <= 0 ? info : nullptr;
}
}  // namespace

void GamePlayVFXCenter::Awake() { BuffSystem::BuffVFX::center = this; }

void GamePlayVFXCenter::OnDestroy() {
  // If another centre has registered since, its pointer must survive the destruction of this one.
  if (BuffSystem::BuffVFX::center == this) BuffSystem::BuffVFX::center = nullptr;
}

const std::map<std::string, VFXPrefab, std::less<>>& GamePlayVFXCenter::VFXDict() {
  if (vfxDict_.empty()) RefreshVFXDict();
  return vfxDict_;
}

void GamePlayVFXCenter::RefreshVFXDict() {
  vfxDict_.clear();
  for (const VFXEntityInfo& info : vfxList) {
    // A key is taken only once a template is stored for it. If the first entry fails to resolve,
    // the next entry with the same key is tried.
    if (vfxDict_.contains(info.key)) continue;
    VFXPrefab prefab = GetPrefab(info);
    if (!prefab.IsMissing()) vfxDict_.emplace(info.key, std::move(prefab));
  }
}

VFXPrefab GamePlayVFXCenter::GetPrefab(const VFXEntityInfo& info) {
  VFXPrefab out;
  if (info.prefab) {
    out.object = info.prefab.get();
    return out;
  }
  if (info.resourcePath.empty()) return out;
  if (info.isAssetAddressPath) {
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(
        info.resourcePath, RavikCommon::ResourcesController::GamePlayProfileName);
    // A failed load leaves the result empty, which callers see through IsMissing().
    if (asset) out.asset = asset->objectTemplate;
  } else {
    out.asset = Engine::Resources::LoadTemplate(info.resourcePath);
  }
  return out;
}

Engine::GameObject* GamePlayVFXCenter::PlayVFX(std::string_view key, VFXEntity*& vfxEntity,
                                               const Engine::MessageArg& obj) {
  // Cleared before the early returns, so a caller never keeps an entity from an earlier call.
  vfxEntity = nullptr;
  // Tested before the pool is asked, so a suppressed number takes no instance.
  if (BossKillingBlow(key, obj)) return nullptr;
  const auto& dict = VFXDict();
  auto it = dict.find(key);
  if (it == dict.end()) return nullptr;
  Engine::GameObject* go = ObjectPool::ObjectInstancePool::GetInstance()->GetItem(it->second.Pool(), true);
  if (!go) return nullptr;
  vfxEntity = go->GetComponent<VFXEntity>();
  if (vfxEntity) {
    // The key is stored before Setup so that an override can already read it. An object without a
    // VFXEntity is still returned, with vfxEntity null.
    vfxEntity->key = std::string(key);
    vfxEntity->Setup(obj);
  }
  return go;
}

Engine::GameObject* GamePlayVFXCenter::PlayVFX(std::string_view key, const Engine::MessageArg& obj) {
  VFXEntity* entity = nullptr;
  return PlayVFX(key, entity, obj);
}

Engine::GameObject* GamePlayVFXCenter::PlayVFX(std::string_view key, CharacterBase* character) {
  return PlayVFX(key, Engine::ToMessageArg(character));
}

VFXPrefab GamePlayVFXCenter::Resolve(const VFXEntityInfo& info) {
  // A prefab or path outranks the key: an entry with both a path and a key is resolved by its
  // path, and the dictionary is not consulted.
  if (info.prefab || !info.resourcePath.empty()) {
    if (info.prefab) return GetPrefab(info);
    auto it = byPath_.find(info.resourcePath);
    // A failed load is stored too, as a missing prefab, so later requests for that path return at
    // once without loading again.
    if (it == byPath_.end()) it = byPath_.emplace(info.resourcePath, GetPrefab(info)).first;
    return it->second;
  }
  if (info.key.empty()) return {};
  const auto& dict = VFXDict();
  auto it = dict.find(info.key);
  return it == dict.end() ? VFXPrefab{} : it->second;
}

Engine::GameObject* GamePlayVFXCenter::GetVFX(const VFXEntityInfo& info, VFXEntity*& vfxEntity) {
  vfxEntity = nullptr;
  const VFXPrefab prefab = Resolve(info);
  if (prefab.IsMissing()) return nullptr;
  Engine::GameObject* go = ObjectPool::ObjectInstancePool::GetInstance()->GetItem(prefab.Pool(), true);
  if (go) vfxEntity = go->GetComponent<VFXEntity>();
  return go;
}

VFXEntity* GamePlayVFXCenter::GetVFX(const VFXEntityInfo& info) {
  VFXEntity* entity = nullptr;
  GetVFX(info, entity);
  return entity;
}

Engine::GameObject* GamePlayVFXCenter::PrewarmVFX(std::string_view key) {
  const auto& dict = VFXDict();
  auto it = dict.find(key);
  if (it == dict.end()) return nullptr;
  Engine::GameObject* go = ObjectPool::ObjectInstancePool::GetInstance()->GetItem(it->second.Pool(), true);
  if (!go) return nullptr;
  // Setup is not called here, so the effect runs without a payload and its entity's key is left as
  // it was.
  if (auto* entity = go->GetComponent<VFXEntity>()) entity->Prewarm();
  return go;
}

void GamePlayVFXCenter::PreloadVFX(const std::vector<std::string>& keys) {
  // Held as Refs because the instances must be checked again after the wait.
  std::vector<Engine::Ref<Engine::GameObject>> instances;
  instances.reserve(keys.size());
  for (const std::string& key : keys)
    if (Engine::GameObject* go = PrewarmVFX(key)) instances.emplace_back(go);
  StartCoroutine(PreloadRoutine(std::move(instances)));
}

// The list is taken by value: the coroutine outlives the PreloadVFX call that built it.
Engine::Routine GamePlayVFXCenter::PreloadRoutine(std::vector<Engine::Ref<Engine::GameObject>> instances) {
  co_await Engine::Seconds{0.1f};
  // Instances that vanished during the wait are skipped. The rest are destroyed, not returned to
  // the pool.
  for (const auto& go : instances)
    if (go) Engine::Destroy(go.get());
}

}  // namespace Ravik::GamePlay

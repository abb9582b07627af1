/*
 * Lends out copies of templates and takes them back for reuse. GetItem pops the oldest waiting
 * copy for the template's id or makes one through CreateItem, which stamps that id on the copy's
 * pool item; AddItemToPool reads the stamp to find the queue to return it to. The queues, the
 * sorted id list and the waiting count describe the same instances and have to change together.
 */
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/RuntimeObjectPoolItem.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace ObjectPool {

void ObjectInstancePool::Unqueue(int instanceID) {
  const auto it = std::lower_bound(queued_.begin(), queued_.end(), instanceID);
  if (it != queued_.end() && *it == instanceID) queued_.erase(it);
}

Engine::Ref<ObjectInstancePool> ObjectInstancePool::instance;

namespace {

const bool g_registered = [] {
  Engine::Singletons::Register([] { ObjectInstancePool::instance.reset(); });
  return true;
}();

// Destroyed, or about to be at the end of this frame (itself or an ancestor).
bool IsGone(Engine::GameObject* go) {
  if (!go) return true;
  // Waiting instances hang under the collection root, so after Clear the mark sits on an ancestor,
  // not on them.
  for (Engine::Transform* t = go->transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroyPending()) return true;
  return false;
}

IObjectPoolItem* PoolItemOf(Engine::GameObject* go) { return go->GetComponent<IObjectPoolItem>(); }

}  // namespace

int PoolTemplate::GetInstanceID() const {
  if (template_) return template_->GetInstanceID();
  const Engine::GameObject* go = object_.get();
  return go ? go->GetInstanceID() : 0;
}

Engine::GameObject* PoolTemplate::Instantiate() const {
  if (template_) return Engine::Templates::Instantiate(*template_);
  if (const Engine::GameObject* go = object_.get()) return Engine::Instantiate(go);
  return nullptr;
}

ObjectInstancePool* ObjectInstancePool::GetInstance() {
  // A pool whose destruction is pending (Clear, scene unload) is not handed out again.
  if (ObjectInstancePool* pool = instance.get(); pool && !IsGone(pool->gameObject())) return pool;
  Engine::GameObject* go = Engine::World::Get().CreateGameObject("ObjectInstancePool");
  instance = go->AddComponent<ObjectInstancePool>();
  return instance.get();
}

Engine::Transform* ObjectInstancePool::CollectionRoot() {
  if (!collectionRoot) {
    Engine::GameObject* root = Engine::World::Get().CreateGameObject("CollectionRoot", transform());
    collectionRoot = root->transform();
  }
  return collectionRoot.get();
}

Engine::GameObject* ObjectInstancePool::GetItem(const PoolTemplate& refGameObj, bool activate) {
  if (refGameObj.IsMissing()) return nullptr;
  const int key = refGameObj.GetInstanceID();
  auto& queue = poolItemDict[key];

  Engine::GameObject* item = nullptr;
  if (!queue.empty()) {
    // Copied out, because after the erase a reference to the front slot would name the next entry.
    Engine::Ref<Engine::GameObject> front = queue.front();
    queue.erase(queue.begin());
    --cahcedSize;
    item = front.get();
    if (item) Unqueue(item->GetInstanceID());
    // Only one queued instance is tried; one destroyed meanwhile is replaced by a new one.
    if (IsGone(item)) item = nullptr;
  }
  if (!item) item = CreateItem(refGameObj);
  if (item && activate) item->SetActive(true);
  return item;
}

Engine::GameObject* ObjectInstancePool::CreateItem(const PoolTemplate& refGameObj) {
  Engine::GameObject* go = refGameObj.Instantiate();
  if (!go) return nullptr;
  IObjectPoolItem* poolItem = PoolItemOf(go);
  // The id needs somewhere to live, and AddItemToPool refuses an object that has no pool item.
  if (!poolItem) poolItem = go->AddComponent<RuntimeObjectPoolItem>();
  poolItem->set_myRefInstanceID(refGameObj.GetInstanceID());
  return go;
}

void ObjectInstancePool::AddItemToPool(Engine::GameObject* item) {
  if (!item) return;
  IObjectPoolItem* poolItem = PoolItemOf(item);
  if (!poolItem) {
    Engine::Log::Warning("IObjectPoolItem is not implemented!");
    return;
  }
  // With no template id there is no queue to hand it out from, so the object is destroyed instead
  // of kept.
  if (!poolItem->myRefInstanceID()) {
    Engine::Destroy(item);
    return;
  }
  // A second return of a waiting instance would hand it out twice.
  if (std::binary_search(queued_.begin(), queued_.end(), item->GetInstanceID())) return;
  // The auto-collect items switch the object off in their reset; the SetActive below covers items
  // that do not.
  poolItem->ResetItem();
  const int key = poolItem->myRefInstanceID().value_or(0);
  poolItemDict[key].push_back(item);
  // Inserted in order for the binary searches: with 3 and 9 waiting, 7 goes in before 9.
  queued_.insert(std::lower_bound(queued_.begin(), queued_.end(), item->GetInstanceID()), item->GetInstanceID());
  ++cahcedSize;
  item->SetActive(false);
  item->transform()->SetParent(CollectionRoot(), true);
}

void ObjectInstancePool::Clear() {
  cahcedSize = 0;
  // A key stays in the map when its queue runs empty, so lent-out instances alone are enough to
  // destroy the pool object.
  if (!poolItemDict.empty()) Engine::Destroy(gameObject());
  poolItemDict.clear();
  queued_.clear();
}

void ObjectInstancePool::OnDestroy() {
  // A new pool may already hold the reference when this one is finally destroyed, so only its own
  // is cleared.
  if (instance.get() == this) instance.reset();
}

}  // namespace ObjectPool

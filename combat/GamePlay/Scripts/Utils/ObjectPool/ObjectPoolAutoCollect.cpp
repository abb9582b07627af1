/*
 * Counts a pooled object's life down in Update and returns the object at zero. The pool then calls
 * ResetItem, which refills the timer and switches the object off until the next enable.
 */
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"

#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace ObjectPool {

void ObjectPoolAutoCollect::ResetItem() {
  lifeTime = endTime;
  gameObject()->SetActive(false);
}

void ObjectPoolAutoCollect::BackToPool() { ObjectInstancePool::GetInstance()->AddItemToPool(gameObject()); }

void ObjectPoolAutoCollect::OnEnable() { lifeTime = endTime; }

void ObjectPoolAutoCollect::Update() {
  lifeTime -= Engine::Time::deltaTime();
  if (lifeTime <= 0.0f) {
    lifeTime = 0.0f;
    BackToPool();
  }
}

}  // namespace ObjectPool

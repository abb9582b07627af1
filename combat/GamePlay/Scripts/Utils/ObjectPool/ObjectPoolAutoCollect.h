#pragma once
#include <optional>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "engine/core/Component.h"

namespace ObjectPool {

// Sends its object back to the pool `endTime` seconds of scaled time after each enable.
class ObjectPoolAutoCollect : public Engine::Component, public IObjectPoolItem {
 public:
  using Extends = Engine::Extends<ObjectPoolAutoCollect, Engine::Component>;
  float endTime = 0.3f;
  float lifeTime = 0.0f;

  std::optional<int> myRefInstanceID() const override { return myRefInstanceID_; }
  void set_myRefInstanceID(std::optional<int> id) override { myRefInstanceID_ = id; }
  void ResetItem() override;
  void BackToPool();

  void OnEnable() override;
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("endTime", endTime);
  }

 private:
  std::optional<int> myRefInstanceID_;
};

}  // namespace ObjectPool

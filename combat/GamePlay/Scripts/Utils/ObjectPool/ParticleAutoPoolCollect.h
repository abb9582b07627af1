#pragma once
#include <cstdint>
#include <optional>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

namespace ObjectPool {

// Sends its object back to the pool when its particle system stops, or, with `useDuration`,
// `endTime` seconds of scaled time after each enable (the stop is then ignored).
class ParticleAutoPoolCollect : public Engine::Component, public IObjectPoolItem {
 public:
  using Extends = Engine::Extends<ParticleAutoPoolCollect, Engine::Component>;
  Engine::Ref<Engine::ParticleSystem> ps;  // the object's own system when not set
  bool useDuration = false;
  float endTime = 0.3f;
  float currentTime = 0.0f;

  std::optional<int> myRefInstanceID() const override { return myRefInstanceID_; }
  void set_myRefInstanceID(std::optional<int> id) override { myRefInstanceID_ = id; }
  void ResetItem() override;
  void BackToPool();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("ps", ps);
    v("useDuration", useDuration);
    v("endTime", endTime);
  }

 private:
  void OnParticleStopped();

  std::optional<int> myRefInstanceID_;
  Engine::Ref<Engine::ParticleSystem> subscribed_;
  std::uint64_t stopToken_ = 0;
};

}  // namespace ObjectPool

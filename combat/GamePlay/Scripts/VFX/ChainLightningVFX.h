#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/LightningBolt.h"

// The bolt of one chain-lightning hop: the two ends of a lightning-bolt path.
class ChainLightningVFX : public Engine::Component {
 public:
  using Extends = Engine::Extends<ChainLightningVFX, Engine::Component>;
  Engine::Ref<Engine::LightningBoltScript> lightningBoltPathScript;

  // Moves the path's first point object to `start` and its second to `end`; a path with fewer
  // points moves what it has.
  void SetPosition(Engine::Vector3 start, Engine::Vector3 end);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("lightningBoltPathScript", lightningBoltPathScript);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterChainLightningVFXClass();

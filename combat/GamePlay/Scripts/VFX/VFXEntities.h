#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/templates/EventList.h"

namespace Engine {
class SkinnedMeshRenderer;
}

namespace Ravik::GamePlay {

class CharacterBase;

// Plays its particle systems, on a character when given one, and goes back to the pool
// autoCollectTime seconds of game time later (never, for 0 or less).
class ParticleVFXEntity : public VFXEntity {
 public:
  using Extends = Engine::Extends<ParticleVFXEntity, VFXEntity>;
  std::vector<Engine::Ref<Engine::ParticleSystem>> psList;
  float autoCollectTime = 3;
  float lifeTime = 0;
  bool isPlaying = false;

  void Setup(const Engine::MessageArg& obj) override;
  void ResetItem() override;
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    VFXEntity::VisitFields(v);
    v("psList", psList);
    v("autoCollectTime", autoCollectTime);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// Emits from a character's skinned mesh: its systems' emission shape takes the character's
// first skinned mesh renderer.
class SkinnedMeshVFXEntity : public VFXEntity {
 public:
  using Extends = Engine::Extends<SkinnedMeshVFXEntity, VFXEntity>;
  Engine::Ref<Engine::SkinnedMeshRenderer> _renderer;
  std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
  Engine::EventList OnSetup;  // raised with the character
  Engine::EventList OnReset;

  void Setup(const Engine::MessageArg& obj) override;
  void ResetItem() override;

  template <class V>
  void VisitFields(V& v) {
    VFXEntity::VisitFields(v);
    v("particleSystems", particleSystems);
    v("OnSetup", OnSetup);
    v("OnReset", OnReset);
  }
};

// Runs action events: both lists are bound to the character it is played on, OnSetup fires
// at each set-up, and going back to the pool resets OnSetup's events (when asked) before
// OnReset fires.
class ActionEventVFXEntity : public VFXEntity {
 public:
  using Extends = Engine::Extends<ActionEventVFXEntity, VFXEntity>;
  Engine::EventList OnSetup;
  Engine::EventList OnReset;
  bool autoCallActionEventReset = true;

  void Setup(const Engine::MessageArg& obj) override;
  void ResetItem() override;

  template <class V>
  void VisitFields(V& v) {
    VFXEntity::VisitFields(v);
    v("OnSetup", OnSetup);
    v("OnReset", OnReset);
    v("autoCallActionEventReset", autoCallActionEventReset);
  }
};

void RegisterVFXClasses();

}  // namespace Ravik::GamePlay

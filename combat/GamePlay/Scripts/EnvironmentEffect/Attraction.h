#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {
class CharacterBase;
class GamePlaySystem;
}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay::EnvironmentEffect {

// A temporary point that pulls the characters of chosen parties toward itself: every tick it
// collects those within its radius and gives each one outside the acceptance radius a short
// horizontal push toward it, scaled by the character's blow-affect rate.
class Attraction : public Engine::Component {
 public:
  using Extends = Engine::Extends<Attraction, Engine::Component>;
  struct Setting {
    EntityPartyMask affectMask = EntityPartyMask::Nothing;
    float affectRadius = 5;
    float acceptanceRadius = 0.5f;
    float forcePerSecond = 2;
    float tickRate = 0.2f;

    template <class V>
    void VisitFields(V& v) {
      v("affectMask", affectMask);
      v("affectRadius", affectRadius);
      v("acceptanceRadius", acceptanceRadius);
      v("forcePerSecond", forcePerSecond);
      v("tickRate", tickRate);
    }
  };

  EntityPartyMask affectMask = EntityPartyMask::Nothing;
  float affectRadius = 5;
  float acceptanceRadius = 0.5f;
  float forcePerSecond = 2;
  float tickRate = 0.2f;

  // Run time.
  float currentTimeCD = 0;
  std::vector<Engine::Ref<CharacterBase>> inRangeList;

  // A new object "Attraction" at the point; it destroys itself after autoEndTime seconds of game
  // time when that is above 0.
  static Attraction* CreateInstance(Engine::Vector3 worldPos, const Setting& setting, float autoEndTime);
  void ApplySetting(const Setting& setting);
  // The battle system current at the first use, kept.
  GamePlaySystem* GpSystem();
  void RefreshInRangeList();
  void ApplyExtraForce();

  void Start() override;
  void FixedUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("affectMask", affectMask);
    v("affectRadius", affectRadius);
    v("acceptanceRadius", acceptanceRadius);
    v("forcePerSecond", forcePerSecond);
    v("tickRate", tickRate);
  }

 private:
  Engine::Ref<GamePlaySystem> gpSystem_;
  bool gpSystemTaken_ = false;
};

void RegisterEnvironmentEffectClasses();

}  // namespace Ravik::GamePlay::EnvironmentEffect

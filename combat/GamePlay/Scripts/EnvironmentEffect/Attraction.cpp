/*
 * Pulls characters toward a point in timed ticks. CreateInstance builds the object, copies the
 * setting and may schedule its end. Start arms a short countdown; FixedUpdate runs it down,
 * rebuilds the list of characters in range, pushes them and arms the next tick. The list must be
 * refreshed before the push, which looks at nothing else.
 */
#include "combat/GamePlay/Scripts/EnvironmentEffect/Attraction.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay::EnvironmentEffect {

Attraction* Attraction::CreateInstance(Engine::Vector3 worldPos, const Setting& setting, float autoEndTime) {
  Engine::GameObject* go = Engine::World::Get().CreateGameObject("Attraction");
  go->transform()->SetPosition(worldPos);
  Attraction* field = go->AddComponent<Attraction>();
  field->ApplySetting(setting);
  if (autoEndTime > 0) {
    // The callback holds a reference, not a raw pointer: if the object is gone before the time is
    // up, get() gives null and nothing is destroyed.
    const Engine::Ref<Engine::GameObject> held(go);
    RavikCommon::CoroutineReceiver::Register(
        [held] {
          if (Engine::GameObject* g = held.get()) Engine::Destroy(g);
        },
        autoEndTime);
  }
  return field;
}

void Attraction::ApplySetting(const Setting& setting) {
  affectMask = setting.affectMask;
  affectRadius = setting.affectRadius;
  acceptanceRadius = setting.acceptanceRadius;
  forcePerSecond = setting.forcePerSecond;
  tickRate = setting.tickRate;
}

GamePlaySystem* Attraction::GpSystem() {
  // The flag is set only once a system was found, so a field created before the battle system
  // keeps asking.
  if (!gpSystemTaken_) {
    gpSystem_ = GamePlaySystem::GetInstance();
    gpSystemTaken_ = gpSystem_ != nullptr;
  }
  return gpSystem_.get();
}

void Attraction::Start() {
  // A value above 0 is what arms FixedUpdate. With a step of 0.02 s the first tick comes on the
  // first step, without waiting for tickRate.
  currentTimeCD = 0.01f;
  inRangeList.reserve(8);
}

void Attraction::FixedUpdate() {
  // A countdown at 0 or below means stopped, so a tickRate of 0 gives a single tick.
  if (currentTimeCD <= 0) return;
  currentTimeCD -= Engine::Time::deltaTime();
  if (currentTimeCD > 0) return;
  // A push may end this field too, so the countdown is written only if it still exists.
  const Engine::Ref<Attraction> self(this);
  RefreshInRangeList();
  ApplyExtraForce();
  if (self) currentTimeCD = tickRate;
}

void Attraction::RefreshInRangeList() {
  GamePlaySystem* system = GpSystem();
  if (!system) return;
  inRangeList.clear();
  const Engine::Vector3 center = transform()->position();
  const float radiusSqr = affectRadius * affectRadius;
  for (const GamePlaySystem::CharacterMap* map :
       {&system->playerDict, &system->enemyDict, &system->allyDict, &system->neutralCharacterDict})
    for (const auto& [id, ref] : *map) {
      CharacterBase* c = ref.get();
      if (!c || !EnumExtension::IsAvailable(affectMask, c->entityParty)) continue;
      // Range is measured in three dimensions, height included, unlike the acceptance radius
      // below.
      if ((c->transform()->position() - center).sqrMagnitude() > radiusSqr) continue;
      inRangeList.emplace_back(c);
    }
}

void Attraction::ApplyExtraForce() {
  const Engine::Vector3 center = transform()->position();
  const int handlerID = gameObject()->GetInstanceID();
  // By index over what is there now: a push may end a character.
  const size_t count = inRangeList.size();
  for (size_t i = 0; i < count && i < inRangeList.size(); ++i) {
    CharacterBase* c = inRangeList[i].get();
    if (!c) continue;
    const Engine::Vector3 pos = c->transform()->position();
    // Height is left out, so the push is horizontal and a character straight above the centre
    // counts as arrived.
    const Engine::Vector3 v(center.x - pos.x, 0, center.z - pos.z);
    if (v.sqrMagnitude() <= acceptanceRadius * acceptanceRadius) continue;
    // The rate scales the force: 2 per second at rate 0.5 gives 1. A character without data gets a
    // force of 0.
    const float rate = c->characterData ? c->characterData->blowAffectRate : 0;
    c->ApplyExternalForce(v, forcePerSecond * rate, tickRate, handlerID);
  }
}

void RegisterEnvironmentEffectClasses() {
  Engine::ClassRegistry::Register<Attraction>("Ravik.GamePlay.EnvironmentEffect.Attraction");
}

}  // namespace Ravik::GamePlay::EnvironmentEffect

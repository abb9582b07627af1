#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"
#include "engine/core/Object.h"

namespace Engine {
class ObjectTemplate;
class Transform;
}  // namespace Engine

namespace Ravik::GamePlay {

class EntityBase;
class TargetPieBase;

// One enemy's pie under a player's feet, turned by the positioning system's track of it.
struct TargetPieEntry {
  Engine::Ref<EntityBase> entity;
  Engine::Ref<TargetPieBase> pie;
  Engine::Ref<Engine::Transform> tracked;
  PositioningSystem::Token token{};
};

TargetPieBase* FindTargetPie(const std::vector<TargetPieEntry>& pies, const EntityBase* entity);

// A pie from the object pool's instances of `prefab`, under `groundRoot` with a reset local
// transform, turned by `positioning`'s track of `newComer`. False, with a warning naming `owner`,
// when the template gives no pie (an instance without one goes back to the pool).
bool TakeTargetPie(const std::shared_ptr<const Engine::ObjectTemplate>& prefab, Engine::Transform* groundRoot,
                   PositioningSystem* positioning, EntityBase* newComer, std::string_view owner, TargetPieEntry& entry);

}  // namespace Ravik::GamePlay

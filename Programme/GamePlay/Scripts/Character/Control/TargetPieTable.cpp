/*
 * Hands out pooled pie markers for enemies and finds them again in the caller's list. The caller
 * owns the entries; a successful take fills one with the enemy, its pie, its transform and the
 * token of the position track.
 */
#include "Programme/GamePlay/Scripts/Character/Control/TargetPieTable.h"

#include <string>

#include "GeneralModule/Scripts/EngineExtension.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

TargetPieBase* FindTargetPie(const std::vector<TargetPieEntry>& pies, const EntityBase* entity) {
  // A reference to a destroyed enemy reads as null, so without this test a null `entity` could
  // match such a stale entry.
  if (!entity) return nullptr;
  for (const TargetPieEntry& e : pies)
    if (e.entity.get() == entity) return e.pie.get();
  return nullptr;
}

// `entry` is written only on success, so after false it still holds what the caller had in it. A
// null `newComer` fails without a warning.
bool TakeTargetPie(const std::shared_ptr<const Engine::ObjectTemplate>& prefab, Engine::Transform* groundRoot,
                   PositioningSystem* positioning, EntityBase* newComer, std::string_view owner, TargetPieEntry& entry) {
  if (!newComer) return false;
  ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance();
  Engine::GameObject* go = pool && prefab ? pool->GetItem(prefab) : nullptr;
  TargetPieBase* pie = go ? go->GetComponent<TargetPieBase>() : nullptr;
  if (!pie) {
    Engine::Log::Warning("[" + std::string(owner) + "] no target pie for " + newComer->name());
    if (go && pool) pool->AddItemToPool(go);
    return false;
  }
  go->transform()->SetParent(groundRoot, false);
  RavikCommon::EngineExtension::ResetTransform(go->transform());
  entry.entity = newComer;
  entry.pie = pie;
  entry.tracked = newComer->transform();
  // Without a positioning system the take still succeeds, but the token keeps its earlier value
  // and nothing turns the pie. The callback holds a reference, so updates after the pie's
  // destruction do nothing.
  if (positioning)
    entry.token = positioning->AddTrackAction(newComer->transform(),
                                              [ref = Engine::Ref<TargetPieBase>(pie)](const PositioningSystem::TrackInfo& info) {
                                                if (ref) ref->OnPositionUpdate(info);
                                              });
  return true;
}

}  // namespace Ravik::GamePlay

/*
 * Fills the finisher and parry points of a character mapping, keeping those already assigned,
 * searching by common names, and creating a parry point when none is found.
 */
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

void CharacterMappingProject::EditorReset() {
  GeneralCharacterMapping::EditorReset();
  FillProjectPoints();
}

void CharacterMappingProject::FillProjectPoints() {
  if (!finishAttackPos)
    if (Engine::Transform* t =
            FindByCommonNames({"FinishAttackPos", "FinishAttack", "Finisher", "ExecutePos", "KillCamPos", "FinisherPoint"}))
      finishAttackPos = t;
  if (!ParryPosition)
    if (Engine::Transform* t = FindByCommonNames({"ParryPosition", "ParryPos", "ParryPoint", "BlockPoint", "Parry"}))
      ParryPosition = t;
  // Only the parry point has a created fallback; finishAttackPos can stay unset.
  if (ParryPosition) return;
  Engine::Transform* body = BodyOrFallback();
  if (!body) return;
  Engine::GameObject* point = gameObject()->world().CreateGameObject(AutoParryPositionName, body);
  // Relative to the body: 1 up and 0.4 along its local z axis.
  point->transform()->SetLocalPosition(Engine::Vector3(0, 1, 0.4f));
  ParryPosition = point->transform();
}

}  // namespace Ravik::GamePlay

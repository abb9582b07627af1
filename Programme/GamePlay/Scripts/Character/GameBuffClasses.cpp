/*
 * Makes the game's buff conditions and actions available to the buff system in one call,
 * conditions before actions.
 */
#include "Programme/GamePlay/Scripts/Character/GameBuffClasses.h"

#include "Programme/GamePlay/Scripts/Character/BuffActions.h"
#include "Programme/GamePlay/Scripts/Character/BuffConditions.h"

namespace Ravik::GamePlay::BuffSystem {

void RegisterGameBuffClasses() {
  Condition::RegisterConditionClasses();
  Action::RegisterActionClasses();
}

}  // namespace Ravik::GamePlay::BuffSystem

#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffConditionBase.h"

// The game's buff conditions: each passes or fails on the holder, the hit being resolved or the
// holder's skills. A missing or wrong-kind parameter, or a missing hit, fails.
namespace Ravik::GamePlay::BuffSystem::Condition {

using Params = const std::vector<TypedParameter>*;

#define KORVANE_BUFF_CONDITION(Name)                   \
  class Name : public BuffConditionBase {              \
   public:                                             \
    using Extends = Engine::Extends<Name, BuffConditionBase>; \
    bool Invoke(BuffEntry* buff, Params param) override; \
  };

KORVANE_BUFF_CONDITION(HpOver_Self)
KORVANE_BUFF_CONDITION(HpBelow_Self)
KORVANE_BUFF_CONDITION(HpOver_Victim)
KORVANE_BUFF_CONDITION(HpBelow_Victim)
KORVANE_BUFF_CONDITION(IsMPOver_Self)
KORVANE_BUFF_CONDITION(IsMPLower_Self)
KORVANE_BUFF_CONDITION(PostureOver_Victim)
KORVANE_BUFF_CONDITION(PostureLower_Victim)
KORVANE_BUFF_CONDITION(IsAnimatorState)
KORVANE_BUFF_CONDITION(isFreeState)
KORVANE_BUFF_CONDITION(IsHasBuff)
KORVANE_BUFF_CONDITION(IsNotHasBuff)
KORVANE_BUFF_CONDITION(IsHasBuff_Victum)
KORVANE_BUFF_CONDITION(IsBoss)
KORVANE_BUFF_CONDITION(IsNotBoss)
KORVANE_BUFF_CONDITION(SameSkill)
KORVANE_BUFF_CONDITION(IsMelee)
KORVANE_BUFF_CONDITION(IsAttackDataTag)
KORVANE_BUFF_CONDITION(IsAttackDataNoTag)
KORVANE_BUFF_CONDITION(IsSkillTag)
KORVANE_BUFF_CONDITION(IsCharacter)
KORVANE_BUFF_CONDITION(IsAttackerInAngle)
KORVANE_BUFF_CONDITION(IsVictimInAngle)

#undef KORVANE_BUFF_CONDITION

void RegisterConditionClasses();

}  // namespace Ravik::GamePlay::BuffSystem::Condition

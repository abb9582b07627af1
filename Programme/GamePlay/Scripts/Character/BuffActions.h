#pragma once
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffActionBase.h"

// The game's buff actions (RealDamage lives with the buff system). Parameters are the raw
// texts of the action key; a formula parameter is read over the holder's and the entry's stat
// entries, and a failing one gives 0.
namespace Ravik::GamePlay::BuffSystem::Action {

using Params = const std::vector<std::string>&;

#define KORVANE_BUFF_ACTION(Name)                                                \
  class Name : public BuffActionBase {                                           \
   public:                                                                       \
    using Extends = Engine::Extends<Name, BuffActionBase>;                      \
    void Invoke(BuffControlBase* buffControl, BuffEntry* buff, Params param) override; \
  };

KORVANE_BUFF_ACTION(Guard)
KORVANE_BUFF_ACTION(Guard_AnimOnly)
KORVANE_BUFF_ACTION(Guard_ForcePlay)
KORVANE_BUFF_ACTION(SwitchSkill)
KORVANE_BUFF_ACTION(ApplyAppearence)
KORVANE_BUFF_ACTION(PostureHeal)
KORVANE_BUFF_ACTION(HealInjure)
KORVANE_BUFF_ACTION(AddElement)
KORVANE_BUFF_ACTION(Heal)
KORVANE_BUFF_ACTION(HealAlly)
KORVANE_BUFF_ACTION(MpRegeneration)
KORVANE_BUFF_ACTION(MpRegeneration_Giver)
KORVANE_BUFF_ACTION(RecastSkillCD)
KORVANE_BUFF_ACTION(RecastSkillCD_PlayerParty)

#undef KORVANE_BUFF_ACTION

void RegisterActionClasses();

}  // namespace Ravik::GamePlay::BuffSystem::Action

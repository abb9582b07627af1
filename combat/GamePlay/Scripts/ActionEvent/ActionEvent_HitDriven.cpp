/*
 * Turns the strength of a hit into the length of a hit-stop or a slow motion. A "RunAction"
 * message carrying a DamageInfo sets lastingTime from the hit, checks the conditions and goes
 * straight to RunActionCore; one without it takes the plain base run, with no duration worked out
 * here.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_HitDriven.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

void ActionEvent_AnimatorSpeed_Project::RunAction(const DamageInfo* damageInfo) {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  // Looked up again on each hit, replacing any character set before; null without a system.
  character = system ? system->character.get() : nullptr;
  // The cap comes after scaling: strength 2 and hit strength 0.2 give 0.4, which a maxTime of 0.3
  // cuts to 0.3.
  lastingTime = std::min(strength * HitStrength::Of(damageInfo), maxTime);
  if (lastingTime > 0 && IsConditionValid()) RunActionCore();
}

void ActionEvent_TimeScale_Project::RunAction(const DamageInfo* damageInfo) {
  // With strength 2, blow 0.1 x 1 and stagger 0.2 x 0.5, this lasts 2 x 0.2 = 0.4.
  lastingTime = strength * (HitStrength::BlowOf(damageInfo) * blowStrength + HitStrength::StaggerOf(damageInfo) * staggerStrength);
  if (IsConditionValid()) RunActionCore();
}

void RegisterHitDrivenActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  ClassRegistry::Register<ActionEvent_AnimatorSpeed_Project>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_AnimatorSpeed_Project");
  ClassRegistry::RegisterMethod<ActionEvent_AnimatorSpeed_Project>(
      "RunAction", [](ActionEvent_AnimatorSpeed_Project& e, std::span<const MessageArg> args) {
        // The fallback names ActionEventBase because the DamageInfo overload hides the inherited
        // RunAction().
        if (const DamageInfo* hit = args.empty() ? nullptr : Engine::ArgAs<DamageInfo>(args[0])) e.RunAction(hit);
        else e.ActionEventBase::RunAction();
      });
  ClassRegistry::Register<ActionEvent_TimeScale_Project>("Ravik.GamePlay.ActionEvent.ActionEvent_TimeScale_Project");
  ClassRegistry::RegisterMethod<ActionEvent_TimeScale_Project>(
      "RunAction", [](ActionEvent_TimeScale_Project& e, std::span<const MessageArg> args) {
        if (const DamageInfo* hit = args.empty() ? nullptr : Engine::ArgAs<DamageInfo>(args[0])) e.RunAction(hit);
        else e.ActionEventBase::RunAction();
      });
}

}  // namespace Ravik::GamePlay

// The AI's shared task parts and the registration of the NPC classes.
#include "combat/GamePlay/Scripts/AI/AIActions.h"
#include "combat/GamePlay/Scripts/AI/AIConditionals.h"
#include "combat/GamePlay/Scripts/AI/BattleSituation.h"
#include "combat/GamePlay/Scripts/AI/NPCTaskBase.h"
#include "combat/GamePlay/Scripts/AI/ProbabilitySelector.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

// Looks up the tree's "npc" variable by name and keeps it in the caller's cache, so later calls
// skip the search while the variable holds an NPC. An empty variable is searched for again on each
// call, which lets a task see an NPC filled in later. Returns null when the variable is absent, of
// another type or empty.
NPCControl* ResolveNPC(const Engine::Bt::Task& task, SharedNPCControl*& cache) {
  if (cache && cache->value) return cache->value.get();
  cache = dynamic_cast<SharedNPCControl*>(Engine::Bt::FindVariable(task, "npc"));
  return cache ? cache->value.get() : nullptr;
}

// Subscribes once per character and afterwards only switches the step on, so restarting on the
// same character keeps the step stored first and drops the one passed in. A null character leaves
// everything as it was.
void NPCFrameStep::Start(CharacterBase* character, Step step) {
  if (!character) return;
  if (owner_.get() != character || token_ == 0) {
    // Must come before owner_ changes, because Detach unsubscribes through the old owner.
    Detach();
    owner_ = character;
    step_ = std::move(step);
    // The handler captures this, so the subscription must not outlive the object. While active_ is
    // false it stays subscribed but does nothing.
    token_ = character->ExtraUpdateEvent.Subscribe([this](CharacterBase* c) {
      if (active_ && step_) step_(c);
    });
  }
  active_ = true;
}

// A token of 0 means no subscription, which makes a second call harmless; an owner that is already
// gone is skipped.
void NPCFrameStep::Detach() {
  active_ = false;
  if (CharacterBase* c = owner_.get(); c && token_ != 0) c->ExtraUpdateEvent.Unsubscribe(token_);
  token_ = 0;
  owner_.reset();
}

void RegisterNPCClasses() {
  using Engine::ClassRegistry;
  using Task = Engine::Bt::Task;
  using Action = Engine::Bt::Action;
  using Conditional = Engine::Bt::Conditional;
  using Composite = Engine::Bt::Composite;
  Engine::RegisterBehaviorTreeClasses();
  ClassRegistry::Register<NPCControl>("Ravik.GamePlay.NPCControl");
  ClassRegistry::Register<BattleSituation>("Ravik.GamePlay.BattleSituation");
  ClassRegistry::Register<BattleSituationInspector>("Ravik.GamePlay.BattleSituationInspector");
  ClassRegistry::Register<SharedNPCControl>("Ravik.GamePlay.SharedNPCControl");

  ClassRegistry::Register<AI_Setup>("Ravik.GamePlay.AI_Setup");
// The name is built from the class identifier, so AI_Attack registers as
// "Ravik.GamePlay.AI_Attack" and renaming a class changes its registered name.
#define KORVANE_ACTION(T) ClassRegistry::Register<T>("Ravik.GamePlay." #T)
  KORVANE_ACTION(AI_SimplePickSkill);
  KORVANE_ACTION(AI_PickSkill_ByAnimatorKey);
  KORVANE_ACTION(AI_Attack);
  KORVANE_ACTION(AI_EnterAttackPhase);
  KORVANE_ACTION(AI_LookAtTarget);
  KORVANE_ACTION(AI_TraceTarget);
  KORVANE_ACTION(AI_TraceTarget_MovementModule);
#undef KORVANE_ACTION
#define KORVANE_WALK(T) ClassRegistry::Register<T>("Ravik.GamePlay." #T)
  KORVANE_WALK(AI_WalkAroundTarget);
  KORVANE_WALK(AI_BS_WalkAroundTarget);
  KORVANE_WALK(AI_MoveToFavourDistance);
#undef KORVANE_WALK
  ClassRegistry::Register<AI_MoveToColdZoneDistance>("Ravik.GamePlay.AI_MoveToColdZoneDistance");
#define KORVANE_CONDITIONAL(T) ClassRegistry::Register<T>("Ravik.GamePlay." #T)
  KORVANE_CONDITIONAL(AI_CanAttack);
  KORVANE_CONDITIONAL(AI_CheckAimTargetAngle);
  KORVANE_CONDITIONAL(AI_CheckDistance);
  KORVANE_CONDITIONAL(AI_CheckOnlyOnce);
  KORVANE_CONDITIONAL(AI_HasBuff);
  KORVANE_CONDITIONAL(AI_IsAlive);
  KORVANE_CONDITIONAL(AI_IsAnyTargetInSight);
  KORVANE_CONDITIONAL(AI_IsRepeated);
  KORVANE_CONDITIONAL(AI_BS_CheckAllyAttackPhaseCount);
  KORVANE_CONDITIONAL(AI_BS_CheckAttackIntention);
  KORVANE_CONDITIONAL(AI_Template);
  KORVANE_CONDITIONAL(AI_BS_CheckIsTooClose);
  KORVANE_CONDITIONAL(AI_BS_CheckTargetImmune);
#undef KORVANE_CONDITIONAL
  ClassRegistry::Register<ProbabilitySelector>("Ravik.GamePlay.ProbabilitySelector");
}

}  // namespace Ravik::GamePlay

/*
 * Enters the action-event classes in the engine's ClassRegistry under their full names, along with
 * the two methods that can be called on them by name. The single function registers the three base
 * classes itself, then calls one registration function per family of conditions, events and
 * constraints.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventClasses.h"

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventConditions.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventLibrary.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventTester.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Audio.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_BattleTools.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_CameraShake.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_HitDriven.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Particle.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Render.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Transform.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Flow.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

// There is no guard here against running twice; a second call repeats each registration.
void RegisterActionEventCoreClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // These names are plain literals, not derived from the C++ types, and contain an ActionEvent
  // part that the C++ namespace lacks. Renaming or moving a class does not change them.
  ClassRegistry::Register<ActionEventBase>("Ravik.GamePlay.ActionEvent.ActionEventBase");
  ClassRegistry::Register<ActionEventConditionBase>("Ravik.GamePlay.ActionEvent.ActionEventConditionBase");
  ClassRegistry::Register<OwnedActionEvent>("Ravik.GamePlay.ActionEvent.OwnedActionEvent");
  // The message arguments are ignored. RunAction is not virtual, so a call by name passes the
  // condition check before it reaches a subclass's RunActionCore.
  ClassRegistry::RegisterMethod<ActionEventBase>("RunAction",
                                                 [](ActionEventBase& e, std::span<const MessageArg>) { e.RunAction(); });
  // ResetAction is virtual, so this reaches the subclass's version directly, without asking the
  // conditions.
  ClassRegistry::RegisterMethod<ActionEventBase>("ResetAction",
                                                 [](ActionEventBase& e, std::span<const MessageArg>) { e.ResetAction(); });
  ActionEvent::Condition::RegisterConditionClasses();
  RegisterFlowActionEventClasses();
  RegisterLibraryActionEventClasses();
  RegisterAudioActionEventClasses();
  RegisterAnimatorTimeActionEventClasses();
  RegisterHitDrivenActionEventClasses();
  RegisterCameraShakeActionEventClasses();
  RegisterRenderActionEventClasses();
  RegisterParticleActionEventClasses();
  RegisterTransformActionEventClasses();
  RegisterBattleToolActionEventClasses();
  RegisterActionEventTesterClass();
  Engine::RegisterConstraintClasses();
}

}  // namespace Ravik::GamePlay

/*
 * Forwards battle events to the battle flow host, which owns the view and the tutorial state. View
 * calls are made only while the battle view is current, whereas the purple tutorial's progress is
 * stored regardless.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_BattleView.h"

#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

void ActionEvent_ShowLowHealthEffect::RunActionCore() {
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.ShowLowHealthEffect();
}

void ActionEvent_HideLowHealthEffect::RunActionCore() {
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.HideLowHealthEffect();
}

void ActionEvent_DeflectTutorial::RunActionCore() {
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.ShowDeflectReadyTutorial();
}

void ActionEvent_PurpleTutorial::RunActionCore() {
  BattleFlowHost& host = BattleFlowHost::Get();
  // Tested first, so a completed tutorial never has its step and sub-step written again.
  if (host.IsPurpleDeflectTutorialCompleted()) return;
  if (startTutorial) {
    // Both values are written before the view is checked: with another screen current, progress
    // still moves to 11 and 20 and only the view's set-up is skipped.
    host.SetTutorialStep(PurpleTutorialStep);
    host.SetPurpleSubStep(KorvanePurpleLightSubStep);
    if (host.IsBattleViewCurrent()) host.SetupPurpleTutorial();
    return;
  }
  if (host.IsBattleViewCurrent()) host.ShowPurpleReadyTutorial();
}

void RegisterBattleViewActionEventClasses() {
  using Engine::ClassRegistry;
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_ShowLowHealthEffect>(ns + "ActionEvent_ShowLowHealthEffect");
  ClassRegistry::Register<ActionEvent_HideLowHealthEffect>(ns + "ActionEvent_HideLowHealthEffect");
  ClassRegistry::Register<ActionEvent_DeflectTutorial>(ns + "ActionEvent_DeflectTutorial");
  ClassRegistry::Register<ActionEvent_PurpleTutorial>(ns + "ActionEvent_PurpleTutorial");
  // Registered without the prefix because this class is declared outside the namespace.
  ClassRegistry::Register<ActionEvent_CompleteTutorialStep>("ActionEvent_CompleteTutorialStep");
}

}  // namespace Ravik::GamePlay

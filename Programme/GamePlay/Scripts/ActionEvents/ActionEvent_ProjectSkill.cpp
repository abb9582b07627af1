/*
 * Holds the actions of skill events that change what the player sees or chooses: skill buttons,
 * the weapon in the hand and the ability pick. Two of them act through BattleFlowHost and one
 * through the project's game system, and they do nothing when the character, view or system they
 * need is absent. The weapon event instead works on scene objects, which it looks up under the rig
 * and keeps between calls. The registration function at the end makes the classes known by their
 * full names.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_ProjectSkill.h"

#include <type_traits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

void ActionEvent_SwitchSkill::RunActionCore() {
  CharacterBase* c = character.get();
  if (!c) return;
  EditorDebug::Log("ActionEvent_SwitchSkill: " + c->gameObject()->name() + " switch skill to " + std::to_string(skillID));
  c->PrepareSkill(skillID, false);
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  // The skill is prepared for any character, but the buttons are rebuilt only if it is a
  // CharacterControl and the system's current character.
  auto* player = dynamic_cast<CharacterControl*>(c);
  if (player && system && system->character.get() == c) BattleFlowHost::Get().SetupSkillButtons(player, false);
}

void ActionEvent_ChangeSkillControlButton::RunActionCore() {
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.OnSkillChanged(fromSkillID, toSkillID);
}

// Returns early without a character, rig or mapping, leaving the references as they were and
// giving no warning. A null parent or an empty name yields a null object.
void ActionEvent_EnableAppearence::FindObjects() {
  CharacterBase* c = character.get();
  GeneralCharacterMapping* mapping = nullptr;
  if (!c || !c->rig || !c->rig->TryGetMapping(mapping)) return;
  Engine::Transform* hand = mapping->Hand_ROrFallback();
  Engine::Transform* back = mapping->Back_OrFallback();
  auto child = [](Engine::Transform* parent, std::string_view name) -> Engine::GameObject* {
    Engine::Transform* t = parent && !name.empty() ? parent->FindChild(name) : nullptr;
    return t ? t->gameObject() : nullptr;
  };
  originalHandObject = child(hand, HandWeaponName);
  backObject = child(back, AppearenceKey);
  handObject = child(hand, AppearenceKey);
  // Warns once per event, since Show and ResetAction search again while either object is missing.
  // A missing hand weapon of its own is not reported.
  if ((!backObject || !handObject) && !warnedMissing_) {
    warnedMissing_ = true;
    EditorDebug::LogWarning("[ActionEvent_EnableAppearence] " + name() + ": no \"" + AppearenceKey +
                            "\" on the hand or the back; skipped");
  }
}

// Show(true) turns the back object off, the hand object on and the hand's original weapon off;
// Show(false) does the reverse. Each object is switched on its own, so a missing one does not hold
// up the others. The search is repeated only while the hand or back object is missing.
void ActionEvent_EnableAppearence::Show(bool inHand) {
  if (!handObject || !backObject) FindObjects();
  if (Engine::GameObject* o = backObject.get()) o->SetActive(!inHand);
  if (Engine::GameObject* o = handObject.get()) o->SetActive(inHand);
  if (Engine::GameObject* o = originalHandObject.get()) o->SetActive(!inHand);
}

void ActionEvent_EnableAppearence::RunActionCore() { Show(true); }

void ActionEvent_EnableAppearence::revertAppearence() { Show(false); }

// Looks the objects up ahead of Show, which then skips its own search if both were found.
void ActionEvent_EnableAppearence::ResetAction() {
  if (!handObject || !backObject) FindObjects();
}

void ActionEvent_PickRuntimeAbility::RunActionCore() {
  // The cast gives null both for no system and for one of another type. The null argument is the
  // follow-up step, a place where BattleSpot_Project::NextWave passes the start of its next wave.
  if (auto* run = dynamic_cast<GamePlaySystem_Project*>(GamePlaySystem::GetInstance()))
    run->PickStageAbility_Recursive(pickCount, nullptr);
}

void RegisterProjectSkillActionEventClasses() {
  using Engine::ClassRegistry;
  // The tag is a null pointer that only carries the type to the lambda; it is never dereferenced.
  auto owned = [](auto* tag, const char* fullName, ActionEventInfoAttribute info) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, std::move(info));
  };
  owned(static_cast<ActionEvent_SwitchSkill*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_SwitchSkill",
        ActionEventInfoAttribute(Path::SkillSystem, "SwitchSkill"));
  owned(static_cast<ActionEvent_ChangeSkillControlButton*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_ChangeSkillControlButton",
        ActionEventInfoAttribute(Path::SkillSystem, "ChangeSkillControlButton"));
  owned(static_cast<ActionEvent_EnableAppearence*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_EnableAppearence",
        ActionEventInfoAttribute(Path::SkillSystem, "EnableAppearence"));
  // Registered by name so that revertAppearence can be called through the registry; the message
  // arguments are ignored.
  ClassRegistry::RegisterMethod<ActionEvent_EnableAppearence>(
      "revertAppearence", [](ActionEvent_EnableAppearence& e, std::span<const Engine::MessageArg>) { e.revertAppearence(); });
  ClassRegistry::Register<ActionEvent_PickRuntimeAbility>("Ravik.GamePlay.ActionEvent.ActionEvent_PickRuntimeAbility");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_PickRuntimeAbility",
                                   ActionEventInfoAttribute(Path::System, "PickRuntimeAbility"));
}

}  // namespace Ravik::GamePlay

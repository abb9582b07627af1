/*
 * Switches a weapon's effect object with the MP of the character carrying it. Start finds the
 * character and subscribes to its gauge; each later change asks the connected skill whether the MP
 * suffices.
 */
#include "Programme/GamePlay/Scripts/Character/Control/WeaponAppearence.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

void WeaponAppearence::Start() {
  // Searches from the weapon itself upwards and stops at the nearest character; one already set
  // skips the search.
  for (Engine::Transform* t = transform(); t && !character; t = t->parent())
    character = t->gameObject()->GetComponent<CharacterBase>();
  if (!character) return;
  // Registered once, also when started again.
  character->UnregisterAccumulateStatusEvent(CharacterBase::MP, this);
  character->RegisterAccumulateStatusEvent(CharacterBase::MP, this);
}

void WeaponAppearence::OnDestroy() {
  if (character) character->UnregisterAccumulateStatusEvent(CharacterBase::MP, this);
}

void WeaponAppearence::ConnectSkillwithID(int newskillID) {
  // Null when the id gives no SkillControl. OnValueUpdate then tries to connect again on the next
  // change and leaves the effect object as it is.
  connectedSkillControl = character ? dynamic_cast<SkillControl*>(character->GetSkillControl(newskillID)) : nullptr;
}

void WeaponAppearence::OnValueUpdate(float, float) {
  if (!connectedSkillControl) {
    // The first change only connects the default skill.
    if (character && character->rig) ConnectSkillwithID(character->rig->defaultSkillID);
    return;
  }
  if (connectedSkillControl->IsMpSufficient())
    OnSkillAvailable();
  else
    OnSkillUnavailable();
}

void WeaponAppearence::OnSkillAvailable() {
  if (skillFXObject) skillFXObject->SetActive(true);
}

void WeaponAppearence::OnSkillUnavailable() {
  if (skillFXObject) skillFXObject->SetActive(false);
}

}  // namespace Ravik::GamePlay

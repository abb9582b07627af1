#include "combat/GamePlay/Scripts/Utils/CharacterColliderTriggerEngineEvent.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Ravik::GamePlay {

void CharacterColliderTriggerEngineEvent::OnTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  CharacterBase* character = other->gameObject()->GetComponent<CharacterBase>();
  if (!character || !EnumExtension::IsAvailable(affectMask, character->entityParty)) return;
  stayList.emplace_back(character);
  if (stayList.size() == 1) OnTriggerEnterEvent.Invoke(character);
}

void CharacterColliderTriggerEngineEvent::OnTriggerExit(Engine::Collider* other) {
  if (!other) return;
  // Matched by object: a character being destroyed may no longer answer GetComponent.
  Engine::GameObject* go = other->gameObject();
  auto it = std::find_if(stayList.begin(), stayList.end(), [go](const Engine::Ref<CharacterBase>& c) {
    return c && c->gameObject() == go;
  });
  const bool hadEntries = !stayList.empty();
  CharacterBase* character = it != stayList.end() ? it->get() : nullptr;
  if (character) stayList.erase(it);
  // Characters destroyed without an exit of their own leave with this one.
  std::erase_if(stayList, [](const Engine::Ref<CharacterBase>& c) { return !c; });
  if (character) OnTriggerExitEvent.Invoke(character);
  if (hadEntries && stayList.empty()) OnAllCharacterExitEvent.Invoke();
}

void CharacterColliderTriggerEngineEvent::OnDisable() {
  // Contacts restart from nothing when the zone comes back.
  stayList.clear();
}

}  // namespace Ravik::GamePlay

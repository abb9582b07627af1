/*
 * Finds the authored element for a buff entry's key and invokes the event list that fits the kind
 * of change. The lookup map is built on first use from the list; null entries and keys without an
 * element are ignored.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffCallbackReceiver.h"

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"

namespace Ravik::GamePlay::BuffSystem {

const std::map<std::string, BuffEntryCallbackEvent*, std::less<>>& BuffCallbackReceiver_EngineEvent::EventDict() {
  // The map points into the list: it is built again if the list was resized since.
  if (_eventDict.empty() || builtFromSize_ != eventList.size()) {
    _eventDict.clear();
    // When a key is listed twice, try_emplace keeps the first element and the later one is not
    // reached through the map.
    for (BuffEntryCallbackEvent& e : eventList) _eventDict.try_emplace(e.key, &e);
    builtFromSize_ = eventList.size();
  }
  return _eventDict;
}

void BuffCallbackReceiver_EngineEvent::PlayCallbackEvent(BuffEntry* buffEntry, CallbackType callbackType) {
  if (!buffEntry) return;
  const auto& dict = EventDict();
  auto it = dict.find(buffEntry->key);
  if (it == dict.end()) return;
  BuffEntryCallbackEvent& e = *it->second;
  switch (callbackType) {
    case CallbackType::Add: e.onAddEvent.Invoke(); break;
    case CallbackType::Remove: e.onRemoveEvent.Invoke(); break;
    case CallbackType::Stack: e.onStackEvent.Invoke(); break;
    case CallbackType::Unstack: e.onUnstackEvent.Invoke(); break;
  }
}

}  // namespace Ravik::GamePlay::BuffSystem

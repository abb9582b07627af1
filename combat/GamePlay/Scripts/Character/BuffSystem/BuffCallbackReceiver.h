#pragma once
#include <map>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/IBuffEventListener.h"
#include "engine/core/Component.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay::BuffSystem {

// A component that hears a buff control's changes when the control names it as its receiver;
// the base does nothing.
class BuffCallbackReceiver : public Engine::Component, public IBuffEventListener {
 public:
  using Extends = Engine::Extends<BuffCallbackReceiver, Engine::Component>;
  void OnBuffAdded(BuffEntry* buffEntry) override {}
  void OnBuffRemoved(BuffEntry* buffEntry) override {}
  void OnBuffStacked(BuffEntry* buffEntry) override {}
  void OnBuffUnStacked(BuffEntry* buffEntry) override {}

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The editor-bound event lists of one buff key.
struct BuffEntryCallbackEvent {
  std::string key;
  Engine::EventList onAddEvent;
  Engine::EventList onRemoveEvent;
  Engine::EventList onStackEvent;
  Engine::EventList onUnstackEvent;

  template <class V>
  void VisitFields(V& v) {
    v("key", key);
    v("onAddEvent", onAddEvent);
    v("onRemoveEvent", onRemoveEvent);
    v("onStackEvent", onStackEvent);
    v("onUnstackEvent", onUnstackEvent);
  }
};

// Turns buff changes into the event lists authored for each buff key.
class BuffCallbackReceiver_EngineEvent : public BuffCallbackReceiver {
 public:
  using Extends = Engine::Extends<BuffCallbackReceiver_EngineEvent, BuffCallbackReceiver>;
  enum class CallbackType { Add = 0, Remove = 1, Stack = 2, Unstack = 3 };

  std::vector<BuffEntryCallbackEvent> eventList;

  // The list's elements by key, built from the list while the map is empty.
  const std::map<std::string, BuffEntryCallbackEvent*, std::less<>>& EventDict();

  void OnBuffAdded(BuffEntry* buffEntry) override { PlayCallbackEvent(buffEntry, CallbackType::Add); }
  void OnBuffRemoved(BuffEntry* buffEntry) override { PlayCallbackEvent(buffEntry, CallbackType::Remove); }
  void OnBuffStacked(BuffEntry* buffEntry) override { PlayCallbackEvent(buffEntry, CallbackType::Stack); }
  void OnBuffUnStacked(BuffEntry* buffEntry) override { PlayCallbackEvent(buffEntry, CallbackType::Unstack); }
  // The entry's event list of that kind, when the list has the entry's key.
  void PlayCallbackEvent(BuffEntry* buffEntry, CallbackType callbackType);

  template <class V>
  void VisitFields(V& v) {
    BuffCallbackReceiver::VisitFields(v);
    v("eventList", eventList);
  }

 private:
  std::map<std::string, BuffEntryCallbackEvent*, std::less<>> _eventDict;
  std::size_t builtFromSize_ = 0;
};

}  // namespace Ravik::GamePlay::BuffSystem

// Control conditions, interrupts and gauges of CharacterBase.
#include <set>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Singletons.h"

namespace Ravik::GamePlay {

namespace {

// Interrupt keys already warned about; cleared with the other singletons.
std::set<std::string, std::less<>> warnedInterruptKeys;
// The bool exists only to run this lambda during static initialisation, which hands the engine a
// callback that empties the set. After that callback, a key that was already reported can be
// warned about once more.
const bool g_warnedReset = [] {
  Engine::Singletons::Register([] { warnedInterruptKeys.clear(); });
  return true;
}();

// The registered class name of an interrupt key, in a buffer reused by every call.
const std::string& FullName(std::string_view nameSpace, std::string_view key) {
  // The returned reference is overwritten by the next call on the same thread, so use or copy it
  // before building another name. With the gauge namespace and key "MP" it holds
  // "Ravik.GamePlay.Character.AccumulateStatus.MP".
  thread_local std::string name;
  name.assign(nameSpace);
  name += '.';
  name += key;
  return name;
}
}  // namespace

const std::string* CharacterBase::InternInterruptKey(std::string_view key) {
  // Keys are the short names of registered interrupt classes: a small, fixed set.
  static std::set<std::string, std::less<>>* keys = new std::set<std::string, std::less<>>;
  // Nodes of a std::set never move and nothing is erased here, so a returned pointer stays valid
  // however many keys follow, and equal keys give the same pointer.
  auto it = keys->find(key);
  if (it == keys->end()) it = keys->emplace(key).first;
  return &*it;
}

// Keeps two separate clones: the current condition is rewritten as interrupts come and go, while
// the default stays as the baseline they are compared with and restored to. A null rig gives a
// default-constructed condition.
void CharacterBase::SetupControlCondition(CharacterSetup* r) {
  currentControlCondition = r ? r->defaultControlCondition.Clone() : ControlCondition{};
  defaultControlCondition = currentControlCondition.Clone();
}

InterruptControlBase* CharacterBase::GetInterrupt(std::string_view key) const {
  auto it = interruptDict.find(key);
  return it == interruptDict.end() ? nullptr : it->second.get();
}

void CharacterBase::AddInterrupt(std::string_view key, const ObjectParams& parameters) {
  if (InterruptControlBase* running = GetInterrupt(key)) {
    // A running interrupt that declines the override stays as it is, and the new request is
    // dropped.
    if (!running->OnOverride(parameters)) return;
    // An override removes the running one itself; make sure it is gone.
    if (GetInterrupt(key)) RemoveInterrupt(key);
  }
  std::unique_ptr<InterruptControlBase> interrupt =
      Engine::ClassRegistry::Create<InterruptControlBase>(FullName(InterruptControlNamespace, key));
  if (!interrupt) {
    // Once per name: a buff row may ask for it on every hit.
    if (warnedInterruptKeys.find(key) == warnedInterruptKeys.end() && warnedInterruptKeys.emplace(key).second)
      RavikCommon::EditorDebug::LogWarning("Interrupt " + std::string(key) + " names no registered class; not added");
    return;
  }
  // The hooks below may destroy this character, so self is tested after them before any member is
  // touched. On such an early return the new interrupt is freed as a local.
  const Engine::Ref<CharacterBase> self(this);
  InterruptControlBase* raw = interrupt.get();
  // Set before the setup hooks, because event dispatch finds its listeners through the interrupt's
  // own key.
  raw->key.assign(key);
  raw->_Setup(this);
  if (!self) return;
  raw->OnSetup(parameters);
  if (!self) return;
  // Looked up again because the setup hooks ran in between and may have added the same key; the
  // interrupt built here then takes over that entry.
  if (auto it = interruptDict.find(key); it != interruptDict.end()) {
    it->second = std::move(interrupt);
  } else if (!spareInterruptNode_.empty()) {
    // The node of the last removed interrupt, key and all, goes back in.
    spareInterruptNode_.key().assign(key);
    spareInterruptNode_.mapped() = std::move(interrupt);
    interruptDict.insert(std::move(spareInterruptNode_));
    spareInterruptNode_ = {};
  } else {
    interruptDict.emplace(std::string(key), std::move(interrupt));
  }
  ApplyAllInterruptControlCondition();
  HandleExtraControlCondition(currentControlCondition);
  // Applying the condition calls virtual hooks that may remove or replace this interrupt. The raw
  // pointer is therefore only compared, not dereferenced, until the map confirms it is still the
  // registered one.
  if (!self || GetInterrupt(key) != raw) return;
  raw->OnLateSetup(parameters);
}

void CharacterBase::RemoveInterrupt(std::string_view key) {
  auto it = interruptDict.find(key);
  if (it == interruptDict.end()) return;
  // Taken out before its reset runs, so nothing met during the reset sees it.
  std::unique_ptr<InterruptControlBase> removed = std::move(it->second);
  // The node is parked with its value already moved out, so the next add can reuse its allocation.
  // Only one spare is kept; an earlier one is released by this assignment.
  spareInterruptNode_ = interruptDict.extract(it);
  const Engine::Ref<CharacterBase> self(this);
  removed->Reset();
  if (!self) return;
  // Recombining covers just the five flags listed in ApplyAllInterruptControlCondition. Once no
  // interrupt is left, the whole default condition is cloned back instead.
  if (!interruptDict.empty())
    ApplyAllInterruptControlCondition();
  else
    currentControlCondition = defaultControlCondition.Clone();
  HandleExtraControlCondition(currentControlCondition);
}

// Empties the map before any reset runs, so a reset that looks up another interrupt finds none of
// the old ones. The condition is restored once at the end, not after each removal.
void CharacterBase::RemoveAllInterrupt() {
  auto removed = std::move(interruptDict);
  // A moved-from map is only guaranteed to be valid, not empty, hence the explicit clear.
  interruptDict.clear();
  const Engine::Ref<CharacterBase> self(this);
  for (auto& [key, interrupt] : removed) {
    interrupt->Reset();
    if (!self) return;
  }
  currentControlCondition = defaultControlCondition.Clone();
  HandleExtraControlCondition(currentControlCondition);
}

// Each flag leaves its default as soon as one interrupt differs from it, so map order does not
// matter. With default false and interrupts holding false and true, the result is true; with
// default true, a single false gives false. An interrupt that matches the default cannot cancel
// another's change.
void CharacterBase::ApplyAllInterruptControlCondition() {
  auto combine = [this](bool ControlCondition::*field) {
    const bool d = defaultControlCondition.*field;
    bool moved = false;
    for (const auto& [key, interrupt] : interruptDict)
      if (interrupt->myControlCondition.*field != d) moved = true;
    currentControlCondition.*field = moved ? !d : d;
  };
  combine(&ControlCondition::disableControl);
  combine(&ControlCondition::disableMovement);
  combine(&ControlCondition::disableMoveRotationLerp);
  combine(&ControlCondition::disableLookAtTarget);
  combine(&ControlCondition::forceMoveLookAtTarget);
}

// Runs after every completed add or removal, not just when the flag flips. Overrides of these
// hooks must therefore accept repeated calls, such as EnableControl while control is already
// enabled.
void CharacterBase::HandleExtraControlCondition(const ControlCondition& cc) {
  if (cc.disableControl) {
    DisableControl();
    ForceResetState();
  } else {
    EnableControl();
  }
}

// The key needs no running interrupt, so listeners can be registered ahead of it. A callback
// registered twice is notified twice.
void CharacterBase::RegisterInterruptControlEvent(std::string_view key, IInterruptControlEventListener* callback) {
  if (callback) interruptEventListenerDict[std::string(key)].push_back(callback);
}

void CharacterBase::UnregisterInterruptControlEvent(std::string_view key, IInterruptControlEventListener* callback) {
  auto it = interruptEventListenerDict.find(key);
  if (it == interruptEventListenerDict.end()) return;
  auto& list = it->second;
  // Drops one registration only; a callback added twice needs two calls.
  if (auto pos = std::find(list.begin(), list.end(), callback); pos != list.end()) list.erase(pos);
}

void CharacterBase::ClearAllInterruptControlEvent(std::string_view key) {
  if (auto it = interruptEventListenerDict.find(key); it != interruptEventListenerDict.end())
    interruptEventListenerDict.erase(it);
}

void CharacterBase::EventDispatch_OnCharacterInterruptControlTrigger(InterruptControlBase* interrupt) {
  auto it = interrupt ? interruptEventListenerDict.find(interrupt->key) : interruptEventListenerDict.end();
  if (it == interruptEventListenerDict.end()) return;
  // Iterates over a copy, so a listener may register or unregister during its callback. Such
  // changes take effect from the next dispatch.
  const auto listeners = it->second;
  for (IInterruptControlEventListener* l : listeners)
    if (l) l->OnCharacterInterruptControlTrigger(this, interrupt);
}

void CharacterBase::EventDispatch_OnCharacterInterruptControlReset(InterruptControlBase* interrupt) {
  auto it = interrupt ? interruptEventListenerDict.find(interrupt->key) : interruptEventListenerDict.end();
  if (it == interruptEventListenerDict.end()) return;
  const auto listeners = it->second;
  for (IInterruptControlEventListener* l : listeners)
    if (l) l->OnCharacterInterruptControlReset(this, interrupt);
}

// ------------------------------------------------------------------ gauges

void CharacterBase::SetupAllAccumulateStatus() {
  // This gauge neither drains over time nor resets when triggered. Its maximum comes from the
  // character record, or is 0 without one.
  auto data = std::make_shared<Data::AccumulateStatusData>();
  data->key = std::string(MP);
  data->decreaseValuePerSecond = 0;
  data->resetWhenTrigger = false;
  data->maxValue = characterData ? float(characterData->maxMP) : 0.0f;
  InitAccumulateStatus(MP, data);
  // mpBar is a non-owning shortcut into the dictionary, which must keep the gauge alive. While it
  // is null, the MP accessors return 0.
  auto it = accumulateStatusDict.find(MP);
  mpBar = it == accumulateStatusDict.end() ? nullptr : it->second.get();
}

void CharacterBase::InitAccumulateStatus(std::string_view key, std::shared_ptr<const Data::AccumulateStatusData> data) {
  // The first set-up of a key wins: a repeated call keeps the existing gauge with its data and
  // ignores the new data.
  if (accumulateStatusDict.contains(key)) return;
  std::unique_ptr<AccumulateStatusBase> gauge =
      Engine::ClassRegistry::Create<AccumulateStatusBase>(FullName(AccumlateStatusNamespace, key));
  // Unlike an interrupt, a gauge key without a registered class is still usable, through the plain
  // base gauge.
  if (!gauge) gauge = std::make_unique<AccumulateStatusBase>();
  gauge->Setup(this, std::move(data));
  accumulateStatusDict.emplace(std::string(key), std::move(gauge));
}

void CharacterBase::IncreaseAccumulateStatus(std::string_view key, float value, const ObjectParams& extraParam) {
  if (auto it = accumulateStatusDict.find(key); it != accumulateStatusDict.end())
    it->second->ModifyValue(value, extraParam);
}

void CharacterBase::DecreaseAccumulateStatus(std::string_view key, float value, const ObjectParams& extraParam) {
  // Shares ModifyValue with the increase by flipping the sign, so a decrease of 5 arrives as -5.
  // An unknown key is ignored.
  if (auto it = accumulateStatusDict.find(key); it != accumulateStatusDict.end())
    it->second->ModifyValue(-value, extraParam);
}

void CharacterBase::AccumulateStatusUpdate() {
  for (auto& [key, gauge] : accumulateStatusDict) gauge->TimeDecrease();
}

void CharacterBase::RegisterAccumulateStatusEvent(std::string_view key, IAccumulateStatusEventListener* callback) {
  // Listeners live on the gauge itself, so the gauge must be initialised first; with an unknown
  // key the registration is silently dropped.
  if (auto it = accumulateStatusDict.find(key); it != accumulateStatusDict.end())
    it->second->eventListenerList.push_back(callback);
}

void CharacterBase::UnregisterAccumulateStatusEvent(std::string_view key, IAccumulateStatusEventListener* callback) {
  auto it = accumulateStatusDict.find(key);
  if (it == accumulateStatusDict.end()) return;
  auto& list = it->second->eventListenerList;
  if (auto pos = std::find(list.begin(), list.end(), callback); pos != list.end()) list.erase(pos);
}

void CharacterBase::ClearAllAccumulateStatusEvent(std::string_view key) {
  // Removes the listeners only; the gauge and its accumulated value remain.
  if (auto it = accumulateStatusDict.find(key); it != accumulateStatusDict.end()) it->second->eventListenerList.clear();
}

// Reads the class registry rather than a character's dictionary, so it also lists gauge classes
// that no character has set up.
std::vector<std::string> CharacterBase::GetAllAccumulateStatusAssembly() {
  std::vector<std::string> names;
  for (const Engine::ClassInfo* info : Engine::ClassRegistry::DerivedFrom<AccumulateStatusBase>())
    names.push_back(info->shortName);
  return names;
}

}  // namespace Ravik::GamePlay

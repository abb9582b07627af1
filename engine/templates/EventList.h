#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace Engine {

class Component;
class GameObject;

// One listed call of an event list: a registered method of a component, with its arguments.
struct EventCall {
  // As authored: the target object's path from the template root ("." is the root), the
  // component's full class name (empty: the first component that has the method) and the
  // method name registered with ClassRegistry::RegisterMethod.
  std::string target;
  std::string component;
  std::string method;
  std::vector<MessageArg> args;
  // Per argument: the authored path of an object argument, "" for plain values.
  std::vector<std::string> argPaths;
  // The receiver, set when the template is instantiated or by Bind.
  Ref<Component> bound;

  mutable bool warned = false;  // the skip of an unresolved call is logged once
};

// The editor-bound event: an ordered list of calls set up in a template, always present and
// possibly empty. Invoke may carry run-time arguments: a listed call without authored arguments
// receives them, a call with authored arguments receives those. A call whose receiver is gone or
// has no such method is skipped with one log line. Listeners added in code run after the listed
// calls and receive the run-time arguments. Code that binds the calls at run time walks calls()
// and re-binds entries with Bind.
class EventList {
 public:
  using Listener = std::function<void(std::span<const MessageArg>)>;
  using Token = Event<std::span<const MessageArg>>::Token;

  EventList() = default;

  // The run-time argument type of a typed list (EventListOf); null for the plain list.
  const std::type_info* argumentType() const { return argumentType_; }

  const std::vector<EventCall>& calls() const { return calls_; }
  std::vector<EventCall>& calls() { return calls_; }
  std::size_t size() const { return calls_.size(); }
  bool empty() const { return calls_.empty(); }

  // Appends a call bound to `target` (its class name is taken from the registry).
  EventCall& Add(Component* target, std::string method, std::vector<MessageArg> args = {});
  // Points entry `index` at `target`; false when the index is out of range.
  bool Bind(std::size_t index, Component* target);
  void Clear() { calls_.clear(); }

  // Listeners added in code; not part of the authored list.
  Token AddListener(Listener listener) { return listeners_.Subscribe(std::move(listener)); }
  Token AddListener(std::function<void()> listener);
  void RemoveListener(Token token) { listeners_.Unsubscribe(token); }
  void RemoveAllListeners() { listeners_.Clear(); }

  void Invoke() const { Invoke(std::span<const MessageArg>{}); }
  void Invoke(std::span<const MessageArg> args) const;
  // Run-time values: scene objects, record pointers, numbers, texts (see ToMessageArg).
  template <class... A>
    requires(sizeof...(A) > 0 && !(std::is_convertible_v<A, std::span<const MessageArg>> || ...))
  void Invoke(A&&... values) const {
    const MessageArg args[] = {ToMessageArg(std::forward<A>(values))...};
    Invoke(std::span<const MessageArg>(args));
  }

  // Resolves every call's target and object arguments from their paths under `root`.
  // Unresolvable entries stay unbound; each is reported once through `report` when given.
  void Resolve(GameObject* root, const std::function<void(const std::string&)>& report = {});

 protected:
  explicit EventList(const std::type_info& argumentType) : argumentType_(&argumentType) {}

 private:
  std::vector<EventCall> calls_;
  const std::type_info* argumentType_ = nullptr;
  mutable Event<std::span<const MessageArg>> listeners_;
};

// An event list whose raisers pass one run-time argument of type T (a character, a damage
// record, a point and direction). Authored and bound like the plain list; raise it with
// Invoke(value).
template <class T>
class EventListOf : public EventList {
 public:
  EventListOf() : EventList(typeid(T)) {}
};

}  // namespace Engine

/*
 * Keeps a list of method calls, finds their receivers and raises them in order. Add and Bind
 * attach a component directly, while Resolve looks receivers and object arguments up from their
 * authored paths. Invoke finds each method by name at the moment of the raise, so a call needs
 * only a live receiver at that time. Failures are logged per call and do not stop the calls after
 * it.
 */
#include "engine/templates/EventList.h"

#include <exception>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/templates/ObjectPath.h"

namespace Engine {

namespace {
std::string Describe(const EventCall& call) {
  std::string text = "\"" + call.method + "\" on \"" + (call.target.empty() ? "?" : call.target);
  if (!call.component.empty()) text += ":" + call.component;
  return text + "\"";
}
}  // namespace

EventCall& EventList::Add(Component* target, std::string method, std::vector<MessageArg> args) {
  EventCall call;
  call.method = std::move(method);
  // One path per argument, all empty here: Resolve then leaves these values as given.
  call.argPaths.resize(args.size());
  call.args = std::move(args);
  calls_.push_back(std::move(call));
  Bind(calls_.size() - 1, target);
  return calls_.back();
}

bool EventList::Bind(std::size_t index, Component* target) {
  if (index >= calls_.size()) return false;
  EventCall& call = calls_[index];
  call.bound = Ref<Component>(target);
  call.warned = false;
  // A null target unbinds the call but keeps its class name.
  if (target) {
    std::string_view name = ClassRegistry::NameOf(*target);
    if (!name.empty()) call.component = std::string(name);
  }
  return true;
}

EventList::Token EventList::AddListener(std::function<void()> listener) {
  if (!listener) return 0;
  return listeners_.Subscribe([fn = std::move(listener)](std::span<const MessageArg>) { fn(); });
}

void EventList::Invoke(std::span<const MessageArg> runtimeArgs) const {
  // By index: a receiver may re-bind or clear the list while it runs.
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    const EventCall& call = calls_[i];
    Component* receiver = call.bound.get();
    const MethodFn* fn = receiver ? ClassRegistry::FindMethod(*receiver, call.method) : nullptr;
    if (!fn) {
      // Bind and Resolve clear this flag, so a call that fails again after re-binding is logged
      // again.
      if (!call.warned) {
        call.warned = true;
        Log::Warning("EventList: call " + Describe(call) + (receiver ? " has no such method" : " has no receiver") +
                     "; skipped");
      }
      continue;
    }
    try {
      if (call.args.empty()) {
        (*fn)(*receiver, runtimeArgs);
      } else {
        std::vector<MessageArg> args = call.args;  // the call may change the list
        (*fn)(*receiver, args);
      }
    } catch (const std::exception& e) {
      Log::Error("EventList: call " + Describe(call) + " failed: " + e.what());
    }
  }
  listeners_.Invoke(runtimeArgs);
}

void EventList::Resolve(GameObject* root, const std::function<void(const std::string&)>& report) {
  for (EventCall& call : calls_) {
    call.warned = false;
    if (!call.target.empty()) {
      std::string path = call.target;
      if (!call.component.empty()) path += ":" + call.component;
      const std::string& method = call.method;
      // Without a class name: the first component of the object that answers the method.
      Component* c = ObjectPath::FindComponent(root, path, [&method](Component* candidate) {
        return ClassRegistry::FindMethod(*candidate, method) != nullptr;
      });
      // Second try without the method test: a named component that lacks the method is still
      // bound, so Invoke can log "no such method" instead of "no receiver".
      if (!c && !call.component.empty()) c = ObjectPath::FindComponent(root, path);
      call.bound = Ref<Component>(c);
      if (!c && report) report("event call " + Describe(call) + ": target not found");
    }
    call.argPaths.resize(call.args.size());
    for (std::size_t i = 0; i < call.args.size(); ++i) {
      if (call.argPaths[i].empty()) continue;
      Object* o = ObjectPath::Find(root, call.argPaths[i]);
      // A missing object leaves a null argument; the call itself stays bound and still runs.
      call.args[i] = Ref<Object>(o);
      if (!o && report) report("event call " + Describe(call) + ": argument \"" + call.argPaths[i] + "\" not found");
    }
  }
}

}  // namespace Engine

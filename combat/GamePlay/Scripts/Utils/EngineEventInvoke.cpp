/*
 * Runs an event's listed calls in order, finding each method by name on the bound receiver and
 * passing it either the arguments stored with the call or the single value given by the caller. A
 * call that cannot be resolved, or that throws, is logged and the loop moves on.
 */
#include "combat/GamePlay/Scripts/Utils/EngineEventInvoke.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay {

void InvokeWithArgument(const Engine::EventList& event, const Engine::MessageArg& argument) {
  // By index: a receiver may change the list while it runs.
  for (std::size_t i = 0; i < event.calls().size(); ++i) {
    const Engine::EventCall& call = event.calls()[i];
    Engine::Component* receiver = call.bound.get();
    const Engine::MethodFn* fn = receiver ? Engine::ClassRegistry::FindMethod(*receiver, call.method) : nullptr;
    if (!fn) {
      if (!call.warned) {
        // Kept on the call itself, so an event raised repeatedly reports a broken entry once.
        call.warned = true;
        Engine::Log::Warning("EventList: call \"" + call.method + "\" on \"" + call.target + "\"" +
                             (receiver ? " has no such method" : " has no receiver") + "; skipped");
      }
      continue;
    }
    std::vector<Engine::MessageArg> args = call.args.empty() ? std::vector<Engine::MessageArg>{argument} : call.args;
    try {
      (*fn)(*receiver, args);
    } catch (const std::exception& e) {
      Engine::Log::Error("EventList: call \"" + call.method + "\" failed: " + e.what());
    }
  }
}

}  // namespace Ravik::GamePlay

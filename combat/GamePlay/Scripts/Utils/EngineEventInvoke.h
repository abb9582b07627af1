#pragma once
#include "engine/core/MessageArg.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// Raises an editor-bound event that carries a value: a listed call without authored arguments
// receives `argument` as its one argument, a call with authored arguments receives those.
// Listeners added in code through EventList::AddListener are not called (they take no value).
void InvokeWithArgument(const Engine::EventList& event, const Engine::MessageArg& argument);

}  // namespace Ravik::GamePlay

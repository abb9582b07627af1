#pragma once

namespace Ravik::GamePlay {

// The action-event core by full name: the bases with "RunAction" and "ResetAction", the
// conditions, the flow events and the preset library (and the engine's constraints they use).
void RegisterActionEventCoreClasses();

}  // namespace Ravik::GamePlay

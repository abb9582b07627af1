/*
 * Fires the tester's event list at start when autoStart is set, and registers Run and Stop as
 * methods callable by name; both ignore their message arguments, and Stop does nothing.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventTester.h"

#include "engine/core/ClassRegistry.h"

void ActionEventTester::Start() {
  if (autoStart) Run();
}

namespace Ravik::GamePlay {

void RegisterActionEventTesterClass() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  ClassRegistry::Register<ActionEventTester>("ActionEventTester");
  ClassRegistry::RegisterMethod<ActionEventTester>("Run", [](ActionEventTester& t, std::span<const MessageArg>) { t.Run(); });
  ClassRegistry::RegisterMethod<ActionEventTester>("Stop", [](ActionEventTester& t, std::span<const MessageArg>) { t.Stop(); });
}

}  // namespace Ravik::GamePlay

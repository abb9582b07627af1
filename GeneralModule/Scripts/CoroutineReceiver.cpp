/*
 * Runs delayed actions as coroutines on throwaway scene objects. Register creates the object and
 * numbers it, Setup stores the options and starts Wait, and Wait runs the action and then destroys
 * the object through Kill, even when the action throws.
 */
#include "GeneralModule/Scripts/CoroutineReceiver.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"

namespace RavikCommon {

int CoroutineReceiver::id = 0;

namespace {
const bool g_registered = [] {
  // After this reset the next receiver is number 1 again.
  Engine::Singletons::Register([] { CoroutineReceiver::id = 0; });
  return true;
}();
}  // namespace

CoroutineReceiver* CoroutineReceiver::Register(std::function<void()> action, float time, bool ignoreTimeScale) {
  if (!action) return nullptr;
  auto* go = Engine::World::Get().CreateGameObject();
  ++id;
  go->SetName("CoroutineReceiver_" + std::to_string(id));
  auto* receiver = go->AddComponent<CoroutineReceiver>();
  receiver->Setup(id, std::move(action), time, ignoreTimeScale);
  return receiver;
}

void CoroutineReceiver::Setup(int newId, std::function<void()> action, float time, bool realTime) {
  myID = newId;
  // Must be set before the coroutine starts, because Wait reads the member to choose its clock.
  ignoreTimeScale = realTime;
  Engine::DontDestroyOnLoad(gameObject());
  StartCoroutine(Wait(std::move(action), time));
}

// Bypasses Setup, so the wait uses the receiver's present ignoreTimeScale and leaves its number
// and scene persistence as they are.
void CoroutineReceiver::RunAfter(std::function<void()> action, float time) {
  if (action) StartCoroutine(Wait(std::move(action), time));
}

void CoroutineReceiver::Kill() { Engine::Destroy(gameObject()); }

// The action is taken by value so the coroutine frame owns it; a reference could dangle once the
// caller returns.
Engine::Routine CoroutineReceiver::Wait(std::function<void()> action, float time) {
  if (time <= 0) {
    co_await Engine::NextFrame{};
  } else if (ignoreTimeScale) {
    co_await Engine::RealSeconds{time};
  } else {
    co_await Engine::Seconds{time};
  }
  // Only reached while this receiver's object lives: its routines stop with it.
  try {
    action();
  } catch (const std::exception& e) {
    if (Engine::IsDevelopmentBuild())
      Engine::Log::Error("[CoroutineReceiver] Error Catched on " + std::to_string(myID) + "\n" + e.what());
  } catch (...) {
    if (Engine::IsDevelopmentBuild())
      Engine::Log::Error("[CoroutineReceiver] Error Catched on " + std::to_string(myID) + "\nunknown exception");
  }
  Kill();
}

}  // namespace RavikCommon

/*
 * Holds the current audio controller in one of two slots: a tracked reference when an owner is
 * given, otherwise a raw pointer. Filling one slot empties the other, so a replaced controller
 * cannot be returned.
 */
#include "GeneralModule/Scripts/Core/AudioService.h"

#include "engine/core/Singletons.h"

namespace RavikCommon {

Engine::Ref<IAudioController> AudioService::controllerInstance;

namespace {
IAudioController* g_plain = nullptr;  // a controller without a scene object
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    AudioService::controllerInstance.reset();
    g_plain = nullptr;
  });
  return true;
}();
}  // namespace

void AudioService::SetController(IAudioController* controller, const Engine::Object* owner) {
  if (owner) {
    controllerInstance = Engine::Ref<IAudioController>(controller, owner);
    g_plain = nullptr;
  } else {
    controllerInstance.reset();
    g_plain = controller;
  }
}

// Once the tracked object is destroyed the result is null, since g_plain was cleared when it
// registered.
IAudioController* AudioService::Current() {
  if (IAudioController* c = controllerInstance.get()) return c;
  return g_plain;
}

}  // namespace RavikCommon

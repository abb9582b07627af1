#pragma once
#include "GeneralModule/Scripts/Core/IAudioController.h"
#include "engine/core/Object.h"

namespace RavikCommon {

// Locator of the audio controller. The controller assigns itself when it is created; a later
// one replaces the earlier. The reference reads as empty once its object is destroyed.
class AudioService {
 public:
  static Engine::Ref<IAudioController> controllerInstance;

  // `owner` is the scene component that implements the controller (null for plain objects,
  // which must then outlive their registration).
  static void SetController(IAudioController* controller, const Engine::Object* owner);

  template <class T>
  static T* GetInstance() {
    IAudioController* c = Current();
    return c ? dynamic_cast<T*>(c) : nullptr;
  }

 private:
  static IAudioController* Current();
};

}  // namespace RavikCommon

#include "engine/render/VirtualCamera.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {

void VirtualCamera::Place() {
  FramingBody* body = framingBody();
  if (!body || !follow) return;
  Transform* t = transform();
  t->SetPosition(follow->position() - t->forward() * body->cameraDistance);
}

void RegisterVirtualCameraClasses() { ClassRegistry::Register<VirtualCamera, Component>("Engine.VirtualCamera"); }

}  // namespace Engine

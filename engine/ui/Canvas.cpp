#include "engine/ui/Canvas.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"

namespace Engine {

void RegisterUIClasses() { ClassRegistry::Register<Canvas, Component>("Engine.Canvas"); }

}  // namespace Engine

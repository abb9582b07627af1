#pragma once

namespace Engine {

// Registers the render components by their "Engine.<Class>" names. Idempotent.
void RegisterRenderClasses();

}  // namespace Engine

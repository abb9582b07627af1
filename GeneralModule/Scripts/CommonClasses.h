#pragma once

namespace RavikCommon {

// Registers the common library's components with the class registry (idempotent).
void RegisterCommonClasses();

}  // namespace RavikCommon

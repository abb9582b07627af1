#pragma once

namespace RavikCommon {

// Safe-area fitting, the quad override and the UI animation helpers (idempotent).
void RegisterUIHelperClasses();

}  // namespace RavikCommon

#pragma once

namespace ObjectPool {

// Registers the pool components and the particle shadow copy by name (templates name the
// auto-collect items). Idempotent.
void RegisterObjectPoolClasses();

}  // namespace ObjectPool

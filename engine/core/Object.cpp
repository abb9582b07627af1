/*
 * Numbers objects from 1 and clears the shared handle on destruction, so remaining Refs read as
 * null.
 */
#include "engine/core/Object.h"

namespace Engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : instanceId_(g_nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) { handle_->object = this; }
Object::~Object() { handle_->object = nullptr; }
void Object::ResetInstanceIds() { g_nextInstanceId = 1; }

}  // namespace Engine

#pragma once
#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace Engine {
// One argument of a by-name call (messages, editor-bound event lists).
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;
}  // namespace Engine

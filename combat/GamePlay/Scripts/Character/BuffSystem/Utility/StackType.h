#pragma once
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace Ravik::GamePlay::BuffSystem {

// How a buff applied again to a holder of it stacks.
enum class StackType { Refresh = 0, Ignore = 1, StackAndRefresh = 2, StackOnly = 3 };

// Whether one stack or all stacks go when a buff's life ends.
enum class StackDeductType { RemoveOne = 0, RemoveAll = 1 };

}  // namespace Ravik::GamePlay::BuffSystem

template <>
struct Engine::EnumNames<Ravik::GamePlay::BuffSystem::StackType> {
  using E = Ravik::GamePlay::BuffSystem::StackType;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Refresh, "Refresh"}, {E::Ignore, "Ignore"}, {E::StackAndRefresh, "StackAndRefresh"}, {E::StackOnly, "StackOnly"}};
};

template <>
struct Engine::EnumNames<Ravik::GamePlay::BuffSystem::StackDeductType> {
  using E = Ravik::GamePlay::BuffSystem::StackDeductType;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::RemoveOne, "RemoveOne"}, {E::RemoveAll, "RemoveAll"}};
};

#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>

#include "engine/core/Object.h"

namespace Engine {

// A record passed by address with a run-time call (a damage record, a wave): not owned and
// valid only while the call runs. Never authored.
class RecordArg {
 public:
  RecordArg() = default;
  template <class T>
  explicit RecordArg(T* record) : ptr_(const_cast<std::remove_const_t<T>*>(record)), type_(typeid(std::remove_const_t<T>)) {}

  // The record as a T, or null when it is of another type.
  template <class T>
  T* As() const {
    return ptr_ && type_ == std::type_index(typeid(std::remove_const_t<T>)) ? static_cast<T*>(ptr_) : nullptr;
  }

 private:
  void* ptr_ = nullptr;
  std::type_index type_ = typeid(void);
};

// One argument of a by-name call (messages, editor-bound event lists).
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, RecordArg>;

// The argument for a run-time value: scene objects by Ref, other class pointers as records.
template <class T>
MessageArg ToMessageArg(T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, MessageArg>) {
    return std::forward<T>(value);
  } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
    return Ref<Object>();
  } else if constexpr (std::is_convertible_v<T, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_pointer_v<V>) {
    using P = std::remove_cv_t<std::remove_pointer_t<V>>;
    if constexpr (std::is_base_of_v<Object, P>) return Ref<Object>(const_cast<P*>(value));
    else return RecordArg(value);
  } else if constexpr (std::is_same_v<V, bool>) {
    return value;
  } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
    return static_cast<int>(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<float>(value);
  } else {
    return MessageArg(std::forward<T>(value));
  }
}

// The argument as a T*: an object of that class (or interface), or a record of that type;
// null otherwise.
template <class T>
T* ArgAs(const MessageArg& arg) {
  if (auto* ref = std::get_if<Ref<Object>>(&arg)) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<T*>(ref->get());
    else return nullptr;
  }
  if (auto* record = std::get_if<RecordArg>(&arg)) return record->template As<T>();
  return nullptr;
}

}  // namespace Engine

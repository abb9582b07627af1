#pragma once
// Type-erased field lists. A class declares its authored fields once:
//   template <class V> void VisitFields(V& v) { Base::VisitFields(v); v("speed", speed); }
// VisitFieldsErased turns that list into calls of FieldSink::Field with a FieldType that
// describes each field, so template loading, the field serialiser and debug printing are
// plain (non-template) code working on these descriptors.
//
// Supported field types: bool, integers of any width, float, double, std::string, enums,
// Vector2/3/4, Vector2Int/3Int, Quaternion, Color, Rect, Bounds, std::vector of a supported
// type, plain structs with their own VisitFields (also held by std::shared_ptr: JSON null is
// a null pointer), Ref<GameObject>, Ref<Object>, Ref<T> for a
// component class or an interface of one, and EventList.
//
// This header depends on nothing but the core object types and the math layer, so the class
// registry can include it and fill the field hook of every registered component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace Engine {

class Component;
class GameObject;
class EventList;

enum class FieldKind : std::uint8_t {
  Bool,
  Int,  // any integer width (intSize, intSigned)
  Float,
  Double,
  String,
  Enum,  // stored as its underlying integer (intSize, intSigned); names when EnumNames is specialised
  Vector2,
  Vector3,
  Vector4,
  Vector2Int,
  Vector3Int,
  Quaternion,
  Color,
  Rect,
  Bounds,
  List,          // std::vector<element>
  Struct,        // a plain struct with VisitFields
  ObjectRef,     // Ref<GameObject> / Ref<Object>: a path to an object
  ComponentRef,  // Ref<SomeComponent> or Ref<SomeInterface>: a path with an optional ":Class.Name"
  EventList,
};

struct EnumEntry {
  std::int64_t value;
  std::string_view name;
};

class FieldSink;

// What a visitor needs to know about one field type. One static instance per C++ type.
struct FieldType {
  FieldKind kind = FieldKind::Bool;
  const char* typeName = "";  // for messages

  // Int and Enum.
  std::uint8_t intSize = 0;
  bool intSigned = true;
  std::span<const EnumEntry> (*enumEntries)() = nullptr;  // null when the enum has no names

  // List.
  const FieldType* element = nullptr;
  std::size_t (*listSize)(const void* list) = nullptr;
  void (*listResize)(void* list, std::size_t size) = nullptr;
  // Calls fn(ctx, element) with the address of element i (a temporary for std::vector<bool>,
  // written back afterwards).
  void (*listElement)(void* list, std::size_t i, void* ctx, void (*fn)(void* ctx, void* element)) = nullptr;

  // Struct. For a shared object (std::shared_ptr of a struct) `visit` makes the object when the
  // field is null, and `isNull`/`reset` read and clear the pointer; both are null otherwise.
  void (*visit)(void* object, FieldSink& sink) = nullptr;
  bool (*isNull)(const void* field) = nullptr;
  void (*reset)(void* field) = nullptr;

  // ObjectRef / ComponentRef: point the field at a GameObject (ObjectRef) or a component
  // (ComponentRef); false when the target is not of the field's type. Null clears.
  bool (*refAssign)(void* field, Object* target) = nullptr;
  Object* (*refGet)(const void* field) = nullptr;  // the referenced GameObject or component
};

// Receives fields one by one.
class FieldSink {
 public:
  virtual void Field(std::string_view name, void* field, const FieldType& type) = 0;

 protected:
  ~FieldSink() = default;
};

template <class T>
const FieldType& FieldTypeOf();

namespace FieldDetail {

// Visitor handed to VisitFields: forwards each field with its descriptor.
struct SinkAdapter {
  FieldSink& sink;
  template <class U>
  void operator()(std::string_view name, U& field) {
    sink.Field(name, static_cast<void*>(&field), FieldTypeOf<U>());
  }
};

template <class T>
concept HasVisitFields = requires(T& t, SinkAdapter& v) { t.VisitFields(v); };

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
  using Element = E;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
  using Target = T;
};

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class E>
std::span<const EnumEntry> EnumEntriesOf() {
  static const std::vector<EnumEntry> entries = [] {
    std::vector<EnumEntry> out;
    for (const auto& [value, name] : EnumNames<E>::entries)
      out.push_back({static_cast<std::int64_t>(value), name});
    return out;
  }();
  return entries;
}

template <class T>
FieldType Make();

// Casts kept out of line: this header only declares the object classes.
GameObject* AsGameObject(Object* object);
Component* AsComponent(Object* object);

template <class R>
FieldType MakeRef() {
  using T = typename IsRef<R>::Target;
  FieldType t;
  t.typeName = typeid(R).name();
  if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
    t.kind = FieldKind::ObjectRef;
    t.refAssign = [](void* field, Object* target) {
      auto& ref = *static_cast<R*>(field);
      if (!target) {
        ref.reset();
        return true;
      }
      GameObject* go = AsGameObject(target);
      if (!go) return false;
      if constexpr (std::is_same_v<T, Object>) {
        ref = R(target);
      } else {
        ref = R(go);
      }
      return true;
    };
    t.refGet = [](const void* field) -> Object* {
      return static_cast<Object*>(static_cast<const R*>(field)->get());
    };
  } else {
    static_assert(std::is_polymorphic_v<T>, "Ref<T> fields need a component class or a polymorphic interface");
    t.kind = FieldKind::ComponentRef;
    t.refAssign = [](void* field, Object* target) {
      auto& ref = *static_cast<R*>(field);
      if (!target) {
        ref.reset();
        return true;
      }
      Component* c = AsComponent(target);
      if (!c) return false;
      if constexpr (std::is_base_of_v<Object, T>) {
        auto* typed = dynamic_cast<T*>(c);
        if (!typed) return false;
        ref = R(typed);
      } else {
        auto* typed = dynamic_cast<T*>(c);
        if (!typed) return false;
        ref = R(typed, c);
      }
      return true;
    };
    t.refGet = [](const void* field) -> Object* {
      T* p = static_cast<const R*>(field)->get();
      if (!p) return nullptr;
      return dynamic_cast<Object*>(p);
    };
  }
  return t;
}

template <class V>
FieldType MakeList() {
  using E = typename IsVector<V>::Element;
  FieldType t;
  t.kind = FieldKind::List;
  t.typeName = typeid(V).name();
  t.element = &FieldTypeOf<E>();
  t.listSize = [](const void* list) { return static_cast<const V*>(list)->size(); };
  t.listResize = [](void* list, std::size_t size) { static_cast<V*>(list)->resize(size); };
  t.listElement = [](void* list, std::size_t i, void* ctx, void (*fn)(void*, void*)) {
    auto& v = *static_cast<V*>(list);
    if constexpr (std::is_same_v<E, bool>) {
      bool value = v[i];
      fn(ctx, &value);
      v[i] = value;
    } else {
      fn(ctx, static_cast<void*>(&v[i]));
    }
  };
  return t;
}

template <class T>
FieldType Make() {
  FieldType t;
  t.typeName = typeid(T).name();
  if constexpr (std::is_same_v<T, bool>) {
    t.kind = FieldKind::Bool;
  } else if constexpr (std::is_integral_v<T>) {
    t.kind = FieldKind::Int;
    t.intSize = sizeof(T);
    t.intSigned = std::is_signed_v<T>;
  } else if constexpr (std::is_same_v<T, float>) {
    t.kind = FieldKind::Float;
  } else if constexpr (std::is_same_v<T, double>) {
    t.kind = FieldKind::Double;
  } else if constexpr (std::is_same_v<T, std::string>) {
    t.kind = FieldKind::String;
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    t.kind = FieldKind::Enum;
    t.intSize = sizeof(U);
    t.intSigned = std::is_signed_v<U>;
    if constexpr (NamedEnum<T>) t.enumEntries = &EnumEntriesOf<T>;
  } else if constexpr (std::is_same_v<T, Vector2>) {
    t.kind = FieldKind::Vector2;
  } else if constexpr (std::is_same_v<T, Vector3>) {
    t.kind = FieldKind::Vector3;
  } else if constexpr (std::is_same_v<T, Vector4>) {
    t.kind = FieldKind::Vector4;
  } else if constexpr (std::is_same_v<T, Vector2Int>) {
    t.kind = FieldKind::Vector2Int;
  } else if constexpr (std::is_same_v<T, Vector3Int>) {
    t.kind = FieldKind::Vector3Int;
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    t.kind = FieldKind::Quaternion;
  } else if constexpr (std::is_same_v<T, Color>) {
    t.kind = FieldKind::Color;
  } else if constexpr (std::is_same_v<T, Rect>) {
    t.kind = FieldKind::Rect;
  } else if constexpr (std::is_same_v<T, Bounds>) {
    t.kind = FieldKind::Bounds;
  } else if constexpr (std::is_base_of_v<EventList, T>) {
    t.kind = FieldKind::EventList;
  } else if constexpr (IsVector<T>::value) {
    return MakeList<T>();
  } else if constexpr (IsRef<T>::value) {
    return MakeRef<T>();
  } else if constexpr (IsShared<T>::value) {
    using S = typename IsShared<T>::Target;
    static_assert(HasVisitFields<S>, "shared field objects need VisitFields");
    t.kind = FieldKind::Struct;
    t.visit = [](void* field, FieldSink& sink) {
      auto& p = *static_cast<T*>(field);
      if (!p) p = std::make_shared<S>();
      SinkAdapter adapter{sink};
      p->VisitFields(adapter);
    };
    t.isNull = [](const void* field) { return !*static_cast<const T*>(field); };
    t.reset = [](void* field) { static_cast<T*>(field)->reset(); };
  } else if constexpr (HasVisitFields<T>) {
    t.kind = FieldKind::Struct;
    t.visit = [](void* object, FieldSink& sink) {
      SinkAdapter adapter{sink};
      static_cast<T*>(object)->VisitFields(adapter);
    };
  } else {
    static_assert(kAlwaysFalse<T>, "unsupported field type in VisitFields");
  }
  return t;
}

}  // namespace FieldDetail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type = FieldDetail::Make<std::remove_cv_t<T>>();
  return type;
}

// Walks obj's field list into `sink`.
template <class T>
void VisitFieldsErased(T& obj, FieldSink& sink) {
  FieldDetail::SinkAdapter adapter{sink};
  obj.VisitFields(adapter);
}

}  // namespace Engine

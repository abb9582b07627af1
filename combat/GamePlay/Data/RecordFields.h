#pragma once
// A record's JSON through its field list: Read and Write walk the record's VisitFields, so a
// field is named once for decoding and encoding (and, in a two-argument list, for the engine's
// field serialiser too).
//
//   template <class V> void VisitFields(V& v) { v("id", id); v("item", itemList); }
//   static Ptr DecodeFromJson(const JSONNode& json) { auto r = make_shared<R>(); RecordFields::Read(*r, json); ... }
//
// Reading (the node's reading rules, see JSONNode.h):
// - every field reads its key by the node rules: absent or unreadable is 0, false, "" or an
//   empty list, numbers also come from text (a field that keeps its default when the key is
//   absent says so with the KeepWhenAbsent rule);
// - enums read as their number; lists from the node's children; maps (std::map, OrderedDictionary
//   keyed by text) from an object's members in document order, a key already held keeps its entry;
// - nested records read through their own DecodeFromJson when they have one, else through their
//   field list (a shared pointer is made for them).
// A field whose key follows a rule of its own names it as a third argument, an object with
//   void Read(const JSONNode& value, T& field) const   (value absent when the key is)
//   JSONNode Write(const T& field) const               (optional: the plain writing otherwise;
//                                                        an absent node leaves the key out)
// kept next to the record's list; the engine's serialiser reads only two-argument lists.
// Writing: the fields in list order; enums as numbers; nested records through their own
// EncodeToJson when they have one, else through their field list; a null pointer writes {}.
#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"

namespace Data::RecordFields {

class Reader;
class Writer;

namespace Detail {

template <class T>
concept Listed = requires(T& t, Reader& r) { t.VisitFields(r); };
template <class T>
concept DecodesToPtr = requires(const Engine::JSONNode& n) {
  { T::DecodeFromJson(n) } -> std::convertible_to<std::shared_ptr<T>>;
};
template <class T>
concept DecodesToValue = requires(const Engine::JSONNode& n) {
  { T::DecodeFromJson(n) } -> std::convertible_to<T>;
};
template <class T>
concept EncodesPtr = requires(const std::shared_ptr<T>& p) {
  { T::EncodeToJson(p) } -> std::same_as<Engine::JSONNode>;
};
template <class T>
concept EncodesValue = requires(const T& v) {
  { T::EncodeToJson(v) } -> std::same_as<Engine::JSONNode>;
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
template <class V, class C, class A>
struct IsTextMap<std::map<std::string, V, C, A>> : std::true_type {
  using Value = V;
};
template <class V>
struct IsTextMap<Game::OrderedDictionary<std::string, V>> : std::true_type {
  using Value = V;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

}  // namespace Detail

template <class T>
void ReadValue(const Engine::JSONNode& node, T& field);
template <class T>
Engine::JSONNode WriteValue(const T& field);

// Reads the listed fields of `record` from `row` (see the rules above).
template <class R>
void Read(R& record, const Engine::JSONNode& row);
// `record`'s listed fields added to `out` (an object) in list order.
template <class R>
void Write(const R& record, Engine::JSONNode& out);
template <class R>
Engine::JSONNode Write(const R& record) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  Write(record, out);
  return out;
}

// The plain reading, for a present key only: an absent key keeps the field's value.
struct KeepWhenAbsent {
  template <class T>
  void Read(const Engine::JSONNode& value, T& field) const {
    if (value.Exists()) ReadValue(value, field);
  }
};

class Reader {
 public:
  explicit Reader(const Engine::JSONNode& row) : row_(row) {}
  template <class T>
  void operator()(std::string_view key, T& field) const {
    ReadValue(row_[key], field);
  }
  template <class T, class Rule>
  void operator()(std::string_view key, T& field, const Rule& rule) const {
    rule.Read(row_[key], field);
  }

 private:
  const Engine::JSONNode& row_;
};

class Writer {
 public:
  explicit Writer(Engine::JSONNode& out) : out_(out) {}
  template <class T>
  void operator()(std::string_view key, const T& field) const {
    out_.Add(key, WriteValue(field));
  }
  template <class T, class Rule>
  void operator()(std::string_view key, const T& field, const Rule& rule) const {
    if constexpr (requires { rule.Write(field); }) {
      const Engine::JSONNode value = rule.Write(field);
      if (value.Exists()) out_.Add(key, value);
    } else {
      out_.Add(key, WriteValue(field));
    }
  }

 private:
  Engine::JSONNode& out_;
};

template <class T>
void ReadValue(const Engine::JSONNode& node, T& field) {
  using namespace Detail;
  if constexpr (std::is_same_v<T, bool>) {
    field = node.AsBool();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    field = node.AsLong();
  } else if constexpr (std::is_integral_v<T>) {
    field = static_cast<T>(node.AsInt());
  } else if constexpr (std::is_same_v<T, float>) {
    field = node.AsFloat();
  } else if constexpr (std::is_same_v<T, double>) {
    field = node.AsDouble();
  } else if constexpr (std::is_enum_v<T>) {
    field = static_cast<T>(node.AsInt());
  } else if constexpr (std::is_same_v<T, std::string>) {
    field = node.Value();
  } else if constexpr (IsVector<T>::value) {
    field.clear();
    field.reserve(static_cast<std::size_t>(node.Count()));
    for (const Engine::JSONNode element : node.Children()) {
      typename T::value_type value{};
      ReadValue(element, value);
      field.push_back(std::move(value));
    }
  } else if constexpr (IsTextMap<T>::value) {
    if (!node.IsObject()) return;
    for (const auto& [key, element] : node) {
      typename IsTextMap<T>::Value value{};
      ReadValue(element, value);
      if constexpr (requires(T& map, std::string k, typename IsTextMap<T>::Value v) { map.TryAdd(k, v); }) {
        field.TryAdd(key, std::move(value));
      } else {
        field.emplace(key, std::move(value));
      }
    }
  } else if constexpr (IsShared<T>::value) {
    using R = typename T::element_type;
    if constexpr (DecodesToPtr<R>) {
      field = R::DecodeFromJson(node);
    } else {
      auto record = std::make_shared<R>();
      Read(*record, node);
      field = std::move(record);
    }
  } else if constexpr (DecodesToValue<T>) {
    field = T::DecodeFromJson(node);
  } else {
    static_assert(Listed<T>, "a record field needs a field list or a DecodeFromJson");
    Read(field, node);
  }
}

template <class T>
Engine::JSONNode WriteValue(const T& field) {
  using namespace Detail;
  if constexpr (std::is_enum_v<T>) {
    return Engine::JSONNode(static_cast<std::underlying_type_t<T>>(field));
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return Engine::JSONNode(field);
  } else if constexpr (IsVector<T>::value) {
    Engine::JSONNode list = Engine::JSONNode::Array();
    for (const auto& element : field) list.Add(WriteValue(element));
    return list;
  } else if constexpr (IsTextMap<T>::value) {
    Engine::JSONNode object = Engine::JSONNode::Object();
    for (const auto& [key, element] : field) object.Add(key, WriteValue(element));
    return object;
  } else if constexpr (IsShared<T>::value) {
    using R = typename T::element_type;
    if constexpr (EncodesPtr<R>) {
      return R::EncodeToJson(field);
    } else {
      return field ? WriteValue(*field) : Engine::JSONNode::Object();
    }
  } else if constexpr (EncodesValue<T>) {
    return T::EncodeToJson(field);
  } else {
    static_assert(Listed<T>, "a record field needs a field list or an EncodeToJson");
    return Write(field);
  }
}

template <class R>
void Read(R& record, const Engine::JSONNode& row) {
  Reader reader(row);
  record.VisitFields(reader);
}

template <class R>
void Write(const R& record, Engine::JSONNode& out) {
  Writer writer(out);
  const_cast<R&>(record).VisitFields(writer);
}

}  // namespace Data::RecordFields

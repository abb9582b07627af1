#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

// A handle to one place in a JSON tree (an nlohmann::ordered_json document: members keep their
// document order).
//
// Handles share their tree. Copying a handle is cheap and copies no JSON:
//   JSONNode root = JSONNode::Parse(text);
//   JSONNode a = root["a"];        // a names root's member "a"
//   a["b"] = 1;                    // changes root
// A handle names a place by its path from the root, so it stays valid while the tree changes:
// after other members are added, removed or replaced it reads whatever is at its path now
// (after removing an earlier array element, an element handle names the element now at its index).
//
// Reading never changes the tree. A member or element that is not there reads as absent:
//   root["x"]["y"].AsInt() == 0, and root still has no "x".
// Writing through such a handle creates the missing path: `root["x"]["y"] = 1` adds the object
// "x" holding "y" (a null or absent place becomes an object or an array as the write needs;
// a write into a text, number or boolean is ignored with a diagnostic warning).
// Writing an array index past the end (or negative) appends; the handle then names the new element.
//
// Assignment: `node["k"] = value` (assigning to a temporary) writes into the tree; assigning to a
// named handle re-points the handle and writes nothing (`JSONNode h = root["a"]; h = 5;` leaves
// root alone; use h.Set(5) to write there).
// Writing a node: a node that is the root of a tree of its own (a fresh Object()/Array(), a
// parsed document, a built value) is moved into the place, and every handle into it then names
// the new place (so `root["list"] = list; list.Add(1);` shows in root). Any other node is copied.
//
// Reading rules (the same for every record reader):
// - absent member or index: 0, false, "" and Count() 0; AsObject() gives an empty object.
// - JSON null reads like absent, but Exists() is true and ToString() is "null".
// - integers and floats come from a JSON number or from text holding one ("12", " 12 ", "+1.5e3");
//   anything else reads 0 (booleans, objects, arrays, "abc", "1,5", "nan").
// - AsInt/AsLong of text need an integer: "1.5" and "1e3" read 0. Of a JSON number with a
//   fraction they truncate toward zero (1.9 -> 1, -1.9 -> -1). A value outside the type's range
//   reads 0 (AsInt of 3000000000, AsFloat of 1e300).
// - AsBool: a boolean gives its value; text "true"/"false" in any letter case (surrounding white
//   space ignored) gives that; any other non-empty text is true; empty, null and absent are false.
//   The text of a number is non-empty, so a JSON number (even 0) reads true.
// - Value()/AsString(): a string's content, a number's shortest text ("5", "1.5", "100" for 100.0),
//   "true"/"false", an object's or array's compact JSON text; "" for null and absent.
// - Numbers in text always use "." as the decimal point, whatever the process locale.
//
// Malformed input: Parse gives an error node (IsError(), Error() says why, reads as absent,
// ignores writes); no exception leaves this class. Nesting deeper than kMaxDepth is malformed.
// Parse errors name the byte offset and the kind of fault, never the text: what is parsed may
// hold credentials (a sign-in answer cut off inside its token). Diagnostics of a failed parse
// use ParseFailure(source), which names where the text came from.
//
// Cost: a key lookup scans the object's members in order (the tree keeps a list, not a map), so
// walk a large keyed collection with begin()/end() rather than by key. ToJson/FromJson need
// <nlohmann/json.hpp>. Main thread only (handles of one tree must not be used from several threads).
class JSONNode {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr int kMaxDepth = 512;

  enum class Kind { Absent, Null, Object, Array, String, Number, Bool };

  struct Member;
  template <bool WithKeys>
  class Iterator;
  class ChildRange;

  // An absent node of no tree.
  JSONNode() noexcept = default;
  JSONNode(const JSONNode&) = default;
  JSONNode(JSONNode&&) noexcept = default;
  ~JSONNode() = default;

  // Values: each makes the root of a tree of its own.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JSONNode(T value) : JSONNode(FromInteger(value)) {}
  JSONNode(float value);
  JSONNode(double value);  // not finite: null
  JSONNode(bool value);
  JSONNode(const char* value);
  JSONNode(std::string_view value);
  JSONNode(const std::string& value);
  JSONNode(std::string&& value);

  static JSONNode Object();
  static JSONNode Array();
  static JSONNode Null();
  static JSONNode FromJson(Json value);

  // Parses `text`; malformed text gives an error node and a diagnostic warning naming `source`.
  static JSONNode Parse(std::string_view text, std::string_view source = "JSONNode");
  // The same without the warning: false (and an error node in `out`) for malformed text.
  static bool TryParse(std::string_view text, JSONNode& out);

  // Re-points this handle.
  JSONNode& operator=(const JSONNode& other) & = default;
  JSONNode& operator=(JSONNode&& other) & noexcept = default;
  // Writes into the tree (node["k"] = value).
  void operator=(const JSONNode& value) && { Set(value); }
  void operator=(JSONNode&& value) && { Set(std::move(value)); }

  // Writes `value` at this handle's place, creating the path to it.
  void Set(const JSONNode& value);
  void Set(JSONNode&& value);

  // Kinds.
  Kind GetKind() const;
  bool Exists() const;
  bool IsNull() const;  // null or absent
  bool IsObject() const;
  bool IsArray() const;
  bool IsString() const;
  bool IsNumber() const;
  bool IsBool() const;
  bool IsError() const;
  // "parse error at byte N: <kind of fault>"; "" unless IsError(). N counts from 1: the byte
  // where the fault was found, or the text's length when it ended early.
  const std::string& Error() const;
  std::size_t ErrorOffset() const;  // the N of Error(); 0 unless IsError()
  // The diagnostic line of a failed parse: "<source>: malformed JSON: <Error()>".
  std::string ParseFailure(std::string_view source) const;

  // Reads (see the rules above).
  std::int32_t AsInt() const;
  std::int64_t AsLong() const;
  float AsFloat() const;
  double AsDouble() const;
  bool AsBool() const;
  std::string Value() const;
  std::string AsString() const { return Value(); }
  // This node when it is an object (an array); otherwise an empty object (array) of no tree.
  JSONNode AsObject() const;
  JSONNode AsArray() const;

  // Members and elements. Const handles give read-only children; the non-const forms return
  // handles that can be written (a default-constructed handle then becomes a tree's root).
  const JSONNode operator[](std::string_view key) const;
  const JSONNode operator[](int index) const;  // arrays; on an object the index-th member
  JSONNode operator[](std::string_view key);
  JSONNode operator[](int index);
  const JSONNode operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  JSONNode operator[](const char* key) { return (*this)[std::string_view(key)]; }
  const JSONNode operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  JSONNode operator[](const std::string& key) { return (*this)[std::string_view(key)]; }

  int Count() const;  // members of an object, elements of an array, else 0
  bool HasKey(std::string_view key) const;
  std::vector<std::string> Keys() const;  // in document order

  // Appends to an array (a null or absent place becomes an array).
  void Add(const JSONNode& value);
  // Sets the member `key` of an object; on an array appends and ignores the key.
  void Add(std::string_view key, const JSONNode& value);
  // Removes and returns the member (element); absent when there was none.
  JSONNode Remove(std::string_view key);
  JSONNode Remove(int index);

  // Members (key, node) of an object in document order, or elements ("", node) of an array.
  Iterator<true> begin() const;
  Iterator<true> end() const;
  // Member values or elements only.
  ChildRange Children() const;

  // Compact JSON; "" for absent. With indent >= 0, pretty-printed by that many spaces.
  std::string ToString() const;
  std::string ToString(int indent) const;
  // A copy of the value (null for absent).
  Json ToJson() const;
  // A deep copy as the root of a new tree.
  JSONNode Clone() const;

 private:
  struct Doc;
  struct Link;
  struct Resolver;
  enum class Step : unsigned char { Root, Key, Index };

  static JSONNode FromInteger(std::int64_t value);
  static JSONNode FromInteger(std::uint64_t value);
  template <std::integral T>
  static JSONNode FromInteger(T value) {
    if constexpr (std::is_signed_v<T>) {
      return FromInteger(static_cast<std::int64_t>(value));
    } else {
      return FromInteger(static_cast<std::uint64_t>(value));
    }
  }
  static JSONNode MakeRoot(std::shared_ptr<Doc> doc);

  Json* Get() const;  // the value, or null when absent
  Json* Materialize(Doc*& finalDoc);
  const std::shared_ptr<const Link>& SelfLink() const;
  int StepIndex() const;
  void SetStepIndex(int index);
  JSONNode Child(Step step, std::string_view key, int index) const;
  JSONNode ChildAt(int position) const;  // by position, without a key lookup
  Member MemberAt(int position) const;
  JSONNode WritableChild(Step step, std::string_view key, int index);
  void SetFrom(const JSONNode& value, bool temporary);

  std::shared_ptr<Doc> doc_;                   // null: absent, of no tree
  std::shared_ptr<const Link> parent_;         // path to the parent; null when it is the root
  mutable std::shared_ptr<const Link> self_;   // path to this node, made when a child needs it
  std::string key_;
  int index_ = 0;
  Step step_ = Step::Root;
  // Cache of the resolved place; valid while the final tree's version is ver_.
  mutable Json* p_ = nullptr;
  mutable Doc* final_ = nullptr;
  mutable std::uint64_t ver_ = 0;
};

struct JSONNode::Member {
  std::string key;  // "" for array elements
  JSONNode value;
};

template <bool WithKeys>
class JSONNode::Iterator {
 public:
  using value_type = std::conditional_t<WithKeys, Member, JSONNode>;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::input_iterator_tag;
  using pointer = void;
  using reference = value_type;

  Iterator() = default;
  Iterator(JSONNode node, int position) : node_(std::move(node)), position_(position) {}
  value_type operator*() const {
    if constexpr (WithKeys) {
      return node_.MemberAt(position_);
    } else {
      return node_.ChildAt(position_);
    }
  }
  Iterator& operator++() {
    ++position_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator old = *this;
    ++position_;
    return old;
  }
  bool operator==(const Iterator& other) const { return position_ == other.position_; }

 private:
  JSONNode node_;
  int position_ = 0;
};

class JSONNode::ChildRange {
 public:
  explicit ChildRange(JSONNode node) : node_(std::move(node)) {}
  Iterator<false> begin() const { return Iterator<false>(node_, 0); }
  Iterator<false> end() const { return Iterator<false>(JSONNode(), node_.Count()); }

 private:
  JSONNode node_;
};

}  // namespace Engine

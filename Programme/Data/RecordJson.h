#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/json/JSONNode.h"

namespace Data::RecordJson {

// A value that is read "from its JSON text": an object or array as it is, a string parsed from
// its content, anything else parsed from its text form. Malformed text gives an error node,
// which reads as absent.
Engine::JSONNode AsRecord(const Engine::JSONNode& value);

// AsRecord of the value when that is an object; false (with a warning naming `where`) otherwise.
bool AsRecordObject(const Engine::JSONNode& value, std::string_view where, Engine::JSONNode& out);

// Parses a record's text; false for malformed text, with a warning naming `what` and the byte
// offset of the fault, never the text (records carry tokens).
bool ParseText(std::string_view jsonStr, std::string_view what, Engine::JSONNode& out);

Engine::JSONNode WriteStrings(const std::vector<std::string>& list);
Engine::JSONNode WriteInts(const std::vector<int>& list);

// The field rule of a record that may arrive as text holding its JSON (AsRecord), then read
// plainly.
struct RecordOrText {
  template <class T>
  void Read(const Engine::JSONNode& value, T& field) const {
    RecordFields::ReadValue(AsRecord(value), field);
  }
};

// The field rule of an object of records by key (std::map or OrderedDictionary of shared
// pointers): each member an object or text holding one, others skipped with a warning naming
// `where`; `file`, when given, gives each record its key. A key already held keeps its entry.
// Written as the plain map.
template <class R>
struct KeyedRecords {
  const char* where;
  void (*file)(R& record, const std::string& key) = nullptr;

  template <class Map>
  void Read(const Engine::JSONNode& value, Map& into) const {
    if (!value.IsObject()) return;
    for (const auto& [key, member] : value) {
      Engine::JSONNode object;
      if (!AsRecordObject(member, where, object)) continue;
      std::shared_ptr<R> record = R::DecodeFromJson(object);
      if (file) file(*record, key);
      if constexpr (requires(Map& map, std::string k, std::shared_ptr<R> r) { map.TryAdd(k, r); }) {
        into.TryAdd(key, std::move(record));
      } else {
        into.emplace(key, std::move(record));
      }
    }
  }
};

}  // namespace Data::RecordJson

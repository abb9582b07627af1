#pragma once
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace Data::RecordJson

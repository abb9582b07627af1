/*
 * Reads JSON arrays into typed vectors, cuts text at a separator and turns plain values into JSON
 * nodes. The list readers each hand a small read function to one shared loop. In the other
 * direction, the type held by a variant picks the header template that builds the node, and
 * AddMember or AddElement attaches it to its parent unless it came back absent.
 */
#include "GeneralModule/Scripts/JsonExtension.h"

#include "GeneralModule/Scripts/EditorDebug.h"

namespace RavikCommon {

using Engine::JSONNode;

bool JsonExtension::IsJSONNodeAvailable(const JSONNode& arrayData) {
  switch (arrayData.GetKind()) {
    case JSONNode::Kind::Absent:
    case JSONNode::Kind::Null: return false;
    case JSONNode::Kind::Object:
    case JSONNode::Kind::Array: return true;  // their JSON text is never empty
    // A text node holding "" counts as unavailable too, so the list readers return an empty vector
    // for it.
    default: return !arrayData.Value().empty();
  }
}

namespace {
template <class T, class Read>
std::vector<T> ReadElements(const JSONNode& arrayData, Read read) {
  std::vector<T> out;
  if (!JsonExtension::IsJSONNodeAvailable(arrayData)) return out;
  out.reserve(static_cast<size_t>(arrayData.Count()));
  for (const JSONNode& element : arrayData.Children()) out.push_back(read(element));
  return out;
}
}  // namespace

std::vector<int> JsonExtension::ToIntList(const JSONNode& arrayData) {
  return ReadElements<int>(arrayData, [](const JSONNode& n) { return n.AsInt(); });
}
std::vector<float> JsonExtension::ToFloatList(const JSONNode& arrayData) {
  return ReadElements<float>(arrayData, [](const JSONNode& n) { return n.AsFloat(); });
}
std::vector<bool> JsonExtension::ToBoolList(const JSONNode& arrayData) {
  return ReadElements<bool>(arrayData, [](const JSONNode& n) { return n.AsBool(); });
}
std::vector<std::string> JsonExtension::ToStringList(const JSONNode& arrayData) {
  return ReadElements<std::string>(arrayData, [](const JSONNode& n) { return n.Value(); });
}

std::vector<std::string> JsonExtension::SplitText(std::string_view text, std::string_view separator,
                                                  StringSplitOptions splitOption) {
  std::vector<std::string> pieces;
  auto keep = [&](std::string_view piece) {
    if (piece.empty() && splitOption == StringSplitOptions::RemoveEmptyEntries) return;
    pieces.emplace_back(piece);
  };
  // An empty separator would be found at start again and again without moving it, so the loop
  // below would never end.
  if (separator.empty()) {
    keep(text);
    return pieces;
  }
  size_t start = 0;
  // "a,,b" cut at "," keeps "a", then an empty piece, and leaves "b" for the call after the loop.
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    keep(text.substr(start, at - start));
    start = at + separator.size();
  }
  keep(text.substr(start));
  return pieces;
}

std::vector<std::string> JsonExtension::SplitStringBy(const JSONNode& node, std::string_view separator,
                                                      StringSplitOptions splitOption) {
  return SplitText(node.Value(), separator, splitOption);
}

JSONNode JsonExtension::CreateJsonNodeByObject(const JsonValue& obj) {
  // v has the exact held type, so the template overload wins over a conversion back to JsonValue.
  // A held list comes back here for each non-empty element.
  return std::visit([](const auto& v) { return CreateJsonNodeByObject(v); }, obj.value);
}

JSONNode JsonExtension::CreateJsonClass(const JsonPairDict& jsonPairDict) {
  // The explicit template argument is needed: without it this overload would call itself forever.
  return CreateJsonClass<JsonPairDict>(jsonPairDict);
}

void JsonExtension::AddMember(JSONNode& node, std::string_view key, const JSONNode& value) {
  // Tested before node[key], so a skipped value leaves the object untouched. A JSONNode holding a
  // number ends here, for example.
  if (!value.Exists()) {
    EditorDebug::LogWarning("JsonExtension: value of \"" + std::string(key) + "\" has no JSON form, skipped");
    return;
  }
  node[key] = value;
}

bool JsonExtension::AddElement(JSONNode& array, const JSONNode& value) {
  if (!value.Exists()) {
    EditorDebug::LogWarning("JsonExtension: list element has no JSON form, skipped");
    return false;
  }
  array.Add(value);
  return true;
}

}  // namespace RavikCommon

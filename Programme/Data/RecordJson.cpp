/*
 * Helpers for records whose JSON may itself be held inside a string. AsRecord brings a value to
 * its parsed form, AsRecordObject adds the object check, and ParseText handles whole texts. The
 * two writers build arrays in list order.
 */
#include "Programme/Data/RecordJson.h"

#include "GeneralModule/Scripts/EditorDebug.h"

namespace Data::RecordJson {

using Engine::JSONNode;

JSONNode AsRecord(const JSONNode& value) {
  if (value.IsObject() || value.IsArray()) return value;
  if (!value.Exists()) return JSONNode();
  JSONNode parsed;
  // The failure result is dropped, since callers judge the returned node by its kind.
  JSONNode::TryParse(value.Value(), parsed);
  return parsed;
}

bool AsRecordObject(const JSONNode& value, std::string_view where, JSONNode& out) {
  out = AsRecord(value);
  // An array passes AsRecord but is refused here, and `out` still holds it.
  if (out.IsObject()) return true;
  RavikCommon::EditorDebug::LogWarning(std::string(where) + ": skipped an entry that is not an object");
  return false;
}

bool ParseText(std::string_view jsonStr, std::string_view what, JSONNode& out) {
  if (JSONNode::TryParse(jsonStr, out)) return true;
  RavikCommon::EditorDebug::LogWarning(out.ParseFailure(what));
  return false;
}

JSONNode WriteStrings(const std::vector<std::string>& list) {
  JSONNode array = JSONNode::Array();
  for (const std::string& s : list) array.Add(s);
  return array;
}

JSONNode WriteInts(const std::vector<int>& list) {
  JSONNode array = JSONNode::Array();
  for (int v : list) array.Add(v);
  return array;
}

}  // namespace Data::RecordJson

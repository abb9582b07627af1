/*
 * Turns design-record JSON into field values and back. Row text enters through ParseRow and nested
 * text through Nested; FieldReader then looks up a field's key and passes the node to the
 * converter for the field's type, while FieldWriter adds fields to a node its caller owns. A
 * converter returns false without assigning when the node's kind does not fit, which is how such a
 * field keeps its default. List cells and vector texts are separate string helpers resting largely
 * on DatabaseUtility.
 */
#include "combat/GamePlay/Data/RecordText.h"

#include <cmath>

#include "GoogleSheetTool/Scripts/DatabaseUtility.h"
#include "engine/core/Log.h"
#include "engine/json/NumberText.h"

namespace Data::RecordText {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) out += c;
  return out;
}

// Pieces of `text` between `separator`s, empty pieces dropped.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, std::string_view separator) {
  // The pieces are views into `text`, so the caller must keep that string alive while it uses
  // them.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    std::string_view piece = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string_view::npos) return pieces;
    // `separator` must not be empty: find would then return `start` itself and the loop would
    // never advance.
    start = at + separator.size();
  }
}

bool ReadInt(const Engine::JSONNode& node, int& out) {
  if (node.IsNumber()) {
    double d = node.AsDouble();
    // Tested before the cast because converting an out-of-range double to int is undefined. 3.0
    // reads as 3, while 2.5 and 2147483648 are refused.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
  }
  if (node.IsString()) return Engine::ParseInt32(node.Value(), out);
  return false;
}

bool ReadFloat(const Engine::JSONNode& node, float& out) {
  if (node.IsNumber()) {
    double d = node.AsDouble();
    // The bound is the largest finite float, so 1e39 is refused; infinities and NaN skip the test
    // and are stored as they are.
    if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38) return false;
    out = static_cast<float>(d);
    return true;
  }
  if (node.IsString()) return Engine::ParseFloat(node.Value(), out);
  return false;
}

bool ReadBool(const Engine::JSONNode& node, bool& out) {
  if (node.IsBool()) {
    out = node.AsBool();
    return true;
  }
  if (node.IsNumber()) {
    out = node.AsDouble() != 0.0;
    return true;
  }
  if (node.IsString()) {
    std::string t(Engine::TrimSpace(node.Value()));
    // Folds ASCII letters only, so the result does not depend on the locale: "TRUE" reads as true.
    // The text "1" is refused, although the number 1 reads as true.
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t == "true") out = true;
    else if (t == "false") out = false;
    else return false;
    return true;
  }
  return false;
}

bool ReadText(const Engine::JSONNode& node, std::string& out) {
  if (node.IsString() || node.IsNumber() || node.IsBool()) {
    out = node.Value();
    return true;
  }
  // Null counts as a successful read of an empty text, whereas ReadInt, ReadFloat and ReadBool
  // refuse it and leave the field alone.
  if (node.GetKind() == Engine::JSONNode::Kind::Null) {
    out.clear();
    return true;
  }
  return false;
}

// Null empties the field, any other non-array leaves it unchanged, and an array is built aside and
// replaces the old list as a whole.
template <class T, class ReadFn>
void ReadList(const Engine::JSONNode& node, std::vector<T>& field, ReadFn read) {
  if (node.GetKind() == Engine::JSONNode::Kind::Null) {
    field.clear();
    return;
  }
  if (!node.IsArray()) return;
  std::vector<T> list;
  list.reserve(static_cast<std::size_t>(node.Count()));
  for (const Engine::JSONNode& element : node.Children()) {
    T value{};
    // The result is ignored, so an element of the wrong kind keeps its default and the positions
    // after it do not shift: [1, true, 3] read as ints gives 1, 0, 3.
    read(element, value);
    list.push_back(std::move(value));
  }
  field = std::move(list);
}

}  // namespace

Engine::JSONNode ParseRow(std::string_view jsonStr, std::string_view recordName) {
  Engine::JSONNode row;
  if (!Engine::JSONNode::TryParse(jsonStr, row)) {
    // The node keeps the details of the failed parse, so the message has to be taken from `row`
    // before the empty object is returned in its place.
    Engine::Log::Warning(row.ParseFailure(recordName));
    return Engine::JSONNode::Object();
  }
  return row;
}

Engine::JSONNode Nested(const Engine::JSONNode& node) {
  if (!node.IsString()) return node;
  Engine::JSONNode parsed;
  // Unlike ParseRow this logs nothing; a caller that needs a certain kind has to test the result,
  // as StageData::Spots::Read does with IsArray.
  if (!Engine::JSONNode::TryParse(node.Value(), parsed)) return Engine::JSONNode();
  return parsed;
}

std::vector<std::string> SplitCell(std::string_view text) {
  return RavikCommon::DatabaseUtility::SplitStringBy(text, ",", RavikCommon::StringSplitOptions::RemoveEmptyEntries);
}

std::vector<int> SplitCellInts(std::string_view text) {
  return RavikCommon::DatabaseUtility::SplitStringBy<int>(text, ",", RavikCommon::StringSplitOptions::RemoveEmptyEntries);
}

std::vector<float> SplitCellFloats(std::string_view text) {
  return RavikCommon::DatabaseUtility::SplitStringBy<float>(text, ",",
                                                            RavikCommon::StringSplitOptions::RemoveEmptyEntries);
}

std::string JoinCell(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    std::string_view entry = Engine::TrimSpace(entries[i]);
    // The blank keeps the entry from being dropped on reading: "a", "", "b" becomes "a, ,b", while
    // "a,,b" would read back as two entries.
    out += entry.empty() ? std::string_view(" ") : entry;
  }
  return out;
}

std::string JoinCell(const std::vector<int>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(entries[i]);
  }
  return out;
}

std::string EncodeVector2(const Engine::Vector2& v) { return RavikCommon::DatabaseUtility::EncodeJsonString_Vector2(v); }

std::string EncodeVector3(const Engine::Vector3& v) { return RavikCommon::DatabaseUtility::EncodeJsonString_Vector3(v); }

std::string EncodeVector3List(const std::vector<Engine::Vector3>& list) {
  return RavikCommon::DatabaseUtility::EncodeJsonString_Vector3List(list);
}

Engine::Vector3 DecodeVector3(std::string_view text) { return RavikCommon::DatabaseUtility::DecodeJsonString_Vector3(text); }

std::vector<Engine::Vector3> DecodeVector3List(std::string_view text) {
  std::vector<Engine::Vector3> out;
  // Blanks must go before the split, otherwise "}, {" would be matched but "} ,{" would not.
  std::string compact = WithoutBlanks(text);
  // The split eats the closing brace of each piece but the last: "{1,2,3},{4,5,6}" gives "{1,2,3"
  // and "{4,5,6}", which is why the loop below strips both kinds of brace wherever they stand.
  for (std::string_view piece : SplitNonEmpty(compact, "},")) {
    std::string bare;
    for (char c : piece)
      if (c != '{' && c != '}') bare += c;
    out.push_back(RavikCommon::DatabaseUtility::DecodeJsonString_Vector3(bare));
  }
  return out;
}

float ParseFloatOrZero(std::string_view text) {
  float v = 0;
  // `v` is used only on success, so whatever a failed parse may leave in it never reaches the
  // caller.
  return Engine::ParseFloat(text, v) ? v : 0.0f;
}

// The HasKey test, repeated in each overload, separates an absent key, which changes nothing, from
// a key holding null, which clears texts and lists.
void FieldReader::operator()(std::string_view key, int& field) const {
  if (row_.HasKey(key)) ReadInt(row_[key], field);
}
void FieldReader::operator()(std::string_view key, float& field) const {
  if (row_.HasKey(key)) ReadFloat(row_[key], field);
}
void FieldReader::operator()(std::string_view key, bool& field) const {
  if (row_.HasKey(key)) ReadBool(row_[key], field);
}
void FieldReader::operator()(std::string_view key, std::string& field) const {
  if (row_.HasKey(key)) ReadText(row_[key], field);
}
void FieldReader::operator()(std::string_view key, std::vector<int>& field) const {
  if (row_.HasKey(key)) ReadList(row_[key], field, ReadInt);
}
void FieldReader::operator()(std::string_view key, std::vector<std::string>& field) const {
  if (row_.HasKey(key)) ReadList(row_[key], field, ReadText);
}

// These methods are const although they change the node, since the writer holds only a reference
// to it; that node must outlive the writer.
void FieldWriter::operator()(std::string_view key, const int& field) const { out_.Add(key, Engine::JSONNode(field)); }
void FieldWriter::operator()(std::string_view key, const float& field) const { out_.Add(key, Engine::JSONNode(field)); }
void FieldWriter::operator()(std::string_view key, const bool& field) const { out_.Add(key, Engine::JSONNode(field)); }
void FieldWriter::operator()(std::string_view key, const std::string& field) const {
  out_.Add(key, Engine::JSONNode(field));
}
void FieldWriter::operator()(std::string_view key, const std::vector<int>& field) const {
  Engine::JSONNode list = Engine::JSONNode::Array();
  // An empty vector still adds its key, with an empty array as the value.
  for (int v : field) list.Add(Engine::JSONNode(v));
  out_.Add(key, list);
}
void FieldWriter::operator()(std::string_view key, const std::vector<std::string>& field) const {
  Engine::JSONNode list = Engine::JSONNode::Array();
  for (const std::string& v : field) list.Add(Engine::JSONNode(v));
  out_.Add(key, list);
}

}  // namespace Data::RecordText

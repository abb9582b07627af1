#pragma once
// Shared pieces of the design-record codecs: row parsing, list-valued cells, vector texts and
// the field-list reader and writer of the records whose rows are keyed by field name.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/JSONNode.h"
#include "engine/math/Vector.h"

// The reader overloads every record declares: from a parsed node and from JSON text.
// (std::string and const char* get exact overloads: both convert to the node and to a view.)
#define KORVANE_RECORD_DECODERS(Type)                                      \
  static std::shared_ptr<Type> DecodeFromJson(const Engine::JSONNode& json); \
  static std::shared_ptr<Type> DecodeFromJson(std::string_view jsonStr);     \
  static std::shared_ptr<Type> DecodeFromJson(const std::string& jsonStr) {  \
    return DecodeFromJson(std::string_view(jsonStr));                        \
  }                                                                          \
  static std::shared_ptr<Type> DecodeFromJson(const char* jsonStr) {         \
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));         \
  }

namespace Data::RecordText {

// The row's JSON; malformed text logs a warning naming the record and the byte offset of the
// fault (never the text) and reads as an empty row.
Engine::JSONNode ParseRow(std::string_view jsonStr, std::string_view recordName);

// A nested record or list as its reader sees it: a string node holding JSON is parsed (nested
// rows may arrive as text), anything else is the node itself.
Engine::JSONNode Nested(const Engine::JSONNode& node);

// A list-valued cell (DatabaseUtility's rule): split at ",", empty parts dropped, each part
// trimmed. A part made only of blanks is not empty before trimming and stays as an empty entry.
std::vector<std::string> SplitCell(std::string_view text);
// The parts that read as integers (floats), in order; others are dropped.
std::vector<int> SplitCellInts(std::string_view text);
std::vector<float> SplitCellFloats(std::string_view text);

// The cell text SplitCell reads back as the same list: entries trimmed and joined with ",";
// an entry that is empty after trimming is written as one blank so that it survives.
std::string JoinCell(const std::vector<std::string>& entries);
std::string JoinCell(const std::vector<int>& entries);

// DatabaseUtility's vector texts: "x,y" and "x,y,z" with the shortest float texts;
// "{x,y,z},{x,y,z}" for a list ("" when empty).
std::string EncodeVector2(const Engine::Vector2& v);
std::string EncodeVector3(const Engine::Vector3& v);
std::string EncodeVector3List(const std::vector<Engine::Vector3>& list);
// Blanks removed, split at "," with empty parts dropped, parts 1 to 3 into x, y, z; a part that
// does not read is 0, missing parts are 0, further parts are ignored.
Engine::Vector3 DecodeVector3(std::string_view text);
// Blanks removed, split at "}," with empty parts dropped, braces stripped, each piece a vector.
std::vector<Engine::Vector3> DecodeVector3List(std::string_view text);
// A float; 0 for a text that does not read.
float ParseFloatOrZero(std::string_view text);

// Field rules (RecordFields) of design rows: a list kept as one cell (SplitCell / JoinCell), and
// a number written as its text.
struct Cell {
  void Read(const Engine::JSONNode& value, std::vector<std::string>& field) const { field = SplitCell(value.Value()); }
  void Read(const Engine::JSONNode& value, std::vector<int>& field) const { field = SplitCellInts(value.Value()); }
  Engine::JSONNode Write(const std::vector<std::string>& field) const { return Engine::JSONNode(JoinCell(field)); }
  Engine::JSONNode Write(const std::vector<int>& field) const { return Engine::JSONNode(JoinCell(field)); }
};
// (An enum field reads and writes its number the same way.)
struct NumberText {
  template <class T>
  void Read(const Engine::JSONNode& value, T& field) const {
    field = static_cast<T>(value.AsInt());
  }
  template <class T>
  Engine::JSONNode Write(const T& field) const {
    return Engine::JSONNode(std::to_string(static_cast<int>(field)));
  }
};
// A nested record, or a list of them, through the record's own DecodeFromJson (so a record held
// as JSON text reads too) and EncodeToJsonNode.
template <class R>
struct OwnCodec {
  void Read(const Engine::JSONNode& value, R& field) const { field = *R::DecodeFromJson(value); }
  void Read(const Engine::JSONNode& value, std::vector<R>& field) const {
    field.clear();
    for (const Engine::JSONNode element : value.Children()) field.push_back(*R::DecodeFromJson(element));
  }
  Engine::JSONNode Write(const R& field) const { return R::EncodeToJsonNode(field); }
  Engine::JSONNode Write(const std::vector<R>& field) const {
    Engine::JSONNode list = Engine::JSONNode::Array();
    for (const R& element : field) list.Add(R::EncodeToJsonNode(element));
    return list;
  }
};

// Reads the keys of a row that name fields, as the engine's field serialiser does: a field
// without its key keeps its value; a value of the wrong kind keeps it too.
class FieldReader {
 public:
  explicit FieldReader(Engine::JSONNode row) : row_(std::move(row)) {}
  void operator()(std::string_view key, int& field) const;
  void operator()(std::string_view key, float& field) const;
  void operator()(std::string_view key, bool& field) const;
  void operator()(std::string_view key, std::string& field) const;
  void operator()(std::string_view key, std::vector<int>& field) const;
  void operator()(std::string_view key, std::vector<std::string>& field) const;

 private:
  Engine::JSONNode row_;
};

// Writes fields under their names: numbers and booleans unquoted, texts as strings, lists as arrays.
class FieldWriter {
 public:
  explicit FieldWriter(Engine::JSONNode& out) : out_(out) {}
  void operator()(std::string_view key, const int& field) const;
  void operator()(std::string_view key, const float& field) const;
  void operator()(std::string_view key, const bool& field) const;
  void operator()(std::string_view key, const std::string& field) const;
  void operator()(std::string_view key, const std::vector<int>& field) const;
  void operator()(std::string_view key, const std::vector<std::string>& field) const;

 private:
  Engine::JSONNode& out_;
};

}  // namespace Data::RecordText

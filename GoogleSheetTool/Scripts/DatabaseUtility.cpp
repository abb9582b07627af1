/*
 * Converts vectors to and from comma-separated text and splits text into trimmed parts. Encoding
 * and decoding share the x,y,z order, and the list form wraps each vector in braces.
 */
#include "GoogleSheetTool/Scripts/DatabaseUtility.h"

namespace RavikCommon {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string DatabaseUtility::EncodeJsonString_Vector2(const Engine::Vector2& v) {
  return Engine::FormatFloat(v.x) + "," + Engine::FormatFloat(v.y);
}

std::string DatabaseUtility::EncodeJsonString_Vector3(const Engine::Vector3& v) {
  return Engine::FormatFloat(v.x) + "," + Engine::FormatFloat(v.y) + "," + Engine::FormatFloat(v.z);
}

// Parts that are absent or fail to parse leave 0, so "1, 2" gives (1, 2, 0). Empty parts are
// dropped before positions are assigned: "1,,3" gives (1, 3, 0). Parts after the third are
// ignored.
Engine::Vector3 DatabaseUtility::DecodeJsonString_Vector3(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) compact += c;
  std::vector<std::string> parts = JsonExtension::SplitText(compact, ",", StringSplitOptions::RemoveEmptyEntries);
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < 3 && i < parts.size(); ++i) {
    float v = 0.0f;
    if (Engine::ParseFloat(parts[i], v)) xyz[i] = v;
  }
  return Engine::Vector3(xyz[0], xyz[1], xyz[2]);
}

// Two vectors give {x,y,z},{x,y,z}; an empty list gives an empty string.
std::string DatabaseUtility::EncodeJsonString_Vector3List(const std::vector<Engine::Vector3>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    out += EncodeJsonString_Vector3(list[i]);
    out += '}';
  }
  return out;
}

std::vector<std::string> DatabaseUtility::SplitStringBy(std::string_view content, std::string_view separator,
                                                        StringSplitOptions splitOption) {
  std::vector<std::string> parts = JsonExtension::SplitText(content, separator, splitOption);
  // Trimming follows splitting and removes no entries, so a part that trims to nothing stays as an
  // empty string.
  for (std::string& part : parts) {
    std::string_view trimmed = Engine::TrimSpace(part);
    // trimmed points into part, so a new string is built before part is overwritten.
    if (trimmed.size() != part.size()) part = std::string(trimmed);
  }
  return parts;
}

std::vector<std::string> DatabaseUtility::SplitStringBy(const Engine::JSONNode& content, std::string_view separator,
                                                        StringSplitOptions splitOption) {
  // A null node yields no parts, and its value is not read.
  if (content.IsNull()) return {};
  return SplitStringBy(std::string_view(content.Value()), separator, splitOption);
}

}  // namespace RavikCommon

/*
 * Turns spreadsheet column names into row field names and words the warnings that the typed tables
 * log. A name lookup fills the mapping through the virtual setup hook when it is empty, tries it,
 * and falls back to the default formatting. The LinkedDBDetail helpers are plain functions, so the
 * table template can use them without its header pulling in the log or ABI headers.
 */
#include "GoogleSheetTool/Scripts/GoogleSheetLinkedDB.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>

#include "engine/core/Log.h"

namespace GoogleSheetConnectTool {

const std::unordered_map<std::string, std::string>& GoogleSheetLinkedDB<>::SheetToLocalFieldNameMapping() {
  // An empty map is the sign that setup is still due, so a class whose hook adds nothing has it
  // called again on each lookup.
  if (sheetToLocalFieldNameMapping.empty()) SetupFieldNameMapping();
  return sheetToLocalFieldNameMapping;
}

std::string GoogleSheetLinkedDB<>::GetFieldName(std::string_view sheetField) {
  const auto& mapping = SheetToLocalFieldNameMapping();
  // The match is exact: case and blanks in the column name count here.
  if (auto it = mapping.find(std::string(sheetField)); it != mapping.end()) return it->second;
  return DefaultKeyFormating(sheetField);
}

std::string GoogleSheetLinkedDB<>::DefaultKeyFormating(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  // Only the first character changes: "HP Max" becomes "hPMax".
  if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

// The index counts entries of the row list being loaded; after a skip it no longer equals the
// position in the table's data.
void GoogleSheetLinkedDB<>::WarnRowNotObject(int index) const {
  Engine::Log::Warning("Table asset \"" + (address.empty() ? std::string(ClassName()) : address) + "\": row " +
                       std::to_string(index) + " is not a JSON object; skipped");
}

namespace LinkedDBDetail {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates with malloc, hence free(); on failure the pointer is null and free()
  // does nothing.
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

void WarnIndexOutOfRange() { Engine::Log::Warning("[LinkedDB] Index out of range!"); }

void WarnWrongRowClass(std::string_view tableName, std::string_view rowName) {
  Engine::Log::Warning("[LinkedDB] " + std::string(tableName) + " holds rows of " + std::string(rowName) +
                       " only; the row is not added");
}

void WarnNoReader(std::string_view rowName, std::string_view tableName) {
  Engine::Log::Warning("DecodeFromJson(string) is not declared in " + std::string(rowName) +
                       "! You can override JsonToData(string jsonStr) in " + std::string(tableName));
}

void WarnNoWriter(std::string_view rowName, std::string_view tableName) {
  Engine::Log::Warning("EncodeToJson(" + std::string(rowName) + ") is not declared in " + std::string(rowName) +
                       "! You can override DataToJson(object obj) in " + std::string(tableName));
}

}  // namespace LinkedDBDetail
}  // namespace GoogleSheetConnectTool

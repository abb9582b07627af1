#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetTypes.h"

namespace Engine {

struct CatalogEntry {
  std::string address;
  std::string file;  // relative to the content root, "/"-separated
  AssetType type = AssetType::Unknown;
  std::string name;  // asset name (label preloads cache by it)
  std::vector<std::string> labels;
  std::int64_t size = -1;  // bytes, when the catalogue knows it (download sizes)
  bool builtIn = false;    // part of the built-in store (Resources), addressed by path
};

// content/catalog.json:
//   {"assets": {"Tables/Stage": {"file": "tables/stage.json", "type": "table",
//                                "labels": ["default"], "name": "StageDataDB", "size": 1234}, ...},
//    "labels": {"GameStartPreload": ["Tables/Stage", ...]},
//    "resources": {"UI/ItemIcon": {"file": "resources/UI/ItemIcon.json", "type": "template"}}}
// "name" defaults to the address's last part, "type" to "template" for .json files under
// templates/ and resources/, else by extension (.txt text, .json json). A label lists its
// addresses in the order of "labels" first, then of the entries that name it.
class Catalog {
 public:
  // Problems are logged (one line each) and the entry is skipped; a missing or malformed file
  // gives an empty catalogue and false.
  bool LoadFile(const std::filesystem::path& file);
  bool LoadJson(const JSONNode& root, std::string_view origin);

  const CatalogEntry* Find(std::string_view address) const;
  const CatalogEntry* FindBuiltIn(std::string_view path) const;
  // Addresses of a label in order (no duplicates); null for an unknown label.
  const std::vector<std::string>* Label(std::string_view label) const;
  std::vector<std::string> Labels() const;
  std::vector<std::string> Addresses() const;  // every addressable entry, in address order
  std::vector<std::string> BuiltInPaths() const;
  int entryCount() const { return static_cast<int>(entries_.size()); }

 private:
  std::map<std::string, CatalogEntry, std::less<>> entries_;
  std::map<std::string, CatalogEntry, std::less<>> builtIn_;
  std::map<std::string, std::vector<std::string>, std::less<>> labels_;
};

// A relative "/"-separated path that stays inside its root: not empty, not absolute, no "."
// or ".." parts, no backslashes or NUL characters.
bool IsConfinedPath(std::string_view path);

}  // namespace Engine

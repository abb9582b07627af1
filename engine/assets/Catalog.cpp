/*
 * Builds a catalogue of assets from JSON and answers lookups by address, built-in path or label.
 * LoadFile reads and parses the text, then hands the root to LoadJson, which fills the label
 * lists, passes each asset and resource through ReadEntry, and last removes label addresses that
 * no asset has. Both loads clear the three maps first, so a pointer from Find, FindBuiltIn or
 * Label must not be kept across a load. A bad entry costs only itself: it is logged and the load
 * goes on.
 */
#include "engine/assets/Catalog.h"

#include <algorithm>

#include "engine/assets/ContentFile.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// Searched in both directions. Unknown has no row, so an entry whose type is spelled "unknown" is
// rejected like any other unlisted name.
constexpr std::pair<AssetType, std::string_view> kTypeNames[] = {
    {AssetType::Template, "template"}, {AssetType::Scene, "scene"},     {AssetType::Table, "table"},
    {AssetType::Text, "text"},         {AssetType::Json, "json"},       {AssetType::Texture, "texture"},
    {AssetType::Audio, "audio"},       {AssetType::Bytes, "bytes"},     {AssetType::AnimatorController, "animatorController"},
    {AssetType::BehaviorTree, "behaviorTree"},
};

// The extension is tested before the folder: "scenes/a.json" is a Scene, "scenes/a.txt" is Text.
// "tables/stage.json" comes out as Json, so a table must state its type.
AssetType GuessType(std::string_view file) {
  auto ends = [&](std::string_view suffix) { return file.size() >= suffix.size() && file.substr(file.size() - suffix.size()) == suffix; };
  if (ends(".json")) {
    if (file.starts_with("templates/") || file.starts_with("resources/")) return AssetType::Template;
    if (file.starts_with("scenes/")) return AssetType::Scene;
    return AssetType::Json;
  }
  if (ends(".txt")) return AssetType::Text;
  return AssetType::Bytes;
}

std::string LastPart(std::string_view address) {
  auto slash = address.rfind('/');
  return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

// On false, `out` may be half filled, and labels are appended rather than replaced; callers
// therefore pass a fresh entry for each member.
bool ReadEntry(const std::string& address, const JSONNode& e, std::string_view origin, CatalogEntry& out) {
  auto warn = [&](const std::string& what) {
    Log::Warning("Catalogue " + std::string(origin) + ": entry \"" + address + "\" " + what + "; skipped");
    return false;
  };
  if (address.empty()) return warn("has an empty address");
  if (!e.IsObject()) return warn("is not an object");
  out.address = address;
  out.file = e["file"].Value();
  if (!IsConfinedPath(out.file)) return warn("has a file path outside the content folder (\"" + out.file + "\")");
  if (e.HasKey("type")) {
    out.type = AssetTypeFromName(e["type"].Value());
    if (out.type == AssetType::Unknown) return warn("has an unknown type \"" + e["type"].Value() + "\"");
  } else {
    out.type = GuessType(out.file);
  }
  out.name = e.HasKey("name") ? e["name"].Value() : LastPart(address);
  for (JSONNode l : e["labels"].Children())
    if (!l.Value().empty()) out.labels.push_back(l.Value());
  // -1 keeps "size not listed" distinct from a listed size of 0.
  out.size = e.HasKey("size") ? e["size"].AsLong() : -1;
  out.builtIn = e["builtIn"].AsBool();
  return true;
}

}  // namespace

std::string_view AssetTypeName(AssetType type) {
  for (auto& [t, n] : kTypeNames)
    if (t == type) return n;
  return "unknown";
}

AssetType AssetTypeFromName(std::string_view name) {
  for (auto& [t, n] : kTypeNames)
    if (n == name) return t;
  return AssetType::Unknown;
}

// Judges the text alone and never touches the disk; links are followed later, in ContentFile's
// Check. "a/../b" is refused although it would end up inside, and "a//b" or "a/" fail because they
// contain an empty part.
bool IsConfinedPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool Catalog::LoadFile(const std::filesystem::path& file) {
  entries_.clear();
  builtIn_.clear();
  labels_.clear();
  std::string text, error;
  // The file's own folder serves as the root, so the catalogue passes the same path, type and size
  // checks as other content.
  switch (ContentFile::Read(file.parent_path(), file.filename().string(), file.filename().string(), text, error)) {
    case ContentFile::Status::Ok: break;
    case ContentFile::Status::Missing:
      Log::Warning("Catalogue " + file.string() + " not found; no addressable content");
      return false;
    case ContentFile::Status::Refused: return false;  // ContentFile has said why
    case ContentFile::Status::Failed:
      Log::Warning("Catalogue " + file.string() + " cannot be read (" + error + "); no addressable content");
      return false;
  }
  JSONNode root;
  if (!JSONNode::TryParse(text, root)) {
    Log::Warning("Catalogue " + file.string() + " is not valid JSON (" + root.Error() + "); no addressable content");
    return false;
  }
  return LoadJson(root, file.string());
}

bool Catalog::LoadJson(const JSONNode& root, std::string_view origin) {
  entries_.clear();
  builtIn_.clear();
  labels_.clear();
  if (!root.IsObject()) {
    Log::Warning("Catalogue " + std::string(origin) + " is not a JSON object");
    return false;
  }
  // The first mention fixes the position: an address listed under "labels" stays where it is when
  // its entry names the same label again.
  auto addToLabel = [this](const std::string& label, const std::string& address) {
    auto& list = labels_[label];
    if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
  };
  for (const auto& member : root["labels"]) {
    if (!member.value.IsArray()) {
      Log::Warning("Catalogue " + std::string(origin) + ": label \"" + member.key + "\" is not a list; skipped");
      continue;
    }
    // Creates the label even for an empty list, so Label returns an empty list for it instead of
    // null.
    labels_[member.key];
    for (JSONNode a : member.value.Children()) addToLabel(member.key, a.Value());
  }
  for (const auto& member : root["assets"]) {
    CatalogEntry entry;
    if (!ReadEntry(member.key, member.value, origin, entry)) continue;
    for (const std::string& l : entry.labels) addToLabel(l, entry.address);
    // The copy has to come before the next line, which moves the entry's contents away.
    if (entry.builtIn) builtIn_[entry.address] = entry;
    entries_[entry.address] = std::move(entry);
  }
  // Resources go only into builtIn_, where they replace a built-in asset of the same path. Find
  // does not see them, and their own labels are not added.
  for (const auto& member : root["resources"]) {
    CatalogEntry entry;
    if (!ReadEntry(member.key, member.value, origin, entry)) continue;
    entry.builtIn = true;
    builtIn_[entry.address] = std::move(entry);
  }
  // Labels that name addresses the catalogue does not have.
  for (auto& labelEntry : labels_) {
    const std::string& label = labelEntry.first;
    // Runs after the assets are read, because labels are collected before the addresses they name
    // are known. A label that loses its last address remains, with an empty list.
    std::erase_if(labelEntry.second, [&](const std::string& a) {
      if (entries_.count(a)) return false;
      Log::Warning("Catalogue " + std::string(origin) + ": label \"" + label + "\" names unknown address \"" + a +
                   "\"; skipped");
      return true;
    });
  }
  return true;
}

const CatalogEntry* Catalog::Find(std::string_view address) const {
  auto it = entries_.find(address);
  return it == entries_.end() ? nullptr : &it->second;
}

const CatalogEntry* Catalog::FindBuiltIn(std::string_view path) const {
  auto it = builtIn_.find(path);
  return it == builtIn_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* Catalog::Label(std::string_view label) const {
  auto it = labels_.find(label);
  return it == labels_.end() ? nullptr : &it->second;
}

std::vector<std::string> Catalog::Labels() const {
  std::vector<std::string> out;
  for (auto& [l, _] : labels_) out.push_back(l);
  return out;
}

std::vector<std::string> Catalog::Addresses() const {
  std::vector<std::string> out;
  for (auto& [a, _] : entries_) out.push_back(a);
  return out;
}

std::vector<std::string> Catalog::BuiltInPaths() const {
  std::vector<std::string> out;
  for (auto& [a, _] : builtIn_) out.push_back(a);
  return out;
}

}  // namespace Engine

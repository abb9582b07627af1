/*
 * Keeps shader properties as a flat list of ids and variant values, with ids drawn from one
 * process-wide name table. Setters replace or append an entry; getters search the list and convert
 * between float and int or between colour and vector, while other mismatches read as unset. The
 * name table is locked on each access, but the property lists have no lock of their own. Material
 * adds a keyword list without duplicates and bulk access to its float properties.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace Engine {
namespace {
// The mutex guards both containers, which mirror each other: names[id] is the text that ids maps
// back to id. Entries are not removed, which keeps ids stable.
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
// Built on first use, so static initialisers in other source files can already ask for ids.
PropertyTable& Table() {
  static PropertyTable table;
  return table;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // The size before the append is the new name's index: with two names stored, the third gets id
  // 2.
  int id = static_cast<int>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

// Returns a copy, since a reference could dangle once the lock is released and another thread
// grows the vector.
std::string Shader::PropertyName(int id) {
  PropertyTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (id < 0 || id >= static_cast<int>(t.names.size())) return {};
  return t.names[static_cast<size_t>(id)];
}

// An existing entry keeps its place even when its type changes, which is what holds
// floatProperties to first-set order.
void ShaderProperties::Set(int id, Value value) {
  for (auto& e : props_)
    if (e.id == id) {
      e.value = std::move(value);
      return;
    }
  props_.push_back({id, std::move(value)});
}

// The pointer goes into the list itself, so it is good only until an entry is added or the list is
// cleared.
const ShaderProperties::Value* ShaderProperties::Find(int id) const {
  for (auto& e : props_)
    if (e.id == id) return &e.value;
  return nullptr;
}

float ShaderProperties::GetFloat(int id) const {
  if (const Value* v = Find(id)) {
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
  }
  return 0.0f;
}

int ShaderProperties::GetInt(int id) const {
  if (const Value* v = Find(id)) {
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* f = std::get_if<float>(v)) {
      // Authored floats can be anything; the cast is only defined inside int's range.
      if (!(*f == *f)) return 0;
      // As a float this constant rounds up to 2147483648, so the test catches that value too, the
      // first one an int can't hold.
      if (*f >= 2147483647.0f) return std::numeric_limits<int>::max();
      if (*f <= -2147483648.0f) return std::numeric_limits<int>::min();
      return static_cast<int>(*f);
    }
  }
  return 0;
}

Color ShaderProperties::GetColor(int id) const {
  if (const Value* v = Find(id)) {
    if (auto* c = std::get_if<Color>(v)) return *c;
    if (auto* q = std::get_if<Vector4>(v)) return Color(*q);
  }
  return Color::clear();
}

Vector4 ShaderProperties::GetVector(int id) const {
  if (const Value* v = Find(id)) {
    if (auto* q = std::get_if<Vector4>(v)) return *q;
    if (auto* c = std::get_if<Color>(v)) return Vector4(*c);
  }
  return {};
}

TexturePtr ShaderProperties::GetTexture(int id) const {
  if (const Value* v = Find(id))
    if (auto* t = std::get_if<TexturePtr>(v)) return *t;
  // An unset property and a stored null texture look alike here; HasProperty tells them apart.
  return nullptr;
}

std::vector<int> ShaderProperties::propertyIds() const {
  std::vector<int> out;
  out.reserve(props_.size());
  for (auto& e : props_) out.push_back(e.id);
  return out;
}

void Material::EnableKeyword(std::string_view keyword) {
  if (keyword.empty() || IsKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(keywords_, [keyword](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Takes only values stored as float; an int property is left out although GetFloat would read it.
std::vector<Material::FloatProperty> Material::floatProperties() const {
  std::vector<FloatProperty> out;
  for (const Entry& e : props_)
    if (const float* f = std::get_if<float>(&e.value)) out.push_back({Shader::PropertyName(e.id), *f});
  return out;
}

// Merges into the current set: floats not in the list keep their values.
void Material::SetFloatProperties(const std::vector<FloatProperty>& floats) {
  for (const FloatProperty& f : floats)
    if (!f.name.empty()) SetFloat(f.name, f.value);
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
  if (&other == this) return;
  props_ = other.props_;
  keywords_ = other.keywords_;
}

}  // namespace Engine
